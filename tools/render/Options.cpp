/*
 * Turns the command line into a RenderJob, a request for the help or the version, or an error
 * message. parse walks the arguments once from left to right, each option storing its value in the
 * job, and small helpers fetch and check the values that follow an option. The first problem ends
 * the parse with its message. Rules between options are checked after the walk, when everything
 * given is known. Nothing is rendered or loaded here: the job only records what was asked for.
 */
#include "Options.h"

#include "Sequencer/Pattern.h"
#include "Util/ParameterText.h"

#include <set>

namespace
{
    // "kick, snare, ..., cymbal": the names a DRUM may be.
    template <size_t N>
    juce::String namesOf (const char* const (&names)[N])
    {
        // The table's own length drives the loop, so the error messages list whatever names the
        // table holds.
        juce::StringArray all;
        for (const auto* name : names)
            all.add (name);
        return all.joinIntoString (", ");
    }

    // A relative path starts from the working directory; getChildFile returns an absolute path as
    // it is.
    juce::File fileFrom (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    // The whole text as one number, or nothing.
    std::optional<double> number (const juce::String& text)
    {
        // Two pointers: start stays on the first character that is not a space, while
        // readDoubleValue moves end past what it reads.
        auto start = text.getCharPointer().findEndOfWhitespace();
        auto end = start;
        const auto value = juce::CharacterFunctions::readDoubleValue (end);

        // Refuses text where nothing was read ("abc"), text with something left over ("12x"), and
        // a value that is infinite or not a number, which would slip through later range checks.
        // Spaces around the number are fine.
        if (end == start || ! end.findEndOfWhitespace().isEmpty() || ! std::isfinite (value))
            return {};
        return value;
    }
} // namespace

namespace Options
{
    // The limits and defaults are written out here as plain text, while parse takes several from
    // RenderLimits and Pattern, so a changed limit has to be changed here by hand.
    juce::String usage()
    {
        return "usage: tamborix-render [MIDI_FILE] [options]\n"
               "\n"
               "Renders a Standard MIDI File (notes 36 kick, 38 snare, 42 hi-hat, 43 wood block,\n"
               "39 clap, 46 open hat, 45 47 50 low, mid and high tom, 49 cymbal, any channel,\n"
               "unless --keys or --key say otherwise) through Tamborix into a WAV file. Without\n"
               "a MIDI file it renders a built-in demo groove.\n"
               "\n"
               "  -o, --output FILE.wav    where to write (default tamborix.wav)\n"
               "  --demo 1|2               the demo groove without a MIDI file: 1 the first four drums\n"
               "                           (the default), 2 all eight\n"
               "  --rate HZ                sample rate, 22050 to 192000 (default 48000)\n"
               "  --block N                block size, 1 to 8192 (default 512)\n"
               "  --channels 1|2           mono or stereo (default 2)\n"
               "  --float                  32-bit float samples (default 24-bit)\n"
               "  --tail SECONDS           time after the last event, 0 to 60 (default: until every\n"
               "                           voice and echo has died away, at most 60 s)\n"
               "  --max-length SECONDS     refuse a render longer than this (default 14400: 4 hours)\n"
               "  --kit NAME               start from a kit (see --list-kits): after --state, before --set\n"
               "  --take DRUM=KIT          a drum (kick, snare, hihat, wood, clap, openhat, tom, cymbal)\n"
               "                           from another kit: its sound,\n"
               "                           level, pan and velocity; after --kit; repeatable\n"
               "  --roll kit|DRUM          roll the kit (the drums not locked in the state, and the\n"
               "                           global effects) or one drum, after --take; repeatable, in\n"
               "                           order; drawn from --seed: the same seed gives the same sound\n"
               "  --amount 0..1            how far a roll goes, subtle (0) to wild (1) (default: the\n"
               "                           state's, 0.5)\n"
               "  --set ID=VALUE           a parameter in its own units; repeatable (see --list)\n"
               "  --pattern N              render pattern N (1 to 16, following its chain) instead of a\n"
               "                           MIDI file or the demo\n"
               "  --bars B                 how many bars of 4/4 the pattern plays, 1 to 10000 (default 4)\n"
               "  --tempo BPM              the pattern's tempo, 40 to 300 (default: the state's, 120)\n"
               "  --humanise MS,PERCENT    play every pattern's steps up to MS ms early or late (0 to 20)\n"
               "                           and their velocities up to PERCENT up or down (0 to 30),\n"
               "                           drawn from --seed (default: the patterns' own, off)\n"
               "  --patterns FILE          play from the bank in this pattern file (default: the state's)\n"
               "  --export-midi FILE.mid   also write the pattern's notes as a Standard MIDI File, on\n"
               "                           the drums' keys, with the tempo\n"
               "  --state FILE             load a state saved by the plug-in (it plays its live sound)\n"
               "  --sound a|b              play sound A or B of the state (the plug-in's A/B)\n"
               "  --save-state FILE        save the state used for this render\n"
               "  --seed N                 seed the noise and the rolls: the same seed gives the same file\n"
               "  --plot FILE.png          a picture of the render: waveform and spectrogram\n"
               "  --stems DIR              instead of -o: the mix as DIR/mix.wav and each drum's own\n"
               "                           output (its chain and pan, no global effects) as kick.wav,\n"
               "                           snare.wav, hihat.wav, wood.wav, clap.wav, openhat.wav,\n"
               "                           tom.wav (the three toms) and cymbal.wav, all of one length\n"
               "  --route DRUM=own|mix     a drum (as for --take) on its own output, out of the mix and\n"
               "                           the global effects, or in the mix; repeatable\n"
               "  --keys gm|tamborix       the drums' keys: General MIDI's (the wood block on 76) or\n"
               "                           Tamborix's own (the wood block on 43, the default)\n"
               "  --key DRUM=NOTE          a drum's key, after --keys: DRUM as for --take, the toms\n"
               "                           lowtom, midtom and hightom; NOTE a number or a name such as\n"
               "                           C1 or F#1 (middle C is C4); repeatable\n"
               "  --list                   list the parameters with their ranges and defaults\n"
               "  --list-kits              list the kits: name, a tab, description; menu order\n"
               "  --plot-kits FILE.png     a picture of every factory kit's drums, side by side\n"
               "  --export-pack DIR        a sample pack instead of a render: each drum alone, one WAV\n"
               "                           per velocity layer, an SFZ and an SF2 map, a README.txt;\n"
               "                           with --plot, a sheet of its waveforms\n"
               "  --layers N               velocity layers of the pack, 1 to 8 (default 4: 127 100 70 40)\n"
               "  --force                  write the pack into a folder that is not empty\n"
               "  --benchmark              time the processor (dense, idle, silent) and the bare stages\n"
               "  --roll-statistics N      roll each scope N times at amounts 1 and 0.2 from the factory\n"
               "                           kits and print what the rolls make (levels, distances);\n"
               "                           --roll and --amount keep to those scopes and that amount\n"
               "  -q, --quiet              no progress bar\n"
               "  -h, --help               this text\n"
               "  --version                the version\n"
               "\n"
               "The settings apply in this order: --state, then --sound, then --kit (every sound\n"
               "setting, into the sound that plays), then each --take, each --roll, then each --set.\n"
               "No output may be an input or another output; every file is\n"
               "written beside its target and moved into place once the whole run succeeded.\n";
    }

