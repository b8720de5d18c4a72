// Guards the clap, the toms and the cymbal against what they model: the
// clap's bursts at its spread and its band's centre; the three toms'
// pitches and decays on their keys, and a fill that lets each ring; the
// cymbal's partials at their frequencies (the cowbell's two peaks) and its
// aliasing at 44.1 kHz; a hit on a ringing drum without a click, and no
// allocation while they play. Each drum is played by its own voice in a
// synthesiser of its own, as the plug-in plays a drum, with a parameter
// tree of its parameters alone.
#include <gtest/gtest.h>

#include <numeric>

#include "AllocationCounter.h"
#include "Drums/Clap.h"
#include "Drums/Cymbal.h"
#include "Drums/OpenHat.h"
#include "Drums/Tom.h"
#include "Measure.h"
#include "ParameterHost.h"
#include "PluginProcessor.h"

namespace
{
    // One drum's parameters, voices (each in a synthesiser of its own) and
    // a mono render of hits on their notes. (The global effects' parameters
    // too: the hats take the global effects, and leave them alone.)
    template <typename Parameters>
    struct Bench
    {
        ParameterHost host;
        juce::AudioProcessorValueTreeState tree;
        Parameters parameters { tree };
        GlobalEffectsParameters globalParameters { tree };
        GlobalEffects globalEffects { globalParameters };
        std::vector<std::unique_ptr<DrumSynthesiser>> synths;
        std::function<void (int blockStart, int numSamples)> beforeBlock;

        Bench()
            : tree (host, nullptr, "PARAMETERS", []
                    {
                        auto list = Parameters::getParameters();
                        for (auto& global : GlobalEffectsParameters::getParameters())
                            list.push_back (std::move (global));
                        return juce::AudioProcessorValueTreeState::ParameterLayout (std::make_move_iterator (list.begin()), std::make_move_iterator (list.end()));
                    }())
        {
        }

        void add (DrumVoice* voice)
        {
            auto& synth = *synths.emplace_back (std::make_unique<DrumSynthesiser>());
            synth.addSound (new SynthSound());
            synth.addVoice (voice);
        }

        void set (const char* id, float value)
        {
            auto* parameter = tree.getParameter (id);
            ASSERT_NE (parameter, nullptr) << id;
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        struct Hit
        {
            int sample, note;
            float velocity = 1.0f;
        };
        Measure::Signal render (double rate, int length, const std::vector<Hit>& hits, int blockSize = 256)
        {
            for (auto& synth : synths)
            {
                synth->setCurrentPlaybackSampleRate (rate);
                for (int v = 0; v < synth->getNumVoices(); ++v)
                    dynamic_cast<DrumVoice*> (synth->getVoice (v))->prepareToPlay (rate, blockSize, 1);
            }
            Measure::Signal out;
            juce::AudioBuffer<float> buffer (1, blockSize);
            for (int at = 0; at < length; at += blockSize)
            {
                const auto n = std::min (blockSize, length - at);
                juce::MidiBuffer midi;
                for (const auto& hit : hits)
                    if (hit.sample >= at && hit.sample < at + n)
                        midi.addEvent (juce::MidiMessage::noteOn (10, hit.note, hit.velocity), hit.sample - at);
                buffer.clear();
                if (beforeBlock)
                    beforeBlock (at, n);
                for (auto& synth : synths)
                    synth->renderNextBlock (buffer, midi, 0, n);
                out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
            }
            return out;
        }
    };

