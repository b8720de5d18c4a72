// Guards the kits: factory kits that are incomplete, clip, leave a drum
// inaudible or sound like one another; choosing a kit outside a host's change
// gestures or into the state block; user kit files that crash the reader,
// load broken values, escape their folder or overwrite a kit unasked.
#include <gtest/gtest.h>

#include <numeric>

#include "Measure.h"
#include "Midi.h"
#include "QuietConsole.h"
#include "RenderHelpers.h"
#include "State/Kits.h"

#include <TamborixKitData.h>

using namespace RenderHelpers;

namespace
{
    constexpr double kitRate = 48000.0;

    struct DrumNote
    {
        const char* name;
        int note;
    };
    // Every key slot on Tamborix's keys: the toms' three each.
    constexpr DrumNote kitDrums[] = { { "kick", 36 }, { "snare", 38 }, { "hi-hat", 42 }, { "wood block", 43 }, { "clap", 39 }, { "open hat", 46 }, { "low tom", 45 }, { "mid tom", 47 }, { "high tom", 50 }, { "cymbal", 49 } };
    constexpr const char* drumTitles[PlayerSetup::numDrums] = { "kick", "snare", "hi-hat", "wood block", "clap", "open hat", "toms", "cymbal" };

    std::vector<Event> eventsOf (const std::vector<TimedEvent>& groove)
    {
        std::vector<Event> events;
        for (const auto& e : groove)
            events.push_back ({ (int) e.sample, e.message });
        return events;
    }

    std::unique_ptr<TamborixAudioProcessor> processorWithKit (const Kit& kit, int numChannels = 2, juce::int64 seed = 3)
    {
        auto processor = makeProcessor (seed, numChannels);
        Kits::apply (kit, processor->getApvts());
        return processor;
    }

    std::vector<Kit> factory()
    {
        QuietConsole quiet;
        auto processor = makeProcessor();
        return Kits::factoryKits (processor->getApvts());
    }

    // One hit of a drum alone, at full velocity, on a mono output.
    struct Hit
    {
        double rms = 0.0;          // over the hit
        double decaySeconds = 0.0; // from the onset until it stays 40 dB below its peak
        double centroidHz = 0.0;
    };

    Hit measureHit (const Kit& kit, int note)
    {
        constexpr int onset = 480;
        QuietConsole quiet;
        auto processor = processorWithKit (kit, 1);
        const auto out = render (*processor, kitRate, 512, (int) (2.0 * kitRate), { noteOn (onset, note, 1.0f) });

        Hit hit;
        const auto peak = Measure::peak (out[0]);
        const auto last = Measure::lastAbove (out[0], (float) (peak * 0.01));
        const auto end = std::max (last == SIZE_MAX ? (size_t) onset : last, (size_t) onset + 240); // at least 5 ms
        hit.decaySeconds = (double) (end - onset) / kitRate;
        hit.rms = Measure::rms (out[0], onset, end);
        hit.centroidHz = Measure::spectralCentroid (Measure::powerSpectrum (out[0], onset, 14), kitRate);
        return hit;
    }

    double dB (double gain) { return 20.0 * std::log10 (std::max (gain, 1.0e-12)); }
} // namespace

