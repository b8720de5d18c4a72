#include "Benchmark.h"

#include "QuietConsole.h"
#include "Renderer.h"

#include <chrono>

namespace
{
    constexpr double rate = 48000.0;
    constexpr double patternSeconds = 8.0;

    // Each drum on every 16th note at 120 bpm.
    std::vector<TimedEvent> densePattern()
    {
        std::vector<TimedEvent> events;
        const auto sixteenth = static_cast<juce::int64> (rate * 60.0 / 120.0 / 4.0);
        for (juce::int64 at = 0; at < static_cast<juce::int64> (rate * patternSeconds); at += sixteenth)
            for (int note : { 36, 38, 42, 43 })
                events.push_back ({ at, juce::MidiMessage::noteOn (1, note, 0.8f) });
        return events;
    }

    // One hit of each drum, then silence while the voices stay active.
    std::vector<TimedEvent> idlePattern()
    {
        std::vector<TimedEvent> events;
        for (int note : { 36, 38, 42, 43 })
            events.push_back ({ 0, juce::MidiMessage::noteOn (1, note, 0.8f) });
        return events;
    }

    struct Result
    {
        double secondsOfWork;
        juce::int64 frames;
    };

    // Renders the pattern with the global echo, filter and saturation on,
    // and times the processing only.
    Result timeOnce (const std::vector<TimedEvent>& events, double tail, int blockSize, bool effectsOn)
    {
        RenderJob job;
        job.sampleRate = rate;
        job.blockSize = blockSize;
        job.tailSeconds = tail;
        job.seed = 1;
        if (effectsOn)
            job.settings = { { "GLOBAL_DELAY", 0.3f }, { "GLOBAL_DELAY_LEVEL", 0.3f }, { "GLOBAL_DELAY_FEEDBACK", 3.0f }, { "GLOBAL_CUTOFF", 6000.0f }, { "GLOBAL_RES", 0.3f }, { "GLOBAL_SATURATION_LEVEL", 0.3f } };

        auto made = Renderer::makeProcessor (job);
        auto& processor = *std::get<std::unique_ptr<TamborixAudioProcessor>> (made);

        const auto start = std::chrono::steady_clock::now();
        const auto audio = Renderer::render (processor, events, job);
        const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

        QuietConsole quiet;
        std::get<std::unique_ptr<TamborixAudioProcessor>> (made).reset();
        return { elapsed, audio.getNumSamples() };
    }

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return values[values.size() / 2];
    }
} // namespace

namespace Benchmark
{
    void run (std::ostream& out, int runs)
    {
        struct Pattern
        {
            const char* name;
            std::vector<TimedEvent> events;
            double tail;
        };
        const Pattern patterns[] = {
            { "dense", densePattern(), 0.5 },
            { "idle", idlePattern(), patternSeconds },
        };

        out << "Tamborix benchmark: 48 kHz stereo, one thread, median of " << runs << " runs of "
            << patternSeconds << " s each\n\n";
        out << "pattern  block   x realtime   ns per sample frame\n";

        for (const auto& pattern : patterns)
        {
            for (int blockSize : { 32, 128, 512 })
            {
                std::vector<double> realtime, nanoseconds;
                for (int i = 0; i < runs; ++i)
                {
                    const auto result = timeOnce (pattern.events, pattern.tail, blockSize, true);
                    const auto audioSeconds = static_cast<double> (result.frames) / rate;
                    realtime.push_back (audioSeconds / result.secondsOfWork);
                    nanoseconds.push_back (result.secondsOfWork * 1.0e9 / static_cast<double> (result.frames));
                }

                out << juce::String (pattern.name).paddedRight (' ', 9) << juce::String (blockSize).paddedLeft (' ', 5)
                    << juce::String (median (realtime), 1).paddedLeft (' ', 13)
                    << juce::String (median (nanoseconds), 1).paddedLeft (' ', 22) << "\n";
            }
        }
    }
} // namespace Benchmark
