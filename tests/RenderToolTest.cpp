// Guards tamborix-render, run as a user runs it: the demo and MIDI files
// rendered to the exact sample, WAV formats, settings, saved states, seeds,
// the picture, and a clear message, a non-zero exit and no file left behind
// for every kind of bad input; sample packs whose files match their renders
// and whose SFZ and SoundFont map them as a sampler needs.
#include <gtest/gtest.h>

#include "Sequencer/PatternFiles.h"

#include "ExpectedParameters.h"
#include "Measure.h"
#include "Midi.h"
#include "ProgramRun.h"
#include "RenderHelpers.h"
#include "ScopedDataHome.h"
#include "SoundFont.h"
#include "State/Kits.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <numeric>
#include <set>

namespace
{
    using ProgramRun::Run;

    Run runTool (const juce::StringArray& arguments) { return ProgramRun::run (TAMBORIX_RENDER_PATH, arguments); }

    // What a run printed, a line each, without the greeting that JUCE's
    // debug builds print on start.
    juce::StringArray linesOf (const Run& run)
    {
        juce::StringArray lines;
        lines.addLines (run.output.trim());
        lines.removeEmptyStrings();
        for (int i = lines.size(); --i >= 0;)
            if (lines[i].startsWith ("JUCE v"))
                lines.remove (i);
        return lines;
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
class RenderTool : public ScratchFolderTest
{
protected:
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

    // FluidSynth plays the notes (one track, 960 ticks a beat, 120 bpm)
    // through the SoundFont, with no audio device, into fluid.wav; the
    // rendered file, or none when FluidSynth failed.
    std::optional<Wav> playInFluidSynth (const juce::File& soundFont, const juce::MidiMessageSequence& notes)
    {
        juce::MidiFile file;
        file.setTicksPerQuarterNote (960);
        file.addTrack (notes);
        const auto midi = folder.getChildFile ("fluid.mid");
        midi.deleteFile();
        {
            juce::FileOutputStream out (midi);
            file.writeTo (out);
        }

        juce::ChildProcess fluidsynth;
        if (! fluidsynth.start (juce::StringArray { TAMBORIX_FLUIDSYNTH_PATH, "-ni", "-R", "0", "-C", "0", "-r", "48000", "-F", path ("fluid.wav"),
                                                    soundFont.getFullPathName(), midi.getFullPathName() }))
        {
            ADD_FAILURE() << "fluidsynth did not start";
            return {};
        }
        const auto log = fluidsynth.readAllProcessOutput();
        EXPECT_EQ (fluidsynth.getExitCode(), 0u) << log;
        EXPECT_FALSE (log.containsIgnoreCase ("error")) << log;
        if (fluidsynth.getExitCode() != 0)
            return {};
        return readWav (folder.getChildFile ("fluid.wav"));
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

// Without --tail the render goes on until every voice and the global chain
// have fallen asleep (at most a minute): the kits with the longest echoes
// and rooms end below -90 dBFS instead of being cut off.
TEST_F (RenderTool, DefaultTailLetsEchoesAndRoomsDieAway)
{
    for (const auto* kit : { "Dub Echoes", "Industrial", "Soft Room" })
    {
        SCOPED_TRACE (kit);
        const auto run = runTool ({ "-o", path ("tail.wav"), "--kit", kit, "--seed", "1", "--rate", "22050" });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto wav = readWav (folder.getChildFile ("tail.wav"));
        ASSERT_EQ (wav.channels.size(), 2u);
        const auto length = wav.channels[0].size();
        EXPECT_GT (length, (size_t) (22050 * 10)); // longer than the old fixed tail of 2 s after the demo's 9.6 s
        EXPECT_LE (length, (size_t) (22050 * (9.6 + 60.0 + 1.0)));
        for (const auto& channel : wav.channels)
            EXPECT_LT (20.0 * std::log10 (std::max (1.0e-12, Measure::peak (channel, length - 221))), -90.0) << "the last 10 ms";
    }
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

// The sound is a contract with every saved session: these renders, seeded,
// are pinned to the bytes the renderer wrote before the drums had pans and
// outputs of their own, the state among them saved by that version. (The two
// kits' renders were pinned anew when the kits took their low cuts and were
// re-levelled, and again when they took the timbre settings; the defaults'
// and the old state's are as they were.)
TEST_F (RenderTool, SeededRendersKeepTheirPinnedBytes)
{
    const auto oldState = juce::File (TAMBORIX_TEST_DATA_DIR).getChildFile ("before-pans.state").getFullPathName();
    const struct
    {
        juce::StringArray arguments;
        const char* sha256;
    } cases[] = {
        { { "--seed", "1" }, "86ba7ca36b92b20b11b89693d4cdf3533b63ad766ccc9b474a66bb73b0fb6e46" },
        { { "--seed", "2", "--channels", "1", "--block", "17" }, "8214e4ca4189d323d656cfaa1716c8744b803b87675e4d802ef3b24cc6f2f11a" },
        { { "--seed", "3", "--kit", "Dub Echoes", "--block", "4096" }, "e884e08260a46a5f7a91b308036406ce3c0a2a6f7d760501b0e433430f16e0c4" },
        { { "--seed", "4", "--kit", "Industrial", "--block", "1" }, "e3e5c4e469cfaf7fcc8d6660c3d259fd6c5466b8be499dcaffe6383a6c04dfe4" },
        { { "--seed", "5", "--state", oldState }, "27d44c441f6ec2d8c52887f606ee07a31ff50295e0c2ee0aefe0139369139cf2" },
        { { "--seed", "6", "--state", oldState, "--channels", "1", "--block", "333", "--rate", "96000" }, "10f342c28de5d70a4b9d19a79c3484199df7f0966541ddd45803ec64297f01af" },
    };
    for (const auto& c : cases)
    {
        auto arguments = c.arguments;
        arguments.addArray ({ "-q", "--float", "--tail", "1", "-o", path ("pinned.wav") });
        SCOPED_TRACE (arguments.joinIntoString (" "));
        ASSERT_EQ (runTool (arguments).exitCode, 0);
        EXPECT_EQ (ProgramRun::run ("sha256sum", { path ("pinned.wav") }).output.substring (0, 64), c.sha256);
    }
}

// --stems: one render, nine files of one length. mix.wav is exactly what -o
// gives; each drum's file is that drum on its own output (its chain and pan,
// none of the global effects), sample for sample, as a processor with the
// same seed plays it there (the toms' three together); --route takes a drum
// out of the mix. The second demo plays all eight.
TEST_F (RenderTool, StemsAreTheMixAndEachDrumOnItsOwnOutput)
{
    const juce::StringArray common { "--seed", "7", "--float", "--tail", "0.5", "--block", "300", "-q", "--demo", "2",
                                     "--set", "GLOBAL_SATURATION_LEVEL=0.6", "--set", "GLOBAL_DELAY_LEVEL=0.4", "--set", "HIHAT_PAN=0.5" };
    auto with = [&] (juce::StringArray extra)
    {
        extra.addArray (common);
        return extra;
    };
    ASSERT_EQ (runTool (with ({ "--stems", path ("stems") })).exitCode, 0);
    ASSERT_EQ (runTool (with ({ "-o", path ("plain.wav") })).exitCode, 0);

    const auto stems = folder.getChildFile ("stems");
    EXPECT_EQ (stems.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 9);
    juce::MemoryBlock mix, plain;
    stems.getChildFile ("mix.wav").loadFileAsData (mix);
    folder.getChildFile ("plain.wav").loadFileAsData (plain);
    EXPECT_TRUE (mix.getSize() > 1000 && mix == plain) << "mix.wav is what -o writes";

    const auto groove = Midi::fullKitGroove (48000.0);
    std::vector<RenderHelpers::Event> events;
    for (const auto& e : groove)
        events.push_back ({ (int) e.sample, e.message });

    const auto length = readWav (stems.getChildFile ("mix.wav")).channels[0].size();
    for (size_t drum = 0; drum < PlayerSetup::numDrums; ++drum)
    {
        const auto* name = PlayerSetup::drumNames[drum];
        SCOPED_TRACE (name);
        const auto stem = readWav (stems.getChildFile (juce::String (name) + ".wav"));
        ASSERT_EQ (stem.channels.size(), 2u);
        EXPECT_EQ (stem.channels[0].size(), length);

        auto processor = RenderHelpers::makeProcessor (7, 2);
        RenderHelpers::setParameter (*processor, "GLOBAL_SATURATION_LEVEL", 0.6f);
        RenderHelpers::setParameter (*processor, "GLOBAL_DELAY_LEVEL", 0.4f);
        RenderHelpers::setParameter (*processor, "HIHAT_PAN", 0.5f);
        auto layout = processor->getBusesLayout();
        layout.getChannelSet (false, TamborixAudioProcessor::busOfDrum (drum)) = juce::AudioChannelSet::stereo();
        ASSERT_TRUE (processor->setBusesLayout (layout));
        processor->getSetup().setOutput (drum, PlayerSetup::Output::own);
        const auto alone = RenderHelpers::render (*processor, 48000.0, 300, (int) length, events);
        EXPECT_EQ (stem.channels[0], alone[2]);
        EXPECT_EQ (stem.channels[1], alone[3]);
        EXPECT_GT (Measure::peak (stem.channels[0]), 0.01);
    }

    // The kick on its own output leaves the mix: mix.wav is then what -o
    // gives with the kick silenced, and kick.wav is as before.
    ASSERT_EQ (runTool (with ({ "--stems", path ("routed"), "--route", "kick=own" })).exitCode, 0);
    ASSERT_EQ (runTool (with ({ "-o", path ("silent-kick.wav"), "--set", "KICK_LEVEL=0" })).exitCode, 0);
    juce::MemoryBlock routedMix, silentKick;
    folder.getChildFile ("routed/mix.wav").loadFileAsData (routedMix);
    folder.getChildFile ("silent-kick.wav").loadFileAsData (silentKick);
    EXPECT_TRUE (routedMix == silentKick);
    EXPECT_FALSE (routedMix == mix);
    EXPECT_EQ (readWav (folder.getChildFile ("routed/kick.wav")).channels, readWav (stems.getChildFile ("kick.wav")).channels);
}

// A render to one file has no drum outputs: a drum routed to its own, by
// --route or by a state, plays in the mix (byte for byte the render without
// the routing), and the renderer says so once, naming the drums.
TEST_F (RenderTool, APlainRenderPlaysRoutedDrumsInTheMixAndSaysSo)
{
    const juce::StringArray common { "--kit", "techno", "--seed", "4", "--tail", "0.5", "-q" };
    auto renderTo = [&] (const char* name, juce::StringArray extra)
    {
        extra.addArray ({ "-o", path (name) });
        extra.addArray (common);
        const auto run = runTool (extra);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        juce::MemoryBlock bytes;
        folder.getChildFile (name).loadFileAsData (bytes);
        return std::make_pair (bytes, run.output);
    };

    const auto [unrouted, quiet] = renderTo ("unrouted.wav", {});
    EXPECT_FALSE (quiet.contains ("note:"));
    ASSERT_GT (unrouted.getSize(), 1000u);

    auto routedState = RenderHelpers::makeProcessor();
    routedState->getSetup().setOutput (2, PlayerSetup::Output::own);
    juce::MemoryBlock state;
    routedState->getStateInformation (state);
    folder.getChildFile ("routed.state").replaceWithData (state.getData(), state.getSize());

    const struct
    {
        const char* name;
        juce::StringArray arguments;
        const char* said;
    } cases[] = {
        { "kick", { "--route", "kick=own" }, "the kick is set to play on its own output" },
        { "snare", { "--route", "snare=own" }, "the snare is set" },
        { "hihat", { "--route", "hihat=own" }, "the hi-hat is set" },
        { "wood", { "--route", "wood=own" }, "the wood block is set" },
        { "all four", { "--route", "kick=own", "--route", "snare=own", "--route", "hihat=own", "--route", "wood=own" }, "the kick, the snare, the hi-hat and the wood block are set to play on their own outputs" },
        { "a state", { "--state", path ("routed.state") }, "the hi-hat is set" },
        { "a state and --route back", { "--state", path ("routed.state"), "--route", "hihat=mix" }, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto [routed, output] = renderTo ("routed.wav", c.arguments);
        EXPECT_TRUE (routed == unrouted) << "the routed drum plays in the mix";
        if (c.said != nullptr)
        {
            EXPECT_TRUE (output.contains (c.said)) << output;
            EXPECT_EQ (output.indexOf ("note:"), output.lastIndexOf ("note:")) << "once per render";
        }
        else
            EXPECT_FALSE (output.contains ("note:")) << output;
    }
}

// A 24-bit file clips what lies beyond full scale: the renderer says so,
// once per file, with the count of clipped samples (those a float render of
// the same seed holds beyond 1.0) and their peak. A float file, and a file
// that does not clip, get no note.
TEST_F (RenderTool, A24BitFileThatClipsSaysHowMuchAndAFloatOneNever)
{
    // The demo with every drum at full level.
    const juce::StringArray hot { "--seed", "3", "--tail", "0.5", "-q", "--set", "KICK_LEVEL=1", "--set", "SNARE_LEVEL=1", "--set", "WOOD_LEVEL=1", "--set", "HIHAT_LEVEL=1" };
    auto run = [&] (juce::StringArray arguments)
    {
        arguments.addArray (hot);
        const auto result = runTool (arguments);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        return result.output;
    };
    auto beyondFullScale = [] (const Wav& wav)
    {
        juce::int64 count = 0;
        float peak = 0.0f;
        for (const auto& channel : wav.channels)
            for (const auto sample : channel)
            {
                count += std::abs (sample) > 1.0f ? 1 : 0;
                peak = std::max (peak, std::abs (sample));
            }
        return std::make_pair (count, peak);
    };

    const auto floatOutput = run ({ "-o", path ("float.wav"), "--float" });
    EXPECT_FALSE (floatOutput.contains ("note:")) << floatOutput;
    const auto [count, peak] = beyondFullScale (readWav (folder.getChildFile ("float.wav")));
    ASSERT_GT (count, 0) << "the fixture clips";

    const auto clipped = run ({ "-o", path ("clipped.wav") });
    const auto expected = "clipped.wav: " + juce::String (count) + " samples beyond full scale were clipped (peak +" + juce::String (juce::Decibels::gainToDecibels (peak), 2) + " dBFS); --float";
    EXPECT_TRUE (clipped.contains (expected)) << clipped << "\nexpected: " << expected;
    EXPECT_EQ (clipped.indexOf ("note:"), clipped.lastIndexOf ("note:"));

    // Stems: a note for each file that clips, the mix among them.
    const auto stems = run ({ "--stems", path ("stems") });
    EXPECT_TRUE (stems.contains ("mix.wav: " + juce::String (count) + " samples beyond full scale")) << stems;

    // Nothing beyond full scale (as its float render shows): nothing more
    // said than before.
    const juce::StringArray soft { "--seed", "3", "--tail", "0.5", "-q", "--set", "KICK_LEVEL=0.2", "--set", "SNARE_LEVEL=0.2" };
    auto softFloat = soft, soft24 = soft;
    softFloat.addArray ({ "-o", path ("soft-float.wav"), "--float" });
    soft24.addArray ({ "-o", path ("soft.wav") });
    ASSERT_EQ (runTool (softFloat).exitCode, 0);
    EXPECT_EQ (beyondFullScale (readWav (folder.getChildFile ("soft-float.wav"))).first, 0);
    const auto quiet = runTool (soft24);
    EXPECT_EQ (quiet.exitCode, 0);
    EXPECT_FALSE (quiet.output.contains ("note:")) << quiet.output;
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

// A state holding two sounds renders its live one; --sound chooses, and
// --save-state keeps both.
TEST_F (RenderTool, AStateWithTwoSoundsPlaysTheLiveOneOrTheOneAskedFor)
{
    auto processor = RenderHelpers::makeProcessor();
    RenderHelpers::setParameter (*processor, "KICK_DECAY", 0.2f);
    processor->getSounds().switchTo (SoundSlots::Slot::b);
    RenderHelpers::setParameter (*processor, "KICK_DECAY", 0.9f);
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    folder.getChildFile ("ab.state").replaceWithData (state.getData(), state.getSize());

    const auto midi = writeMidi ({ { 0.0, 36 } }).getFullPathName();
    auto renderWith = [&] (const char* name, juce::StringArray extra)
    {
        juce::StringArray arguments { midi, "-o", path (name), "--seed", "3", "--tail", "1" };
        arguments.addArray (extra);
        EXPECT_EQ (runTool (arguments).exitCode, 0) << name;
        juce::MemoryBlock bytes;
        folder.getChildFile (name).loadFileAsData (bytes);
        return bytes;
    };

    const auto live = renderWith ("live.wav", { "--state", path ("ab.state"), "--save-state", path ("kept.state") });
    const auto b = renderWith ("b.wav", { "--set", "KICK_DECAY=0.9" });
    const auto a = renderWith ("a.wav", { "--state", path ("ab.state"), "--sound", "a" });
    const auto aPlain = renderWith ("a-plain.wav", { "--set", "KICK_DECAY=0.2" });
    EXPECT_EQ (live, b);
    EXPECT_EQ (a, aPlain);
    EXPECT_NE (a, b);

    juce::MemoryBlock kept;
    folder.getChildFile ("kept.state").loadFileAsData (kept);
    auto xml = juce::AudioProcessor::getXmlFromBinary (kept.getData(), (int) kept.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute (SoundSlots::liveAttribute), "B");
    ASSERT_NE (xml->getChildByName (SoundSlots::waitingTag), nullptr);
    EXPECT_NEAR (xml->getChildByName (SoundSlots::waitingTag)->getChildByAttribute ("id", "KICK_DECAY")->getDoubleAttribute ("value"), 0.2, 1.0e-6);

    EXPECT_NE (runTool ({ midi, "-o", path ("c.wav"), "--sound", "c" }).exitCode, 0);
}

// A drum taken from another kit sounds exactly as in that kit, and the
// other drums exactly as in their own (stems of one fixed length, one seed).
TEST_F (RenderTool, ADrumTakenFromAnotherKitIsThatKitsDrumToTheByte)
{
    auto stems = [&] (const char* name, juce::StringArray extra)
    {
        juce::StringArray arguments { "--seed", "5", "--tail", "2", "--stems", path (name) };
        arguments.addArray (extra);
        EXPECT_EQ (runTool (arguments).exitCode, 0) << name;
        std::map<juce::String, juce::MemoryBlock> files;
        for (const auto* drum : PlayerSetup::drumNames)
            folder.getChildFile (name).getChildFile (juce::String (drum) + ".wav").loadFileAsData (files[drum]);
        return files;
    };

    const auto funk = stems ("funk", { "--kit", "Dry Funk" });
    const auto techno = stems ("techno", { "--kit", "Techno" });
    const auto taken = stems ("taken", { "--kit", "Dry Funk", "--take", "snare=techno" });
    EXPECT_EQ (taken.at ("snare"), techno.at ("snare"));
    for (const auto* drum : { "kick", "hihat", "wood" })
    {
        EXPECT_EQ (taken.at (drum), funk.at (drum)) << drum;
        EXPECT_NE (taken.at (drum), techno.at (drum)) << drum;
    }
    EXPECT_NE (funk.at ("snare"), techno.at ("snare"));
}

// A roll on the command line is the seed's: the same command gives the same
// bytes, another seed another sound; the saved state holds the rolled sound,
// and --set comes after the roll.
TEST_F (RenderTool, RollsRepeatForASeedAndTheStateKeepsThem)
{
    const auto midi = writeMidi ({ { 0.0, 36 }, { 0.25, 38 }, { 0.5, 42 }, { 0.75, 43 } }).getFullPathName();
    auto renderWith = [&] (const char* name, juce::StringArray extra)
    {
        juce::StringArray arguments { midi, "-o", path (name), "--tail", "1" };
        arguments.addArray (extra);
        EXPECT_EQ (runTool (arguments).exitCode, 0) << name;
        juce::MemoryBlock bytes;
        folder.getChildFile (name).loadFileAsData (bytes);
        return bytes;
    };

    const juce::StringArray roll { "--kit", "Boom", "--roll", "kit", "--roll", "snare", "--amount", "0.6" };
    auto withSeed = [&] (const char* seed, juce::StringArray more = {})
    {
        auto arguments = roll;
        arguments.addArray ({ "--seed", seed });
        arguments.addArray (more);
        return arguments;
    };
    const auto first = renderWith ("first.wav", withSeed ("8", { "--save-state", path ("rolled.state") }));
    const auto again = renderWith ("again.wav", withSeed ("8"));
    const auto other = renderWith ("other.wav", withSeed ("9"));
    const auto unrolled = renderWith ("boom.wav", { "--kit", "Boom", "--seed", "8" });
    EXPECT_EQ (first, again);
    EXPECT_NE (first, other);
    EXPECT_NE (first, unrolled);
    EXPECT_EQ (renderWith ("from-state.wav", { "--state", path ("rolled.state"), "--seed", "8" }), first);

    // The rolled sound kept its levels, and the state its amount; --set wins over the roll.
    juce::MemoryBlock kept;
    folder.getChildFile ("rolled.state").loadFileAsData (kept);
    auto xml = juce::AudioProcessor::getXmlFromBinary (kept.getData(), (int) kept.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_NEAR (xml->getDoubleAttribute (Rolls::amountProperty), 0.6, 1.0e-6);
    auto boom = RenderHelpers::makeProcessor();
    const auto kits = Kits::factoryKits (boom->getApvts());
    const auto boomKit = *std::find_if (kits.begin(), kits.end(), [] (const Kit& k)
                                        {
                                            return k.name == "Boom";
                                        });
    for (const auto* level : { "KICK_LEVEL", "SNARE_LEVEL", "HIHAT_LEVEL", "WOOD_LEVEL", "SNARE_PAN", "SNARE_VELOCITY" })
        EXPECT_NEAR (xml->getChildByAttribute ("id", level)->getDoubleAttribute ("value"), boomKit.values.at (level), 1.0e-5) << level;

    renderWith ("set.wav", withSeed ("8", { "--set", "SNARE_DECAY=0.31", "--save-state", path ("set.state") }));
    juce::MemoryBlock withSet;
    folder.getChildFile ("set.state").loadFileAsData (withSet);
    xml = juce::AudioProcessor::getXmlFromBinary (withSet.getData(), (int) withSet.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_NEAR (xml->getChildByAttribute ("id", "SNARE_DECAY")->getDoubleAttribute ("value"), 0.31, 1.0e-6);
}

// The statistics the roll ranges were designed by, for one scope and amount.
TEST_F (RenderTool, RollStatisticsPrintATableOfWhatRollsMake)
{
    const auto run = runTool ({ "--roll-statistics", "17", "--roll", "wood", "--amount", "0.2" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto lines = linesOf (run);
    ASSERT_GE (lines.size(), 4);
    EXPECT_TRUE (lines[lines.size() - 1].startsWith ("wood    0.2")) << lines[lines.size() - 1];
    EXPECT_TRUE (lines[lines.size() - 1].contains ("wood ")) << "its centroids";
}

// A pattern renders without a MIDI file, and --export-midi writes the notes
// that render played: the file, rendered with the same seed, gives the same
// bytes. The file holds the tempo, 1200 ticks a quarter note and each step
// on its tick, on the keys in force; a bank from a pattern file plays.
TEST_F (RenderTool, APatternRendersAndItsMidiFileRendersTheSameBytes)
{
    auto renderWith = [&] (const char* name, juce::StringArray arguments)
    {
        arguments.addArray ({ "-o", path (name), "--kit", "Trap", "--keys", "gm" });
        if (! arguments.contains ("--seed"))
            arguments.addArray ({ "--seed", "4" });
        const auto run = runTool (arguments);
        EXPECT_EQ (run.exitCode, 0) << name << run.output;
        juce::MemoryBlock bytes;
        folder.getChildFile (name).loadFileAsData (bytes);
        return bytes;
    };

    // Trap's 1/32 hats with chance (Glitch, 14) at 97.3 BPM, chained to itself.
    const auto pattern = renderWith ("pattern.wav", { "--pattern", "14", "--bars", "3", "--tempo", "97.3", "--export-midi", path ("pattern.mid") });
    const auto fromFile = renderWith ("from-file.wav", { path ("pattern.mid") });
    EXPECT_GT (pattern.getSize(), 100000u);
    EXPECT_EQ (pattern, fromFile);

    juce::FileInputStream in (folder.getChildFile ("pattern.mid"));
    juce::MidiFile midi;
    ASSERT_TRUE (midi.readFrom (in));
    EXPECT_EQ (midi.getTimeFormat(), 1200);
    std::vector<juce::MidiMessage> notes;
    double tempo = 0.0;
    // Every note ends, where the next on its key starts or at the third
    // bar's end, so a DAW shows notes and not a stuck key.
    std::map<int, bool> sounding;
    for (const auto* holder : *midi.getTrack (0))
    {
        const auto& message = holder->message;
        if (message.isTempoMetaEvent())
            tempo = 60.0 / message.getTempoSecondsPerQuarterNote();
        if (message.isNoteOn())
        {
            notes.push_back (message);
            EXPECT_FALSE (sounding[message.getNoteNumber()]) << "a note-on before the last one's note-off, at " << message.getTimeStamp();
            sounding[message.getNoteNumber()] = true;
        }
        if (message.isNoteOff())
        {
            EXPECT_TRUE (sounding[message.getNoteNumber()]);
            sounding[message.getNoteNumber()] = false;
            const auto next = std::find_if (midi.getTrack (0)->begin(), midi.getTrack (0)->end(), [&] (const auto* h)
                                            {
                                                return h->message.isNoteOn() && h->message.getNoteNumber() == message.getNoteNumber() && h->message.getTimeStamp() >= message.getTimeStamp();
                                            });
            EXPECT_EQ (next != midi.getTrack (0)->end() ? (*next)->message.getTimeStamp() : 3 * 4 * 1200.0, message.getTimeStamp());
        }
    }
    for (const auto& [key, on] : sounding)
        EXPECT_FALSE (on) << key;
    EXPECT_NEAR (tempo, 97.3, 0.001);
    const auto& glitch = PatternBank::factory().patterns[13];
    int sure = 0, chancy = 0;
    for (int k = 0; k < glitch.length; ++k)
        for (const auto& row : glitch.rows)
            if (row[(size_t) k].on)
                ++(row[(size_t) k].chance == 100 ? sure : chancy);
    EXPECT_GE ((int) notes.size(), 3 * sure);
    EXPECT_LT ((int) notes.size(), 3 * (sure + chancy));
    for (const auto& note : notes)
    {
        EXPECT_EQ ((int) note.getTimeStamp() % 150, 0) << "every step on a 1/32 tick";
        EXPECT_NE (std::find (PlayerSetup::generalMidiKeys.begin(), PlayerSetup::generalMidiKeys.end(), note.getNoteNumber()), PlayerSetup::generalMidiKeys.end()) << note.getNoteNumber();
    }

    // Another seed draws other chances.
    renderWith ("other.wav", { "--pattern", "14", "--bars", "3", "--tempo", "97.3", "--export-midi", path ("other.mid"), "--seed", "5" });
    juce::MemoryBlock first, other;
    folder.getChildFile ("pattern.mid").loadFileAsData (first);
    folder.getChildFile ("other.mid").loadFileAsData (other);
    EXPECT_NE (first, other);

    // A state saved with a pattern's render chooses that pattern and tempo,
    // so the plug-in plays it on.
    ASSERT_EQ (runTool ({ "--pattern", "6", "--tempo", "97.3", "--bars", "1", "-q", "-o", path ("six.wav"), "--save-state", path ("six.state") }).exitCode, 0);
    {
        juce::MemoryBlock six;
        folder.getChildFile ("six.state").loadFileAsData (six);
        auto restored = RenderHelpers::makeProcessor();
        restored->setStateInformation (six.getData(), (int) six.getSize());
        EXPECT_NEAR (restored->getSequencer().getTempo(), 97.3, 1.0e-6);
        auto* chosen = restored->getApvts().getParameter ("PATTERN");
        ASSERT_NE (chosen, nullptr);
        EXPECT_EQ (chosen->convertFrom0to1 (chosen->getValue()), 6.0f);
    }

    // A bank from a file: pattern 3 holds one kick.
    PatternBank bank;
    bank.patterns[2].rows[0][0] = { true, 127, 100 };
    ASSERT_TRUE (PatternFiles::write (bank, folder.getChildFile ("one.tamborixpatterns")).wasOk());
    renderWith ("one.wav", { "--pattern", "3", "--bars", "1", "--patterns", path ("one.tamborixpatterns"), "--export-midi", path ("one.mid") });
    juce::FileInputStream oneIn (folder.getChildFile ("one.mid"));
    juce::MidiFile one;
    ASSERT_TRUE (one.readFrom (oneIn));
    int oneNotes = 0;
    for (const auto* holder : *one.getTrack (0))
        oneNotes += holder->message.isNoteOn() ? 1 : 0;
    EXPECT_EQ (oneNotes, 1);

    // A loop is exactly its bars at every rate (two at 120 BPM: 4 s), and
    // an empty pattern lasts its bars as its MIDI file does.
    struct LengthCase
    {
        const char* pattern;
        const char* bars;
        const char* tail;
        const char* rate;
        int frames;
    };
    for (const auto& c : { LengthCase { "1", "2", "0", "44100", 176400 }, LengthCase { "1", "2", "0", "48000", 192000 }, LengthCase { "1", "2", "0", "96000", 384000 },
                           LengthCase { "1", "1", "0.5", "48000", 96000 + 24000 }, LengthCase { "5", "8", "0", "48000", 768000 } })
    {
        juce::StringArray arguments { "--pattern", c.pattern, "--bars", c.bars, "--tempo", "120", "--tail", c.tail, "--rate", c.rate, "--patterns", path ("one.tamborixpatterns"), "-q", "-o", path ("loop.wav") };
        ASSERT_EQ (runTool (arguments).exitCode, 0) << arguments.joinIntoString (" ");
        const auto wav = readWav (folder.getChildFile ("loop.wav"));
        ASSERT_FALSE (wav.channels.empty());
        EXPECT_EQ ((int) wav.channels[0].size(), c.frames) << arguments.joinIntoString (" ");
    }
    // With the tail left to the renderer, the empty pattern still lasts its
    // eight bars.
    ASSERT_EQ (runTool ({ "--pattern", "5", "--bars", "8", "--tempo", "120", "--patterns", path ("one.tamborixpatterns"), "-q", "-o", path ("empty.wav") }).exitCode, 0);
    EXPECT_EQ ((int) readWav (folder.getChildFile ("empty.wav")).channels[0].size(), 768000);
}

// --humanise moves every step off the grid by up to its milliseconds and
// changes its velocity by up to its percent, drawn from the seed: the same
// seed writes the same file, another seed another; the file, rendered,
// gives the render's bytes; a state saved with it keeps it in the bank.
TEST_F (RenderTool, HumaniseMovesTheStepsFromTheSeedAndItsFileRendersTheSameBytes)
{
    const auto run = [&] (const juce::String& name, const char* seed)
    {
        const auto file = [&] (const char* extension)
        {
            return folder.getChildFile (name + extension).getFullPathName();
        };
        const auto result = runTool ({ "--pattern", "2", "--bars", "2", "--tempo", "120", "--humanise", "15,20", "--seed", seed, "-q",
                                       "-o", file (".wav"), "--export-midi", file (".mid"), "--save-state", file (".state") });
        EXPECT_EQ (result.exitCode, 0) << result.output;
        juce::MemoryBlock midi;
        folder.getChildFile (name + ".mid").loadFileAsData (midi);
        return midi;
    };
    const auto first = run ("first", "9");
    EXPECT_EQ (run ("again", "9"), first);
    EXPECT_NE (run ("other", "10"), first);

    ASSERT_EQ (runTool ({ path ("first.mid"), "--seed", "9", "-q", "-o", path ("from-file.wav") }).exitCode, 0);
    juce::MemoryBlock rendered, fromFile;
    folder.getChildFile ("first.wav").loadFileAsData (rendered);
    folder.getChildFile ("from-file.wav").loadFileAsData (fromFile);
    EXPECT_GT (rendered.getSize(), 100000u);
    EXPECT_EQ (rendered, fromFile);

    // Backbeat's 1/16 steps at 120 BPM: 300 ticks apart, 15 ms is 36 ticks.
    juce::FileInputStream in (folder.getChildFile ("first.mid"));
    juce::MidiFile midi;
    ASSERT_TRUE (midi.readFrom (in));
    int notes = 0, offGrid = 0;
    std::set<int> velocities;
    for (const auto* holder : *midi.getTrack (0))
        if (holder->message.isNoteOn())
        {
            const auto tick = (int) holder->message.getTimeStamp();
            const auto fromGrid = tick - (tick + 150) / 300 * 300;
            EXPECT_LE (std::abs (fromGrid), 36) << tick;
            ++notes;
            offGrid += fromGrid != 0 ? 1 : 0;
            velocities.insert (holder->message.getVelocity());
        }
    EXPECT_EQ (notes, 28); // 14 a bar: 3 kicks, 2 snares, 8 hats, a crash
    EXPECT_GT (offGrid, notes * 3 / 4);
    EXPECT_GT (velocities.size(), 10u);

    juce::MemoryBlock state;
    folder.getChildFile ("first.state").loadFileAsData (state);
    auto restored = RenderHelpers::makeProcessor();
    restored->setStateInformation (state.getData(), (int) state.getSize());
    for (const auto& pattern : restored->getSequencer().getPatterns().get().patterns)
    {
        EXPECT_EQ (pattern.humaniseTime, 15);
        EXPECT_EQ (pattern.humaniseVelocity, 20);
    }
}

// A rolled step's hits start on the samples its division gives, within
// one: a 1/32 rolled 4 times at 80 BPM (every 1125 samples, 37.5 of the
// pattern's ticks: the file takes 2400 a quarter note) and a 1/16T rolled 3
// times at 120 BPM (every 1333 1/3 samples: 3600), a short hi-hat, four
// rounds of a one-beat pattern.
TEST_F (RenderTool, ARolledStepsHitsStartWhereItsDivisionPutsThem)
{
    const struct
    {
        const char *step, *steps, *tempo;
        int ticksPerQuarter;
        double stepSamples;
        int repeats;
    } cases[] = { { "1/32", "100r4 . . . . . . .", "80", 2400, 4500.0, 4 }, { "1/16T", "100r3 . . . . .", "120", 3600, 4000.0, 3 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.step);
        const auto bank = folder.getChildFile ("rolled.tamborixpatterns");
        bank.replaceWithText (juce::String ("<Patterns><Pattern number=\"1\" length=\"") + juce::String (juce::StringArray::fromTokens (c.steps, " ", "").size()) + "\" step=\"" + c.step + "\"><Row drum=\"hihat\" steps=\"" + c.steps + "\"/></Pattern></Patterns>");
        const auto run = runTool ({ "--pattern", "1", "--bars", "1", "--tempo", c.tempo, "--patterns", bank.getFullPathName(), "--set", "HIHAT_DECAY=0.01",
                                    "--float", "--channels", "1", "--tail", "0", "-q", "-o", path ("rolled.wav"), "--export-midi", path ("rolled.mid") });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        juce::FileInputStream in (folder.getChildFile ("rolled.mid"));
        juce::MidiFile midi;
        ASSERT_TRUE (midi.readFrom (in));
        EXPECT_EQ (midi.getTimeFormat(), c.ticksPerQuarter);

        const auto wav = readWav (folder.getChildFile ("rolled.wav"));
        ASSERT_EQ (wav.channels.size(), 1u);
        const auto onsets = Measure::onsets (wav.channels[0], 1.0e-6f, 200); // the hat is below that 650 samples on
        const auto beat = c.stepSamples * (juce::String (c.step) == "1/32" ? 8 : 6);
        std::vector<double> want;
        for (int round = 0; round < 4; ++round)
            for (int j = 0; j < c.repeats; ++j)
                want.push_back (round * beat + j * c.stepSamples / c.repeats);
        ASSERT_EQ (onsets.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_LE (std::abs (onsets[i] - want[i]), 1.0) << i;
    }
}

TEST_F (RenderTool, ListsTheParametersWithRangesAndDefaults)
{
    const auto run = runTool ({ "--list" });
    ASSERT_EQ (run.exitCode, 0);
    const auto lines = linesOf (run);
    ASSERT_EQ (lines.size(), (int) std::size (expectedParameters));
    EXPECT_TRUE (lines[0].startsWith ("KICK_DECAY"));
    EXPECT_TRUE (lines[0].contains ("0.01 to 1, default 0.25"));
    EXPECT_TRUE (lines[41].startsWith ("GLOBAL_SATURATION_LEVEL"));
    EXPECT_TRUE (lines[45].startsWith ("WOOD_PAN"));
    EXPECT_TRUE (lines[45].contains ("-1 to 1, default 0"));
    EXPECT_TRUE (lines[49].startsWith ("WOOD_VELOCITY"));
    EXPECT_TRUE (lines[52].startsWith ("PATTERN_PLAY"));
    EXPECT_TRUE (lines[53].contains ("1 to 16, default 1"));
    EXPECT_TRUE (lines[54].startsWith ("KICK_BODY"));
    EXPECT_TRUE (lines[61].startsWith ("WOOD_BODY"));
    EXPECT_TRUE (lines[62].startsWith ("CLAP_LEVEL"));
    EXPECT_TRUE (lines[63].contains ("1 to 6, default 4"));
    EXPECT_TRUE (lines[95].startsWith ("CYMBAL_VELOCITY"));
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
    const ScopedDataHome dataHome (folder);
    const auto userKit = dataHome.userKitFolder().getChildFile ("Mine.tamborixkit");
    ASSERT_TRUE (userKit.create());
    ASSERT_TRUE (userKit.replaceWithText ("<Parameters name=\"Mine\"><PARAM id=\"KICK_DECAY\" value=\"0.9\"/></Parameters>"));

    const auto listed = runTool ({ "--list-kits" });
    ASSERT_EQ (listed.exitCode, 0);
    const auto lines = linesOf (listed);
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
}

TEST_F (RenderTool, DrawsTheFactoryKitsSideBySide)
{
    ASSERT_EQ (runTool ({ "--plot-kits", path ("kits.png"), "--seed", "1" }).exitCode, 0);
    const auto image = juce::ImageFileFormat::loadFrom (folder.getChildFile ("kits.png"));
    ASSERT_TRUE (image.isValid());
    EXPECT_GT (image.getWidth(), 8 * 200) << "a column per drum, the eight";
    EXPECT_GT (image.getHeight(), 16 * 70) << "a row per kit";
}

namespace
{
    constexpr float ninetyDecibelsDown = 3.1622777e-5f;

    // Envelope (RMS over 5 ms) correlation of two signals from their onsets
    // (the first sample above 1 % of the peak), over the shorter one.
    double envelopeCorrelation (const Measure::Signal& a, const Measure::Signal& b)
    {
        auto envelope = [] (const Measure::Signal& s)
        {
            const auto onset = Measure::firstAbove (s, (float) (0.01 * Measure::peak (s)));
            std::vector<double> e;
            for (size_t i = onset; i + 240 <= s.size(); i += 240)
                e.push_back (Measure::rms (s, i, i + 240));
            return e;
        };
        auto x = envelope (a), y = envelope (b);
        const auto n = std::min (x.size(), y.size());
        x.resize (n);
        y.resize (n);
        const auto mx = std::accumulate (x.begin(), x.end(), 0.0) / (double) n, my = std::accumulate (y.begin(), y.end(), 0.0) / (double) n;
        double sxy = 0, sxx = 0, syy = 0;
        for (size_t i = 0; i < n; ++i)
        {
            sxy += (x[i] - mx) * (y[i] - my);
            sxx += (x[i] - mx) * (x[i] - mx);
            syy += (y[i] - my) * (y[i] - my);
        }
        return sxy / std::sqrt (sxx * syy);
    }
} // namespace

TEST_F (RenderTool, ExportsAPackOfOneShotsThatMatchTheirRendersWithAnSfzMap)
{
    const auto pack = folder.getChildFile ("pack");
    const auto run = runTool ({ "--export-pack", pack.getFullPathName(), "--kit", "Dry Funk", "--seed", "4", "--plot", path ("pack.png") });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (folder.getChildFile ("pack.png")).isValid());

    const std::pair<const char*, int> drums[] = { { "kick", 36 }, { "snare", 38 }, { "hihat", 42 }, { "wood", 43 }, { "clap", 39 }, { "openhat", 46 }, { "lowtom", 45 }, { "midtom", 47 }, { "hightom", 50 }, { "cymbal", 49 } };
    const int velocities[] = { 127, 100, 70, 40 };
    EXPECT_EQ (pack.getNumberOfChildFiles (juce::File::findFiles, "*.wav"), 40);
    EXPECT_TRUE (pack.getChildFile ("dry-funk.sfz").existsAsFile());
    EXPECT_TRUE (pack.getChildFile ("dry-funk.sf2").existsAsFile());
    EXPECT_TRUE (pack.getChildFile ("README.txt").loadFileAsString().contains ("Dry Funk"));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findDirectories | juce::File::ignoreHiddenFiles, "*"), 1) << "no partial folder left";
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findDirectories, ".*"), 0);

    for (const auto& [drum, note] : drums)
    {
        double louder = 1.0e9;
        for (const auto velocity : velocities)
        {
            const auto name = juce::String (drum) + "_v" + juce::String (velocity) + ".wav";
            SCOPED_TRACE (name);
            const auto wav = readWav (pack.getChildFile (name));
            ASSERT_EQ (wav.bits, 24);
            ASSERT_EQ (wav.channels.size(), 2u);
            const auto& left = wav.channels[0];
            ASSERT_TRUE (Measure::allFinite (left));

            // Starts on its first sample; ends below -90 dBFS, 10 ms after
            // it last rose above it, and not a sample later.
            EXPECT_LE (Measure::firstAbove (left, 0.0f), 48u);
            size_t lastLoud = 0;
            for (const auto& channel : wav.channels)
            {
                EXPECT_LT (std::abs (channel.back()), ninetyDecibelsDown);
                const auto last = Measure::lastAbove (channel, ninetyDecibelsDown);
                lastLoud = std::max (lastLoud, last == SIZE_MAX ? 0 : last + 1);
            }
            EXPECT_GE (left.size() - lastLoud, 480u);
            EXPECT_LE (left.size() - lastLoud, 490u);

            // Louder layers are louder (the wood block too: Dry Funk shapes
            // its hits by velocity).
            const auto rms = Measure::rms (left, 0, left.size());
            EXPECT_LT (rms, louder);
            louder = rms;
        }

        // A layer equals the drum rendered alone by the renderer, up to the
        // point where the pack's file is trimmed.
        juce::MidiMessageSequence notes;
        notes.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 70), 0.0);
        juce::MidiFile file;
        file.setTicksPerQuarterNote (960);
        file.addTrack (notes);
        const auto midi = folder.getChildFile (juce::String (drum) + ".mid");
        juce::FileOutputStream out (midi);
        file.writeTo (out);
        out.flush();
        ASSERT_EQ (runTool ({ midi.getFullPathName(), "-o", path ("alone.wav"), "--kit", "Dry Funk", "--seed", "4", "--tail", "3" }).exitCode, 0);
        const auto alone = readWav (folder.getChildFile ("alone.wav"));
        const auto layer = readWav (pack.getChildFile (juce::String (drum) + "_v70.wav"));
        const auto trimmed = layer.channels[0].size() - 480;
        for (size_t c = 0; c < 2; ++c)
        {
            ASSERT_GE (alone.channels[c].size(), trimmed);
            EXPECT_TRUE (std::equal (layer.channels[c].begin(), layer.channels[c].begin() + (long) trimmed, alone.channels[c].begin())) << drum;
        }
    }

    // The SFZ names files that exist, and each drum's layers cover the
    // velocities 0 to 127, each exactly once.
    juce::StringArray lines;
    lines.addLines (pack.getChildFile ("dry-funk.sfz").loadFileAsString());
    std::map<int, std::vector<int>> covered;
    int key = -1;
    for (const auto& line : lines)
    {
        if (line.startsWith ("key="))
            key = line.fromFirstOccurrenceOf ("=", false, false).getIntValue();
        if (! line.startsWith ("<region>"))
            continue;
        const auto sample = line.fromFirstOccurrenceOf ("sample=", false, false).upToFirstOccurrenceOf (" ", false, false);
        EXPECT_TRUE (pack.getChildFile (sample).existsAsFile()) << sample;
        const auto low = line.fromFirstOccurrenceOf ("lovel=", false, false).getIntValue();
        const auto high = line.fromFirstOccurrenceOf ("hivel=", false, false).getIntValue();
        auto& counts = covered[key];
        counts.resize (128);
        for (int v = low; v <= high; ++v)
            ++counts[(size_t) v];
    }
    EXPECT_TRUE (pack.getChildFile ("dry-funk.sfz").loadFileAsString().contains ("loop_mode=one_shot"));
    ASSERT_EQ (covered.size(), 10u);
    for (const auto& [drumKey, counts] : covered)
        EXPECT_EQ (counts, std::vector<int> (128, 1)) << "key " << drumKey;
}

// The SoundFont plays in a real player: FluidSynth renders notes through it
// to hits on the notes, shaped like the pack's own files.
TEST_F (RenderTool, PacksSoundFontPlaysInFluidSynth)
{
    const auto pack = folder.getChildFile ("pack");
    ASSERT_EQ (runTool ({ "--export-pack", pack.getFullPathName(), "--kit", "Dry Funk", "--seed", "4" }).exitCode, 0);

    // Notes 36, 38, 42 and 43 at velocities 127 and 60 on the drum channel,
    // two seconds apart, 120 bpm, 960 ticks a beat.
    const std::pair<int, int> notesAndLayers[] = { { 36, 127 }, { 38, 127 }, { 42, 127 }, { 43, 127 }, { 36, 70 }, { 38, 70 }, { 42, 70 }, { 43, 70 } };
    juce::MidiMessageSequence notes;
    for (int i = 0; i < 8; ++i)
    {
        const auto velocity = (juce::uint8) (notesAndLayers[i].second == 127 ? 127 : 60);
        notes.addEvent (juce::MidiMessage::noteOn (10, notesAndLayers[i].first, velocity), i * 3840.0);
        notes.addEvent (juce::MidiMessage::noteOff (10, notesAndLayers[i].first), i * 3840.0 + 120.0);
    }
    const auto fluid = playInFluidSynth (pack.getChildFile ("dry-funk.sf2"), notes);
    ASSERT_TRUE (fluid.has_value());
    const auto& played = *fluid;
    ASSERT_EQ (played.sampleRate, 48000.0);
    const auto& left = played.channels[0];
    const std::map<int, const char*> drums { { 36, "kick" }, { 38, "snare" }, { 42, "hihat" }, { 43, "wood" } };
    for (int i = 0; i < 8; ++i)
    {
        const auto [note, layer] = notesAndLayers[i];
        SCOPED_TRACE (juce::String (note) + " from the v" + juce::String (layer) + " layer");
        const auto noteAt = (size_t) i * 96000;
        ASSERT_GT (left.size(), noteAt + 96000);
        const Measure::Signal hit (left.begin() + (long) noteAt, left.begin() + (long) noteAt + 96000);
        ASSERT_GT (Measure::peak (hit), 0.001);

        const auto expected = readWav (pack.getChildFile (juce::String (drums.at (note)) + "_v" + juce::String (layer) + ".wav")).channels[0];
        const auto onset = Measure::firstAbove (hit, (float) (0.01 * Measure::peak (hit)));
        const auto ownOnset = Measure::firstAbove (expected, (float) (0.01 * Measure::peak (expected)));
        EXPECT_LE (onset, ownOnset + 240) << "the hit falls on its note (within 5 ms)";
        EXPECT_GT (envelopeCorrelation (hit, expected), 0.95);
    }
}

// The keys in force reach the render and the pack: --key moves a drum (by
// number or by name, middle C being C4), --keys gm puts the wood block on
// 76, the demo groove follows the keys, and a pack exported with the GM map
// answers 76 for the wood block in its SFZ, in its SoundFont as FluidSynth
// plays it, and in its README.
TEST_F (RenderTool, KeysMoveTheDrumsInRendersAndPacks)
{
    const auto midi = writeMidi ({ { 0.0, 36 }, { 2.0, 40 }, { 4.0, 76 }, { 6.0, 43 } }).getFullPathName();
    auto peaksOf = [&] (const juce::StringArray& extra)
    {
        juce::StringArray arguments { midi, "-o", path ("keys.wav"), "--seed", "3", "--tail", "0.5", "-q" };
        arguments.addArray (extra);
        EXPECT_EQ (runTool (arguments).exitCode, 0) << arguments.joinIntoString (" ");
        // The four notes fall at 0, 1.5, 3.5 and 5.5 s (the tempo halves
        // after the first beat); the peak of the 0.2 s after each.
        const auto left = readWav (folder.getChildFile ("keys.wav")).channels[0];
        std::vector<double> peaks;
        for (const auto second : { 0.0, 1.5, 3.5, 5.5 })
            peaks.push_back (Measure::peak (left, (size_t) (second * 48000.0), (size_t) ((second + 0.2) * 48000.0)));
        return peaks;
    };

    const auto defaults = peaksOf ({});
    EXPECT_GT (defaults[0], 0.01);
    EXPECT_LT (defaults[1], 1.0e-4); // 40 and 76 play nothing by default
    EXPECT_LT (defaults[2], 1.0e-4);
    EXPECT_GT (defaults[3], 0.01);

    for (const auto* key : { "kick=40", "kick=E2" })
    {
        const auto moved = peaksOf ({ "--key", key });
        EXPECT_LT (moved[0], 1.0e-4) << key;
        EXPECT_GT (moved[1], 0.01) << key;
    }
    const auto gm = peaksOf ({ "--keys", "gm" });
    EXPECT_GT (gm[2], 0.01);
    EXPECT_LT (gm[3], 1.0e-4);

    // The demo groove plays on whatever keys the drums have.
    ASSERT_EQ (runTool ({ "-o", path ("demo.wav"), "--seed", "3", "--tail", "0", "-q" }).exitCode, 0);
    ASSERT_EQ (runTool ({ "-o", path ("demo-gm.wav"), "--seed", "3", "--tail", "0", "-q", "--keys", "gm", "--key", "snare=52" }).exitCode, 0);
    EXPECT_EQ (readWav (folder.getChildFile ("demo.wav")).channels, readWav (folder.getChildFile ("demo-gm.wav")).channels);

    const auto pack = folder.getChildFile ("gm-pack");
    ASSERT_EQ (runTool ({ "--export-pack", pack.getFullPathName(), "--kit", "Woodshop", "--seed", "4", "--layers", "1", "--keys", "gm" }).exitCode, 0);
    const auto sfz = pack.getChildFile ("woodshop.sfz").loadFileAsString();
    EXPECT_TRUE (sfz.contains ("// wood block\n<group>\nkey=76\n")) << sfz;
    const auto readmeText = pack.getChildFile ("README.txt").loadFileAsString();
    EXPECT_TRUE (readmeText.contains ("wood block 76 (E5)")) << readmeText;
    EXPECT_TRUE (readmeText.contains ("cymbal 49 (C#3): General MIDI's drum keys")) << readmeText;
    EXPECT_FALSE (readmeText.contains ("43")) << readmeText;

    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (10, 43, (juce::uint8) 127), 0.0);
    notes.addEvent (juce::MidiMessage::noteOff (10, 43), 120.0);
    notes.addEvent (juce::MidiMessage::noteOn (10, 76, (juce::uint8) 127), 3840.0);
    notes.addEvent (juce::MidiMessage::noteOff (10, 76), 3960.0);
    const auto fluid = playInFluidSynth (pack.getChildFile ("woodshop.sf2"), notes);
    ASSERT_TRUE (fluid.has_value());
    const auto& played = fluid->channels[0];
    ASSERT_GT (played.size(), 192000u);
    EXPECT_EQ (Measure::peak (played, 0, 96000), 0.0) << "43 plays nothing in the GM pack";
    const Measure::Signal hit (played.begin() + 96000, played.begin() + 192000);
    const auto expected = readWav (pack.getChildFile ("wood_v127.wav")).channels[0];
    EXPECT_GT (Measure::peak (hit), 0.001);
    EXPECT_GT (envelopeCorrelation (hit, expected), 0.95);
}

// A kit that shapes its hits by velocity gives layers that differ in more
// than level: the wood block's soft layer is not its loud one. Without,
// the wood block ignores velocity and its layers are one sound.
TEST_F (RenderTool, PackLayersDifferWhereTheKitShapesVelocity)
{
    for (const auto* kit : { "Soft Room", "Default" })
    {
        SCOPED_TRACE (kit);
        const auto pack = folder.getChildFile (kit);
        ASSERT_EQ (runTool ({ "--export-pack", pack.getFullPathName(), "--kit", kit, "--seed", "2", "--channels", "1" }).exitCode, 0);
        const auto loud = readWav (pack.getChildFile ("wood_v127.wav")).channels[0];
        const auto soft = readWav (pack.getChildFile ("wood_v40.wav")).channels[0];
        if (juce::String (kit) == "Default")
            EXPECT_EQ (soft, loud);
        else
        {
            EXPECT_LT (Measure::peak (soft), 0.9 * Measure::peak (loud));
            EXPECT_LT (soft.size(), loud.size()) << "the soft layer is shorter";
        }
    }
}

TEST_F (RenderTool, PackExportRefusesBadInputAndLeavesNoPartialPack)
{
    const auto full = folder.getChildFile ("full");
    full.getChildFile ("mine.txt").create();
    const auto aFile = folder.getChildFile ("a file");
    aFile.create();

    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        { "a folder with files in it", { "--export-pack", full.getFullPathName() }, 1, "is not empty (--force" },
        { "a file", { "--export-pack", aFile.getFullPathName() }, 1, "it is a file" },
        { "an unknown kit", { "--export-pack", path ("p1"), "--kit", "Polka" }, 2, "unknown kit Polka" },
        { "a bad setting", { "--export-pack", path ("p2"), "--set", "KICK_NOTE=99" }, 2, "outside its range" },
        { "too many layers", { "--export-pack", path ("p3"), "--layers", "9" }, 2, "layer count must be a number from 1 to 8" },
        { "a MIDI file as well", { path ("groove.mid"), "--export-pack", path ("p4") }, 2, "takes no MIDI file" },
        { "layers without a pack", { "-o", path ("x.wav"), "--layers", "2" }, 2, "go with --export-pack" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto run = runTool (c.arguments);
        EXPECT_EQ (run.exitCode, c.exitCode);
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
    }
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2) << "nothing written";
    EXPECT_EQ (full.getNumberOfChildFiles (juce::File::findFiles), 1);

    // With --force the pack goes in beside what was there; two layers, mono.
    ASSERT_EQ (runTool ({ "--export-pack", full.getFullPathName(), "--force", "--layers", "2", "--channels", "1", "--kit", "Minimal Click" }).exitCode, 0);
    EXPECT_TRUE (full.getChildFile ("mine.txt").existsAsFile());
    EXPECT_EQ (full.getNumberOfChildFiles (juce::File::findFiles, "*.wav"), 20);
    EXPECT_EQ (readWav (full.getChildFile ("snare_v64.wav")).channels.size(), 1u);
}

namespace
{
    // The hits of a render whose notes fall a second or more apart, however
    // the engine shifts them: each from its onset (the first sample above
    // 0.5 % of the whole render's peak, at least gap seconds after the last:
    // 0.75, or 1.5 where the notes fall two seconds apart and a cymbal or an
    // open hat rings for more than one), a second long.
    std::vector<std::pair<size_t, Measure::Signal>> hitsOf (const Measure::Signal& played, int hits, double sampleRate, double gap = 0.75)
    {
        const auto second = (size_t) sampleRate;
        const auto floor = (float) (0.005 * Measure::peak (played));
        std::vector<std::pair<size_t, Measure::Signal>> found;
        for (size_t from = 0; (int) found.size() < hits;)
        {
            const auto onset = std::min (Measure::firstAbove (played, floor, from), played.size());
            const auto to = std::min (played.size(), onset + second);
            found.emplace_back (onset, Measure::Signal (played.begin() + (long) onset, played.begin() + (long) to));
            from = onset + (size_t) (gap * sampleRate);
        }
        return found;
    }

    // Plays a MIDI file of notes (960 ticks a beat) through a pack's
    // DrumGizmo kit and MIDI map with the drumgizmo command line, for seconds
    // of output. The left channel, or nothing when drumgizmo failed.
    std::optional<Measure::Signal> playInDrumGizmo (const juce::File& pack, const juce::MidiMessageSequence& notes, int seconds)
    {
        juce::MidiFile file;
        file.setTicksPerQuarterNote (960);
        file.addTrack (notes);
        const auto midi = pack.getChildFile ("hits.mid");
        {
            juce::FileOutputStream out (midi);
            file.writeTo (out);
        }

        const auto render = ProgramRun::run ("drumgizmo", { "-i", "midifile", "-I", "file=" + midi.getFullPathName() + ",midimap=" + pack.getChildFile ("drumgizmo/midimap.xml").getFullPathName(),
                                                            "-o", "wavfile", "-O", "file=" + pack.getChildFile ("dg-").getFullPathName() + ",srate=48000",
                                                            "-e", juce::String (seconds * 48000), pack.getChildFile ("drumgizmo/drumkit.xml").getFullPathName() });
        EXPECT_EQ (render.exitCode, 0) << render.output;
        if (render.exitCode != 0)
            return {};
        auto played = readWav (pack.getChildFile ("dg-Left-0.wav"));
        EXPECT_EQ (played.channels.size(), 1u) << render.output;
        if (played.channels.size() != 1)
            return {};
        return played.channels[0];
    }

    // Plays (note, velocity) hits through a pack's DrumGizmo kit: a hit a
    // second apart in the file (from a second in: DrumGizmo starts a note on
    // the very first sample a little way into its sample), which its
    // MIDI-file input, reading the file's tempo of 120 bpm, plays two
    // seconds apart.
    std::optional<Measure::Signal> playInDrumGizmo (const juce::File& pack, const std::vector<std::pair<int, int>>& hits)
    {
        juce::MidiMessageSequence notes;
        notes.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0); // 120 bpm
        for (size_t i = 0; i < hits.size(); ++i)
        {
            notes.addEvent (juce::MidiMessage::noteOn (10, hits[i].first, (juce::uint8) hits[i].second), (double) (i + 1) * 1920.0);
            notes.addEvent (juce::MidiMessage::noteOff (10, hits[i].first), (double) (i + 1) * 1920.0 + 120.0);
        }
        return playInDrumGizmo (pack, notes, (int) (hits.size() + 2) * 2);
    }

    // Runs a program with HOME set to home, as a user with nothing set up
    // runs it.
    ProgramRun::Run runAtHome (const juce::File& home, const juce::String& program, const juce::StringArray& arguments)
    {
        const auto previous = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        auto run = ProgramRun::run (program, arguments, home);
        setenv ("HOME", previous.toRawUTF8(), 1);
        return run;
    }

    struct HydrogenNote
    {
        int tick;        // from the song's start, 48 a beat
        int instrument;  // its index in the kit
        double velocity; // 0 to 1
    };

    // Renders notes through h2cli at 48 kHz, 16 bits, into out: a song at 60
    // bpm of bars bars of 192 ticks, a pattern each, whose instruments are
    // those of the kit in kitFolder, which h2cli has installed at home (a
    // song finds a kit's samples by the kit's name, among the user's kits).
    bool playInHydrogen (const juce::File& home, const juce::File& kitFolder, const std::vector<HydrogenNote>& notes, int bars, const juce::File& out)
    {
        const auto kitXml = juce::XmlDocument::parse (kitFolder.getChildFile ("drumkit.xml"));
        auto* instruments = kitXml != nullptr ? kitXml->getChildByName ("instrumentList") : nullptr;
        EXPECT_NE (instruments, nullptr);
        if (instruments == nullptr)
            return false;
        for (auto* instrument : instruments->getChildIterator())
        {
            auto* drumkit = new juce::XmlElement ("drumkit");
            drumkit->addTextElement (kitXml->getChildElementAllSubText ("name", {}));
            instrument->insertChildElement (drumkit, 2);
        }

        juce::String patterns, sequence;
        for (int bar = 0; bar < bars; ++bar)
        {
            patterns << "<pattern><name>bar" << bar << "</name><category/><size>192</size><denominator>4</denominator><info/><noteList>";
            for (const auto& note : notes)
                if (note.tick / 192 == bar)
                    patterns << "<note><position>" << note.tick % 192 << "</position><leadlag>0</leadlag><velocity>" << note.velocity
                             << "</velocity><pan>0</pan><pitch>0</pitch><probability>1</probability><key>C0</key><length>-1</length><instrument>"
                             << note.instrument << "</instrument><note_off>false</note_off></note>";
            patterns << "</noteList></pattern>";
            sequence << "<group><patternID>bar" << bar << "</patternID></group>";
        }
        juce::XmlElement::TextFormat inline_;
        inline_.addDefaultHeader = false;
        const auto song = out.getSiblingFile (out.getFileNameWithoutExtension() + ".h2song");
        EXPECT_TRUE (song.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<song><version>1.2.0</version><bpm>60</bpm><volume>1</volume>"
                                           "<metronomeVolume>0</metronomeVolume><name>hits</name><author/><notes/><license/><loopEnabled>false</loopEnabled>"
                                           "<patternModeMode>true</patternModeMode><mode>song</mode><humanize_time>0</humanize_time><humanize_velocity>0</humanize_velocity>"
                                           "<swing_factor>0</swing_factor><componentList><drumkitComponent><id>0</id><name>Main</name><volume>1</volume></drumkitComponent></componentList>" +
                                           instruments->toString (inline_).replace ("<instrumentList xmlns=\"http://www.hydrogen-music.org/drumkit\">", "<instrumentList>") + "<patternList>" + patterns + "</patternList><virtualPatternList/><patternSequence>" + sequence + "</patternSequence><ladspa/><BPMTimeLine/><timeLineTag/></song>\n"));

        const auto render = runAtHome (home, "h2cli", { "-d", "alsa", "-s", song.getFullPathName(), "-o", out.getFullPathName(), "-r", "48000", "-b", "16" });
        EXPECT_EQ (render.exitCode, 0) << render.output;
        EXPECT_TRUE (out.existsAsFile()) << render.output;
        return render.exitCode == 0 && out.existsAsFile();
    }

    // A bar for MuseScore, 4/4 at 75 bpm (3.2 s): a note at its start and one
    // a 64th (50 ms) later, each a MIDI note or 0 for none, at a velocity.
    struct ScoreBar
    {
        static constexpr size_t samples = 153600; // at 48 kHz
        int first = 0, second = 0, velocity = 127;
    };

    // Renders bars through MuseScore 3's SFZ player (Zerberus) playing the
    // pack's SFZ file sfzName, at 48 kHz and 16 bits, into out: the pack
    // sits among the SFZ instruments of a user at home (MuseScore finds one
    // by its file name there), and the score's one part plays it, with
    // MuseScore's master effects (a reverb by default) off. MuseScore scales
    // the whole render to its peak.
    bool playInZerberus (const juce::File& home, const juce::File& pack, const juce::String& sfzName, const std::vector<ScoreBar>& bars, const juce::File& out)
    {
        const auto instruments = home.getChildFile ("Documents/MuseScore3/SoundFonts");
        const auto settings = home.getChildFile (".config/MuseScore/MuseScore3.ini");
        EXPECT_TRUE (instruments.createDirectory() && settings.getParentDirectory().createDirectory());
        const auto link = instruments.getChildFile ("pack");
        link.deleteFile();
        EXPECT_TRUE (pack.createSymbolicLink (link, true));
        EXPECT_TRUE (settings.replaceWithText ("[export]\naudio\\sampleRate=48000\n"));

        const auto note = [] (const char* duration, int pitch, int velocity)
        {
            return juce::String ("<Chord><durationType>") + duration + "</durationType><Note><pitch>" + juce::String (pitch) + "</pitch><tpc>14</tpc><velocity>" + juce::String (velocity) + "</velocity><veloType>user</veloType></Note></Chord>";
        };
        const auto rest = [] (const char* duration)
        {
            return juce::String ("<Rest><durationType>") + duration + "</durationType></Rest>";
        };
        juce::String measures;
        for (size_t i = 0; i < bars.size(); ++i)
        {
            const auto& bar = bars[i];
            measures << "<Measure><voice>" << (i == 0 ? "<TimeSig><sigN>4</sigN><sigD>4</sigD></TimeSig><Tempo><tempo>1.25</tempo><text>q = 75</text></Tempo>" : "")
                     << (bar.first > 0 ? note ("quarter", bar.first, bar.velocity) + rest ("quarter") + rest ("half") : "<Rest><durationType>measure</durationType><duration>4/4</duration></Rest>")
                     << "</voice>";
            if (bar.second > 0)
                measures << "<voice>" << rest ("64th") << note ("64th", bar.second, bar.velocity) << rest ("32nd") << rest ("16th") << rest ("eighth") << rest ("quarter") << rest ("half") << "</voice>";
            measures << "</Measure>\n";
        }
        const auto score = out.getSiblingFile (out.getFileNameWithoutExtension() + ".mscx");
        EXPECT_TRUE (score.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<museScore version=\"3.01\"><Score><Division>480</Division>"
                                            "<Synthesizer><master><val id=\"0\">NoEffect</val><val id=\"1\">NoEffect</val></master><Zerberus><val id=\"0\">" +
                                            sfzName + "</val></Zerberus></Synthesizer>"
                                                      "<Part><Staff id=\"1\"><StaffType group=\"percussion\"><name>perc5Line</name></StaffType><defaultClef>PERC</defaultClef></Staff>"
                                                      "<trackName>Drums</trackName><Instrument><longName>Drums</longName><instrumentId>drum.group.set</instrumentId><useDrumset>1</useDrumset>"
                                                      "<Channel><program value=\"0\"/><synti>Zerberus</synti></Channel></Instrument></Part>"
                                                      "<Staff id=\"1\">\n" +
                                            measures + "</Staff></Score></museScore>\n"));

        const auto render = runAtHome (home, "env", { "QT_QPA_PLATFORM=offscreen", "mscore3", "-o", out.getFullPathName(), score.getFullPathName() });
        EXPECT_EQ (render.exitCode, 0) << render.output;
        EXPECT_TRUE (out.existsAsFile()) << render.output;
        return render.exitCode == 0 && out.existsAsFile();
    }
} // namespace