TEST (Kits, FactoryKitsAreCompleteNamedAndInMenuOrder)
{
    QuietConsole quiet;
    auto processor = makeProcessor();
    auto& tree = processor->getApvts();
    const auto kits = Kits::factoryKits (tree);

    ASSERT_GE (kits.size(), 16u);
    EXPECT_EQ (kits.front().name, "Default");
    EXPECT_TRUE (Kits::matches (kits.front(), tree)) << "Default holds every parameter at its default";

    std::set<juce::String> names;
    for (const auto& kit : kits)
    {
        SCOPED_TRACE (kit.name);
        EXPECT_TRUE (names.insert (kit.name.toLowerCase()).second) << "two kits share a name";
        EXPECT_TRUE (kit.isFactoryKit());
        EXPECT_TRUE (kit.description.isNotEmpty());
        EXPECT_LE (kit.name.length(), 16) << "a short name, for the menu";
    }

    // Each file states every parameter, in range and on its step: nothing
    // is left to the repairs a broken file would get.
    for (int i = 0; i < TamborixKitData::namedResourceListSize; ++i)
    {
        SCOPED_TRACE (TamborixKitData::originalFilenames[i]);
        int size = 0;
        const auto* data = TamborixKitData::getNamedResource (TamborixKitData::namedResourceList[i], size);
        const auto xml = juce::parseXML (juce::String::fromUTF8 (data, size));
        ASSERT_NE (xml, nullptr);

        std::set<juce::String> ids;
        for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        {
            const auto id = param->getStringAttribute ("id");
            auto* parameter = tree.getParameter (id);
            ASSERT_NE (parameter, nullptr) << id;
            const auto value = (float) param->getDoubleAttribute ("value");
            EXPECT_NEAR (parameter->convertFrom0to1 (parameter->convertTo0to1 (value)), value, 1.0e-4f * std::max (1.0f, std::abs (value))) << id;
            ids.insert (id);
        }
        EXPECT_EQ (ids.size(), ParameterHelpers::soundParametersOf (tree).size());
    }
}

// The plug-in's noise is random in use, so a kit's level must hold for any
// seed, not for the one a test happens to use: each kit plays the demo groove
// with 64 seeds and stays at or below -0.5 dBFS with every one of them, with
// at most 3 % of its energy below 20 Hz (where no speaker plays it, and a
// limiter pumps on it) and an offset from zero 60 dB below its level. The
// second demo (all eight drums) stays below full scale too, and so does
// each drum on its own output (its chain alone, which a drum's limiter ends
// in a clip at full scale), each over every eighth seed.
class FactoryKitSeedSweep : public ::testing::TestWithParam<int>
{
};