    // The frequency of the spectrum's highest peak in [lowHz, highHz).
    double peakHz (const std::vector<double>& power, double rate, int order, double lowHz, double highHz)
    {
        const auto binHz = rate / (1 << order);
        size_t best = 0;
        for (auto k = (size_t) (lowHz / binHz); k < (size_t) (highHz / binHz) && k < power.size(); ++k)
            if (power[k] > power[best] || best == 0)
                best = k;
        return (double) best * binHz;
    }

} // namespace

// Three spreads and burst counts, each clap heard 48 times (its noise drawn
// from 48 seeds) so that the mean of their power shows the envelope the
// noise rides on: each burst starts within 0.2 ms of its place (the mean
// power, rising as the square of the attack, rises most steeply at the
// attack's end, 0.2 ms in), the band's centre lies between its -3 dB
// points (their geometric mean, within 5 %), and the tail falls 60 dB in
// its time after the last burst (within 3 dB).
TEST (Clap, BurstsFallAtTheSpreadInTheBandAndTheTailLastsItsTime)
{
    const struct
    {
        int bursts;
        float spread, band, tail;
    } cases[] = { { 4, 0.010f, 1000.0f, 0.10f }, { 3, 0.006f, 700.0f, 0.05f }, { 5, 0.015f, 2000.0f, 0.2f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bursts) + " bursts " + juce::String (c.spread * 1000.0f) + " ms apart");
        constexpr double rate = 48000.0;
        constexpr int start = 4800, length = 48000, claps = 48;
        std::vector<double> meanPower ((size_t) length, 0.0), spectrum;
        for (int n = 0; n < claps; ++n)
        {
            FMSignal::seedNewSignals (n + 1);
            Bench<ClapParameters> bench;
            bench.add (new Clap (bench.parameters));
            bench.set ("CLAP_ROOM", 0.0f);
            bench.set ("CLAP_BURSTS", (float) c.bursts);
            bench.set ("CLAP_SPREAD", c.spread);
            bench.set ("CLAP_BAND", c.band);
            bench.set ("CLAP_TAIL", c.tail);
            const auto out = bench.render (rate, length, { { start, Clap::midiNote } });
            FMSignal::unseedNewSignals();
            ASSERT_TRUE (Measure::allFinite (out));
            for (size_t i = 0; i < out.size(); ++i)
                meanPower[i] += (double) out[i] * out[i] / claps;
            const auto power = Measure::powerSpectrum (out, (size_t) start, 14);
            spectrum.resize (power.size(), 0.0);
            for (size_t k = 0; k < power.size(); ++k)
                spectrum[k] += power[k];
        }

        // The steepest rise of the mean power, from one 0.1 ms window to the
        // next (a window's sum steadies the mean of the noise's power),
        // within 2 ms of each burst's place.
        const auto step = (int) std::lround (0.0001 * rate);
        auto window = [&] (int from)
        {
            return std::accumulate (meanPower.begin() + from, meanPower.begin() + from + step, 0.0);
        };
        for (int k = 0; k < c.bursts; ++k)
        {
            const auto want = start + k * (double) c.spread * rate;
            double steepest = -1.0;
            int at = 0;
            for (auto i = (int) want - 96; i < (int) want + 96; ++i)
                if (const auto rise = window (i + step / 2) - window (i - step / 2); rise > steepest)
                {
                    steepest = rise;
                    at = i;
                }
            EXPECT_NEAR ((at - want) / rate, Clap::attackSeconds, 0.0002) << "burst " << k;
        }

        // The band's -3 dB points, on the spectrum smoothed over 60 Hz.
        const auto binHz = rate / (1 << 14);
        std::vector<double> smooth (spectrum.size(), 0.0);
        for (size_t k = 10; k + 10 < spectrum.size(); ++k)
            for (size_t j = k - 10; j <= k + 10; ++j)
                smooth[k] += spectrum[j];
        const auto top = (size_t) (peakHz (smooth, rate, 14, 200.0, 8000.0) / binHz);
        auto below = top, above = top;
        while (below > 0 && smooth[below] > smooth[top] / 2.0)
            --below;
        while (above + 1 < smooth.size() && smooth[above] > smooth[top] / 2.0)
            ++above;
        EXPECT_NEAR (std::sqrt ((double) below * (double) above) * binHz / c.band, 1.0, 0.05);

        // The tail: the mean power over 1 ms at the last burst's top, and a
        // tail's time later.
        const auto last = (size_t) (start + (c.bursts - 1) * (double) c.spread * rate + Clap::attackSeconds * rate);
        const auto mean = [&] (size_t from)
        {
            return std::accumulate (meanPower.begin() + (long) from, meanPower.begin() + (long) from + 48, 0.0) / 48.0;
        };
        EXPECT_NEAR (10.0 * std::log10 (mean (last + (size_t) (c.tail * rate)) / mean (last)), -60.0, 3.0);
    }
}

