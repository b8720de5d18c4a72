// Guards what people type: an output that would replace an input or another
// output, a folder where a file belongs, repeated or malformed options, songs
// longer than a day, packs exported over earlier packs, and every program's
// --help and --version. Each is refused (or done) without losing a file or
// crashing; a fuzz run throws random command lines at the renderer and checks
// that no input or pre-existing file ever changes.
#include <gtest/gtest.h>

#include "ProgramRun.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <string_view>
#include <unistd.h>

namespace
{
    // Every file under a folder, by its path relative to the folder, with a
    // hash of its content.
    std::map<juce::String, juce::String> hashes (const juce::File& folder)
    {
        std::map<juce::String, juce::String> result;
        // Lists files only, so an empty folder leaves no trace in the result; a test that cares
        // about folders has to count them itself. Links to folders are not entered, which keeps
        // the walk inside the folder given.
        for (const auto& file : folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, true, "*", juce::File::FollowSymlinks::no))
        {
            juce::MemoryBlock data;
            file.loadFileAsData (data);
            // The size follows the hash, so two contents must agree in both to pass as equal.
            // std::hash is only promised to repeat within one run of the program, so these strings
            // are for comparing in memory and must not be stored as expected values.
            result[file.getRelativePathFrom (folder)] = juce::String::toHexString ((juce::int64) std::hash<std::string_view> {}(std::string_view (static_cast<const char*> (data.getData()), data.getSize()))) + ":" + juce::String ((juce::int64) data.getSize());
        }
        return result;
    }

    // A Standard MIDI File with a kick at each of the given seconds (120 bpm,
    // 960 ticks a beat: 1920 ticks a second), each note a tick long.
    void writeKicks (const juce::File& file, const std::vector<double>& seconds)
    {
        juce::MidiMessageSequence notes;
        // 500000 microseconds a quarter note is 120 bpm. Event times in the sequence are ticks, so
        // a kick at 0.5 s is put at 0.5 * 1920 = 960.
        notes.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
        for (const auto s : seconds)
        {
            notes.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), s * 1920.0);
            notes.addEvent (juce::MidiMessage::noteOff (10, 36), s * 1920.0 + 1.0);
        }
        notes.updateMatchedPairs();
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (960);
        midi.addTrack (notes);
        // A FileOutputStream opened on an existing file writes after its old content, so an
        // earlier file of that name has to go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        midi.writeTo (out);
    }
} // namespace

// Each test starts the built program as a process of its own and judges it by its exit code, its
// printed text and the files it leaves in the scratch folder.
class CommandLine : public ScratchFolderTest
{
protected:
    // Run from the test's folder, so that an output named by a relative path
    // (a fuzzed "-o --list") lands there.
    ProgramRun::Run render (const juce::StringArray& arguments) { return ProgramRun::run (TAMBORIX_RENDER_PATH, arguments, folder); }
};