// The pack's Hydrogen kit, in Hydrogen itself: h2cli accepts the folder and
// the .h2drumkit, installs the archive as a user's kit, and renders a song
// that plays each drum at two velocities from it. Each hit falls on its
// note and is the layer for its velocity (Dry Funk shapes its hits by
// velocity, so the layers differ in shape, not only in level).
TEST_F (RenderTool, PacksHydrogenKitPassesH2cliAndPlaysInHydrogen)
{
    const auto pack = folder.getChildFile ("pack");
    const auto exported = runTool ({ "--export-pack", pack.getFullPathName(), "--kit", "dry funk", "--seed", "4" });
    ASSERT_EQ (exported.exitCode, 0) << exported.output;
    const auto kitFolder = pack.getChildFile ("hydrogen/Tamborix Dry Funk");
    const auto archive = pack.getChildFile ("hydrogen/Tamborix Dry Funk.h2drumkit");
    ASSERT_TRUE (kitFolder.getChildFile ("drumkit.xml").existsAsFile());

    // Valid against the schema Hydrogen ships, and to h2cli's own check.
    juce::ChildProcess xmllint;
    ASSERT_TRUE (xmllint.start (juce::StringArray { "xmllint", "--noout", "--schema", "/usr/share/hydrogen/data/xsd/drumkit.xsd", kitFolder.getChildFile ("drumkit.xml").getFullPathName() }));
    const auto schemaLog = xmllint.readAllProcessOutput();
    EXPECT_EQ (xmllint.getExitCode(), 0u) << schemaLog;

    const auto home = folder.getChildFile ("home");
    ASSERT_TRUE (home.createDirectory());
    for (const auto& kit : { kitFolder, archive })
    {
        const auto check = runAtHome (home, "h2cli", { "-d", "alsa", "-c", kit.getFullPathName() });
        EXPECT_EQ (check.exitCode, 0) << check.output;
        EXPECT_TRUE (check.output.contains ("Provided drumkit [" + kit.getFullPathName() + "] is valid")) << check.output;
    }
    const auto install = runAtHome (home, "h2cli", { "-d", "alsa", "--install", archive.getFullPathName() });
    ASSERT_EQ (install.exitCode, 0) << install.output;
    ASSERT_TRUE (home.getChildFile (".hydrogen/data/drumkits/Tamborix Dry Funk/drumkit.xml").existsAsFile()) << install.output;

    // A hit a second at 60 bpm, each drum at velocity 1 (the 127 layer)
    // and then 0.3 (38: the 40 layer), and a bar more for the last to ring.
    const std::pair<int, double> hits[] = { { 0, 1.0 }, { 0, 0.3 }, { 1, 1.0 }, { 1, 0.3 }, { 2, 1.0 }, { 2, 0.3 }, { 3, 1.0 }, { 3, 0.3 } };
    std::vector<HydrogenNote> notes;
    for (int i = 0; i < 8; ++i)
        notes.push_back ({ i * 48, hits[i].first, hits[i].second });
    ASSERT_TRUE (playInHydrogen (home, kitFolder, notes, 3, folder.getChildFile ("hydrogen.wav")));
    const auto played = readWav (folder.getChildFile ("hydrogen.wav"));
    ASSERT_EQ (played.sampleRate, 48000.0);
    ASSERT_GE (played.channels[0].size(), (size_t) 11 * 48000);

    const char* drums[] = { "kick", "snare", "hihat", "wood" };
    const auto found = hitsOf (played.channels[0], 8, 48000.0);
    for (size_t i = 0; i < 8; ++i)
    {
        const auto [instrument, velocity] = hits[i];
        const auto layer = velocity == 1.0 ? "127" : "40", other = velocity == 1.0 ? "40" : "127";
        const auto drum = juce::String (drums[instrument]);
        SCOPED_TRACE (drum + " at " + juce::String (velocity));
        const auto& [onset, hit] = found[i];
        const auto expected = readWav (pack.getChildFile (drum + "_v" + layer + ".wav")).channels[0];
        const auto ownOnset = Measure::firstAbove (expected, (float) (0.01 * Measure::peak (expected)));
        EXPECT_NEAR ((double) onset, (double) (i * 48000 + ownOnset), 240.0) << "the hit falls on its note (within 5 ms)";
        const auto correlation = envelopeCorrelation (hit, expected);
        EXPECT_GT (correlation, 0.95);
        EXPECT_GT (correlation, envelopeCorrelation (hit, readWav (pack.getChildFile (drum + "_v" + other + ".wav")).channels[0])) << "the other layer fits less";
        std::cout << "hydrogen " << drum << " v" << layer << ": correlation " << correlation << ", onset " << onset << " (own " << ownOnset << ")\n";
    }
}