// The three toms on their keys, each alone at its default: the high at 165
// to 220 Hz falling 60 dB in about 100 ms, the mid at 120 to 160 Hz in 130
// ms, the low at 80 to 100 Hz in 200 ms; each at exactly the pitch its
// register takes from the pitch and spread once the bend has settled, and a
// pitch and spread moved move all three. A fill, high to low 40 ms apart,
// lets each ring on under the next.
TEST (Tom, ThreeKeysThreePitchesAndAFillLetsEachRing)
{
    constexpr double rate = 48000.0;
    const struct
    {
        Tom::Register which;
        double lowHz, highHz, decay;
    } toms[] = { { Tom::Register::low, 80.0, 100.0, 0.2 }, { Tom::Register::mid, 120.0, 160.0, 0.13 }, { Tom::Register::high, 165.0, 220.0, 0.1 } };
    for (const auto& [pitch, spread] : { std::pair { 135.0f, 1.45f }, std::pair { 110.0f, 1.3f } })
        for (const auto& tom : toms)
        {
            SCOPED_TRACE (juce::String ((int) tom.which) + " at " + juce::String (pitch) + " Hz, spread " + juce::String (spread));
            Bench<TomParameters> bench;
            for (const auto r : { Tom::Register::low, Tom::Register::mid, Tom::Register::high })
                bench.add (new Tom (bench.parameters, r));
            bench.set ("TOM_PITCH", pitch);
            bench.set ("TOM_SPREAD", spread);
            const auto note = Tom::midiNotes[(size_t) tom.which];
            const auto out = bench.render (rate, 48000, { { 0, note } });
            const auto want = Tom::pitchOf (tom.which, pitch, spread);
            EXPECT_NEAR (Measure::frequencyOverCycles (out, (size_t) (0.1 * rate), 5, rate) / want, 1.0, 0.005);
            if (pitch == 135.0f)
            {
                EXPECT_GE (want, tom.lowHz);
                EXPECT_LE (want, tom.highHz);
                // 60 dB under its first 5 ms in its decay (within 15 %).
                const auto window = (size_t) (0.005 * rate);
                const auto top = Measure::rms (out, 0, window);
                const auto decay = Tom::decayOf (tom.which, 0.13f);
                EXPECT_NEAR (decay / tom.decay, 1.0, 0.2);
                const auto at = (size_t) (decay * rate);
                EXPECT_NEAR (20.0 * std::log10 (Measure::rms (out, at - window / 2, at + window / 2) / top), -60.0, 6.0);
            }
        }

    // The fill: high, mid, low, 40 ms apart, is exactly the three toms
    // played alone at those times, summed: no tom cuts another.
    const auto gap = (int) (0.04 * rate);
    const std::vector<Bench<TomParameters>::Hit> fill { { 0, 50 }, { gap, 47 }, { 2 * gap, 45 } };
    const auto play = [&] (const std::vector<Bench<TomParameters>::Hit>& hits)
    {
        FMSignal::seedNewSignals (7); // the same noise for each tom in each bench
        Bench<TomParameters> bench;
        for (const auto r : { Tom::Register::low, Tom::Register::mid, Tom::Register::high })
            bench.add (new Tom (bench.parameters, r));
        auto out = bench.render (rate, 24000, hits);
        FMSignal::unseedNewSignals();
        return out;
    };
    const auto together = play (fill);
    Measure::Signal alone (together.size(), 0.0f);
    for (const auto& hit : fill)
    {
        const auto one = play ({ hit });
        for (size_t i = 0; i < one.size(); ++i)
            alone[i] += one[i];
    }
    double worst = 0.0;
    for (size_t i = 0; i < together.size(); ++i)
        worst = std::max (worst, (double) std::abs (together[i] - alone[i]));
    EXPECT_LT (worst, 1.0e-6);
    EXPECT_GT (Measure::rms (together, (size_t) (2 * gap + 0.02 * rate), (size_t) (2 * gap + 0.03 * rate)), 0.05);
}