// Builds one folder of inputs, then runs every refused command line over it. Each case must give
// its exit code and message and leave the folder exactly as it was, so the cases do not depend on
// their order.
TEST_F (CommandLine, OutputsNeverReplaceInputsOrEachOtherAndOptionsAreStrict)
{
    const auto midi = folder.getChildFile ("in.mid");
    writeKicks (midi, { 0.0, 0.5 });
    // A plain render has to work first, or the refusals below would prove little. It also writes
    // the valid state file that the cases with in.state load or try to overwrite.
    ASSERT_EQ (render ({ midi.getFullPathName(), "-o", path ("first.wav"), "--tail", "0", "--save-state", path ("in.state") }).exitCode, 0);
    ASSERT_TRUE (folder.getChildFile ("d2").createDirectory());
    // A second name for in.mid, so that comparing paths as text is not enough to notice that the
    // output is the input.
    ASSERT_TRUE (midi.createSymbolicLink (folder.getChildFile ("link.mid"), true));
    ASSERT_TRUE (folder.getChildFile ("s").createDirectory());
    // The MIDI file under the name of a stem: rendering s/mix.wav with its stems going into s
    // would replace the input, though the command line never names that output.
    ASSERT_TRUE (midi.copyFileTo (folder.getChildFile ("s/mix.wav")));

    // Pattern files that would have to be repaired to be read.
    const auto bank = [&] (const char* name, const char* text)
    {
        // Writes the text under the given name and returns the full path, ready to be used as an
        // argument. The text is copied to disk before the call returns, so a pointer into a
        // temporary String is fine here.
        folder.getChildFile (name).replaceWithText (text);
        return path (name);
    };
    // One complete pattern numbered 1, with 16 steps of 1/16. The broken files below are made from
    // it by changing a single thing, so each message can only come from that change.
    const auto pattern = [] (const char* attributes, const char* rows)
    {
        return juce::String ("<Patterns><Pattern number=\"1\" length=\"16\" step=\"1/16\" ") + attributes + ">" + rows + "</Pattern></Patterns>";
    };
    const auto kicks = "<Row drum=\"kick\" steps=\"100 . . .\"/>";
    const auto noPattern = bank ("none.xml", "<Patterns/>");
    const auto unknownDrums = bank ("cowbell.xml", pattern ("", "<Row drum=\"cowbell\" steps=\"100 . 100 .\"/>").toRawUTF8());
    // Cuts the closing tag off, adds a second pattern with number 1 and closes the list again,
    // which keeps the XML well formed: the duplicate number is the only thing wrong.
    const auto twice = bank ("twice.xml", (pattern ("", kicks).upToLastOccurrenceOf ("</Patterns>", false, false) + "<Pattern number=\"1\"/></Patterns>").toRawUTF8());
    // The text 1/16 occurs only in the step attribute, so the replacement leaves the length and
    // the row alone.
    const auto oddStep = bank ("step.xml", pattern ("", kicks).replace ("1/16", "1/7").toRawUTF8());
    const auto longPattern = bank ("long.xml", pattern ("", kicks).replace ("length=\"16\"", "length=\"999\"").toRawUTF8());
    const auto sureChance = bank ("chance.xml", pattern ("", "<Row drum=\"kick\" steps=\"100@999 .\"/>").toRawUTF8());

    // One command line with what it must answer. The message is only a part of the expected
    // output, so the wording around it may change without breaking the case.
    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        int exitCode;
        const char* message;
    };
    const auto in = midi.getFullPathName();
    // In this table, exit code 2 goes with options that are malformed, repeated or do not fit
    // together, and 1 with files and folders that cannot be read or written as asked. A new case
    // should keep to that split. The folder d2 serves twice: as a folder given where a file
    // belongs, and as a step in the path /./d2/../in.mid, which has to exist for the path to lead
    // back to in.mid.
    const Case cases[] = {
        { "the WAV over the MIDI file", { in, "-o", in }, 1, "it is the MIDI file" },
        { "the WAV over the MIDI file, spelt otherwise", { in, "-o", folder.getFullPathName() + "/./d2/../in.mid" }, 1, "it is the MIDI file" },
        { "the WAV over the MIDI file, through a link", { in, "-o", path ("link.mid") }, 1, "it is the MIDI file" },
        { "the state over the MIDI file", { in, "-o", path ("a.wav"), "--save-state", in }, 1, "it is the MIDI file" },
        { "the state over the state it loads", { in, "-o", path ("a.wav"), "--state", path ("in.state"), "--save-state", path ("in.state") }, 1, "it is the state file (--state)" },
        { "the picture over the WAV", { in, "-o", path ("a.wav"), "--plot", path ("a.wav") }, 1, "it is also the WAV file" },
        { "a folder for the WAV", { in, "-o", path ("d2") }, 1, "it is a folder" },
        { "a folder for the MIDI file", { path ("d2"), "-o", path ("a.wav") }, 1, "is a folder, not a file" },
        { "a folder that does not exist", { in, "-o", path ("missing/a.wav") }, 1, "does not exist" },
        { "the rate twice", { in, "--rate", "44100", "--rate", "96000" }, 2, "--rate is given more than once" },
        { "the output twice", { in, "-o", path ("a.wav"), "--output", path ("b.wav") }, 2, "-o" },
        { "the same setting twice", { in, "--set", "KICK_DECAY=0.3", "--set", "KICK_DECAY=0.4" }, 2, "--set KICK_DECAY is given more than once" },
        { "a fraction for a note", { in, "--set", "KICK_NOTE=30.5" }, 2, "KICK_NOTE takes a whole number" },
        { "a fraction for the rate", { in, "--rate", "44100.5" }, 2, "--rate takes a whole number" },
        { "stems into the MIDI file", { in, "--stems", in }, 1, "it is a file, not a folder" },
        { "a stem over the MIDI file", { path ("s/mix.wav"), "--stems", path ("s") }, 1, "it is the MIDI file" },
        { "stems where no folder can be made", { in, "--stems", path ("missing/deeper") }, 1, "does not exist" },
        { "stems and -o", { in, "--stems", path ("new"), "-o", path ("a.wav") }, 2, "give it or -o, not both" },
        { "stems and a pack", { "--stems", path ("new"), "--export-pack", path ("pack") }, 2, "--stems goes with a render" },
        { "a drum that is not one", { in, "--route", "cowbell=own" }, 2, "--route takes DRUM=own or DRUM=mix" },
        { "a place that is not one", { in, "--route", "kick=left" }, 2, "--route takes DRUM=own or DRUM=mix" },
        { "a drum routed twice", { in, "--route", "kick=own", "--route", "kick=mix" }, 2, "--route kick is given more than once" },
        { "a key that is no note", { in, "--key", "kick=H2" }, 2, "'H2' is not a MIDI note from 0 to 127" },
        { "a key past 127", { in, "--key", "wood=128" }, 2, "'128' is not a MIDI note" },
        { "a key without a drum", { in, "--key", "40" }, 2, "--key takes DRUM=NOTE" },
        { "a drum's key twice", { in, "--key", "kick=40", "--key", "kick=41" }, 2, "--key kick is given more than once" },
        { "a map that is not one", { in, "--keys", "roland" }, 2, "--keys takes gm or tamborix" },
        { "a drum taken from no kit", { in, "--take", "snare" }, 2, "--take takes DRUM=KIT" },
        { "a take of no drum", { in, "--take", "cowbell=Techno" }, 2, "--take takes DRUM=KIT" },
        { "a take from a kit that is not there", { in, "--take", "snare=Polka" }, 2, "unknown kit Polka (--take snare)" },
        { "a drum taken twice", { in, "--take", "snare=Techno", "--take", "snare=Boom" }, 2, "--take snare is given more than once" },
        { "a roll of nothing", { in, "--roll", "cowbell" }, 2, "--roll takes kit or a drum: kick, snare, hihat, wood, clap, openhat, tom, cymbal" },
        { "an amount past wild", { in, "--roll", "kit", "--amount", "1.5" }, 2, "the amount (--amount) must be a number from 0 to 1" },
        { "an amount without a roll", { in, "--amount", "0.5" }, 2, "--amount goes with --roll" },
        { "a sound without a state", { in, "--sound", "b" }, 2, "--sound chooses sound A or B of a state: it goes with --state" },
        { "a pattern past 16", { "--pattern", "17" }, 2, "the pattern (--pattern) must be a number from 1 to 16" },
        { "bars without a pattern", { in, "--bars", "8" }, 2, "go with --pattern" },
        { "a MIDI export without a pattern", { in, "--export-midi", path ("out.mid") }, 2, "go with --pattern" },
        { "a pattern and a MIDI file", { in, "--pattern", "2" }, 2, "--pattern renders a pattern: it takes no MIDI file" },
        { "a tempo too slow", { "--pattern", "2", "--tempo", "20" }, 2, "the tempo (--tempo) must be a number from 40 to 300" },
        { "humanise past 20 ms", { "--pattern", "2", "--humanise", "21,0" }, 2, "--humanise takes MS,PERCENT: whole numbers, 0 to 20 ms and 0 to 30 %" },
        { "humanise of time alone", { "--pattern", "2", "--humanise", "5" }, 2, "--humanise takes MS,PERCENT" },
        { "humanise by a fraction", { "--pattern", "2", "--humanise", "5.5,10" }, 2, "not '5.5,10'" },
        { "humanise down", { "--pattern", "2", "--humanise", "5,-10" }, 2, "--humanise takes MS,PERCENT" },
        { "humanise without a pattern", { in, "--humanise", "5,10" }, 2, "go with --pattern" },
        { "a MIDI export over the state it loads", { "--pattern", "2", "--state", path ("in.state"), "--export-midi", path ("in.state") }, 1, "it is the state file (--state)" },
        { "a pattern file that is not there", { "--pattern", "2", "-o", path ("p.wav"), "--patterns", path ("none.tamborixpatterns") }, 1, "pattern file not found" },
        { "a pattern file that is a MIDI file", { "--pattern", "2", "-o", path ("p.wav"), "--patterns", in }, 1, "not a Tamborix pattern file" },
        { "a pattern file without a pattern", { "--pattern", "1", "-o", path ("p.wav"), "--patterns", noPattern }, 1, "it holds no pattern" },
        { "a pattern file of unknown drums", { "--pattern", "1", "-o", path ("p.wav"), "--patterns", unknownDrums }, 1, "a row of no drum Tamborix plays (\"cowbell\")" },
        { "a pattern file with a pattern twice", { "--pattern", "1", "-o", path ("p.wav"), "--patterns", twice }, 1, "pattern 1 is there twice" },
        { "a pattern file with no step size", { "--pattern", "1", "-o", path ("p.wav"), "--patterns", oddStep }, 1, "pattern 1's step \"1/7\" is no step size" },
        { "a pattern file with a length past 64", { "--pattern", "1", "-o", path ("p.wav"), "--patterns", longPattern }, 1, "pattern 1's length \"999\" is not from 1 to 64" },
        { "a pattern file with a chance past 100", { "--pattern", "1", "-o", path ("p.wav"), "--patterns", sureChance }, 1, "step 1 \"100@999\" is no step" },
    };

    // Taken once, after all inputs are in place. No case may write anything, so the same snapshot
    // holds for the whole loop.
    const auto before = hashes (folder);
    // Folders do not appear in the hashes, so a stem or pack folder made before the refusal would
    // go unnoticed without this count.
    const auto folders = folder.findChildFiles (juce::File::findDirectories, true).size();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto run = render (c.arguments);
        EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        // The maps are compared whole, by name and by content, so a new file, a missing one and a
        // changed one all fail here.
        EXPECT_EQ (hashes (folder), before) << "a file was written, changed or removed";
        EXPECT_EQ (folder.findChildFiles (juce::File::findDirectories, true).size(), folders) << "a folder was made or removed";
        EXPECT_TRUE (folder.getChildFile ("d2").isDirectory());
    }
}