// The pack's SFZ in an SFZ player, MuseScore 3's (Zerberus): each of the
// ten drums' notes, at velocity 127 and then 38, plays that drum's one-shot
// on the bar's downbeat: its waveform fits the drum's own (and no other
// drum's: the toms' notes each play their own tom), its envelope the
// layer's, and the two hits differ in level as the layers the SFZ gives the
// velocities (127 and 40) do. (MuseScore scales the whole render to its
// peak, so levels compare within it.)
TEST_F (RenderTool, PacksSfzPlaysInMuseScoresSamplePlayer)
{
    const auto pack = folder.getChildFile ("pack");
    ASSERT_EQ (runTool ({ "--export-pack", pack.getFullPathName(), "--kit", "Dry Funk", "--seed", "4" }).exitCode, 0);
    const std::pair<int, const char*> drums[] = { { 36, "kick" }, { 38, "snare" }, { 42, "hihat" }, { 43, "wood" }, { 39, "clap" }, { 46, "openhat" }, { 45, "lowtom" }, { 47, "midtom" }, { 50, "hightom" }, { 49, "cymbal" } };
    std::vector<ScoreBar> bars;
    for (const auto& drum : drums)
        for (const auto velocity : { 127, 38 })
            bars.push_back ({ drum.first, 0, velocity });
    bars.push_back ({}); // the last rings out
    const auto out = folder.getChildFile ("zerberus.wav");
    ASSERT_TRUE (playInZerberus (folder.getChildFile ("home"), pack, "dry-funk.sfz", bars, out));
    const auto played = readWav (out);
    ASSERT_EQ (played.sampleRate, 48000.0);
    ASSERT_FALSE (played.channels.empty());
    ASSERT_GE (played.channels[0].size(), 20 * ScoreBar::samples);

    // A signal from its onset (its first sample above 1 % of its peak).
    const auto fromOnset = [] (const Measure::Signal& s)
    {
        return Measure::Signal (s.begin() + (long) Measure::firstAbove (s, (float) (0.01 * Measure::peak (s))), s.end());
    };
    // The best normalised correlation of the first 50 ms of a and b, one
    // shifted up to 5 ms against the other (a player may fade a voice in).
    const auto fit = [] (const Measure::Signal& a, const Measure::Signal& b)
    {
        auto best = -1.0;
        const auto n = std::min<size_t> ({ 2400, a.size(), b.size() });
        for (int shift = -240; shift <= 240; ++shift)
        {
            double ab = 0, aa = 0, bb = 0;
            for (size_t i = 240; i + 240 < n; ++i)
            {
                const double x = a[(size_t) ((int) i + shift)], y = b[i];
                ab += x * y;
                aa += x * x;
                bb += y * y;
            }
            best = std::max (best, ab / std::sqrt (aa * bb + 1.0e-30));
        }
        return best;
    };
    const auto layerOf = [&] (const char* drum, int layer)
    {
        return fromOnset (readWav (pack.getChildFile (juce::String (drum) + "_v" + juce::String (layer) + ".wav")).channels[0]);
    };
    // The level of a hit's first 20 ms (the shortest one-shot lasts 50).
    const auto level = [] (const Measure::Signal& s)
    {
        return 20.0 * std::log10 (Measure::rms (s, 0, 960));
    };
    for (size_t d = 0; d < std::size (drums); ++d)
    {
        const auto drum = drums[d].second;
        SCOPED_TRACE (drum);
        std::array<Measure::Signal, 2> hits;
        for (size_t v = 0; v < 2; ++v)
        {
            const auto from = (long) ((2 * d + v) * ScoreBar::samples);
            const Measure::Signal bar (played.channels[0].begin() + from, played.channels[0].begin() + from + (long) ScoreBar::samples);
            EXPECT_LT (Measure::firstAbove (bar, (float) (0.01 * Measure::peak (bar))), 240u) << "on the downbeat (within 5 ms)";
            hits[v] = fromOnset (bar);
        }
        const auto loud = layerOf (drum, 127), soft = layerOf (drum, 40);
        const auto waveform = fit (hits[0], loud);
        EXPECT_GT (waveform, 0.8);
        for (const auto& [note, name] : drums)
            if (juce::String (name) != drum)
            {
                EXPECT_LT (fit (hits[0], layerOf (name, 127)), waveform) << name;
            }
        EXPECT_GT (envelopeCorrelation (hits[0], loud), 0.95);
        EXPECT_GT (envelopeCorrelation (hits[1], soft), 0.95);
        const auto played127to38 = level (hits[0]) - level (hits[1]), layers127to40 = level (loud) - level (soft);
        EXPECT_NEAR (played127to38, layers127to40, 1.0);
        std::cout << "zerberus " << drum << ": waveform " << juce::String (waveform, 3) << ", 127 over 38 " << juce::String (played127to38, 1) << " dB (the layers "
                  << juce::String (layers127to40, 1) << ")\n";
    }
}