// The cowbell (two partials): its two highest peaks at 540 and 800 Hz. The
// cymbal (six): at 44.1 kHz, all but a millionth of its power (60 dB) lies
// at the odd harmonics of its six squares that stay under 0.45 of the rate,
// and each square is heard, at a tune of 1 and of 1.3.
TEST (Cymbal, PartialsAtTheirFrequenciesAndNoAliasing)
{
    {
        constexpr double rate = 48000.0;
        Bench<CymbalParameters> bench;
        bench.add (new Cymbal (bench.parameters));
        bench.set ("CYMBAL_PARTIALS", 2.0f);
        const auto out = bench.render (rate, 48000, { { 0, Cymbal::midiNote } });
        const auto power = Measure::powerSpectrum (out, 0, 15);
        const auto first = peakHz (power, rate, 15, 100.0, 5000.0);
        auto rest = power;
        for (auto k = std::max (0, (int) (first / (rate / 32768)) - 20); k < (int) (first / (rate / 32768)) + 20; ++k)
            rest[(size_t) k] = 0.0;
        const auto second = peakHz (rest, rate, 15, 100.0, 5000.0);
        EXPECT_NEAR (std::min (first, second), 540.0, 3.0);
        EXPECT_NEAR (std::max (first, second), 800.0, 3.0);
    }

    for (const auto tune : { 1.0f, 1.3f })
    {
        SCOPED_TRACE (tune);
        constexpr double rate = 44100.0;
        constexpr int order = 14;
        Bench<CymbalParameters> bench;
        bench.add (new Cymbal (bench.parameters));
        bench.set ("CYMBAL_DECAY", 3.0f);
        bench.set ("CYMBAL_TUNE", tune);
        const auto out = bench.render (rate, (1 << order) + 1000, { { 0, Cymbal::midiNote } });
        ASSERT_TRUE (Measure::allFinite (out));
        EXPECT_LT (Measure::peak (out), 1.0f);
        const auto power = Measure::powerSpectrum (out, 500, order, Measure::Window::blackmanHarris);
        const auto total = std::accumulate (power.begin(), power.end(), 0.0);
        std::vector<bool> harmonic (power.size(), false);
        std::array<double, Cymbal::maxPartials> own {};
        for (size_t p = 0; p < Cymbal::partialHz.size(); ++p)
        {
            const auto hz = Cymbal::partialHz[p] * tune;
            for (int n = 1; n * hz < 0.45 * rate; n += 2)
            {
                const auto centre = (int) std::lround (n * hz * (1 << order) / rate);
                for (auto k = std::max (0, centre - 8); k <= std::min ((int) power.size() - 1, centre + 8); ++k)
                {
                    if (! harmonic[(size_t) k])
                        own[p] += power[(size_t) k];
                    harmonic[(size_t) k] = true;
                }
            }
        }
        double elsewhere = 0.0;
        for (size_t k = 0; k < power.size(); ++k)
            if (! harmonic[k])
                elsewhere += power[k];
        EXPECT_LT (10.0 * std::log10 (elsewhere / total), -60.0);
        for (size_t p = 0; p < own.size(); ++p)
            EXPECT_GT (own[p] / total, 0.01) << Cymbal::partialHz[p] << " Hz";
    }
}

// A second hit on a ringing tom or cymbal, at 10, 37 and 90 ms into the
// first, goes on from where the sound is: no step from one sample to the
// next around it is larger than the first hit's own from silence (within
// 20 %). (The clap's noise has steps of any size; its new bursts take the
// old sound over the same way.) Playing allocates nothing.
TEST (MoreDrums, AHitOnARingingDrumHasNoClickAndNothingAllocates)
{
    constexpr double rate = 48000.0;
    const auto largestStep = [] (const Measure::Signal& s, size_t from, size_t to)
    {
        float largest = 0.0f;
        for (auto i = std::max<size_t> (1, from); i < std::min (to, s.size()); ++i)
            largest = std::max (largest, std::abs (s[i] - s[i - 1]));
        return largest;
    };
    for (const auto into : { 0.010, 0.037, 0.090 })
    {
        SCOPED_TRACE (into);
        const auto second = 4800 + (int) (into * rate);
        const auto check = [&] (const char* name, const Measure::Signal& out)
        {
            const auto own = largestStep (out, 4800, 4800 + 480);
            EXPECT_GT (own, 0.0f) << name;
            EXPECT_LE (largestStep (out, (size_t) second - 48, (size_t) second + 480), 1.2f * own) << name;
        };
        Bench<TomParameters> toms;
        toms.add (new Tom (toms.parameters, Tom::Register::mid));
        toms.set ("TOM_NOISE", 0.0f);
        check ("tom", toms.render (rate, 24000, { { 4800, 47 }, { second, 47 } }));
        Bench<CymbalParameters> cymbal;
        cymbal.add (new Cymbal (cymbal.parameters));
        check ("cymbal", cymbal.render (rate, 24000, { { 4800, Cymbal::midiNote }, { second, Cymbal::midiNote } }));
    }

    Bench<CymbalParameters> cymbal;
    cymbal.add (new Cymbal (cymbal.parameters));
    cymbal.render (rate, 512, {});
    juce::AudioBuffer<float> buffer (1, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (10, Cymbal::midiNote, 1.0f), 10);
    ScopedAllocationCounter allocations;
    for (int block = 0; block < 20; ++block)
    {
        cymbal.synths[0]->renderNextBlock (buffer, midi, 0, 256);
        midi.clear();
    }
    EXPECT_EQ (allocations.count(), 0u);
}