TEST_P (FactoryKitSeedSweep, PlaysTheDemoGrooveWithoutClippingForAnySeed)
{
    const auto kits = factory();
    ASSERT_LT ((size_t) GetParam(), kits.size());
    const auto& kit = kits[(size_t) GetParam()];
    SCOPED_TRACE (kit.name);

    // The demo (the first four drums, as the kits have always been held to
    // it) and the second demo (all eight), each to its end and 2 s beyond.
    const auto demo = Midi::demoGroove (kitRate), fullKit = Midi::fullKitGroove (kitRate);
    const auto events = eventsOf (demo), fullKitEvents = eventsOf (fullKit);
    const auto length = (int) demo.back().sample + (int) (2.0 * kitRate);
    const auto fullKitLength = (int) fullKit.back().sample + (int) (3.0 * kitRate);

    constexpr juce::int64 seeds = 64;
    double worst = -200.0, worstSub = 0.0, worstOffset = -200.0, worstFullKit = -200.0;
    std::array<double, PlayerSetup::numDrums> worstOwn;
    worstOwn.fill (-200.0);
    juce::int64 worstSeed = 0;
    for (juce::int64 seed = 1; seed <= seeds; ++seed)
    {
        QuietConsole quiet;
        auto processor = processorWithKit (kit, 2, seed);
        const auto out = render (*processor, kitRate, 512, length, events);
        Measure::Signal sum (out.channels[0].size());
        for (const auto& channel : out.channels)
        {
            ASSERT_TRUE (Measure::allFinite (channel)) << "seed " << seed;
            if (const auto level = dB (Measure::peak (channel)); level > worst)
                std::tie (worst, worstSeed) = std::tie (level, seed);
            for (size_t i = 0; i < sum.size(); ++i)
                sum[i] += channel[i] / (float) out.channels.size();
        }

        // Energy where no speaker plays (below 20 Hz: the noise barely
        // touches it, so every eighth seed tells), and the offset from zero
        // against the level.
        if (seed % 8 == 1)
            worstSub = std::max (worstSub, Measure::bandShare (Measure::powerSpectrum (sum, 0, 19), kitRate, 0.0, 20.0));
        const auto mean = std::accumulate (sum.begin(), sum.end(), 0.0) / (double) sum.size();
        worstOffset = std::max (worstOffset, dB (std::abs (mean) / Measure::rms (sum, 0, sum.size())));

        // The second demo in the mix (seeds 1, 9, 17 ...), and every drum on
        // its own output (seeds 5, 13, 21 ...: each drum's peak but the
        // cymbal's is its limiter's, the same within a hundredth of a dB
        // from seed to seed).
        if (seed % 8 == 1)
        {
            auto whole = processorWithKit (kit, 2, seed);
            for (const auto& channel : render (*whole, kitRate, 512, fullKitLength, fullKitEvents).channels)
            {
                ASSERT_TRUE (Measure::allFinite (channel)) << "seed " << seed;
                worstFullKit = std::max (worstFullKit, dB (Measure::peak (channel)));
            }
        }
        if (seed % 8 != 5)
            continue;
        auto routed = processorWithKit (kit, 2, seed);
        auto layout = routed->getBusesLayout();
        for (size_t drum = 0; drum < worstOwn.size(); ++drum)
        {
            layout.getChannelSet (false, TamborixAudioProcessor::busOfDrum (drum)) = juce::AudioChannelSet::stereo();
            routed->getSetup().setOutput (drum, PlayerSetup::Output::own);
        }
        ASSERT_TRUE (routed->setBusesLayout (layout));
        const auto own = render (*routed, kitRate, 512, fullKitLength, fullKitEvents);
        for (size_t drum = 0; drum < worstOwn.size(); ++drum)
            for (const auto channel : { 2 + 2 * drum, 3 + 2 * drum })
                worstOwn[drum] = std::max (worstOwn[drum], dB (Measure::peak (own[channel])));
    }

    std::cout << kit.name << ": worst peak over seeds 1 to " << seeds << " is " << juce::String (worst, 2) << " dBFS (seed " << worstSeed << "); "
              << "below 20 Hz at most " << juce::String (100.0 * worstSub, 1) << " % of the energy; offset at most " << juce::String (worstOffset, 1) << " dB below the RMS level; "
              << "the second demo at most " << juce::String (worstFullKit, 2) << " dBFS; own outputs at most";
    for (size_t drum = 0; drum < worstOwn.size(); ++drum)
        std::cout << " " << drumTitles[drum] << " " << juce::String (worstOwn[drum], 2);
    std::cout << " dBFS\n";

    // Default is every parameter at its default, which saved sessions rely
    // on, so it cannot be re-levelled: it is held to what it measures (its
    // worst seed, 7, peaks at +0.003 dBFS) so that it gets no louder.
    // For the same reason its kick has no low cut (off is the default):
    // it is held to the share below 20 Hz it measures (6.4 %), and its
    // hi-hat's own output to the full scale its limiter clips at.
    const auto isDefault = kit.name == "Default";
    EXPECT_LE (worst, isDefault ? 0.05 : -0.5) << "seed " << worstSeed << ": the 24-bit writer would clip";
    EXPECT_LE (worstSub, isDefault ? 0.065 : 0.03) << "energy below 20 Hz";
    EXPECT_LE (worstOffset, -60.0) << "offset from zero";
    // The second demo as the demo, with 0.2 dB less room for the later
    // drums' peaks on the others' (a clap on the snare's backbeat, a crash
    // on the kick's downbeat); Default's first four drums reach its
    // allowance on their own.
    EXPECT_LE (worstFullKit, isDefault ? 0.1 : -0.3) << "the second demo would clip";
    for (size_t drum = 0; drum < worstOwn.size(); ++drum)
        EXPECT_LT (worstOwn[drum], isDefault && drum == 2 ? 0.01 : -0.1) << drumTitles[drum] << "'s own output";
}

INSTANTIATE_TEST_SUITE_P (Kits, FactoryKitSeedSweep, ::testing::Range (0, TamborixKitData::namedResourceListSize));