// The pack's DrumGizmo kit, in DrumGizmo itself: its validator accepts it
// without an error or a warning, and drumgizmo renders a MIDI file of each
// drum at velocities 127 and 1 through the kit and its MIDI map, each hit
// the right drum and layer (the loudest and the softest).
TEST_F (RenderTool, PacksDrumGizmoKitPassesItsValidatorAndPlaysInDrumGizmo)
{
    const auto pack = folder.getChildFile ("pack");
    ASSERT_EQ (runTool ({ "--export-pack", pack.getFullPathName(), "--kit", "Dry Funk", "--seed", "4" }).exitCode, 0);
    const auto kit = pack.getChildFile ("drumgizmo/drumkit.xml");

    const auto validated = ProgramRun::run ("dgvalidator", { "-v", "-v", kit.getFullPathName() });
    EXPECT_EQ (validated.exitCode, 0) << validated.output;
    EXPECT_TRUE (validated.output.contains ("Validator finished without errors")) << validated.output;
    EXPECT_FALSE (validated.output.contains ("[Warning]")) << validated.output;
    EXPECT_FALSE (validated.output.contains ("[Error]")) << validated.output;

    const std::vector<std::pair<int, int>> hits { { 36, 127 }, { 36, 1 }, { 38, 127 }, { 38, 1 }, { 42, 127 }, { 42, 1 }, { 43, 127 }, { 43, 1 } };
    const auto played = playInDrumGizmo (pack, hits);
    ASSERT_TRUE (played.has_value());
    ASSERT_GE (played->size(), (size_t) 9 * 48000);

    const std::map<int, const char*> drums { { 36, "kick" }, { 38, "snare" }, { 42, "hihat" }, { 43, "wood" } };
    const auto found = hitsOf (*played, 8, 48000.0);
    for (size_t i = 0; i < 8; ++i)
    {
        const auto [note, velocity] = hits[i];
        const auto layer = velocity == 127 ? "127" : "40", other = velocity == 127 ? "40" : "127";
        const auto drum = juce::String (drums.at (note));
        SCOPED_TRACE (drum + " at " + juce::String (velocity));
        const auto& [onset, hit] = found[i];
        ASSERT_GT (Measure::peak (hit), 0.001);
        const auto expected = readWav (pack.getChildFile (drum + "_v" + layer + ".wav")).channels[0];
        const auto correlation = envelopeCorrelation (hit, expected);
        EXPECT_GT (correlation, 0.95);
        EXPECT_GT (correlation, envelopeCorrelation (hit, readWav (pack.getChildFile (drum + "_v" + other + ".wav")).channels[0])) << "the other layer fits less";
        std::cout << "drumgizmo " << drum << " v" << layer << ": correlation " << correlation << ", onset " << onset << "\n";
    }
}