TEST_F (CommandLine, AnOutputThatCannotBeWrittenLeavesNoneOfTheOthers)
{
    // The state cannot be written (its folder is a file): neither the WAV nor
    // the picture is left behind, and an earlier WAV of that name is
    // untouched.
    const auto midi = folder.getChildFile ("in.mid");
    // One kick and a tail of 0 keep the render short; what matters is what happens to the three
    // outputs at the end.
    writeKicks (midi, { 0.0 });
    folder.getChildFile ("a.wav").replaceWithText ("an earlier render");
    // Because blocker is a file, blocker/s.state has no folder to go in, and the state fails while
    // the WAV and the picture could have been written.
    folder.getChildFile ("blocker").replaceWithText ("a file, not a folder");

    const auto run = render ({ midi.getFullPathName(), "-o", path ("a.wav"), "--plot", path ("a.png"), "--save-state", path ("blocker/s.state"), "--tail", "0" });
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_EQ (folder.getChildFile ("a.wav").loadFileAsString(), "an earlier render");
    EXPECT_FALSE (folder.getChildFile ("a.png").exists());
    // The three are in.mid, a.wav and blocker. A temporary file left over from the abandoned
    // outputs would make it four, whatever its name.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3);
}

TEST_F (CommandLine, SongsLongerThanTheLimitAreRefusedAndLongOnesStreamToTheFile)
{
    // The last note 24.85 hours in (2^32 samples at 48 kHz) and 6 hours in:
    // both refused at the default limit of 4 hours, before anything is
    // written; a longer limit lets the 6-hour song through its check.
    const auto day = folder.getChildFile ("day.mid");
    // 2^32 / 48000 is about 89478.5 s. A sample count kept in 32 bits would wrap to nearly 0 there
    // and make the song look short enough to render. In ticks the note is at about 171.8 million,
    // which still fits the 268435455 that a MIDI file's variable-length time can hold.
    writeKicks (day, { 0.0, 4294967296.0 / 48000.0 });
    const auto six = folder.getChildFile ("six.mid");
    writeKicks (six, { 0.0, 6.0 * 3600.0 });

    // The default limit of 4 hours lies below both songs. The WAV must not exist afterwards, so
    // the length has to be checked before the output appears under its name.
    for (const auto* file : { "day.mid", "six.mid" })
    {
        SCOPED_TRACE (file);
        const auto run = render ({ path (file), "-o", path ("long.wav"), "--tail", "1" });
        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_TRUE (run.output.contains ("longer than the limit of 4:00:00")) << run.output;
        EXPECT_FALSE (folder.getChildFile ("long.wav").exists());
    }
    // The limit is in seconds, so 3600 is one hour and the song is refused again, this time with
    // its length in the message. The text compared stops before the last digit of the seconds,
    // which leaves room for the tail after the last note.
    const auto refused = render ({ path ("six.mid"), "-o", path ("long.wav"), "--max-length", "3600" });
    EXPECT_TRUE (refused.output.contains ("the render would last 6:00:0")) << refused.output;

    // Two minutes, streamed block by block: the file holds every sample.
    const auto two = folder.getChildFile ("two.mid");
    writeKicks (two, { 0.0, 60.0, 120.0 });
    // A low rate and one channel keep two minutes of audio small, while the song is still far
    // longer than a single block.
    const auto run = render ({ two.getFullPathName(), "-o", path ("two.wav"), "--tail", "0.5", "--rate", "22050", "--channels", "1" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    juce::WavAudioFormat wav;
    // The reader takes over the released stream, and the true makes createReaderFor delete the
    // stream if the file cannot be read, so nothing leaks on either path.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (folder.getChildFile ("two.wav").createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    // Worked out: 120 s * 22050 = 2646000, and a tick of 1/1920 s adds 11.48 samples, so the last
    // event rounds to sample 2646011.
    const auto lastEvent = std::llround ((120.0 + 1.0 / 1920.0) * 22050.0); // the last note-off, a tick after its note
    // The tail of 0.5 s is 11025 samples, and the 1 counts the sample of the last event itself:
    // 2646011 + 11025 + 1 = 2657037. One block lost or written twice would break this exact
    // length.
    EXPECT_EQ (reader->lengthInSamples, (juce::int64) lastEvent + 11025 + 1);
}

TEST_F (CommandLine, APackWithForceReplacesTheEarlierPackAndNothingElse)
{
    const auto pack = folder.getChildFile ("pack");
    // The earlier pack differs from the later one in both its kit and its number of layers, so
    // files left behind can be told apart by name as well as by count.
    ASSERT_EQ (render ({ "--export-pack", pack.getFullPathName(), "--kit", "Techno", "--layers", "2", "--channels", "1", "--rate", "22050" }).exitCode, 0);
    // A file that no export made. It stands for whatever a user keeps in the folder, and must
    // survive even with --force.
    pack.getChildFile ("mine.txt").replaceWithText ("the user's own");
    EXPECT_TRUE (pack.getChildFile ("techno.sfz").existsAsFile());

    // Over it, another kit with other layers: the Techno pack's files are
    // gone, the user's file stays, and the folder holds one pack.
    const auto run = render ({ "--export-pack", pack.getFullPathName(), "--force", "--kit", "Dub Echoes", "--layers", "3", "--channels", "1", "--rate", "22050" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_FALSE (pack.getChildFile ("techno.sfz").exists());
    // A velocity name that must not remain among the files of the three-layer pack; a sampler
    // folder with both sets would mix two kits.
    EXPECT_FALSE (pack.getChildFile ("kick_v64.wav").exists());
    EXPECT_TRUE (pack.getChildFile ("dub-echoes.sfz").existsAsFile());
    EXPECT_EQ (pack.getChildFile ("mine.txt").loadFileAsString(), "the user's own");
    // Counts only the pack folder itself, not the folders below it. The number is exact, so a WAV
    // of the first pack under any name the second does not use would raise it.
    EXPECT_EQ (pack.getNumberOfChildFiles (juce::File::findFiles, "*.wav"), 30);
    EXPECT_EQ (pack.getNumberOfChildFiles (juce::File::findDirectories), 2) << "hydrogen and drumgizmo; no partial folder left";
    const auto hydrogen = pack.getChildFile ("hydrogen");
    EXPECT_FALSE (hydrogen.getChildFile ("Tamborix Techno").exists()) << "the earlier kit's folder goes with its files";
    EXPECT_FALSE (hydrogen.getChildFile ("Tamborix Techno.h2drumkit").exists());
    EXPECT_EQ (hydrogen.getChildFile ("Tamborix Dub Echoes").getNumberOfChildFiles (juce::File::findFiles, "*.wav"), 30);
    // The new kit's folder is one of the two entries. Anything of the earlier kit left here, or a
    // half-made folder, would raise the count.
    EXPECT_EQ (hydrogen.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
}

TEST_F (CommandLine, EveryProgramAnswersHelpAndVersionAndWritesNothingElse)
{
    // The paths come from the build. A program that was not built is passed over below rather than
    // failed, so the test also runs in a tree that holds only some of them.
    const juce::String programs[] = { TAMBORIX_RENDER_PATH, TAMBORIX_KIT_PRESETS_PATH, TAMBORIX_EDITOR_SNAPSHOT_PATH, TAMBORIX_STANDALONE_PATH, TAMBORIX_ICONS_PATH };
    for (const auto& program : programs)
        for (const auto* option : { "--help", "--version" })
        {
            if (! juce::File (program).existsAsFile())
                continue; // not built in this tree
            SCOPED_TRACE (program + " " + option);
            const auto run = ProgramRun::run (program, { option }, folder);
            EXPECT_EQ (run.exitCode, 0) << run.output;
            // The version is recognised by the text 0. anywhere in the output, so this check must
            // change once a version number no longer contains it.
            EXPECT_TRUE (run.output.contains (juce::String (option) == "--help" ? "usage:" : "0.")) << run.output;
            // Nothing in this test puts a file into the folder, which is also the programs'
            // working folder, so a single entry is enough to show that an option did more than
            // print.
            EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "it wrote a file";
        }

    // The standalone app with no display to open says so and fails; it does
    // not crash.
    if (! juce::File (TAMBORIX_STANDALONE_PATH).existsAsFile())
        return;
    // Kept so that the variable can be put back: it belongs to the whole test process, and later
    // tests may need the display. Where it was unset or empty before, it simply stays unset.
    const auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    unsetenv ("DISPLAY");
    const auto run = ProgramRun::run (TAMBORIX_STANDALONE_PATH, {}, folder);
    if (display.isNotEmpty())
        setenv ("DISPLAY", display.toRawUTF8(), 1);
    // An orderly refusal ends with exactly 1 and a message; a crash would give neither.
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("cannot open a display")) << run.output;
}

// The installed manual pages name exactly the options that --help lists, so
// neither falls behind the other.
TEST_F (CommandLine, ManualPagesListTheOptionsThatHelpLists)
{
    // Collects the distinct long options named in a text. A set drops repeats and ignores order,
    // so the help and the manual page may mention an option in different places and as often as
    // they like.
    auto longOptions = [] (const juce::String& text)
    {
        std::set<juce::String> options;
        // Manual page source writes a hyphen as a backslash and a hyphen. Without this step an
        // option in the page would not contain two hyphens in a row and would never be found.
        auto rest = text.replace ("\\-", "-");
        for (int at = rest.indexOf ("--"); at >= 0; at = rest.indexOf (at + 2, "--"))
        {
            int end = at + 2;
            // An option runs on through letters, digits and hyphens. In "--max-length SECONDS" it
            // stops at the space and yields --max-length; in "--rate," it stops at the comma.
            while (end < rest.length() && (juce::CharacterFunctions::isLetterOrDigit (rest[end]) || rest[end] == '-'))
                ++end;
            // Two hyphens with nothing after them, such as a dash in running text, are not an
            // option.
            if (end > at + 2)
                options.insert (rest.substring (at, end));
        }
        return options;
    };

    const struct
    {
        const char* program;
        const char* page;
    } pages[] = { { TAMBORIX_RENDER_PATH, "tamborix-render.1.in" }, { TAMBORIX_STANDALONE_PATH, "Tamborix.1.in" } };
    for (const auto& p : pages)
    {
        if (! juce::File (p.program).existsAsFile())
            continue; // not built in this tree
        SCOPED_TRACE (p.page);
        const auto help = longOptions (ProgramRun::run (p.program, { "--help" }, folder).output);
        // Reads the page's template from the packaging folder, so the comparison needs no
        // installed copy.
        const auto page = longOptions (juce::File (TAMBORIX_PACKAGING_DIR).getChildFile (p.page).loadFileAsString());
        // Two empty sets would be equal, so a program that printed nothing and a page that could
        // not be read would pass the next check. More than one option must have been found first.
        EXPECT_GT (help.size(), 1u);
        // Equality works both ways: an option missing from the page fails, and so does one that
        // the page still lists after the program has dropped it.
        EXPECT_EQ (help, page);
    }
}

// Random command lines, valid and not, over a folder of inputs: MIDI files
// good and broken, states good and broken, folders, links, missing places.
// Every run ends with 0, 1 or 2 (no crash: in the sanitizer tree, no
// sanitizer report either, which aborts), and no file that was there before
// changes. TAMBORIX_FUZZ_SECONDS (default 20) bounds the run; the command
// lines that ever failed are replayed first.
TEST_F (CommandLine, FuzzedCommandLinesNeverCrashOrChangeAFileThatWasThere)
{
    // Inputs get a folder apart from out, so that everything in it can be compared after each run
    // while out may fill up freely.
    const auto inputs = folder.getChildFile ("inputs");
    ASSERT_TRUE (inputs.createDirectory());
    writeKicks (inputs.getChildFile ("good.mid"), { 0.0, 0.25, 0.5 });
    // The second kick is more than 11 hours in, beyond both the default limit and the largest
    // --max-length drawn below. It is there to be refused, not to be rendered for minutes.
    writeKicks (inputs.getChildFile ("far.mid"), { 0.0, 40000.0 });
    juce::MemoryBlock good;
    inputs.getChildFile ("good.mid").loadFileAsData (good);
    // Half of a good file: it begins like a proper MIDI file and then ends before its track does,
    // unlike text.mid, which has only the first four letters right.
    inputs.getChildFile ("cut.mid").replaceWithData (good.getData(), good.getSize() / 2);
    inputs.getChildFile ("empty.mid").create();
    inputs.getChildFile ("text.mid").replaceWithText ("MThd but not really");
    // A render without any input file, which provides a WAV and a valid state for later command
    // lines to load or aim at.
    ASSERT_EQ (render ({ "-o", inputs.getChildFile ("earlier.wav").getFullPathName(), "--tail", "0", "--rate", "22050", "--save-state", inputs.getChildFile ("good.state").getFullPathName() }).exitCode, 0);
    // Starts with the marker JUCE puts before XML stored as binary, so a reader that looks only at
    // the marker goes on into text that is no XML.
    inputs.getChildFile ("broken.state").replaceWithText ("VC2!\x05"
                                                          "garbage<Parameters");
    ASSERT_TRUE (inputs.getChildFile ("folder").createDirectory());
    ASSERT_TRUE (inputs.getChildFile ("good.mid").createSymbolicLink (inputs.getChildFile ("link.mid"), true));
    ASSERT_TRUE (folder.getChildFile ("out").createDirectory());
    // The link is listed like a file, with the hash of the file it leads to. The empty folder is
    // not listed, which is why the clean-up below has to spare it by name.
    const auto before = hashes (inputs);

    // What was there, to put back after a run that was allowed to replace
    // it (a file it was told to write) and to check every other against.
    std::map<juce::String, juce::MemoryBlock> saved;
    for (const auto& [name, hash] : before)
        inputs.getChildFile (name).loadFileAsData (saved[name]);

    // Some of these do not exist and two are folders, the dot being the inputs folder itself, so
    // the same list tries wrong kinds of path as well as wrong contents.
    const juce::StringArray inputPaths { "good.mid", "far.mid", "cut.mid", "empty.mid", "text.mid", "good.state", "broken.state", "earlier.wav", "folder", "link.mid", "missing.mid", "missing/x.mid", "." };
    const juce::StringArray outputPaths { "out/a.wav", "out/b.png", "out/c.state", "out/pack", "out/missing/a.wav", "out" };

    // Seeded by the clock, so every run tries other command lines. A failure is repeated from the
    // line it prints, not from a seed.
    juce::Random random (juce::Time::currentTimeMillis());
    auto pick = [&] (const juce::StringArray& from)
    {
        return from[random.nextInt (from.size())];
    };
    // One path in three points into the inputs. That makes outputs land on existing files often
    // enough to test the refusals, while the rest go to out and can succeed.
    auto anyPath = [&]
    {
        return random.nextInt (3) == 0 ? inputs.getChildFile (pick (inputPaths)).getFullPathName()
                                       : folder.getChildFile (pick (outputPaths)).getFullPathName();
    };

    auto commandLine = [&]
    {
        juce::StringArray arguments;
        if (random.nextBool())
            arguments.add (inputs.getChildFile (pick (inputPaths)).getFullPathName());
        // nextInt (7) gives 0 to 6, which is the number of options added. Nothing prevents the
        // same option twice or two that contradict each other; such lines are wanted too.
        for (int i = random.nextInt (7); --i >= 0;)
        {
            // Draws 0 to 18: the cases cover 0 to 17 and the default takes 18. A new case needs a
            // larger bound here, or it would either never be drawn or push the default out.
            switch (random.nextInt (19))
            {
                case 15:
                    arguments.addArray ({ "--stems", anyPath() });
                    break;
                case 16:
                    arguments.addArray ({ "--route", pick ({ "kick=own", "wood=mix", "hihat=own", "snare=", "=own", "kick" }) });
                    break;
                case 17:
                    if (random.nextBool())
                        arguments.addArray ({ "--keys", pick ({ "gm", "tamborix", "x" }) });
                    else
                        arguments.addArray ({ "--key", pick ({ "kick=40", "wood=F#5", "snare=-1", "hihat=128", "wood=Cb-1", "kick" }) });
                    // Mixes note numbers and note names, at the edges of the range and past them,
                    // with an entry that has no note at all.
                    break;
                case 0:
                    arguments.addArray ({ "-o", anyPath() });
                    break;
                case 1:
                    arguments.addArray ({ "--plot", anyPath() });
                    break;
                case 2:
                    arguments.addArray ({ "--save-state", anyPath() });
                    break;
                case 3:
                    arguments.addArray ({ "--state", anyPath() });
                    break;
                case 4:
                    arguments.addArray ({ "--rate", pick ({ "22050", "44100", "8000", "44100.5", "x", "" }) });
                    break;
                case 5:
                    // The values run from a block of a single sample over an odd size to zero, a
                    // negative number and one in exponent form.
                    arguments.addArray ({ "--block", pick ({ "1", "17", "8192", "0", "-3", "1e9" }) });
                    break;
                case 6:
                    arguments.addArray ({ "--channels", pick ({ "1", "2", "3" }) });
                    break;
                case 7:
                    arguments.addArray ({ "--tail", pick ({ "0", "0.3", "61", "nan" }) });
                    break;
                case 8:
                    arguments.addArray ({ "--kit", pick ({ "Techno", "dub echoes", "Polka", "" }) });
                    break;
                case 9:
                    // A plain setting, a fraction for a note, a name that is no parameter, an
                    // infinite value, and an equals sign with nothing on either side.
                    arguments.addArray ({ "--set", pick ({ "KICK_DECAY=0.5", "KICK_NOTE=30.5", "NOPE=1", "WOOD_LEVEL=inf", "=" }) });
                    break;
                case 10:
                    arguments.add (pick ({ "--float", "--force", "-q", "--bogus", "-", "--" }));
                    break;
                case 11:
                    // The last value is larger than any 64-bit integer, so it reaches the path
                    // where a number is well formed but cannot be held.
                    arguments.addArray ({ "--seed", pick ({ "1", "-5", "1.5", "99999999999999999999" }) });
                    break;
                case 12:
                    arguments.addArray ({ "--max-length", pick ({ "1", "0", "20000" }) }); // above the default, yet far.mid (40000 s) stays refused
                    break;
                case 13:
                    arguments.addArray ({ "--layers", pick ({ "1", "9" }) });
                    break;
                case 14:
                    // A pack is many renders, so only one draw in four of this case asks for one,
                    // and then with a low rate, one channel and one layer. The other draws add
                    // nothing to the line.
                    if (random.nextInt (4) == 0)
                        arguments.addArray ({ "--export-pack", anyPath(), "--rate", "22050", "--channels", "1", "--layers", "1" });
                    break;
                default:
                    // Here -o comes without a value. It takes whatever argument follows as its
                    // file name, or ends the line, and both must be handled.
                    arguments.add (pick ({ "--list", "--list-kits", "-o" }));
                    break;
            }
        }
        // Renders stay short unless the line itself says otherwise.
        if (! arguments.contains ("--tail"))
            arguments.addArray ({ "--tail", "0.2" });
        return arguments;
    };

    // Command lines that once failed, replayed on every run.
    const std::vector<juce::StringArray> regressions = {};

    // Text that is not a number counts as 0, and then only the stored command lines run. A longer
    // time can be set without building again.
    const auto seconds = juce::SystemStats::getEnvironmentVariable ("TAMBORIX_FUZZ_SECONDS", "20").getDoubleValue();
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    int runs = 0;
    std::map<int, int> exitCodes;
    // Either condition keeps the loop going: stored lines are all replayed even when the time is
    // already over, and random ones follow until it is.
    for (size_t r = 0; r < regressions.size() || juce::Time::getMillisecondCounterHiRes() < end; ++r)
    {
        // Stored lines come first, by index. They may write $IN and $OUT for the two folders,
        // because the scratch folder's real path belongs to this run alone; random lines hold real
        // paths and pass through unchanged.
        auto arguments = r < regressions.size() ? regressions[r] : commandLine();
        for (auto& argument : arguments)
            argument = argument.replace ("$IN", inputs.getFullPathName()).replace ("$OUT", folder.getChildFile ("out").getFullPathName());

        const auto run = render (arguments);
        ++runs;
        ++exitCodes[run.exitCode];
        // The reverse of the replacement above, so a failing line is printed in the form in which
        // it can be added to the stored ones.
        const auto line = arguments.joinIntoString (" ").replace (inputs.getFullPathName(), "$IN").replace (folder.getChildFile ("out").getFullPathName(), "$OUT");
        EXPECT_TRUE (run.exitCode >= 0 && run.exitCode <= 2) << line << "\n"
                                                             << run.output;

        // Every file that was there is as it was, but for one the line names
        // as an output (-o, --plot, --save-state), which a run that succeeds
        // replaces (with a link to it, which shows the new content).
        std::set<juce::String> named;
        // Stops one short of the end, since a last argument has no value after it. Only absolute
        // paths count: a value such as --tail after a bare -o is no path, and juce::File must not
        // be given one. Packs and stems are left out on purpose of the check: they may add files,
        // but no input may change through them, even when the run succeeds.
        for (int i = 0; i + 1 < arguments.size(); ++i)
            if ((arguments[i] == "-o" || arguments[i] == "--plot" || arguments[i] == "--save-state") && juce::File::isAbsolutePath (arguments[i + 1]))
                named.insert (juce::File (arguments[i + 1]).getLinkedTarget().getFullPathName());
        // Names and links are both resolved after the run. If the output took the place of
        // link.mid, that path now stands for itself and only link.mid may differ; if good.mid was
        // written, link.mid still leads there and may differ with it.
        const auto after = hashes (inputs);
        for (const auto& [name, hash] : before)
        {
            // Being named is not enough. A run that ends with 1 or 2 has to leave even its own
            // output file as it was.
            const auto mayChange = named.count (inputs.getChildFile (name).getLinkedTarget().getFullPathName()) > 0 && run.exitCode == 0;
            // Goes by the names known before, so files that a run adds are no failure here; a
            // missing file is one.
            EXPECT_TRUE (mayChange || (after.count (name) > 0 && after.at (name) == hash)) << name << " changed: " << line << "\n"
                                                                                           << run.output;
        }
        // Stops at the first failing line, before the clean-up, so the folder still shows what
        // that run did.
        if (HasFailure())
            break;

        // Whatever this run made goes and whatever it replaced comes back,
        // so the next starts from the same place.
        for (const auto& file : inputs.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        {
            if (before.count (file.getFileName()) > 0 || file.getFileName() == "folder")
                continue;
            // A link is removed by itself; only a real folder is emptied and deleted.
            if (file.isDirectory() && ! file.isSymbolicLink())
                file.deleteRecursively();
            else
                file.deleteFile();
        }
        // Writes back just what is missing or different, which keeps the many runs quick. The link
        // is left out because writing its saved bytes would go through it into good.mid, or leave
        // a plain file in its place.
        for (const auto& [name, data] : saved)
            if (name != "link.mid" && (after.count (name) == 0 || after.at (name) != before.at (name)))
            {
                const auto file = inputs.getChildFile (name);
                file.replaceWithData (data.getData(), data.getSize()); // (JUCE deletes the file for no data)
                // Needed for empty.mid, whose saved data has no bytes. For the others the file
                // already exists and this does nothing.
                file.create();
            }
        if (const auto link = inputs.getChildFile ("link.mid"); ! link.isSymbolicLink()) // an output replaces a link, not what it links to
        {
            // The plain file has to go before the link can take its name again. By now good.mid
            // has been restored, so the link leads to the right content.
            link.deleteFile();
            inputs.getChildFile ("good.mid").createSymbolicLink (link, true);
        }
        // With out emptied each time, no run finds the output of an earlier one, and a printed
        // command line fails on its own without the lines before it.
        folder.getChildFile ("out").deleteRecursively();
        folder.getChildFile ("out").createDirectory();
    }

    // The tally shows whether the random lines reached real renders. If nearly all ended with 2,
    // the fuzzing would be testing little more than the option parser.
    std::cerr << "command-line fuzz: " << runs << " runs; exit codes";
    for (const auto& [code, count] : exitCodes)
        std::cerr << " " << code << ": " << count;
    std::cerr << "\n";
}