// Hosts end a bounce when the tail the plug-in reports has passed after the
// last note: whatever still sounds then is lost. At the defaults and in the
// kits with the longest echoes and rooms, nothing above -90 dBFS is left
// once the reported tail has passed after the last note of the second demo,
// which ends on every drum at once.
TEST (Kits, ReportedTailCoversEveryEchoAndRoom)
{
    const auto kits = factory();
    // The second demo, then a last hit of every drum together (the longest
    // ring, the cymbal's, may be the last note).
    const auto groove = Midi::fullKitGroove (kitRate);
    auto events = eventsOf (groove);
    const auto lastNote = (int) groove.back().sample + (int) (0.15 * kitRate);
    for (const auto& drum : kitDrums)
        events.push_back (noteOn (lastNote, drum.note, 1.0f));

    for (const auto* name : { "Default", "Dub Echoes", "Industrial", "Soft Room", "Glitch" })
    {
        SCOPED_TRACE (name);
        const auto kit = std::find_if (kits.begin(), kits.end(), [&] (const Kit& k)
                                       {
                                           return k.name == name;
                                       });
        ASSERT_NE (kit, kits.end());

        QuietConsole quiet;
        auto processor = processorWithKit (*kit, 2, 1);
        const auto tail = processor->getTailLengthSeconds();
        std::cerr << name << ": tail " << juce::String (tail, 2) << " s\n";
        EXPECT_GT (tail, 1.0);
        EXPECT_LT (tail, 30.0);

        const auto tailEnd = lastNote + (int) std::ceil (tail * kitRate);
        const auto out = render (*processor, kitRate, 512, tailEnd + (int) kitRate, events);
        for (const auto& channel : out.channels)
        {
            EXPECT_LT (dB (Measure::peak (channel, (size_t) tailEnd)), -90.0) << "still sounding when the tail has passed";
            EXPECT_GT (dB (Measure::peak (channel, (size_t) tailEnd - (size_t) (0.5 * tail * kitRate), (size_t) tailEnd)), -140.0) << "a tail far longer than the sound";
        }
    }
}

TEST (Kits, EveryDrumOfEveryFactoryKitIsHeardAndEveryPairOfKitsSoundsApart)
{
    // Heard: a hit alone has an RMS of at least -40 dBFS. Apart: one of the
    // two kits' drums has a spectral centroid at least 20 % away, or a decay
    // at least 30 % longer or shorter.
    const auto kits = factory();
    std::vector<std::array<Hit, std::size (kitDrums)>> hits;
    for (const auto& kit : kits)
    {
        hits.emplace_back();
        for (size_t d = 0; d < std::size (kitDrums); ++d)
        {
            hits.back()[d] = measureHit (kit, kitDrums[d].note);
            EXPECT_GE (dB (hits.back()[d].rms), -40.0) << kit.name << ": " << kitDrums[d].name;
        }
    }

    // The table, for whoever designs the next kit: centroid (Hz) and decay (s).
    std::cout << "kit           ";
    for (const auto& drum : kitDrums)
        std::cout << juce::String (drum.name).paddedLeft (' ', 14);
    std::cout << "\n";
    for (size_t k = 0; k < kits.size(); ++k)
    {
        std::cout << kits[k].name.paddedRight (' ', 16);
        for (const auto& hit : hits[k])
            std::cout << juce::String (hit.centroidHz, 0).paddedLeft (' ', 8) << juce::String (hit.decaySeconds, 2).paddedLeft (' ', 6);
        std::cout << "\n";
    }

    auto apart = [] (double a, double b, double share)
    {
        return std::abs (a - b) >= share * std::min (a, b);
    };

    for (size_t a = 0; a < kits.size(); ++a)
        for (size_t b = a + 1; b < kits.size(); ++b)
        {
            bool differ = false;
            for (size_t d = 0; d < std::size (kitDrums); ++d)
                differ = differ || apart (hits[a][d].centroidHz, hits[b][d].centroidHz, 0.2) || apart (hits[a][d].decaySeconds, hits[b][d].decaySeconds, 0.3);
            EXPECT_TRUE (differ) << kits[a].name << " and " << kits[b].name << " sound alike";
        }
}

namespace
{
    // What a host hears of a kit being chosen.
    struct HostRecord : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }
        int changes = 0, begins = 0, ends = 0;
    };

    const Kit& kitNamed (const std::vector<Kit>& kits, const char* name)
    {
        for (const auto& kit : kits)
            if (kit.name == name)
                return kit;
        throw std::runtime_error (std::string ("no kit ") + name);
    }
} // namespace

