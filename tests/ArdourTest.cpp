// Guards the built LV2 in a real DAW: Ardour 7, headless (ardour7-lua makes
// the session on its dummy back end, ardour7-export renders it offline),
// whose transport sends the bar and the beat in it but never the running
// beat, and which rounds its positions to 1/1920 of a quarter note. With
// Pattern Play on and no MIDI at all, every step must start on the sample
// its beat gives at 97 BPM, from the start and from the middle of a bar, and
// across a tempo change inside a bar;
// and a kit chosen from Ardour's preset menu must change the sound alone,
// keeping keys, outputs, patterns, Pattern Play and the waiting sound.
#include <gtest/gtest.h>

#include "Lv2StateFiles.h"
#include "Measure.h"
#include "ProgramRun.h"
#include "RenderHelpers.h"
#include "State/Kits.h"

namespace ArdourHosting
{
    constexpr double sessionRate = 48000.0, tempo = 97.0;

    double sampleOfBeat (double beat) { return beat * 60.0 / tempo * sessionRate; }

    // The probe: hats on every 1/16 of pattern 1 (decay 10 ms), Pattern Play
    // on, and a setup and a second sound that a kit must leave alone.
    std::unique_ptr<TamborixAudioProcessor> probe()
    {
        auto processor = RenderHelpers::makeProcessor();
        RenderHelpers::playHats (*processor);
        processor->getSetup().setKey (0, 24);
        processor->getSetup().setOutput (0, PlayerSetup::Output::own);
        processor->getSounds().copyLiveToWaiting();
        processor->getSounds().switchTo (SoundSlots::Slot::b);
        RenderHelpers::setParameter (*processor, "KICK_DECAY", 0.5f); // B is a sound of its own
        return processor;
    }

    class Ardour : public ScratchFolderTest
    {
    protected:
        void SetUp() override
        {
            ScratchFolderTest::SetUp();
            if (! juce::File (TAMBORIX_ARDOUR_LUA).existsAsFile() || ! juce::File (TAMBORIX_ARDOUR_EXPORT).existsAsFile())
                GTEST_SKIP() << "Ardour is not installed";

            // A preset bundle holding the probe's state, as a user preset would.
            juce::MemoryBlock state;
            probe()->getStateInformation (state);
            ASSERT_TRUE (writeLv2State (folder.getChildFile ("lv2/tamborix-probe.lv2"), "probe.ttl", "<urn:tamborix:probe>", "Tamborix probe", state));
        }

        // Ardour's own settings and caches stay in the test's folder; it
        // finds the built LV2, its kits and the probe.
        ProgramRun::Run ardour (const juce::String& program, const juce::StringArray& arguments)
        {
            juce::StringArray command { "HOME=" + folder.getFullPathName(),
                                        "XDG_CONFIG_HOME=" + folder.getChildFile ("config").getFullPathName(),
                                        "XDG_CACHE_HOME=" + folder.getChildFile ("cache").getFullPathName(),
                                        "LV2_PATH=" + folder.getChildFile ("lv2").getFullPathName() + ":" + juce::File (TAMBORIX_LV2_PATH).getParentDirectory().getFullPathName() + ":/usr/lib/lv2",
                                        program };
            command.addArray (arguments);
            return ProgramRun::run ("/usr/bin/env", command, folder);
        }

        // A session at 97 BPM with one MIDI track and the LV2 on it, the
        // probe loaded from the preset menu and then each of presets, the
        // session's range from..to (in samples), saved.
        struct TempoChange
        {
            double beat, bpm; // in quarter notes from the start
        };

        void makeSession (juce::int64 from, juce::int64 to, const juce::StringArray& presets = {}, std::optional<TempoChange> change = {})
        {
            remake = [this, from, to, presets, change]
            {
                session().deleteRecursively();
                buildSession (from, to, presets, change);
            };
            buildSession (from, to, presets, change);
        }

