#include "Benchmark.h"

#include "QuietConsole.h"
#include "Renderer.h"

#include <chrono>
#include <map>

namespace
{
    constexpr double rate = 48000.0;
    constexpr double patternSeconds = 8.0;

    // The first four drums' keys, and every key of the eight (the toms'
    // three, the hats in their choke group among them).
    constexpr int firstFourKeys[] = { 36, 38, 42, 43 };
    constexpr int everyKey[] = { 36, 38, 42, 43, 39, 46, 45, 47, 50, 49 };

    // Each of the keys on every 16th note at 120 bpm.
    template <size_t N>
    std::vector<TimedEvent> densePattern (const int (&keys)[N])
    {
        std::vector<TimedEvent> events;
        const auto sixteenth = static_cast<juce::int64> (rate * 60.0 / 120.0 / 4.0);
        for (juce::int64 at = 0; at < static_cast<juce::int64> (rate * patternSeconds); at += sixteenth)
            for (int note : keys)
                events.push_back ({ at, juce::MidiMessage::noteOn (1, note, 0.8f) });
        return events;
    }

    RenderJob benchmarkJob (int blockSize)
    {
        RenderJob job;
        job.sampleRate = rate;
        job.blockSize = blockSize;
        job.seed = 1;
        job.settings = { { "GLOBAL_DELAY", 0.3f }, { "GLOBAL_DELAY_LEVEL", 0.3f }, { "GLOBAL_DELAY_FEEDBACK", 3.0f }, { "GLOBAL_CUTOFF", 6000.0f }, { "GLOBAL_RES", 0.3f }, { "GLOBAL_SATURATION_LEVEL", 0.3f } };
        return job;
    }