    // The returned alternative tells the caller what to do next; a juce::String is always an error
    // message to show. A job comes back only when every argument and every rule between them has
    // passed.
    std::variant<RenderJob, Help, Version, juce::String> parse (const juce::StringArray& arguments)
    {
        // Options that are not given leave the job's own defaults in place.
        RenderJob job;
        bool haveMidi = false;
        // The checks after the loop use it too, to tell an option that was typed from a field that
        // merely holds its default.
        std::set<juce::String> given; // single-valued options seen so far, by their long name

        for (int i = 0; i < arguments.size(); ++i)
        {
            // A reference into the list, so it goes on naming the option in error messages after
            // value() has moved i to the next argument.
            const auto& argument = arguments[i];

            // Takes the next argument whatever it looks like, so "--seed -5" works, and skips it
            // for the main loop by advancing i. Each call uses up one argument, so a branch may
            // call it, or a helper built on it, only once. Empty when the command line ends after
            // the option.
            auto value = [&]() -> std::optional<juce::String>
            {
                if (i + 1 >= arguments.size())
                    return {};
                return arguments[++i];
            };

            // Fetches the option's value through value() and returns either the number or a
            // complete error message. Both ends of the range are allowed. Fractions pass: a caller
            // that needs a whole number checks for it itself.
            auto numberFor = [&] (const char* what, double low, double high) -> std::variant<double, juce::String>
            {
                const auto text = value();
                if (! text)
                    return juce::String (argument) + " needs a value";
                const auto parsed = number (*text);
                if (! parsed || *parsed < low || *parsed > high)
                    return juce::String (what) + " must be a number from " + juce::String (low) + " to " + juce::String (high) + ", not '" + *text + "'";
                return *parsed;
            };

            // Returns an empty string on success, which the check at the end of the loop takes as
            // no error. An empty path is refused because it would resolve to the working directory
            // itself; this also means that a default File in the job can stand for an option not
            // given.
            auto fileFor = [&] (juce::File& target) -> juce::String
            {
                const auto text = value();
                if (! text || text->isEmpty())
                    return juce::String (argument) + " needs a file";
                target = fileFrom (*text);
                return {};
            };

            // Both return at once, before any rule between options is checked. A mistake further
            // left still wins: "--rate x --help" reports the rate.
            if (argument == "-h" || argument == "--help")
                return Help {};
            if (argument == "--version")
                return Version {};

            // Every option but --set means one thing: given twice, which
            // one was meant is anyone's guess.
            const auto longName = argument == "-o" ? juce::String ("--output") : argument == "-q" ? juce::String ("--quiet")
                                                                                                  : argument;
            // insert reports false for a name already in the set. -o and --output share one entry
            // through longName, so giving both counts as twice. The names excluded here are
            // repeatable: --set, --route, --key and --take look for duplicates by the parameter or
            // drum they name, and --roll may repeat freely. The exclusions come before the insert,
            // so those names never enter the set.
            if (argument.startsWith ("-") && longName != "--set" && longName != "--route" && longName != "--key" && longName != "--take" && longName != "--roll" && ! given.insert (longName).second)
                return argument + " is given more than once";

            // Filled only by the branches that call fileFor; the others return their messages
            // directly.
            juce::String error;

            if (argument == "-o" || argument == "--output")
                error = fileFor (job.outputFile);
            else if (argument == "--stems")
                error = fileFor (job.stemsFolder);
            else if (argument == "--plot")
                error = fileFor (job.plotFile);
            else if (argument == "--state")
                error = fileFor (job.stateToLoad);
            else if (argument == "--save-state")
                error = fileFor (job.stateToSave);
            else if (argument == "--float")
                job.floatOutput = true;
            else if (argument == "--list")
                job.listParameters = true;
            else if (argument == "--patterns")
                error = fileFor (job.patternsFile);
            else if (argument == "--export-midi")
                error = fileFor (job.midiToExport);
            else if (argument == "--pattern" || argument == "--bars" || argument == "--tempo")
            {
                // Only the chosen arm of the conditional runs, so exactly one value is taken from
                // the command line.
                const auto parsed = argument == "--pattern" ? numberFor ("the pattern (--pattern)", 1, 16)
                                    : argument == "--bars"  ? numberFor ("the bars (--bars)", 1, 10000)
                                                            : numberFor ("the tempo (--tempo)", 40, 300);
                if (auto* message = std::get_if<juce::String> (&parsed))
                    return *message;
                const auto v = std::get<double> (parsed);
                // A tempo may have a fraction: "--tempo 92.5" is accepted, "--bars 2.5" is not.
                if (argument != "--tempo" && v != std::floor (v))
                    return argument + " takes a whole number, not " + juce::String (v);
                // Patterns are counted from 1 on the command line and from 0 in the job: 1 becomes
                // 0, 16 becomes 15.
                if (argument == "--pattern")
                    job.pattern = (int) v - 1;
                else if (argument == "--bars")
                    job.bars = (int) v;
                else
                    job.tempo = v;
            }
            else if (argument == "--humanise")
            {
                // A missing value is treated as empty text, which does not split into two parts
                // and so ends in the same message as a malformed one.
                const auto text = value();
                const auto parts = juce::StringArray::fromTokens (text.value_or (""), ",", "");
                // Anything but exactly two parts leaves both numbers empty: "8" and "8,10,2" are
                // refused, "8,10" gives 8 and 10.
                const auto ms = parts.size() == 2 ? number (parts[0].trim()) : std::nullopt;
                const auto percent = parts.size() == 2 ? number (parts[1].trim()) : std::nullopt;
                // An empty optional fails here as well, so one test covers a missing, unreadable,
                // fractional or out-of-range number.
                const auto whole = [] (std::optional<double> v, int high)
                {
                    return v && *v >= 0.0 && *v <= high && *v == std::floor (*v);
                };
                if (! whole (ms, Pattern::maxHumaniseTime) || ! whole (percent, Pattern::maxHumaniseVelocity))
                    return "--humanise takes MS,PERCENT: whole numbers, 0 to " + juce::String (Pattern::maxHumaniseTime) + " ms and 0 to " + juce::String (Pattern::maxHumaniseVelocity) + " %, as 8,10; not '" + text.value_or ("") + "'";
                // Both optionals hold a value by now, since whole refuses an empty one; reading
                // them before that check would not be allowed.
                job.humanise = std::make_pair ((int) *ms, (int) *percent);
            }
            else if (argument == "--export-pack")
                error = fileFor (job.packFolder);
            else if (argument == "--force")
                job.forcePack = true;
            else if (argument == "--plot-kits")
                error = fileFor (job.kitsPlotFile);
            else if (argument == "--list-kits")
                job.listKits = true;
            else if (argument == "--kit")
            {
                // Only a blank name is refused; whether a kit of that name exists is not looked up
                // during the parse.
                const auto name = value();
                if (! name || name->trim().isEmpty())
                    return "--kit needs a kit's name (see --list-kits)";
                job.kitName = name->trim();
            }
            else if (argument == "--benchmark")
                job.benchmark = true;
            else if (argument == "--roll-statistics")
            {
                const auto parsed = numberFor ("the number of rolls (--roll-statistics)", 17, 100000);
                if (auto* message = std::get_if<juce::String> (&parsed))
                    return *message;
                // numberFor lets fractions through, so 20.5 has to be stopped here before the cast
                // would cut it to 20.
                if (std::get<double> (parsed) != std::floor (std::get<double> (parsed)))
                    return "--roll-statistics takes a whole number";
                job.rollStatistics = (int) std::get<double> (parsed);
            }
            else if (argument == "-q" || argument == "--quiet")
                job.quiet = true;
            else if (argument == "--rate" || argument == "--block" || argument == "--channels" || argument == "--tail" || argument == "--seed" || argument == "--layers" || argument == "--max-length")
            {
                // Seven options share this path; the last arm belongs to --seed, the one left
                // over, so a new option added to the condition above needs its own arm here and in
                // the assignments below. The seed's limits lie just under 2 to the power of 53, so
                // every whole number between them fits a double exactly and survives the cast.
                const auto parsed = argument == "--rate"         ? numberFor ("the sample rate", RenderLimits::minSampleRate, RenderLimits::maxSampleRate)
                                    : argument == "--block"      ? numberFor ("the block size", RenderLimits::minBlockSize, RenderLimits::maxBlockSize)
                                    : argument == "--channels"   ? numberFor ("the channel count", 1, 2)
                                    : argument == "--tail"       ? numberFor ("the tail", 0.0, RenderLimits::maxTailSeconds)
                                    : argument == "--max-length" ? numberFor ("the longest render", 1.0, 1.0e7)
                                    : argument == "--layers"     ? numberFor ("the layer count", 1, 8)
                                                                 : numberFor ("the seed", -9.0e15, 9.0e15);
                if (auto* message = std::get_if<juce::String> (&parsed))
                    return *message;

                // A WAV file's header holds its rate as a whole number of hertz.
                const auto v = std::get<double> (parsed);
                // The two lengths in seconds keep their fractions: "--tail 1.5" is accepted,
                // "--block 64.5" is not.
                if (argument != "--tail" && argument != "--max-length" && v != std::floor (v))
                    return argument + " takes a whole number, not " + juce::String (v);

                // The casts below lose nothing, because the whole-number check has already run for
                // the options that are cast.
                if (argument == "--rate")
                    job.sampleRate = v;
                else if (argument == "--block")
                    job.blockSize = (int) v;
                else if (argument == "--channels")
                    job.channels = (int) v;
                else if (argument == "--tail")
                    job.tailSeconds = v;
                else if (argument == "--max-length")
                    job.maxLengthSeconds = v;
                else if (argument == "--layers")
                    job.layers = (int) v;
                else
                    job.seed = (juce::int64) v;
            }
            else if (argument == "--set")
            {
                // The equals sign is checked first, because without one the whole text would be
                // taken for the ID.
                const auto text = value();
                if (! text || ! text->containsChar ('='))
                    return "--set takes ID=VALUE";
                const auto id = text->upToFirstOccurrenceOf ("=", false, false).trim();
                // Everything after the first equals sign has to be one number; number allows
                // spaces around it, so "GLOBAL_RES = 0.3" works when quoted as one argument.
                const auto parsed = number (text->fromFirstOccurrenceOf ("=", false, false));
                if (! parsed)
                    return "--set " + id + ": the value must be a number, not '" + text->fromFirstOccurrenceOf ("=", false, false) + "'";
                // Compares the trimmed IDs exactly, capitals included. This stands in for the set
                // of given options, which --set never enters.
                for (const auto& setting : job.settings)
                    if (setting.first == id)
                        return "--set " + id + " is given more than once";
                // Kept in the order of the command line. Neither the ID nor the parameter's range
                // is checked at this point.
                job.settings.push_back ({ id, *parsed });
            }
            else if (argument == "--demo")
            {
                // Compared as text, so "1.0" is refused and getIntValue below can only give 1 or
                // 2.
                const auto which = value();
                if (! which || (*which != "1" && *which != "2"))
                    return "--demo takes 1 (the first four drums) or 2 (all eight)";
                job.demo = which->getIntValue();
            }
            else if (argument == "--route")
            {
                // Without an equals sign the whole text is taken as the drum and the part after it
                // is empty, which is neither own nor mix, so that case needs no test of its own.
                const auto text = value();
                const auto drum = text ? PlayerSetup::drumIndex (text->upToFirstOccurrenceOf ("=", false, false).trim()) : -1;
                const auto where = text ? text->fromFirstOccurrenceOf ("=", false, false).trim() : juce::String();
                if (! text || drum < 0 || (where != "own" && where != "mix"))
                    return "--route takes DRUM=own or DRUM=mix, DRUM one of " + namesOf (PlayerSetup::drumNames);
                // A slot already filled means this drum was routed before, even if to the same
                // output: "--route kick=own --route kick=own" is an error.
                if (job.routes[(size_t) drum])
                    return "--route " + juce::String (PlayerSetup::drumNames[drum]) + " is given more than once";
                // mix is stored as a choice too, so it stays distinct from a drum that was not
                // mentioned.
                job.routes[(size_t) drum] = where == "own" ? PlayerSetup::Output::own : PlayerSetup::Output::mix;
            }
            else if (argument == "--take")
            {
                // Split at the first equals sign only, so a kit's name may contain spaces or
                // further equals signs.
                const auto text = value();
                const auto drum = text ? PlayerSetup::drumIndex (text->upToFirstOccurrenceOf ("=", false, false).trim()) : -1;
                const auto kit = text ? text->fromFirstOccurrenceOf ("=", false, false).trim() : juce::String();
                if (! text || drum < 0 || ! text->containsChar ('=') || kit.isEmpty())
                    return "--take takes DRUM=KIT, DRUM one of " + namesOf (PlayerSetup::drumNames) + ", KIT a kit's name (see --list-kits)";
                // Each drum can come from one kit only; two takes for it would leave the later one
                // to overwrite the first.
                for (const auto& take : job.takes)
                    if (take.first == (size_t) drum)
                        return "--take " + juce::String (PlayerSetup::drumNames[drum]) + " is given more than once";
                // The drum is stored by its index, the kit by its trimmed name, in the order
                // given.
                job.takes.push_back ({ (size_t) drum, kit });
            }
            else if (argument == "--roll")
            {
                // A missing value and an unknown name both leave scope empty and share one
                // message.
                const auto name = value();
                const auto scope = name ? Rolls::scopeNamed (name->trim()) : std::nullopt;
                if (! scope)
                    return "--roll takes kit or a drum: " + namesOf (PlayerSetup::drumNames);
                // No check for duplicates: "--roll kit --roll kick --roll kick" stores three
                // scopes, in that order.
                job.rolls.push_back (*scope);
            }
            else if (argument == "--amount")
            {
                const auto parsed = numberFor ("the amount (--amount)", 0.0, 1.0);
                if (auto* message = std::get_if<juce::String> (&parsed))
                    return *message;
                job.rollAmount = (float) std::get<double> (parsed);
            }
            else if (argument == "--sound")
            {
                // Capitals are accepted, so "A" and "a" choose the same sound.
                const auto letter = value();
                if (! letter || (letter->toLowerCase() != "a" && letter->toLowerCase() != "b"))
                    return "--sound takes a or b";
                job.sound = letter->toLowerCase() == "a" ? SoundSlots::Slot::a : SoundSlots::Slot::b;
            }
            else if (argument == "--keys")
            {
                const auto map = value();
                if (! map || (*map != "gm" && *map != "tamborix"))
                    return "--keys takes gm or tamborix";
                // The check above leaves just two possible texts, so whatever is not gm is
                // tamborix.
                job.keyMap = *map == "gm" ? PlayerSetup::KeyMap::generalMidi : PlayerSetup::KeyMap::tamborix;
            }
            else if (argument == "--key")
            {
                // Looks the name up among the key names, not the drum names that --take and
                // --route use: the toms have a key each here.
                const auto text = value();
                const auto slot = text ? PlayerSetup::keyIndex (text->upToFirstOccurrenceOf ("=", false, false).trim()) : -1;
                if (! text || slot < 0 || ! text->containsChar ('='))
                    return "--key takes DRUM=NOTE, DRUM one of " + namesOf (PlayerSetup::keyNames);
                const auto noteText = text->fromFirstOccurrenceOf ("=", false, false).trim();
                // Empty text is kept from fromText and ends as no note, in the same error as an
                // unreadable one.
                const auto note = noteText.isNotEmpty() ? ParameterText::fromText (ParameterText::Unit::note, noteText) : std::nullopt;
                // Tested from left to right: note is read only once it is known to hold a value.
                // The whole-number test has to come before the cast to int further down, which
                // would drop a fraction.
                if (! note || *note != std::floor (*note) || *note < 0.0f || *note > 127.0f)
                    return "--key " + juce::String (PlayerSetup::keyNames[slot]) + ": '" + noteText + "' is not a MIDI note from 0 to 127 (a number, or a name such as C1 or F#1)";
                if (job.keys[(size_t) slot])
                    return "--key " + juce::String (PlayerSetup::keyNames[slot]) + " is given more than once";
                job.keys[(size_t) slot] = (int) *note;
            }
            else if (argument.startsWith ("-"))
                return "unknown option " + argument + " (see --help)";
            else if (! haveMidi)
            {
                // Reached only by an argument that does not start with a dash; a file whose name
                // does has to be given with a folder, as "./-take.mid".
                job.midiFile = fileFrom (argument);
                haveMidi = true;
            }
            else
                return "more than one MIDI file given: " + argument;

            // The one place where a fileFor message leaves the loop, before the next argument is
            // looked at.
            if (error.isNotEmpty())
                return error;
        }

        // These rules wait until the loop is over, so the order of the arguments does not matter:
        // "--demo 2 song.mid" and "song.mid --demo 2" give the same error.
        if (given.count ("--demo") > 0 && (haveMidi || job.pattern || job.packFolder != juce::File() || job.benchmark))
            return "--demo renders a demo groove: it goes with neither a MIDI file, --pattern, --export-pack nor --benchmark";
        if (job.packFolder != juce::File() && haveMidi)
            return "--export-pack renders each drum alone: it takes no MIDI file";
        // Looks for the long name, under which -o was recorded as well.
        if (job.stemsFolder != juce::File() && given.count ("--output") > 0)
            return "--stems writes the mix as mix.wav in its folder: give it or -o, not both";
        if (job.stemsFolder != juce::File() && (job.packFolder != juce::File() || job.benchmark))
            return "--stems goes with a render, not with --export-pack or --benchmark";
        // --bars is looked up among the options given, while the others are recognised by their
        // fields being set.
        if (! job.pattern && (given.count ("--bars") > 0 || job.tempo || job.humanise || job.patternsFile != juce::File() || job.midiToExport != juce::File()))
            return "--bars, --tempo, --humanise, --patterns and --export-midi go with --pattern";
        // The MIDI file and the pattern would both supply the notes, and a pack plays its drums
        // one by one, so each pair is refused rather than one quietly winning.
        if (job.pattern && (haveMidi || job.packFolder != juce::File()))
            return "--pattern renders a pattern: it takes no MIDI file and goes with a render, not --export-pack";
        if (job.sound && job.stateToLoad == juce::File())
            return "--sound chooses sound A or B of a state: it goes with --state";
        // An amount is useful to either kind of roll, so --roll-statistics is enough to allow it
        // without --roll.
        if (job.rollAmount && job.rolls.empty() && job.rollStatistics == 0)
            return "--amount goes with --roll";
        // The 4 has to match the job's default number of layers: if only the default changed,
        // every run without --export-pack would fail here.
        if (job.packFolder == juce::File() && (job.forcePack || job.layers != 4))
            return "--layers and --force go with --export-pack";

        // What the job names still has to be found later: files, kits and parameter IDs have been
        // recorded but not looked up.
        return job;
    }
} // namespace Options