// A choke fades a ringing open hat out in 4 ms from the sample it is asked
// for, whatever the block size: 5 ms on, it is more than 40 dB down (it is
// asleep, silent), and the click search finds nothing past the hat's own
// attack; the same hat unchoked rings on, under 10 dB down. A hit of its own
// after the choke plays again.
TEST (Choke, AChokedOpenHatFadesIn4MsWithoutAClickAndAnotherRingsOn)
{
    constexpr double rate = 48000.0;
    constexpr int hit = 4800, chokeAt = hit + 2400; // 50 ms into the hat
    const auto window = (size_t) (0.001 * rate);
    for (const auto blockSize : { 1, 17, 512 })
        for (const auto choked : { true, false })
        {
            SCOPED_TRACE (juce::String (choked ? "choked" : "not choked") + ", blocks of " + juce::String (blockSize));
            Bench<OpenHatParameters> bench;
            auto* hat = new OpenHat (bench.globalEffects, bench.parameters, 0);
            bench.add (hat);
            if (choked)
                bench.beforeBlock = [&] (int start, int n)
                {
                    if (chokeAt >= start && chokeAt < start + n)
                        hat->choke (chokeAt - start);
                };
            const auto out = bench.render (rate, 24000, { { hit, OpenHat::midiNote }, { 19200, OpenHat::midiNote } }, blockSize);
            ASSERT_TRUE (Measure::allFinite (out));
            const auto before = Measure::rms (out, (size_t) chokeAt - window, (size_t) chokeAt);
            const auto after = Measure::rms (out, (size_t) chokeAt + 5 * window, (size_t) chokeAt + 6 * window);
            ASSERT_GT (before, 0.01);
            if (choked)
            {
                EXPECT_LT (after, before * 0.01);
                EXPECT_EQ (Measure::peak (out, (size_t) chokeAt + (size_t) (DrumVoice::chokeSeconds * rate) + 1, 19200), 0.0f);
                for (const auto at : Measure::clicks (out))
                    EXPECT_TRUE ((at >= (size_t) hit && at < (size_t) hit + 1152) || at >= 19200) << "a click at " << at;
            }
            else
                EXPECT_GT (after, before * 0.3);
            EXPECT_GT (Measure::peak (out, 19200, 20400), 0.01f) << "the next hit plays";
        }
}

namespace
{
    // The processor with the open hat on its own bus (stereo), so that its
    // sound is apart from the closed hat's in the mix.
    std::unique_ptr<TamborixAudioProcessor> withOpenHatApart (juce::int64 seed = 3)
    {
        auto processor = RenderHelpers::makeProcessor (seed, 2);
        auto layout = processor->getBusesLayout();
        layout.getChannelSet (false, TamborixAudioProcessor::busOfDrum (5)) = juce::AudioChannelSet::stereo();
        EXPECT_TRUE (processor->setBusesLayout (layout));
        processor->getSetup().setOutput (5, PlayerSetup::Output::own);
        return processor;
    }
    // The first channel of a drum's bus in the process buffer.
    size_t leftOfBus (TamborixAudioProcessor& processor, size_t drum)
    {
        return (size_t) processor.getChannelIndexInProcessBlockBuffer (false, TamborixAudioProcessor::busOfDrum (drum), 0);
    }
} // namespace