TEST (Kits, ChoosingAKitIsAGesturePerParameterAndLeavesProgramsAndStateFormatAlone)
{
    QuietConsole quiet;
    auto processor = makeProcessor();
    auto& tree = processor->getApvts();
    const auto kits = Kits::factoryKits (tree);
    // Every parameter of the sound; the sequencer's are no kit's.
    const auto numParameters = (int) ParameterHelpers::soundParametersOf (tree).size();

    HostRecord host;
    processor->addListener (&host);
    Kits::apply (kitNamed (kits, "Techno"), tree);
    processor->removeListener (&host);

    EXPECT_EQ (host.begins, numParameters);
    EXPECT_EQ (host.ends, numParameters);
    EXPECT_TRUE (Kits::matches (kitNamed (kits, "Techno"), tree));
    EXPECT_FALSE (Kits::matches (kits.front(), tree));
    EXPECT_FLOAT_EQ (tree.getRawParameterValue ("KICK_DRIVE")->load(), 5.0f);

    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getProgramName (0), "Default");
    juce::MemoryBlock block;
    processor->getStateInformation (block);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Parameters");
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        EXPECT_TRUE (xml->getAttributeName (i).endsWith ("Key")) << "no kit name in the state, only the later drums' keys: " << xml->getAttributeName (i);
    EXPECT_EQ (xml->getNumChildElements(), processor->getParameters().size());

    RenderHelpers::setParameter (*processor, "KICK_DRIVE", 6.0f);
    EXPECT_FALSE (Kits::matches (kitNamed (kits, "Techno"), tree)) << "a moved knob leaves the kit";
}

TEST (Kits, UserKitsAreSavedWholeReadBackAndNeverReplacedUnasked)
{
    QuietConsole quiet;
    juce::TemporaryFile temporary;
    const auto folder = temporary.getFile().getChildFile ("Tamborix/Kits");
    auto processor = makeProcessor();
    auto& tree = processor->getApvts();
    RenderHelpers::setParameter (*processor, "KICK_DECAY", 0.77f);
    RenderHelpers::setParameter (*processor, "GLOBAL_CUTOFF", 1234.0f);

    ASSERT_TRUE (Kits::save ("  My Kit ", tree, false, folder).wasOk());
    const auto file = folder.getChildFile ("My Kit.tamborixkit");
    ASSERT_TRUE (file.existsAsFile());

    auto kits = Kits::userKits (tree, folder);
    ASSERT_EQ (kits.size(), 1u);
    EXPECT_EQ (kits[0].name, "My Kit");
    EXPECT_EQ (kits[0].file, file);
    EXPECT_FALSE (kits[0].isFactoryKit());
    EXPECT_TRUE (Kits::matches (kits[0], tree));

    // A second save of the name is refused unless asked to replace.
    const auto firstText = file.loadFileAsString();
    RenderHelpers::setParameter (*processor, "KICK_DECAY", 0.3f);
    EXPECT_TRUE (Kits::save ("My Kit", tree, false, folder).failed());
    EXPECT_EQ (file.loadFileAsString(), firstText);
    EXPECT_TRUE (Kits::save ("My Kit", tree, true, folder).wasOk());
    kits = Kits::userKits (tree, folder);
    ASSERT_EQ (kits.size(), 1u);
    EXPECT_FLOAT_EQ (kits[0].values.at ("KICK_DECAY"), 0.3f);

    // Applied to another instance, the kit gives the same sound.
    auto other = makeProcessor();
    Kits::apply (kits[0], other->getApvts());
    for (auto* parameter : processor->getParameters())
        EXPECT_FLOAT_EQ (parameter->getValue(), other->getParameters()[parameter->getParameterIndex()]->getValue());
}

