// Guards tamborix-render, run as a user runs it: the demo and MIDI files
// rendered to the exact sample, WAV formats, settings, saved states, seeds,
// the picture, and a clear message, a non-zero exit and no file left behind
// for every kind of bad input.
#include <gtest/gtest.h>

#include "Measure.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
    struct Run
    {
        int exitCode;
        juce::String output; // standard output and standard error together
    };

    Run runTool (const juce::StringArray& arguments)
    {
        juce::StringArray command { TAMBORIX_RENDER_PATH };
        command.addArray (arguments);

        juce::ChildProcess process;
        if (! process.start (command))
            return { -1, "could not start " TAMBORIX_RENDER_PATH };

        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (120000);
        return { (int) process.getExitCode(), output };
    }

    struct Wav
    {
        double sampleRate = 0;
        int bits = 0;
        bool isFloat = false;
        std::vector<Measure::Signal> channels;
    };

    Wav readWav (const juce::File& file)
    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));
        Wav wav;
        if (reader == nullptr)
            return wav;

        wav.sampleRate = reader->sampleRate;
        wav.bits = (int) reader->bitsPerSample;
        wav.isFloat = reader->usesFloatingPointData;
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            wav.channels.emplace_back (buffer.getReadPointer (c), buffer.getReadPointer (c) + buffer.getNumSamples());
        return wav;
    }

} // namespace

// A folder of its own for each test's files, removed afterwards.
class RenderTool : public ::testing::Test
{
protected:
    juce::TemporaryFile folderFile;
    juce::File folder = folderFile.getFile();

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::String path (const char* name) const { return folder.getChildFile (name).getFullPathName(); }
    int filesInFolder() const { return folder.getNumberOfChildFiles (juce::File::findFiles); }

    // A two-track MIDI file: the tempo map in track 0 (120 bpm for the
    // first beat, then 60 bpm), the notes in track 1, 960 ticks a beat.
    juce::File writeMidi (const std::vector<std::pair<double, int>>& beatsAndNotes)
    {
        juce::MidiMessageSequence tempo, notes;
        tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
        tempo.addEvent (juce::MidiMessage::tempoMetaEvent (1000000), 960.0);
        for (const auto& [beat, note] : beatsAndNotes)
        {
            notes.addEvent (juce::MidiMessage::noteOn (3, note, (juce::uint8) 100), beat * 960.0);
            notes.addEvent (juce::MidiMessage::noteOff (3, note), beat * 960.0 + 240.0);
        }

        juce::MidiFile file;
        file.setTicksPerQuarterNote (960);
        file.addTrack (tempo);
        file.addTrack (notes);

        auto midi = folder.getChildFile ("groove.mid");
        midi.deleteFile(); // a FileOutputStream appends
        juce::FileOutputStream out (midi);
        file.writeTo (out);
        return midi;
    }
};