// Through the processor, as a host plays it: a closed hat 50 ms into an open
// hat brings the open hat 40 dB down within 5 ms without a click, at any
// block size, with both notes in one block too; the open hat of another
// group, or of none, rings on; an open hat after the closed hat in one
// block plays (its own hit comes after the fade); the trigger buttons
// choke as the notes do.
TEST (Choke, TheClosedHatCutsTheOpenHatInTheProcessorAndAnotherGroupRingsOn)
{
    constexpr double rate = 48000.0;
    constexpr int hit = 4800, closed = hit + 2400, length = 19200;
    const auto ms = (size_t) (0.001 * rate);
    using RenderHelpers::noteOn;
    for (const auto blockSize : { 7, 100, 512, 8192 })
        for (const auto group : { 1, 2, 0 })
        {
            SCOPED_TRACE (juce::String ("open hat in group ") + juce::String (group) + ", blocks of " + juce::String (blockSize));
            auto processor = withOpenHatApart();
            processor->getSetup().setChokeGroup (5, group);
            const auto out = RenderHelpers::render (*processor, rate, blockSize, length, { noteOn (hit, 46), noteOn (closed, 42) });
            ASSERT_EQ (out.channels.size(), 4u);
            const auto& hat = out[leftOfBus (*processor, 5)];
            ASSERT_TRUE (Measure::allFinite (hat));
            const auto before = Measure::rms (hat, (size_t) closed - ms, (size_t) closed);
            const auto after = Measure::rms (hat, (size_t) closed + 5 * ms, (size_t) closed + 6 * ms);
            ASSERT_GT (before, 0.01);
            if (group == 1)
            {
                EXPECT_LT (after, before * 0.01);
                for (const auto at : Measure::clicks (hat))
                    EXPECT_TRUE (at >= (size_t) hit && at < (size_t) hit + 1152) << "a click at " << at;
            }
            else
                EXPECT_GT (after, before * 0.3);
        }

    // The open hat after the closed hat, in one block: it plays on.
    {
        auto processor = withOpenHatApart();
        const auto out = RenderHelpers::render (*processor, rate, 8192, length, { noteOn (hit, 42), noteOn (hit + 100, 46) });
        EXPECT_GT (Measure::rms (out[leftOfBus (*processor, 5)], (size_t) hit + 5 * ms, (size_t) hit + 6 * ms), 0.01);
    }

    // The closed hat's trigger button, between blocks: the open hat's fade
    // starts with the next block.
    {
        auto processor = withOpenHatApart();
        const auto out = RenderHelpers::render (*processor, rate, 480, length, { noteOn (hit, 46) }, [&] (int start)
                                                {
                                                    if (start == closed)
                                                        processor->trigger (2, 1.0f);
                                                });
        const auto& hat = out[leftOfBus (*processor, 5)];
        EXPECT_LT (Measure::rms (hat, (size_t) closed + 5 * ms, (size_t) closed + 6 * ms), 0.01 * Measure::rms (hat, (size_t) closed - ms, (size_t) closed));
    }
}

// The toms in the processor, on their three keys: a fill down them, 60 ms
// apart, on the toms' own output, is exactly the three played alone and
// summed (no tom cuts another: each rings under the next), high to low.
TEST (EightDrums, AFillDownTheTomsLetsEachRing)
{
    constexpr double rate = 48000.0;
    const auto gap = (int) (0.06 * rate);
    auto play = [&] (const std::vector<RenderHelpers::Event>& hits)
    {
        auto processor = RenderHelpers::makeProcessor (5, 2);
        auto layout = processor->getBusesLayout();
        layout.getChannelSet (false, TamborixAudioProcessor::busOfDrum (PlayerSetup::tomDrum)) = juce::AudioChannelSet::stereo();
        EXPECT_TRUE (processor->setBusesLayout (layout));
        processor->getSetup().setOutput (PlayerSetup::tomDrum, PlayerSetup::Output::own);
        return RenderHelpers::render (*processor, rate, 64, 24000, hits)[leftOfBus (*processor, PlayerSetup::tomDrum)];
    };
    const std::vector<RenderHelpers::Event> fill { RenderHelpers::noteOn (0, 50), RenderHelpers::noteOn (gap, 47), RenderHelpers::noteOn (2 * gap, 45) };
    const auto together = play (fill);
    Measure::Signal alone (together.size(), 0.0f);
    for (const auto& hit : fill)
    {
        const auto one = play ({ hit });
        for (size_t i = 0; i < one.size(); ++i)
            alone[i] += one[i];
    }
    double worst = 0.0;
    for (size_t i = 0; i < together.size(); ++i)
        worst = std::max (worst, (double) std::abs (together[i] - alone[i]));
    EXPECT_LT (worst, 1.0e-6);

    // The pitch under each hit: the last tom's the lowest.
    const auto high = Measure::frequencyOverCycles (together, (size_t) (0.04 * rate), 3, rate);
    const auto low = Measure::frequencyOverCycles (together, (size_t) (2 * gap + (int) (0.04 * rate)), 3, rate);
    EXPECT_GT (high, 1.5 * low);
}