TEST (Kits, KitNamesBecomeSafeFileNamesOrAreRefused)
{
    const std::pair<const char*, const char*> cases[] = {
        { "Techno", "Techno.tamborixkit" },
        { "  Deep  House ", "Deep  House.tamborixkit" },
        { "a/b\\c", "a-b-c.tamborixkit" },
        { "../../etc/passwd", "-..-etc-passwd.tamborixkit" },
        { ".hidden", "hidden.tamborixkit" },
        { "what?*:<>|\"", "what-------.tamborixkit" },
        { "tab\there", "tab-here.tamborixkit" },
        { "Čaj", "Čaj.tamborixkit" },
        { "", "" },
        { "   ", "" },
        { "...", "" },
    };
    for (const auto& [name, fileName] : cases)
        EXPECT_EQ (Kits::fileNameFor (juce::CharPointer_UTF8 (name)), juce::String (juce::CharPointer_UTF8 (fileName))) << name;

    EXPECT_EQ (Kits::fileNameFor (juce::String::repeatedString ("x", 200)).length(), 64 + juce::String (Kits::fileSuffix).length());

    QuietConsole quiet;
    juce::TemporaryFile temporary;
    auto processor = makeProcessor();
    EXPECT_TRUE (Kits::save ("..", processor->getApvts(), false, temporary.getFile()).failed());
    EXPECT_FALSE (temporary.getFile().exists()) << "a refused name writes nothing";
}

TEST (Kits, BrokenKitFilesAreSkippedOrRepairedAsSavedStatesAre)
{
    QuietConsole quiet;
    juce::TemporaryFile temporary;
    const auto folder = temporary.getFile();
    ASSERT_TRUE (folder.createDirectory());
    auto write = [&] (const char* name, const juce::String& text)
    {
        folder.getChildFile (name).replaceWithText (text);
    };

    const juce::String valid ("<Parameters name=\"Repaired\"><PARAM id=\"KICK_LEVEL\" value=\"nan\"/>"
                              "<PARAM id=\"SNARE_DECAY\" value=\"inf\"/><PARAM id=\"KICK_DECAY\" value=\"0.6\"/>"
                              "<PARAM id=\"KICK_NOTE\" value=\"99\"/><PARAM id=\"NO_SUCH\" value=\"1\"/></Parameters>");
    write ("repaired.tamborixkit", valid);
    write ("empty.tamborixkit", {});
    write ("truncated.tamborixkit", valid.substring (0, valid.length() / 2));
    write ("foreign.tamborixkit", "<Preset><PARAM id=\"KICK_LEVEL\" value=\"0.1\"/></Preset>");
    write ("case.tamborixkit", "<parameters><PARAM id=\"KICK_LEVEL\" value=\"0.1\"/></parameters>");
    write ("badname.tamborixkit", "<Parameters><1PARAM id=\"KICK_LEVEL\"/></Parameters>");
    write ("huge.tamborixkit", "<Parameters>" + juce::String::repeatedString (" ", 2 << 20) + "</Parameters>");
    write ("not a kit.txt", valid);
    write (".hidden.tamborixkit", valid);
    ASSERT_TRUE (folder.getChildFile ("folder.tamborixkit").createDirectory());
    const unsigned char notUtf8[] = { '<', 'P', 0xff, 0xfe, '>' };
    folder.getChildFile ("binary.tamborixkit").replaceWithData (notUtf8, sizeof (notUtf8));
    juce::MemoryBlock noise;
    juce::Random random (5);
    for (int i = 0; i < 4096; ++i)
        noise.append (std::array<char, 1> { (char) random.nextInt (256) }.data(), 1);
    folder.getChildFile ("noise.tamborixkit").replaceWithData (noise.getData(), noise.getSize());

    auto processor = makeProcessor();
    auto& tree = processor->getApvts();
    const auto kits = Kits::userKits (tree, folder);
    ASSERT_EQ (kits.size(), 1u);

    const auto& kit = kits[0];
    EXPECT_EQ (kit.name, "Repaired");
    EXPECT_FLOAT_EQ (kit.values.at ("KICK_LEVEL"), 0.5f) << "not a number: the default";
    EXPECT_FLOAT_EQ (kit.values.at ("SNARE_DECAY"), 0.25f);
    EXPECT_FLOAT_EQ (kit.values.at ("KICK_DECAY"), 0.6f);
    EXPECT_FLOAT_EQ (kit.values.at ("HIHAT_DECAY"), 0.15f) << "missing: the default";
    EXPECT_EQ (kit.values.count ("NO_SUCH"), 0u);

    Kits::apply (kit, tree);
    EXPECT_FLOAT_EQ (tree.getRawParameterValue ("KICK_NOTE")->load(), 36.0f) << "out of range: clamped, as a state is";
    EXPECT_TRUE (Kits::matches (kit, tree));
}