TEST_F (RenderTool, DemoGrooveRendersAllFourDrumsAndItsPicture)
{
    const auto run = runTool ({ "-o", path ("demo.wav"), "--plot", path ("demo.png"), "--seed", "5" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains (path ("demo.wav")));

    const auto wav = readWav (folder.getChildFile ("demo.wav"));
    ASSERT_EQ (wav.channels.size(), 2u);
    EXPECT_EQ (wav.sampleRate, 48000.0);
    EXPECT_EQ (wav.bits, 24);
    EXPECT_TRUE (Measure::allFinite (wav.channels[0]));
    EXPECT_GT (Measure::rms (wav.channels[0], 0, wav.channels[0].size()), 0.01);
    EXPECT_GT (wav.channels[0].size(), (size_t) (48000 * 9)); // four bars at 100 bpm and the tail

    // Each drum is in it: silencing one changes the file. (These renders run
    // at the lowest rate with no tail, to be quick.)
    const juce::StringArray quick { "--seed", "5", "--rate", "22050", "--tail", "0" };
    auto withArgs = quick;
    withArgs.addArray (juce::StringArray { "-o", path ("with.wav") });
    ASSERT_EQ (runTool (withArgs).exitCode, 0);
    const auto with = readWav (folder.getChildFile ("with.wav"));
    for (const char* level : { "KICK_LEVEL", "SNARE_LEVEL", "HIHAT_LEVEL", "WOOD_LEVEL" })
    {
        SCOPED_TRACE (level);
        auto arguments = quick;
        arguments.addArray (juce::StringArray { "-o", path ("without.wav"), "--set", juce::String (level) + "=0" });
        const auto without = runTool (arguments);
        ASSERT_EQ (without.exitCode, 0) << without.output;
        EXPECT_NE (readWav (folder.getChildFile ("without.wav")).channels, with.channels);
    }

    juce::PNGImageFormat png;
    juce::FileInputStream in (folder.getChildFile ("demo.png"));
    const auto image = png.decodeImage (in);
    EXPECT_EQ (image.getWidth(), 1400);
    EXPECT_GT (image.getHeight(), 600);
}

TEST_F (RenderTool, SameSeedSameBytesAndNoSeedRandomNoise)
{
    const auto midi = writeMidi ({ { 0.0, 36 }, { 0.25, 38 }, { 0.5, 42 }, { 0.75, 43 } }).getFullPathName();
    for (const char* name : { "a.wav", "b.wav" })
        ASSERT_EQ (runTool ({ midi, "-o", path (name), "--seed", "42", "--tail", "0.5" }).exitCode, 0);
    ASSERT_EQ (runTool ({ midi, "-o", path ("c.wav"), "--tail", "0.5" }).exitCode, 0);
    ASSERT_EQ (runTool ({ midi, "-o", path ("d.wav"), "--tail", "0.5" }).exitCode, 0);

    juce::MemoryBlock a, b, c, d;
    folder.getChildFile ("a.wav").loadFileAsData (a);
    folder.getChildFile ("b.wav").loadFileAsData (b);
    folder.getChildFile ("c.wav").loadFileAsData (c);
    folder.getChildFile ("d.wav").loadFileAsData (d);
    EXPECT_EQ (a, b);
    EXPECT_NE (c, d);
}

TEST_F (RenderTool, MidiFileFollowsItsTempoMapToTheSample)
{
    // Beat 1 at 120 bpm is 0.5 s; beat 2 comes one 60-bpm beat later, at
    // 1.5 s. With the same seed, the kick on beat 2 is the kick on beat 1
    // moved by exactly one second of samples.
    for (const auto& [rate, block] : { std::pair<double, const char*> { 48000.0, "512" }, { 44100.0, "17" }, { 96000.0, "3" } })
    {
        SCOPED_TRACE (rate);
        auto renderNote = [&, rate = rate, block = block] (double beat)
        {
            const auto midi = writeMidi ({ { beat, 36 } });
            const auto run = runTool ({ midi.getFullPathName(), "-o", path ("midi.wav"), "--rate", juce::String (rate), "--block", block,
                                        "--tail", "0.3", "--channels", "1", "--float", "--seed", "11" });
            EXPECT_EQ (run.exitCode, 0) << run.output;
            return readWav (folder.getChildFile ("midi.wav"));
        };

        const auto onBeat1 = renderNote (1.0), onBeat2 = renderNote (2.0);
        ASSERT_EQ (onBeat2.channels.size(), 1u);
        EXPECT_TRUE (onBeat2.isFloat);
        EXPECT_EQ (onBeat2.bits, 32);

        const auto half = (size_t) std::llround (0.5 * rate), second = (size_t) std::llround (rate);
        const auto& a = onBeat1.channels[0];
        const auto& b = onBeat2.channels[0];
        EXPECT_EQ (Measure::peak (a, 0, half), 0.0);
        EXPECT_LT (Measure::firstAbove (a, 0.0f), half + 16);

        // Last event, the note-off a quarter beat later, plus the 0.3 s tail.
        ASSERT_EQ (b.size(), (size_t) std::llround (1.75 * rate) + (size_t) std::llround (0.3 * rate) + 1);
        EXPECT_EQ (Measure::peak (b, 0, half + second), 0.0);
        for (size_t i = half; i < a.size() && i + second < b.size(); ++i)
            ASSERT_EQ (b[i + second], a[i]) << "sample " << i;
    }
}

TEST_F (RenderTool, StateSavedAndLoadedGivesTheSameRender)
{
    const auto midi = writeMidi ({ { 0.0, 36 }, { 0.5, 38 }, { 0.75, 42 } }).getFullPathName();
    ASSERT_EQ (runTool ({ midi, "-o", path ("first.wav"), "--seed", "9", "--tail", "0.5", "--set", "KICK_DECAY=0.8",
                          "--set", "GLOBAL_SATURATION_LEVEL=0.4", "--save-state", path ("saved.state") })
                   .exitCode,
               0);
    ASSERT_EQ (runTool ({ midi, "-o", path ("second.wav"), "--seed", "9", "--tail", "0.5", "--state", path ("saved.state") }).exitCode, 0);

    juce::MemoryBlock first, second, state;
    folder.getChildFile ("first.wav").loadFileAsData (first);
    folder.getChildFile ("second.wav").loadFileAsData (second);
    EXPECT_EQ (first, second);

    folder.getChildFile ("saved.state").loadFileAsData (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_NEAR (xml->getChildByAttribute ("id", "KICK_DECAY")->getDoubleAttribute ("value"), 0.8, 1.0e-6);
}

TEST_F (RenderTool, ListsTheParametersWithRangesAndDefaults)
{
    const auto run = runTool ({ "--list" });
    ASSERT_EQ (run.exitCode, 0);
    juce::StringArray lines;
    lines.addLines (run.output.trim());
    lines.removeEmptyStrings();
    for (int i = lines.size(); --i >= 0;)
        if (lines[i].startsWith ("JUCE v")) // debug builds greet on start
            lines.remove (i);
    ASSERT_EQ (lines.size(), 42);
    EXPECT_TRUE (lines[0].startsWith ("KICK_DECAY"));
    EXPECT_TRUE (lines[0].contains ("0.01 to 1, default 0.25"));
    EXPECT_TRUE (lines[41].startsWith ("GLOBAL_SATURATION_LEVEL"));
}

TEST_F (RenderTool, BadInputFailsClearlyAndLeavesNoFile)
{
    const auto notMidi = folder.getChildFile ("not.mid");
    notMidi.replaceWithText ("this is not MIDI");
    const auto notState = folder.getChildFile ("not.state");
    notState.replaceWithText ("<Parameters/>");
    const auto output = path ("out.wav");

    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        const char* message;
    };

    const Case cases[] = {
        { "missing MIDI file", { path ("missing.mid"), "-o", output }, "MIDI file not found" },
        { "not a MIDI file", { notMidi.getFullPathName(), "-o", output }, "not a Standard MIDI File" },
        { "unknown parameter", { "-o", output, "--set", "KICK_VOLUME=1" }, "valid IDs: KICK_DECAY, KICK_SHAPE" },
        { "value outside its range", { "-o", output, "--set", "KICK_NOTE=40" }, "outside its range 24 to 36" },
        { "value not a number", { "-o", output, "--set", "KICK_NOTE=loud" }, "must be a number" },
        { "not a state file", { "-o", output, "--state", notState.getFullPathName() }, "not a Tamborix state file" },
        { "missing state file", { "-o", output, "--state", path ("missing.state") }, "state file not found" },
        { "unwritable output", { "-o", "/proc/tamborix/out.wav" }, "cannot write /proc/tamborix/out.wav" },
        { "unwritable picture", { "-o", output, "--plot", "/proc/tamborix/out.png" }, "cannot write /proc/tamborix/out.png" },
        { "sample rate too low", { "-o", output, "--rate", "8000" }, "sample rate must be a number from 22050 to 192000" },
        { "block size too large", { "-o", output, "--block", "100000" }, "block size must be a number from 1 to 8192" },
        { "block size zero", { "-o", output, "--block", "0" }, "block size" },
        { "three channels", { "-o", output, "--channels", "3" }, "channel count" },
        { "unknown option", { "-o", output, "--loud" }, "unknown option --loud" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto run = runTool (c.arguments);
        EXPECT_NE (run.exitCode, 0);
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
        EXPECT_EQ (filesInFolder(), 2) << "only the two input files remain";
    }
}

TEST_F (RenderTool, KitsAreListedInMenuOrderAndAppliedBeforeTheSettings)
{
    // User kits come from this test's folder, after the factory kits.
    const auto previousDataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    setenv ("XDG_DATA_HOME", folder.getFullPathName().toRawUTF8(), 1);
    const auto userKit = folder.getChildFile ("Tamborix/Kits/Mine.tamborixkit");
    ASSERT_TRUE (userKit.create());
    ASSERT_TRUE (userKit.replaceWithText ("<Parameters name=\"Mine\"><PARAM id=\"KICK_DECAY\" value=\"0.9\"/></Parameters>"));

    const auto listed = runTool ({ "--list-kits" });
    ASSERT_EQ (listed.exitCode, 0);
    juce::StringArray lines;
    lines.addLines (listed.output.trim());
    lines.removeEmptyStrings();
    for (int i = lines.size(); --i >= 0;)
        if (lines[i].startsWith ("JUCE v"))
            lines.remove (i);
    ASSERT_GE (lines.size(), 17);
    EXPECT_TRUE (lines[0].startsWith ("Default\t"));
    EXPECT_TRUE (lines[1].startsWith ("Boom\tA long"));
    EXPECT_EQ (lines[lines.size() - 1].trim(), "Mine") << "a user kit, with no description";

    // A kit by name, in any case, then a setting over it.
    ASSERT_EQ (runTool ({ "-o", path ("kit.wav"), "--tail", "0", "--kit", "techno", "--set", "KICK_LEVEL=0.9", "--save-state", path ("kit.state") }).exitCode, 0);
    juce::MemoryBlock state;
    folder.getChildFile ("kit.state").loadFileAsData (state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_NEAR (xml->getChildByAttribute ("id", "KICK_DRIVE")->getDoubleAttribute ("value"), 5.0, 1.0e-6) << "the kit's";
    EXPECT_NEAR (xml->getChildByAttribute ("id", "KICK_LEVEL")->getDoubleAttribute ("value"), 0.9, 1.0e-6) << "the setting's";

    ASSERT_EQ (runTool ({ "-o", path ("mine.wav"), "--tail", "0", "--kit", "Mine", "--save-state", path ("mine.state") }).exitCode, 0);
    juce::MemoryBlock mineState;
    folder.getChildFile ("mine.state").loadFileAsData (mineState);
    const auto mine = juce::AudioProcessor::getXmlFromBinary (mineState.getData(), (int) mineState.getSize());
    ASSERT_NE (mine, nullptr);
    EXPECT_NEAR (mine->getChildByAttribute ("id", "KICK_DECAY")->getDoubleAttribute ("value"), 0.9, 1.0e-6);
    EXPECT_NEAR (mine->getChildByAttribute ("id", "KICK_LEVEL")->getDoubleAttribute ("value"), 0.5, 1.0e-6) << "what the kit leaves out is the default";

    // An unknown kit: exit code 2, the kits listed, nothing written.
    const auto unknown = runTool ({ "-o", path ("unknown.wav"), "--kit", "Polka" });
    EXPECT_EQ (unknown.exitCode, 2);
    EXPECT_TRUE (unknown.output.contains ("unknown kit Polka")) << unknown.output;
    EXPECT_TRUE (unknown.output.contains ("Default\t")) << unknown.output;
    EXPECT_FALSE (folder.getChildFile ("unknown.wav").exists());

    if (previousDataHome.isEmpty())
        unsetenv ("XDG_DATA_HOME");
    else
        setenv ("XDG_DATA_HOME", previousDataHome.toRawUTF8(), 1);
}

TEST_F (RenderTool, DrawsTheFactoryKitsSideBySide)
{
    ASSERT_EQ (runTool ({ "--plot-kits", path ("kits.png"), "--seed", "1" }).exitCode, 0);
    const auto image = juce::ImageFileFormat::loadFrom (folder.getChildFile ("kits.png"));
    ASSERT_TRUE (image.isValid());
    EXPECT_GT (image.getWidth(), 1000);
    EXPECT_GT (image.getHeight(), 16 * 70) << "a row per kit";
}