// The hats' choke group in every pack format that has one: the SFZ's group
// and off_by, the SoundFont's exclusive class, Hydrogen's mute group and
// DrumGizmo's instrument group; a drum in no group has none. In each
// format's player (FluidSynth, Hydrogen, DrumGizmo and MuseScore's SFZ
// player) a closed hat 50 ms into an open hat cuts it: half a second on,
// while Techno's open hat alone still rings, what is left of it beside the
// closed hat's own sound is more than 20 dB down (FluidSynth ends an
// excluded note with a release of its own, about a second to silence;
// Hydrogen with its instrument's release, 1000 frames; DrumGizmo with a
// ramp of 68 ms; MuseScore at once).
TEST_F (RenderTool, PacksChokeTheOpenHatWithTheClosedHat)
{
    const auto pack = folder.getChildFile ("choke");
    ASSERT_EQ (runTool ({ "--export-pack", pack.getFullPathName(), "--kit", "Techno", "--seed", "4", "--layers", "1" }).exitCode, 0);
    const auto sfz = pack.getChildFile ("techno.sfz").loadFileAsString();
    for (const auto* drum : { "// hi-hat\n<group>\nkey=42\n", "// open hat\n<group>\nkey=46\n" })
        EXPECT_TRUE (sfz.contains (juce::String (drum) + "group=1\noff_by=1\noff_mode=fast\n")) << sfz;
    EXPECT_TRUE (sfz.contains ("// cymbal\n<group>\nkey=49\n<region>")) << "no group for a drum in none";

    const auto hydrogen = juce::parseXML (pack.getChildFile ("hydrogen/Tamborix Techno/drumkit.xml"));
    ASSERT_NE (hydrogen, nullptr);
    std::map<juce::String, juce::String> muteGroups;
    for (const auto* instrument : hydrogen->getChildByName ("instrumentList")->getChildWithTagNameIterator ("instrument"))
        muteGroups[instrument->getChildElementAllSubText ("name", {})] = instrument->getChildElementAllSubText ("muteGroup", {});
    EXPECT_EQ (muteGroups["Hi-Hat"], "1");
    EXPECT_EQ (muteGroups["Open Hat"], "1");
    EXPECT_EQ (muteGroups["Cymbal"], "-1");

    const auto drumGizmo = juce::parseXML (pack.getChildFile ("drumgizmo/drumkit.xml"));
    ASSERT_NE (drumGizmo, nullptr);
    std::map<juce::String, juce::String> groups;
    for (const auto* instrument : drumGizmo->getChildByName ("instruments")->getChildWithTagNameIterator ("instrument"))
        groups[instrument->getStringAttribute ("name")] = instrument->getStringAttribute ("group");
    EXPECT_EQ (groups["Hi-Hat"], "choke1");
    EXPECT_EQ (groups["Open Hat"], "choke1");
    EXPECT_EQ (groups["Cymbal"], "");

    // The open hat alone, then with the closed hat 50 ms in, then the closed
    // hat alone, each from its section's start (the open hat's note).
    const auto expectCut = [] (const char* player, const float* open, const float* both, const float* closedAlone)
    {
        SCOPED_TRACE (player);
        const Measure::Signal alone (open + 24000, open + 33600);
        const auto ring = Measure::rms (alone, 0, alone.size());
        ASSERT_GT (ring, 1.0e-3) << "the open hat rings on alone";
        Measure::Signal left (alone.size());
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = both[24000 + i] - closedAlone[24000 + i];
        const auto depth = juce::Decibels::gainToDecibels (Measure::rms (left, 0, left.size()) / ring, -200.0);
        std::cout << player << ": the closed hat brings the open hat " << (depth > -200.0 ? juce::String (-depth, 1) + " dB down\n" : "to silence\n");
        EXPECT_LT (depth, -20.0);
    };

    // FluidSynth: each of the three a render of its own.
    const auto playFluid = [&] (bool openHat, bool closed)
    {
        juce::MidiMessageSequence notes;
        if (openHat)
        {
            notes.addEvent (juce::MidiMessage::noteOn (10, 46, (juce::uint8) 127), 0.0);
            notes.addEvent (juce::MidiMessage::noteOff (10, 46), 1900.0);
        }
        if (closed)
        {
            notes.addEvent (juce::MidiMessage::noteOn (10, 42, (juce::uint8) 127), 96.0); // 50 ms in
            notes.addEvent (juce::MidiMessage::noteOff (10, 42), 1900.0);
        }
        notes.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 1), 3840.0); // the file's end
        return playInFluidSynth (pack.getChildFile ("techno.sf2"), notes);
    };
    const auto open = playFluid (true, false), cut = playFluid (true, true), closedAlone = playFluid (false, true);
    ASSERT_TRUE (open.has_value() && cut.has_value() && closedAlone.has_value());
    expectCut ("fluidsynth", open->channels[0].data(), cut->channels[0].data(), closedAlone->channels[0].data());

    // Hydrogen: the three in one song, a bar (4 s, 1000 frames a tick)
    // each, the closed hat two ticks (42 ms) in. Its instruments by id.
    const auto home = folder.getChildFile ("home");
    ASSERT_TRUE (home.createDirectory());
    const auto install = runAtHome (home, "h2cli", { "-d", "alsa", "--install", pack.getChildFile ("hydrogen/Tamborix Techno.h2drumkit").getFullPathName() });
    ASSERT_EQ (install.exitCode, 0) << install.output;
    std::map<juce::String, int> ids;
    for (const auto* instrument : hydrogen->getChildByName ("instrumentList")->getChildWithTagNameIterator ("instrument"))
        ids[instrument->getChildElementAllSubText ("name", {})] = instrument->getChildElementAllSubText ("id", {}).getIntValue();
    const auto openId = ids["Open Hat"], closedId = ids["Hi-Hat"];
    const auto sung = folder.getChildFile ("choke.wav");
    ASSERT_TRUE (playInHydrogen (home, pack.getChildFile ("hydrogen/Tamborix Techno"), { { 0, openId, 1.0 }, { 192, openId, 1.0 }, { 194, closedId, 1.0 }, { 386, closedId, 1.0 } }, 3, sung));
    const auto sungWav = readWav (sung);
    ASSERT_EQ (sungWav.channels.size(), 2u);
    const auto& song = sungWav.channels[0];
    ASSERT_GE (song.size(), (size_t) 2 * 192000 + 48000);
    expectCut ("hydrogen", song.data(), song.data() + 192000, song.data() + 384000);

    // DrumGizmo: each of the three a render of its own, the open hat a
    // second in (a file without a tempo plays 960 ticks a second), the
    // closed hat 48 ticks (50 ms) after it. (DrumGizmo 0.9.20 cuts a drum of
    // a group only until the first sound of the render has ended: a later
    // open hat rings on, in any kit.)
    const auto playGizmo = [&] (bool openHat, bool closed)
    {
        juce::MidiMessageSequence notes;
        if (openHat)
            notes.addEvent (juce::MidiMessage::noteOn (10, 46, (juce::uint8) 127), 960.0);
        if (closed)
            notes.addEvent (juce::MidiMessage::noteOn (10, 42, (juce::uint8) 127), 1008.0);
        notes.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 1), 2880.0); // the file's end, 3 s in
        return playInDrumGizmo (pack, notes, 4);
    };
    const auto gizmoOpen = playGizmo (true, false), gizmoCut = playGizmo (true, true), gizmoClosed = playGizmo (false, true);
    ASSERT_TRUE (gizmoOpen.has_value() && gizmoCut.has_value() && gizmoClosed.has_value());
    const auto onset = Measure::firstAbove (*gizmoOpen, (float) (0.01 * Measure::peak (*gizmoOpen)));
    for (const auto* played : { &*gizmoOpen, &*gizmoCut, &*gizmoClosed })
        ASSERT_GE (played->size(), onset + 48000);
    expectCut ("drumgizmo", gizmoOpen->data() + onset, gizmoCut->data() + onset, gizmoClosed->data() + onset);

    // MuseScore's SFZ player: the three in one score, a bar (3.2 s) each.
    const auto scored = folder.getChildFile ("zerberus.wav");
    ASSERT_TRUE (playInZerberus (folder.getChildFile ("musescore"), pack, "techno.sfz", { { 46, 0 }, { 46, 42 }, { 0, 42 }, {} }, scored));
    const auto scoredWav = readWav (scored);
    ASSERT_EQ (scoredWav.sampleRate, 48000.0);
    ASSERT_EQ (scoredWav.channels.size(), 2u);
    const auto& bars = scoredWav.channels[0];
    ASSERT_GE (bars.size(), 2 * ScoreBar::samples + 48000);
    expectCut ("zerberus", bars.data(), bars.data() + ScoreBar::samples, bars.data() + 2 * ScoreBar::samples);
}