// A state from before the later drums gives them no key: nothing the old
// session sends, on any key and channel, wakes one of them, and its own
// drums play as before. Choosing a key map gives them their keys; a state
// with all eight set travels whole, each setting of the setup among them.
TEST (EightDrums, AnOldStateLeavesTheLaterDrumsSilentAndANewOneKeepsAllEight)
{
    juce::MemoryBlock old;
    ASSERT_TRUE (juce::File (TAMBORIX_TEST_DATA_DIR).getChildFile ("before-pans.state").loadFileAsData (old));
    auto processor = RenderHelpers::makeProcessor();
    processor->setStateInformation (old.getData(), (int) old.getSize());
    for (size_t slot = PlayerSetup::numFirstDrums; slot < PlayerSetup::numKeys; ++slot)
        EXPECT_EQ (processor->getSetup().getKey (slot), PlayerSetup::noKey) << PlayerSetup::keyNames[slot];
    EXPECT_EQ (processor->getSetup().getKeyMap(), PlayerSetup::KeyMap::tamborix) << "the first four still follow Tamborix's map";

    std::vector<RenderHelpers::Event> everyKey;
    for (int note = 0; note < 128; ++note)
        for (const auto channel : { 1, 10 })
            everyKey.push_back (RenderHelpers::noteOn (100 + 200 * note + channel, note, 1.0f, channel));
    auto anyLaterAwake = false;
    RenderHelpers::render (*processor, 48000.0, 256, 200 * 128 + 4800, everyKey, [&] (int)
                           {
                               const auto activity = processor->getActivity();
                               for (size_t drum = PlayerSetup::numFirstDrums; drum < PlayerSetup::numDrums; ++drum)
                                   anyLaterAwake = anyLaterAwake || activity.voicesAwake[drum];
                           });
    EXPECT_FALSE (anyLaterAwake);

    processor->getSetup().useKeyMap (PlayerSetup::KeyMap::generalMidi);
    EXPECT_EQ (processor->getSetup().getKey (9), 49);

    // All eight set, through the state and back.
    auto& setup = processor->getSetup();
    for (size_t drum = 0; drum < PlayerSetup::numDrums; ++drum)
    {
        setup.setOutput (drum, drum % 3 == 0 ? PlayerSetup::Output::own : PlayerSetup::Output::mix);
        setup.setChokeGroup (drum, (int) drum % 5);
    }
    setup.setKey (4, PlayerSetup::noKey);
    setup.setKey (7, 48);
    RenderHelpers::setParameter (*processor, "CYMBAL_PARTIALS", 3.0f);
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    auto restored = RenderHelpers::makeProcessor();
    restored->setStateInformation (saved.getData(), (int) saved.getSize());
    for (size_t drum = 0; drum < PlayerSetup::numDrums; ++drum)
    {
        EXPECT_EQ (restored->getSetup().getOutput (drum), setup.getOutput (drum)) << drum;
        EXPECT_EQ (restored->getSetup().getChokeGroup (drum), setup.getChokeGroup (drum)) << drum;
    }
    EXPECT_EQ (restored->getSetup().getKeys(), setup.getKeys());
    EXPECT_EQ (restored->getApvts().getRawParameterValue ("CYMBAL_PARTIALS")->load(), 3.0f);
    juce::MemoryBlock again;
    restored->getStateInformation (again);
    EXPECT_EQ (again, saved);
}