    // A host's transport rolling at 120 BPM from the start, as Ardour gives
    // it to a VST3: the exact sample position and a PPQ rounded to 1/1920.
    struct RoundingHost : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (true);
            info.setTimeInSamples (sample);
            info.setBpm (120.0);
            info.setPpqPosition (std::round ((double) sample * 2.0 / rate * 1920.0) / 1920.0);
            return info;
        }
        juce::int64 sample = 0;
    };

    // Seconds of work per second of audio for one pattern, timing the
    // processor's blocks alone: "dense" plays the pattern of the first four
    // drums, "dense8" every key of the eight on every 16th; "pattern" has the
    // sequencer play it on its own clock, "host" following a host's
    // transport (placing the host's rounded position on the samples),
    // "humanised" on its own clock with humanise at its most (20 ms, 30 %);
    // "timbre" is "dense" with every timbre setting away from its default
    // (a held body, a click, wires, a dark hat, a lifted wood block);
    // "idle" plays one hit of every drum, waits
    // (untimed) until every tail has died, then times silence; "silent" times
    // an instance that never plays.
    double timeProcessor (const juce::String& pattern, int blockSize)
    {
        const auto job = benchmarkJob (blockSize);
        auto made = Renderer::makeProcessor (job);
        auto& processor = *std::get<std::unique_ptr<TamborixAudioProcessor>> (made);

        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        juce::AudioBuffer<float> buffer (job.channels, blockSize);
        const auto blocks = static_cast<int> (patternSeconds * rate) / blockSize;

        // Every block's events, laid out before the clock starts: only the
        // processor's own work is timed, as a host would see it.
        std::vector<juce::MidiBuffer> midi (static_cast<size_t> (blocks));
        RoundingHost host;
        if (pattern == "pattern" || pattern == "host" || pattern == "humanised")
        {
            // The dense pattern again, played by the sequencer on its own
            // clock: every drum on every 1/16 step at 120 BPM.
            PatternBank bank;
            for (auto& row : bank.patterns[0].rows)
                for (int k = 0; k < 16; ++k)
                    row[(size_t) k] = { true, 102, 100 };
            if (pattern == "humanised")
                std::tie (bank.patterns[0].humaniseTime, bank.patterns[0].humaniseVelocity) = std::make_pair (Pattern::maxHumaniseTime, Pattern::maxHumaniseVelocity);
            processor.getSequencer().getPatterns().set (bank);
            processor.getSequencer().setTempo (120.0);
            if (pattern == "host")
                processor.setPlayHead (&host);
            else
                processor.getSequencer().setInternalPlaying (true);
            auto* play = processor.getApvts().getParameter ("PATTERN_PLAY");
            play->setValueNotifyingHost (1.0f);
        }
        else if (pattern == "dense" || pattern == "dense8" || pattern == "timbre")
        {
            if (pattern == "timbre")
                for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> {
                         { "KICK_BODY", 50.0f }, { "KICK_START", 12.0f }, { "KICK_CLICK", 0.5f }, { "SNARE_TONE", 0.6f }, { "HIHAT_TONE", 0.4f }, { "WOOD_ATTACK", 0.001f }, { "WOOD_PITCH", 12.0f }, { "WOOD_BODY", 0.5f } })
                {
                    auto* parameter = processor.getApvts().getParameter (id);
                    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
                }
            for (const auto& event : pattern == "dense8" ? densePattern (everyKey) : densePattern (firstFourKeys))
                if (const auto block = static_cast<int> (event.sample / blockSize); block < blocks)
                    midi[static_cast<size_t> (block)].addEvent (event.message, static_cast<int> (event.sample % blockSize));
        }
        else if (pattern == "idle")
        {
            juce::MidiBuffer hits;
            for (const auto note : everyKey)
                hits.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
            for (int block = 0; block == 0 || (processor.getActivity().anythingAwake() && block * blockSize < 120 * rate); ++block)
            {
                processor.processBlock (buffer, hits);
                hits.clear();
            }
        }

        const auto start = std::chrono::steady_clock::now();
        for (auto& events : midi)
        {
            processor.processBlock (buffer, events);
            host.sample += blockSize;
        }
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() / (blocks * blockSize / rate);

        processor.setPlayHead (nullptr);
        QuietConsole quiet;
        std::get<std::unique_ptr<TamborixAudioProcessor>> (made).reset();
        return seconds;
    }

    // The JUCE stages that the four drums' chains and the global chain
    // require, set up as the chains set them up, each fed the same noise:
    // the cost floor of a dense pattern. "floor" runs every stage in stereo;
    // "floor-mono" runs them as the chains do, each drum's stages on one
    // channel until its first stereo stage (the snare's room, the wood
    // block's), the kick's and the hi-hat's all the way.
    struct FloorStages
    {
        FloorStages (int blockSize, bool monoUntilStereo)
            : mono (monoUntilStereo)
        {
            const juce::dsp::ProcessSpec spec { rate, static_cast<juce::uint32> (blockSize), 2 };
            const juce::dsp::ProcessSpec monoSpec { rate, static_cast<juce::uint32> (blockSize), mono ? 1u : 2u };
            const std::pair<juce::dsp::LadderFilterMode, float> filterModes[] = {
                { juce::dsp::LadderFilterMode::LPF24, 500.0f },  // kick
                { juce::dsp::LadderFilterMode::HPF12, 150.0f },  // snare
                { juce::dsp::LadderFilterMode::HPF24, 500.0f },  // hi-hat
                { juce::dsp::LadderFilterMode::LPF24, 7500.0f }, // wood block
                { juce::dsp::LadderFilterMode::LPF24, 6000.0f }, // global
            };
            for (size_t i = 0; i < filters.size(); ++i)
            {
                filters[i].prepare (i == 4 ? spec : monoSpec);
                filters[i].setMode (filterModes[i].first);
                filters[i].setCutoffFrequencyHz (filterModes[i].second);
                filters[i].setResonance (i == 4 ? 0.3f : 0.0f);
                filters[i].setDrive (1.0f);
            }
            for (auto& compressor : compressors)
            {
                compressor.prepare (monoSpec);
                compressor.setAttack (10.0f);
                compressor.setRelease (25.0f);
                compressor.setRatio (8.0f);
                compressor.setThreshold (-15.0f);
            }
            for (size_t i = 0; i < limiters.size(); ++i)
            {
                auto& limiter = limiters[i];
                limiter.prepare (i == 1 ? spec : monoSpec); // the snare's is after its room
                limiter.setThreshold (-2.0f);
                limiter.setRelease (25.0f);
            }
            gate.prepare (monoSpec);
            gate.setThreshold (-40.0f);
            gate.setRatio (8.0f);
            gate.setAttack (0.05f);
            gate.setRelease (0.1f);
            snareReverb.prepare (spec);
            woodReverb.setSampleRate (rate);
            for (size_t i = 0; i < gains.size(); ++i)
            {
                auto& gain = gains[i];
                gain.prepare (i == 0 || i == 2 ? monoSpec : spec);
                gain.setGainLinear (0.5f);
            }
            for (size_t i = 0; i < delays.size(); ++i)
            {
                delays[i].prepare (i == 0 ? monoSpec : spec);
                delays[i].setMaximumDelayInSamples (static_cast<int> (rate));
                delays[i].setDelay (i == 0 ? 0.0f : static_cast<float> (0.3 * rate)); // the hi-hat's echo is off by default
                mixers[i].prepare (i == 0 ? monoSpec : spec);
                mixers[i].setMixingRule (juce::dsp::DryWetMixingRule::balanced);
                mixers[i].setWetMixProportion (i == 0 ? 0.0f : 0.3f / static_cast<float> (i));
            }
            saturatorMixer.prepare (spec);
            saturatorMixer.setMixingRule (juce::dsp::DryWetMixingRule::balanced);
            saturatorMixer.setWetMixProportion (0.3f);
            waveShaper.prepare (spec);

            noise.setSize (2, blockSize);
            scratch.setSize (2, blockSize);
            juce::Random random (1);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    noise.setSample (channel, i, random.nextFloat() * 0.5f - 0.25f);
        }

        void processBlock()
        {
            juce::dsp::AudioBlock<float> block (scratch);
            const juce::dsp::ProcessContextReplacing<float> context (block);
            auto monoBlock = block.getSubsetChannelBlock (0, mono ? 1 : 2);
            const juce::dsp::ProcessContextReplacing<float> monoContext (monoBlock);
            auto fresh = [&]
            {
                block.copyFrom (noise);
            };
            // Where a chain turns stereo: its one channel into both.
            auto fanOut = [&]
            {
                if (mono)
                    scratch.copyFrom (1, 0, scratch, 0, 0, scratch.getNumSamples());
            };

            fresh(); // kick: filter, gain, compressor, limiter
            filters[0].process (monoContext);
            gains[0].process (monoContext);
            compressors[0].process (monoContext);
            limiters[0].process (monoContext);

            fresh(); // snare: filter, compressor, gate, then reverb, gain, limiter
            filters[1].process (monoContext);
            compressors[1].process (monoContext);
            gate.process (monoContext);
            fanOut();
            snareReverb.process (context);
            gains[1].process (context);
            limiters[1].process (context);

            fresh(); // hi-hat: filter, echo (one stage), gain, limiter
            filters[2].process (monoContext);
            runDelayStage (0, monoContext);
            gains[2].process (monoContext);
            limiters[2].process (monoContext);

            fresh(); // wood block: filter, then reverb, gain
            filters[3].process (monoContext);
            fanOut();
            woodReverb.processStereo (scratch.getWritePointer (0), scratch.getWritePointer (1), scratch.getNumSamples());
            gains[3].process (context);

            fresh(); // global: three echo stages, filter, saturator
            for (size_t i = 1; i < delays.size(); ++i)
                runDelayStage (i, context);
            filters[4].process (context);
            saturatorMixer.pushDrySamples (block);
            waveShaper.process (context);
            saturatorMixer.mixWetSamples (block);
        }

        void runDelayStage (size_t i, const juce::dsp::ProcessContextReplacing<float>& context)
        {
            mixers[i].reset();
            mixers[i].pushDrySamples (context.getInputBlock());
            delays[i].process (context);
            mixers[i].mixWetSamples (context.getOutputBlock());
        }

        static float curve (float x) noexcept { return std::tanh (x); }

        const bool mono;
        std::array<juce::dsp::LadderFilter<float>, 5> filters;
        std::array<juce::dsp::Compressor<float>, 2> compressors;
        std::array<juce::dsp::Limiter<float>, 3> limiters;
        juce::dsp::NoiseGate<float> gate;
        juce::dsp::Reverb snareReverb;
        juce::Reverb woodReverb;
        std::array<juce::dsp::Gain<float>, 4> gains;
        std::array<juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>, 4> delays; // the hi-hat's, then the global's three
        std::array<juce::dsp::DryWetMixer<float>, 4> mixers;
        juce::dsp::DryWetMixer<float> saturatorMixer;
        juce::dsp::WaveShaper<float, float (*) (float)> waveShaper { curve };
        juce::AudioBuffer<float> noise, scratch;
    };

    double timeFloor (int blockSize, bool monoUntilStereo)
    {
        FloorStages stages (blockSize, monoUntilStereo);
        const auto blocks = static_cast<int> (patternSeconds * rate) / blockSize;
        juce::ScopedNoDenormals noDenormals;
        const auto start = std::chrono::steady_clock::now();
        for (int block = 0; block < blocks; ++block)
            stages.processBlock();
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() / (blocks * blockSize / rate);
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
        const int blockSizes[] = { 32, 128, 512 };
        const char* patterns[] = { "dense", "dense8", "timbre", "pattern", "host", "humanised", "idle", "silent", "floor", "floor-mono" };

        out << "Tamborix benchmark: 48 kHz stereo, one thread, median of " << runs << " runs of "
            << patternSeconds << " s each\n\n";
        out << "pattern    block   x realtime   ns per sample frame\n";

        // Round by round, every pattern at every block size, so that each
        // round's patterns share the machine's load of the moment; a ratio
        // is the median of the rounds' own ratios.
        std::map<juce::String, std::map<int, std::vector<double>>> rounds;
        for (int i = 0; i < runs; ++i)
            for (auto blockSize : blockSizes)
                for (const juce::String pattern : patterns)
                    rounds[pattern][blockSize].push_back ((pattern.startsWith ("floor") ? timeFloor (blockSize, pattern == "floor-mono") : timeProcessor (pattern, blockSize)) * 1.0e9 / rate);

        for (const juce::String pattern : patterns)
        {
            for (auto blockSize : blockSizes)
            {
                const auto nanoseconds = median (rounds[pattern][blockSize]);
                out << pattern.paddedRight (' ', 10) << juce::String (blockSize).paddedLeft (' ', 5)
                    << juce::String (1.0e9 / rate / nanoseconds, 1).paddedLeft (' ', 13)
                    << juce::String (nanoseconds, 1).paddedLeft (' ', 22) << "\n";
            }
        }

        auto ratio = [&] (const char* over, int blockSize)
        {
            std::vector<double> ratios;
            for (size_t i = 0; i < rounds["dense"][blockSize].size(); ++i)
                ratios.push_back (rounds["dense"][blockSize][i] / rounds[over][blockSize][i]);
            return median (ratios);
        };

        out << "\nblock   dense/floor   dense/floor-mono   dense/idle   dense/silent   pattern/dense   host/dense   humanised/dense   timbre/dense   dense8/dense\n";
        for (auto blockSize : blockSizes)
        {
            out << juce::String (blockSize).paddedLeft (' ', 5)
                << juce::String (ratio ("floor", blockSize), 2).paddedLeft (' ', 14)
                << juce::String (ratio ("floor-mono", blockSize), 2).paddedLeft (' ', 19)
                << juce::String (ratio ("idle", blockSize), 1).paddedLeft (' ', 13)
                << juce::String (ratio ("silent", blockSize), 1).paddedLeft (' ', 15)
                << juce::String (1.0 / ratio ("pattern", blockSize), 3).paddedLeft (' ', 16)
                << juce::String (1.0 / ratio ("host", blockSize), 3).paddedLeft (' ', 13)
                << juce::String (1.0 / ratio ("humanised", blockSize), 3).paddedLeft (' ', 18)
                << juce::String (1.0 / ratio ("timbre", blockSize), 3).paddedLeft (' ', 15)
                << juce::String (1.0 / ratio ("dense8", blockSize), 3).paddedLeft (' ', 15) << "\n";
        }
    }
} // namespace Benchmark