namespace
{
    // The preset name in a SoundFont's "phdr" chunk (its first record).
    juce::String soundFontPresetName (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        const auto text = std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
        const auto at = text.find ("phdr");
        if (at == std::string::npos || at + 28 > text.size())
            return {};
        return juce::String::fromUTF8 (text.c_str() + at + 8, (int) std::min (text.find ('\0', at + 8) - (at + 8), (size_t) 20));
    }
} // namespace

// A pack goes by the kit's own name however it was typed; its SoundFont
// name fits the format's 20 bytes without cutting a word.
// Every velocity from 1 to 127 (in steps of 2) of each drum of two kits
// through DrumGizmo's own sample choice: each hit is matched to the pack's
// layer files by least squares from its onset (the layers of a kit that
// ignores velocity differ in level alone), and the layer it plays is the one
// the SFZ gives that velocity in at least 95 % of hits, never two or more
// layers away. Prints the layers it played, a line per drum.
TEST_F (RenderTool, PacksDrumGizmoKitPlaysTheLayerTheSfzGivesEachVelocity)
{
    for (const auto* kitName : { "Techno", "Dry Funk" })
    {
        SCOPED_TRACE (kitName);
        const auto pack = folder.getChildFile ("dg-" + Kits::slugOf (kitName)); // DrumGizmo's options take no spaces
        ASSERT_EQ (runTool ({ "--export-pack", pack.getFullPathName(), "--kit", kitName, "--seed", "4" }).exitCode, 0);

        // The SFZ's velocity ranges: its layer for each velocity, per note.
        std::map<int, std::map<int, juce::String>> sfzLayer;
        juce::StringArray lines;
        pack.findChildFiles (juce::File::findFiles, false, "*.sfz").getFirst().readLines (lines);
        int note = -1;
        for (const auto& line : lines)
        {
            if (line.contains ("key="))
                note = line.fromFirstOccurrenceOf ("key=", false, false).getIntValue();
            if (! line.contains ("lovel="))
                continue;
            const auto file = line.fromFirstOccurrenceOf ("sample=", false, false).upToFirstOccurrenceOf (" ", false, false);
            for (int v = line.fromFirstOccurrenceOf ("lovel=", false, false).getIntValue(); v <= line.fromFirstOccurrenceOf ("hivel=", false, false).getIntValue(); ++v)
                sfzLayer[note][v] = file;
        }
        ASSERT_EQ (sfzLayer.size(), 10u);

        const std::vector<int> velocities = []
        {
            std::vector<int> v;
            for (int velocity = 1; velocity <= 127; velocity += 2)
                v.push_back (velocity);
            return v;
        }();
        std::vector<std::pair<int, int>> hits;
        for (const auto& [key, layers] : sfzLayer)
            for (auto velocity : velocities)
                hits.emplace_back (key, velocity);

        const auto played = playInDrumGizmo (pack, hits);
        ASSERT_TRUE (played.has_value());
        const auto found = hitsOf (*played, (int) hits.size(), 48000.0, 1.5);

        // A signal from its onset: the first sample above 5 % of its peak.
        auto fromOnset = [] (const Measure::Signal& s, size_t from, size_t to)
        {
            const Measure::Signal part (s.begin() + (long) from, s.begin() + (long) std::min (to, s.size()));
            const auto onset = Measure::firstAbove (part, (float) (0.05 * Measure::peak (part)));
            return Measure::Signal (part.begin() + (long) std::min (onset, part.size()), part.end());
        };
        std::map<juce::String, Measure::Signal> layerFiles;
        for (const auto& [key, layers] : sfzLayer)
            for (const auto& [velocity, name] : layers)
                if (layerFiles.count (name) == 0)
                {
                    const auto audio = readWav (pack.getChildFile (name)).channels[0];
                    layerFiles[name] = fromOnset (audio, 0, audio.size());
                }
        auto layerIndex = [] (const juce::String& name)
        {
            return name.fromLastOccurrenceOf ("_v", false, false).getIntValue();
        };

        int matching = 0, farOff = 0;
        std::map<int, juce::String> table;
        for (size_t i = 0; i < hits.size(); ++i)
        {
            const auto [key, velocity] = hits[i];
            const auto hit = fromOnset (found[i].second, 0, found[i].second.size());
            const auto expected = sfzLayer[key][velocity];
            std::map<juce::String, double> errors;
            for (const auto& [v, name] : sfzLayer[key])
            {
                const auto& layer = layerFiles[name];
                double error = 0.0;
                for (size_t n = 0; n < 12000 && n < hit.size() && n < layer.size(); ++n)
                    error += juce::square ((double) hit[n] - (double) layer[n]);
                errors[name] = error;
            }
            // Layers of the same sound (a drum its kit plays alike at every
            // velocity) fit alike: then the expected one counts as played.
            auto best = std::min_element (errors.begin(), errors.end(), [] (const auto& a, const auto& b)
                                          {
                                              return a.second < b.second;
                                          })
                            ->first;
            if (errors[expected] <= errors[best] * 1.0001 + 1.0e-9)
                best = expected;
            matching += best == expected ? 1 : 0;
            const std::vector<int> order { 40, 70, 100, 127 };
            const auto distance = std::abs ((int) (std::find (order.begin(), order.end(), layerIndex (best)) - std::find (order.begin(), order.end(), layerIndex (expected))));
            farOff += distance >= 2 ? 1 : 0;
            table[key] << juce::String (layerIndex (best)) << " ";
        }
        for (const auto& [key, row] : table)
            std::cout << "drumgizmo " << kitName << " note " << key << " (velocity 1, 3, ... 127): " << row << "\n";
        std::cout << "drumgizmo " << kitName << ": " << matching << " of " << hits.size() << " hits play the SFZ's layer\n";
        EXPECT_GE (matching * 100, (int) hits.size() * 95);
        EXPECT_EQ (farOff, 0);
    }
}