// A kit preset a host loads (the LV2 preset, the .vstpreset the kit tool
// writes) is a sound: it changes the live sound, as choosing the kit in
// the window does, and leaves the keys, the outputs, the patterns, Pattern
// Play, the waiting sound and the history. A session's state still
// restores everything, and each of A and B keeps its kit's name in it.
TEST (Kits, AKitPresetChangesTheLiveSoundAloneAndTheKitsNamesTravelWithTheirSounds)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    auto maker = makeProcessor();
    const auto kits = Kits::factoryKits (maker->getApvts());
    const auto& techno = *std::find_if (kits.begin(), kits.end(), [] (const Kit& k)
                                        {
                                            return k.name == "Techno";
                                        });
    juce::MemoryBlock preset;
    maker->getKitPresetInformation (techno, preset);

    auto processor = makeProcessor();
    auto& setup = processor->getSetup();
    setup.setKey (0, 24);
    setup.setOutput (0, PlayerSetup::Output::own);
    setParameter (*processor, "PATTERN_PLAY", 1.0f);
    auto bank = PatternBank::factory();
    bank.patterns[3].length = 7;
    processor->getSequencer().getPatterns().set (bank);
    processor->getHistory().record ("Kick Decay", EditHistory::Scope::parameter ("KICK_DECAY"), [&]
                                    {
                                        setParameter (*processor, "KICK_DECAY", 0.5f);
                                    });
    processor->getSounds().switchTo (SoundSlots::Slot::b);
    const auto waiting = processor->getSounds().getWaiting();

    processor->setStateInformation (preset.getData(), (int) preset.getSize());
    EXPECT_TRUE (Kits::matches (techno, processor->getApvts()));
    EXPECT_EQ (processor->getChosenKit(), "Techno");
    EXPECT_EQ (setup.getKey (0), 24);
    EXPECT_EQ (setup.getOutput (0), PlayerSetup::Output::own);
    EXPECT_EQ (processor->getApvts().getRawParameterValue ("PATTERN_PLAY")->load(), 1.0f);
    EXPECT_TRUE (processor->getSequencer().getPatterns().get() == bank);
    EXPECT_EQ (processor->getSounds().getLive(), SoundSlots::Slot::b);
    EXPECT_EQ (processor->getSounds().getWaiting(), waiting);
    // One more step of the history, which puts the sound back.
    ASSERT_TRUE (processor->getHistory().canUndo());
    processor->getHistory().undo();
    EXPECT_FALSE (Kits::matches (techno, processor->getApvts()));
    processor->getHistory().redo();

    // The session: everything, and the two kits' names.
    juce::MemoryBlock session;
    processor->getStateInformation (session);
    auto restored = makeProcessor();
    restored->setStateInformation (session.getData(), (int) session.getSize());
    EXPECT_EQ (restored->getSetup().getKey (0), 24);
    EXPECT_TRUE (restored->getSequencer().getPatterns().get() == bank);
    EXPECT_EQ (restored->getChosenKit(), "Techno");
    restored->getSounds().switchTo (SoundSlots::Slot::a);
    EXPECT_EQ (restored->getChosenKit(), juce::String());
    restored->getSounds().switchTo (SoundSlots::Slot::b);
    EXPECT_EQ (restored->getChosenKit(), "Techno");

    // A preset from before kit presets were marked is a whole state, as it was.
    juce::MemoryBlock old;
    Kits::apply (techno, maker->getApvts());
    auto plain = makeProcessor();
    Kits::apply (techno, plain->getApvts());
    plain->getStateInformation (old);
    processor->setStateInformation (old.getData(), (int) old.getSize());
    EXPECT_EQ (setup.getKey (0), PlayerSetup::tamborixKeys[0]);
    EXPECT_FALSE (processor->getHistory().canUndo());
}
