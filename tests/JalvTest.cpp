// Guards the built LV2 under jalv, a host that sends a position only when
// JACK's transport starts, stops or moves (and, with no JACK tempo master,
// only a frame and a speed): with Pattern Play on, the steps must start
// when the transport rolls, keep their grid while it rolls, move with a
// relocation and stop with it. JACK runs on its dummy back end, in real
// time; jack_rec records the plug-in's output.
#include <gtest/gtest.h>

#include "Lv2StateFiles.h"
#include "Measure.h"
#include "ProgramRun.h"
#include "RenderHelpers.h"

namespace JalvHosting
{
    class Jalv : public ScratchFolderTest
    {
    protected:
        void SetUp() override
        {
            ScratchFolderTest::SetUp();
            for (const auto* program : { "/usr/bin/jackd", "/usr/bin/jalv", "/usr/bin/jack_rec", "/usr/bin/jack_transport", "/usr/bin/jack_wait" })
                if (! juce::File (program).existsAsFile())
                    GTEST_SKIP() << program << " is not installed";
            const auto now = juce::String (juce::Time::currentTimeMillis());
            server = "tamborix-test-" + now;
            client = "tamborix" + now;
        }

        void TearDown() override
        {
            // jalv runs behind a shell's pipe: it goes by its client's name.
            // JACK's server is asked to quit, never killed: a killed server
            // leaves its shared memory behind, and no server starts again.
            ProgramRun::run ("/usr/bin/pkill", { "-f", "jalv -x -n " + client });
            if (rec.isRunning())
                rec.kill();
            ProgramRun::run ("/usr/bin/pkill", { "-TERM", "-f", "jackd --no-realtime -n " + server });
            jack.waitForProcessToFinish (5000);
            for (auto* p : { &jalv, &jack })
                if (p->isRunning())
                    p->kill();
            ScratchFolderTest::TearDown();
        }

        juce::StringArray env() const
        {
            return { "/usr/bin/env", "JACK_DEFAULT_SERVER=" + server, "JACK_NO_AUDIO_RESERVATION=1",
                     "LV2_PATH=" + juce::File (TAMBORIX_LV2_PATH).getParentDirectory().getFullPathName() };
        }

        void transport (const juce::String& command)
        {
            auto args = env();
            args.addArray ({ "sh", "-c", "printf '" + command + "\\nquit\\n' | jack_transport" });
            ProgramRun::run (args[0], juce::StringArray (args.begin() + 1, args.size() - 1));
        }

        juce::String server, client;
        juce::ChildProcess jack, jalv, rec;
    };
} // namespace JalvHosting

using JalvHosting::Jalv;

TEST_F (Jalv, TheLv2sStepsFollowJacksTransport)
{
    using namespace JalvHosting;

    // The plug-in's state as jalv loads it: a short hi-hat on every 1/16,
    // Pattern Play on (the internal tempo, 120 BPM, since JACK gives no
    // musical position: a step every 6000 samples at 48 kHz).
    auto processor = RenderHelpers::makeProcessor();
    RenderHelpers::playHats (*processor);
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    const auto stateDir = folder.getChildFile ("state");
    ASSERT_TRUE (writeLv2State (stateDir, "state.ttl", "<>", {}, state));
    const juce::String uri (TAMBORIX_LV2_URI);

    auto args = env();
    args.addArray ({ "jackd", "--no-realtime", "-n", server, "-d", "dummy", "-r", "48000", "-p", "256" });
    ASSERT_TRUE (jack.start (args, 0)); // its messages (xruns under load) would fill a pipe nobody reads
    args = env();
    args.addArray ({ "jack_wait", "-w", "-t", "10" });
    ProgramRun::run (args[0], juce::StringArray (args.begin() + 1, args.size() - 1));

    // jalv reads commands on its input and quits at its end: it gets one
    // that stays open.
    args = env();
    args.addArray ({ "sh", "-c", "sleep 60 | jalv -x -n " + client + " -l '" + stateDir.getFullPathName() + "' " + uri });
    ASSERT_TRUE (jalv.start (args, 0));
    bool up = false;
    juce::String ports;
    for (int i = 0; i < 100 && ! up; ++i)
    {
        juce::Thread::sleep (100);
        auto lsp = env();
        lsp.add ("jack_lsp");
        ports = ProgramRun::run (lsp[0], juce::StringArray (lsp.begin() + 1, lsp.size() - 1)).output;
        up = ports.contains (client + ":audio_out_1");
    }
    ASSERT_TRUE (up) << "jalv's ports never showed: " << ports;

    transport ("stop\\nlocate 0");
    const auto wav = folder.getChildFile ("jalv.wav");
    args = env();
    args.addArray ({ "jack_rec", "-f", wav.getFullPathName(), "-d", "7", "-b", "32", client + ":audio_out_1" });
    ASSERT_TRUE (rec.start (args, 0));
    juce::Thread::sleep (1000);
    transport ("play");
    juce::Thread::sleep (2500);
    transport ("locate 99000");
    juce::Thread::sleep (2000);
    transport ("stop");
    rec.waitForProcessToFinish (15000);

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (wav.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr) << "jack_rec wrote nothing";
    juce::AudioBuffer<float> buffer (1, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
    const auto onsets = Measure::onsets ({ buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() }, 1.0e-4f);

    // Silence until the transport rolls, a step every 6000 samples while it
    // rolls, the grid moved by the relocation (99000 is half a step off
    // it), silence after the stop. JACK runs in real time beside the rest
    // of the suite: a cycle the recorder loses under load may move a gap,
    // so nine gaps in ten must be on the grid, and one at least off it.
    ASSERT_GT (onsets.size(), 20u);
    EXPECT_GT (onsets.front(), 24000);
    int onGrid = 0;
    for (size_t i = 1; i < onsets.size(); ++i)
        if (std::abs (onsets[i] - onsets[i - 1] - 6000) <= 1)
            ++onGrid;
    const auto gaps = (int) onsets.size() - 1;
    EXPECT_GE (onGrid * 10, gaps * 9);
    EXPECT_LT (onGrid, gaps);
    EXPECT_LT (onsets.back(), buffer.getNumSamples() - 48000);
}