        void buildSession (juce::int64 from, juce::int64 to, const juce::StringArray& presets, std::optional<TempoChange> change)
        {
            juce::String lua;
            lua << "AudioEngine:set_backend (\"None (Dummy)\", \"\", \"\")\n"
                << "local s = create_session (\"" << session().getFullPathName() << "\", \"probe\", " << (int) sessionRate << ")\n"
                << "local tm = Temporal.TempoMap.write_copy ()\n"
                << "tm:set_tempo (Temporal.Tempo (" << tempo << ", " << tempo << ", 4), Temporal.timepos_t (0))\n";
            if (change)
                lua << "tm:set_tempo (Temporal.Tempo (" << change->bpm << ", " << change->bpm << ", 4), Temporal.timepos_t.from_ticks ("
                    << (juce::int64) std::llround (change->beat * 1920.0) << "))\n";
            lua
                << "Temporal.TempoMap.update (tm)\n"
                << "local tracks = s:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType (\"midi\"), 1), ARDOUR.ChanCount (ARDOUR.DataType (\"audio\"), 2), true,\n"
                << "    ARDOUR.LuaAPI.new_plugin_info (\"" << TAMBORIX_LV2_URI << "\", ARDOUR.PluginType.LV2), nil, nil, 1, \"Drums\", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)\n"
                << "local insert = tracks:front ():nth_plugin (0):to_insert ()\n"
                << "local plugin = insert:plugin (0)\n"
                << "print (\"plugin outputs \" .. insert:natural_output_streams ():n_audio ())\n"
                << "for _, label in ipairs ({ \"Tamborix probe\"";
            for (const auto& p : presets)
                lua << ", \"" << p << "\"";
            lua << " }) do\n"
                << "    local preset = plugin:preset_by_label (label)\n"
                << "    assert (preset and plugin:load_preset (preset), \"no preset \" .. label)\n"
                << "end\n"
                << "s:locations ():add_range (Temporal.timepos_t (" << from << "), Temporal.timepos_t (" << to << "))\n"
                << "s:save_state (\"\", false, false, false, false, false)\n"
                << "print (\"session saved\")\n";
            const auto script = folder.getChildFile ("session.lua");
            ASSERT_TRUE (script.replaceWithText (lua));
            const auto made = ardour (TAMBORIX_ARDOUR_LUA, { script.getFullPathName() });
            ASSERT_TRUE (made.output.contains ("session saved")) << made.output.getLastCharacters (2000);
            // Ardour sees the main pair and every drum's pair, the later
            // drums' among them.
            EXPECT_TRUE (made.output.contains ("plugin outputs 18")) << made.output.getLastCharacters (2000);

            // Lua makes a range; the export renders the session's range.
            auto file = session().getChildFile ("probe.ardour");
            auto text = file.loadFileAsString();
            ASSERT_TRUE (text.contains ("flags=\"IsRangeMarker\""));
            ASSERT_TRUE (file.replaceWithText (text.replace ("name=\"range1\"", "name=\"session\"").replace ("flags=\"IsRangeMarker\"", "flags=\"IsSessionRange\"")));
        }

        juce::File session() const { return folder.getChildFile ("probe"); }

        // Ardour 7.3 now and then renders a whole export with its transport
        // stopped (seen on a loaded machine, and with a VST3 probe that
        // printed what it was told), and a drum machine that is told so stays
        // silent. Such runs come in spells of some seconds, so a silent
        // export is made again after a pause, with the session made anew,
        // up to five times in all.
        std::vector<float> exportSession()
        {
            for (int attempt = 1;; ++attempt)
            {
                auto audio = exportOnce();
                if (attempt == 5 || std::any_of (audio.begin(), audio.end(), [] (float x)
                                                 {
                                                     return x != 0.0f;
                                                 }))
                    return audio;
                std::cout << "Ardour's export came out silent (attempt " << attempt << "); making it again in 3 s\n";
                juce::Thread::sleep (3000);
                if (remake)
                    remake();
            }
        }

        std::function<void()> remake; // the last session made, made again

        std::vector<float> exportOnce()
        {
            const auto wav = folder.getChildFile ("export.wav");
            const auto exported = ardour (TAMBORIX_ARDOUR_EXPORT, { "-b", "float", "-o", wav.getFullPathName(), session().getFullPathName(), "probe" });
            EXPECT_TRUE (wav.existsAsFile()) << exported.output.getLastCharacters (2000);
            juce::WavAudioFormat format;
            std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (wav.createInputStream().release(), true));
            if (reader == nullptr)
                return {};
            juce::AudioBuffer<float> buffer (1, (int) reader->lengthInSamples);
            reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
            return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
        }

        // The plug-in's state as the saved session holds it.
        juce::MemoryBlock savedState()
        {
            juce::MemoryBlock block;
            for (const auto& file : session().getChildFile ("plugins").findChildFiles (juce::File::findFiles, true, "state.ttl"))
            {
                const auto text = file.loadFileAsString();
                const auto start = text.fromFirstOccurrenceOf (":StateString>", false, false).fromFirstOccurrenceOf ("\"", false, false);
                block.fromBase64Encoding (start.upToFirstOccurrenceOf ("\"", false, false));
            }
            return block;
        }
    };
} // namespace ArdourHosting

using ArdourHosting::Ardour;