TEST_F (RenderTool, PacksTakeTheKitsOwnNameAndFitItToTheSoundFont)
{
    struct Case
    {
        const char* typed;
        const char* kit;
        const char* soundFont;
        const char* hydrogen;
    };
    const Case cases[] = {
        { "dub echoes", "Dub Echoes", "Tamborix Dub Echoes", "Tamborix Dub Echoes" },
        { "MINIMAL CLICK", "Minimal Click", "Minimal Click", "Tamborix Minimal Click" },
        { "lo-fi crunch", "Lo-Fi Crunch", "Lo-Fi Crunch", "Tamborix Lo-Fi Crunch" },
        { nullptr, nullptr, "Tamborix", "Tamborix" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.soundFont);
        const auto pack = folder.getChildFile (juce::String ("pack-") + c.soundFont);
        juce::StringArray arguments { "--export-pack", pack.getFullPathName(), "--layers", "1", "--channels", "1", "--rate", "22050" };
        if (c.typed != nullptr)
            arguments.addArray (juce::StringArray { "--kit", c.typed });
        const auto run = runTool (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (linesOf (run), juce::StringArray { pack.getFullPathName() }) << "the pack's folder and nothing else";

        const auto readmeText = pack.getChildFile ("README.txt").loadFileAsString();
        const auto name = c.kit != nullptr ? juce::String (c.kit) : juce::String();
        const auto slug = c.kit != nullptr ? name.toLowerCase().replace (" ", "-") : juce::String ("tamborix");
        EXPECT_TRUE (readmeText.contains ("Kit:          " + (c.kit != nullptr ? name : juce::String ("none")))) << readmeText;
        EXPECT_TRUE (pack.getChildFile (slug + ".sfz").loadFileAsString().startsWith (c.kit != nullptr ? "// Tamborix sample pack: kit " + name + "." : juce::String ("// Tamborix sample pack."))) << slug;
        EXPECT_EQ (soundFontPresetName (pack.getChildFile (slug + ".sf2")), c.soundFont);
        const auto drumkit = juce::XmlDocument::parse (pack.getChildFile ("hydrogen/" + juce::String (c.hydrogen) + "/drumkit.xml"));
        ASSERT_NE (drumkit, nullptr);
        EXPECT_EQ (drumkit->getChildElementAllSubText ("name", {}), c.hydrogen);
        EXPECT_TRUE (pack.getChildFile ("drumgizmo/drumkit.xml").loadFileAsString().contains ("<title>" + juce::String (c.hydrogen) + "</title>"));
    }

    // Names of any kind: whole words that fit in 19 bytes of UTF-8; a first
    // word too long for the field is cut between characters.
    const std::pair<const char*, const char*> names[] = {
        { "Tamborix Dub Echoes", "Tamborix Dub Echoes" },
        { "Tamborix Minimal Click", "Tamborix Minimal" },
        { "  My Kit  ", "My Kit" },
        { "Supercalifragilisticexpialidocious", "Supercalifragilisti" },
        { "Tamborix Crème Brûlée Kit", "Tamborix Crème" },
        { "Ééééééééééé", "Ééééééééé" }, // two bytes each: nine fit, not nine and a half
    };
    for (const auto& [name, fitted] : names)
    {
        const auto result = SoundFont::fitName (juce::String::fromUTF8 (name), 19);
        EXPECT_EQ (result, juce::String::fromUTF8 (fitted)) << name;
        EXPECT_LE (result.getNumBytesAsUTF8(), 19u) << name;
    }
}

// What the user should know reaches them: the README names every format
// and how to load it, and says how SoundFont players treat a one-shot; a
// rate above 48 kHz gets a note on export and in the README.
TEST_F (RenderTool, PacksSayHowToLoadEachFormatAndWhatPlayersResample)
{
    for (const auto rate : { 48000, 96000 })
    {
        SCOPED_TRACE (rate);
        const auto pack = folder.getChildFile ("pack" + juce::String (rate));
        const auto run = runTool ({ "--export-pack", pack.getFullPathName(), "--layers", "1", "--rate", juce::String (rate), "--kit", "Techno" });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto readmeText = pack.getChildFile ("README.txt").loadFileAsString();
        for (const auto* text : { "techno.sfz in an SFZ player", "techno.sf2 in a SoundFont player", "fades it by about 1 dB a",
                                  "import hydrogen/Tamborix Techno.h2drumkit", "load drumgizmo/drumkit.xml as the kit and drumgizmo/midimap.xml" })
            EXPECT_TRUE (readmeText.contains (text)) << text << "\n"
                                                     << readmeText;
        const auto noted = juce::String ("the pack is at 96000 Hz; many SoundFont players");
        EXPECT_EQ (run.output.contains ("note: " + noted), rate == 96000) << run.output;
        EXPECT_EQ (readmeText.contains ("Note: " + noted), rate == 96000) << readmeText;
    }
}

// On a disk that fills up, a render, a pack and the stems each fail with
// the file the user asked for and the system's reason, and leave nothing
// behind: no hidden temporary file, no partial folder.
TEST_F (RenderTool, AFullDiskFailsWithTheUsersFileAndTheReasonAndLeavesNothing)
{
    // A 256 kB disk of our own: a tmpfs in a mount namespace of this run.
    const auto disk = folder.getChildFile ("disk");
    ASSERT_TRUE (disk.createDirectory());
    if (ProgramRun::run ("unshare", { "-rm", "sh", "-c", "mount -t tmpfs -o size=256k tmpfs \"$0\"", disk.getFullPathName() }).exitCode != 0)
        GTEST_SKIP() << "this machine gives no mount namespace for a small disk";

    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        const char* named;
    };
    const auto on = [&] (const char* name)
    {
        return disk.getChildFile (name).getFullPathName();
    };
    const Case cases[] = {
        { "a render", { "-o", on ("song.wav"), "--tail", "4" }, "song.wav" },
        { "a pack", { "--export-pack", on ("pack") }, "pack/" },
        { "stems", { "--stems", on ("stems"), "--tail", "2" }, "stems/" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The tool on the small disk, then what the disk holds afterwards.
        juce::StringArray command { "-rm", "sh", "-c", "mount -t tmpfs -o size=256k tmpfs \"$0\" && \"$@\"; code=$?; echo left: $(ls -A \"$0\"); exit $code",
                                    disk.getFullPathName(), TAMBORIX_RENDER_PATH };
        command.addArray (c.arguments);
        const auto run = ProgramRun::run ("unshare", command);
        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_TRUE (run.output.contains ("cannot write " + disk.getFullPathName() + "/" + c.named)) << run.output;
        EXPECT_TRUE (run.output.contains (": No space left on device")) << run.output;
        EXPECT_FALSE (run.output.contains ("/.")) << "no hidden file named: " << run.output;
        EXPECT_TRUE (run.output.trimEnd().endsWith ("left:")) << "nothing left behind: " << run.output;
    }
}