// The transport alone plays the patterns, each step on the sample of its
// beat, none doubled or lost: from the session's start, and from the middle
// of a bar (beat 2.625).
TEST_F (Ardour, TheLv2sStepsFallOnArdoursGridAt97Bpm)
{
    using namespace ArdourHosting;
    for (const auto fromBeat : { 0.0, 2.625 })
    {
        SCOPED_TRACE ("from beat " + juce::String (fromBeat));
        const auto from = (juce::int64) std::llround (sampleOfBeat (fromBeat));
        const auto to = from + (juce::int64) (8 * sessionRate);
        makeSession (from, to);
        if (HasFatalFailure())
            return;
        const auto onsets = Measure::onsets (exportSession(), 1.0e-5f);

        std::vector<int> expected;
        for (auto k = std::ceil (fromBeat * 4.0 - 1.0e-9); sampleOfBeat (k / 4.0) < (double) to - 1500.0; k += 1.0)
            expected.push_back ((int) std::llround (sampleOfBeat (k / 4.0) - (double) from));
        ASSERT_GE (onsets.size(), expected.size());
        // Each step on its sample of the grid; the export as a whole may
        // start a cycle's 16 samples late when it starts mid-song (Ardour's
        // own alignment, seen in one run of ten): then every step moves by
        // exactly that, none by the rounding of Ardour's positions.
        const auto shift = std::abs (onsets[0] - expected[0]) > 8 ? (onsets[0] > expected[0] ? 16 : -16) : 0;
        EXPECT_TRUE (shift == 0 || fromBeat > 0.0) << "an export from the start moved by " << shift;
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR (onsets[i] - shift, expected[i], 1) << "step " << i;
        EXPECT_LE (onsets.size(), expected.size() + 1);
        session().deleteRecursively();
    }
}

// A tempo change inside a bar (97 to 131 BPM at beat 5, bar 2's second
// beat; Ardour 7.3 puts a tempo change on a beat, so one asked for at 5.25
// starts at 5 in its map, as Ardour's own Lua reads it): every step on the
// sample the map gives, before and after the change.
TEST_F (Ardour, TheLv2sStepsFollowATempoChangeInsideABar)
{
    using namespace ArdourHosting;
    constexpr double changeBeat = 5.0, newTempo = 131.0;
    const auto sampleAt = [&] (double beat)
    {
        return beat < changeBeat ? sampleOfBeat (beat) : sampleOfBeat (changeBeat) + (beat - changeBeat) * 60.0 / newTempo * sessionRate;
    };
    const juce::int64 to = 8 * (juce::int64) sessionRate;
    makeSession (0, to, {}, TempoChange { changeBeat, newTempo });
    if (HasFatalFailure())
        return;
    const auto onsets = Measure::onsets (exportSession(), 1.0e-5f);
    std::vector<int> expected;
    for (double k = 0.0; sampleAt (k / 4.0) < (double) to - 1500.0; k += 1.0)
        expected.push_back ((int) std::llround (sampleAt (k / 4.0)));
    ASSERT_GE (onsets.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (onsets[i], expected[i], 1) << "step " << i << " (beat " << (double) i / 4.0 << ")";
    EXPECT_LE (onsets.size(), expected.size() + 1);
}

// A kit from Ardour's preset menu, after the session's own state: the kit's
// sound is live, and everything else is as it was.
TEST_F (Ardour, AKitFromThePresetMenuChangesTheSoundAlone)
{
    makeSession (0, 48000, { "Techno" });
    if (HasFatalFailure())
        return;
    const auto state = savedState();
    ASSERT_GT (state.getSize(), 0u);

    auto restored = RenderHelpers::makeProcessor();
    restored->setStateInformation (state.getData(), (int) state.getSize());
    const auto kits = Kits::factoryKits (restored->getApvts());
    const auto& techno = *std::find_if (kits.begin(), kits.end(), [] (const Kit& k)
                                        {
                                            return k.name == "Techno";
                                        });
    EXPECT_TRUE (Kits::matches (techno, restored->getApvts()));
    EXPECT_EQ (restored->getChosenKit(), "Techno");

    const auto expected = ArdourHosting::probe();
    EXPECT_EQ (restored->getSetup().getKey (0), 24);
    EXPECT_EQ (restored->getSetup().getOutput (0), PlayerSetup::Output::own);
    EXPECT_TRUE (restored->getSequencer().getPatterns().get() == expected->getSequencer().getPatterns().get());
    EXPECT_EQ (restored->getApvts().getRawParameterValue ("PATTERN_PLAY")->load(), 1.0f);
    EXPECT_EQ (restored->getSounds().getLive(), SoundSlots::Slot::b);
    EXPECT_EQ (restored->getSounds().getWaiting(), expected->getSounds().getWaiting());
}
