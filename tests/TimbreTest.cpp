// Guards the timbre settings: each must reach the sounds it is there for (a
// dark hat, a clicking wood block as high as a clave, a kick that holds its
// note, a click only at the start, a snare with bright wires), across its
// range and at every sample rate, while at its default the drum is exactly
// what it was (the pinned renders hold that).
#include <gtest/gtest.h>

#include "Measure.h"
#include "QuietConsole.h"
#include "RenderHelpers.h"

using namespace RenderHelpers;

namespace
{
    constexpr int timbreDrumNotes[] = { 36, 38, 42, 43 };

    struct Setting
    {
        const char* id;
        float value;
    };

    // One hit of a drum on its own, at full velocity, with these settings:
    // the first channel of the drum's own output (its chain, without the
    // global effects).
    Measure::Signal hit (int note, std::vector<Setting> settings, double sampleRate = 48000.0, double seconds = 0.5, juce::int64 seed = 5)
    {
        QuietConsole quiet; // outlives the processor, whose trace lines go nowhere
        auto processor = makeProcessor (seed);
        for (const auto& s : settings)
            setParameter (*processor, s.id, s.value);
        const auto drum = (size_t) std::distance (std::begin (timbreDrumNotes), std::find (std::begin (timbreDrumNotes), std::end (timbreDrumNotes), note));
        auto layout = processor->getBusesLayout();
        layout.getChannelSet (false, TamborixAudioProcessor::busOfDrum (drum)) = juce::AudioChannelSet::stereo();
        EXPECT_TRUE (processor->setBusesLayout (layout));
        processor->getSetup().setOutput (drum, PlayerSetup::Output::own);
        return render (*processor, sampleRate, 512, (int) (seconds * sampleRate), { noteOn (0, note) })[2];
    }

    Measure::Signal slice (const Measure::Signal& s, double sampleRate, double fromSeconds, double toSeconds)
    {
        const auto from = std::min (s.size(), (size_t) (fromSeconds * sampleRate));
        const auto to = std::min (s.size(), (size_t) (toSeconds * sampleRate));
        return { s.begin() + (std::ptrdiff_t) from, s.begin() + (std::ptrdiff_t) to };
    }

    // The power spectrum of the whole stretch (zero-padded to a power of 2).
    std::vector<double> spectrumOf (const Measure::Signal& s)
    {
        auto order = 8;
        while (((size_t) 1 << order) < s.size())
            ++order;
        return Measure::powerSpectrum (s, 0, order);
    }

    double bandEnergy (const Measure::Signal& s, double sampleRate, double lowHz, double highHz)
    {
        const auto power = spectrumOf (s);
        const auto binHz = sampleRate / (2.0 * (double) (power.size() - 1));
        double sum = 0.0;
        for (size_t k = 0; k < power.size(); ++k)
            if ((double) k * binHz >= lowHz && (double) k * binHz < highHz)
                sum += power[k];
        return sum;
    }

    double strongestPartialHz (const Measure::Signal& s, double sampleRate)
    {
        const auto power = spectrumOf (s);
        const auto best = (size_t) std::distance (power.begin(), std::max_element (power.begin() + 1, power.end()));
        return (double) best * sampleRate / (2.0 * (double) (power.size() - 1));
    }

    // The time from 10 % to 90 % of the hit's first peak, in ms: the
    // envelope is the largest magnitude in each 0.1 ms, its peak the
    // largest within the first 150 ms.
    double attackMs (const Measure::Signal& s, double sampleRate)
    {
        const auto span = std::max<size_t> (1, (size_t) (0.0001 * sampleRate));
        std::vector<double> envelope;
        for (size_t i = 0; i + span <= std::min (s.size(), (size_t) (0.15 * sampleRate)); i += span)
            envelope.push_back (Measure::peak (s, i, i + span));
        const auto top = *std::max_element (envelope.begin(), envelope.end());
        const auto reach = [&] (double share)
        {
            return (double) std::distance (envelope.begin(), std::find_if (envelope.begin(), envelope.end(), [&] (double e)
                                                                           {
                                                                               return e >= share * top;
                                                                           }));
        };
        return (reach (0.9) - reach (0.1)) * (double) span / sampleRate * 1000.0;
    }
} // namespace

// From its dark end to its bright end, the hat's tone moves its centroid from
// below 5 kHz to above 12.5 kHz (at 48 kHz: its top end is the hat as it
// always was, white noise above 500 Hz, whose centroid lies near a quarter
// of the rate), step by step, at every rate.
TEST (Timbre, HiHatToneSpansDarkToBrightAtEveryRate)
{
    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        double previous = 0.0;
        std::cout << "HiHat Tone at " << sampleRate << " Hz:";
        for (const auto tone : { 0.0f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f })
        {
            const auto centroid = Measure::spectralCentroid (spectrumOf (slice (hit (42, { { "HIHAT_TONE", tone } }, sampleRate, 0.2), sampleRate, 0.0, 0.15)), sampleRate);
            std::cout << "  " << tone << ": " << juce::String (centroid / 1000.0, 2) << " kHz";
            EXPECT_GT (centroid, previous) << "tone " << tone << " at " << sampleRate;
            if (tone == 0.0f)
            {
                EXPECT_LE (centroid, 5000.0) << sampleRate;
            }
            if (tone == 1.0f && sampleRate == 48000.0)
            {
                EXPECT_GE (centroid, 12500.0);
            }
            previous = centroid;
        }
        std::cout << "\n";
    }
}

// The wood block's attack reaches a click's (10 % to 90 % of its first
// peak within 1 ms) and its default is the 50 ms it always had; its pitch
// lifts the strongest partial to a clave's once the body is taken out.
TEST (Timbre, WoodBlockClicksAndReachesAClavesPitch)
{
    const auto sampleRate = 48000.0;
    struct Case
    {
        float attack;
        double lowestMs, highestMs;
    };
    for (const auto& c : { Case { 0.0005f, 0.0, 1.0 }, Case { 0.005f, 2.5, 5.0 }, Case { 0.05f, 30.0, 50.0 } })
    {
        const auto ms = attackMs (hit (43, { { "WOOD_ATTACK", c.attack }, { "WOOD_REVERB", 0.0f } }), sampleRate);
        std::cout << "Wood Attack " << c.attack * 1000.0f << " ms: 10 % to 90 % in " << juce::String (ms, 2) << " ms\n";
        EXPECT_GE (ms, c.lowestMs) << c.attack;
        EXPECT_LE (ms, c.highestMs) << c.attack;
    }

    struct PitchCase
    {
        float pitch, body;
        double lowestHz, highestHz;
    };
    // (With its body, the lower partial is the stronger.)
    for (const auto& c : { PitchCase { 0.0f, 0.0f, 480.0, 580.0 }, PitchCase { 12.0f, 0.0f, 980.0, 1150.0 },
                           PitchCase { 30.0f, 0.0f, 2700.0, 3300.0 }, PitchCase { 30.0f, 1.0f, 650.0, 850.0 } })
    {
        const auto hz = strongestPartialHz (slice (hit (43, { { "WOOD_PITCH", c.pitch }, { "WOOD_BODY", c.body }, { "WOOD_ATTACK", 0.0005f }, { "WOOD_DECAY", 0.08f } }), sampleRate, 0.0, 0.1), sampleRate);
        std::cout << "Wood Pitch +" << c.pitch << " st, Body " << c.body * 100.0f << " %: strongest partial at " << juce::roundToInt (hz) << " Hz\n";
        EXPECT_GE (hz, c.lowestHz) << c.pitch;
        EXPECT_LE (hz, c.highestHz) << c.pitch;
    }
}

// With a body set, the kick's pitch comes to rest there: 100 ms after the
// hit it is within 3 % of any body from 40 to 70 Hz, wherever it started
// (the note's own pitch, or a start lifted so far that its first cycle is
// above 140 Hz); off, it falls on.
TEST (Timbre, KickPitchComesToRestAtItsBody)
{
    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (const auto start : { 0.0f, 14.0f, 24.0f })
            for (const auto body : { 40.0f, 55.0f, 70.0f })
            {
                const auto out = hit (36, { { "KICK_NOTE", 36.0f }, { "KICK_START", start }, { "KICK_BODY", body }, { "KICK_DECAY", 0.5f } }, sampleRate);
                const auto first = Measure::frequencyOverCycles (out, 0, 1, sampleRate);
                const auto later = Measure::frequencyOverCycles (out, (size_t) (0.1 * sampleRate), 2, sampleRate);
                if (sampleRate == 48000.0)
                    std::cout << "Kick Start +" << start << " st, Body " << body << " Hz: first cycle " << juce::String (first, 1) << " Hz, at 100 ms " << juce::String (later, 2) << " Hz\n";
                EXPECT_NEAR (later, body, body * 0.03) << "start " << start << " at " << sampleRate;
                if (start == 24.0f)
                {
                    EXPECT_GT (first, 140.0) << sampleRate;
                }
            }

    // Off: the pitch falls with the level, far below where a body would hold it.
    const auto off = hit (36, { { "KICK_NOTE", 36.0f }, { "KICK_DECAY", 0.5f } });
    EXPECT_LT (Measure::frequencyOverCycles (off, (size_t) (0.3 * 48000.0), 1, 48000.0), 40.0);
}

// The click adds energy at 2 to 6 kHz in the kick's first 10 ms and none
// after them.
TEST (Timbre, KickClickIsBrightAndOnlyAtTheStart)
{
    const auto sampleRate = 48000.0;
    const auto plain = hit (36, { { "KICK_CLICK", 0.0f } });
    for (const auto click : { 0.3f, 1.0f })
    {
        const auto clicked = hit (36, { { "KICK_CLICK", click } });
        const auto early = bandEnergy (slice (clicked, sampleRate, 0.0, 0.01), sampleRate, 2000.0, 6000.0) / bandEnergy (slice (plain, sampleRate, 0.0, 0.01), sampleRate, 2000.0, 6000.0);
        const auto late = bandEnergy (slice (clicked, sampleRate, 0.01, 0.2), sampleRate, 2000.0, 6000.0) / bandEnergy (slice (plain, sampleRate, 0.01, 0.2), sampleRate, 2000.0, 6000.0);
        std::cout << "Kick Click " << click * 100.0f << " %: 2 to 6 kHz in the first 10 ms x" << juce::String (early, 1) << ", after them x" << juce::String (late, 3) << "\n";
        EXPECT_GT (early, 10.0) << click;
        EXPECT_LT (std::abs (10.0 * std::log10 (late)), 1.0) << click;
        EXPECT_TRUE (Measure::allFinite (clicked));
    }
}

// The snare's tone brings in its wires: the share of its energy above
// 2 kHz after the first 20 ms rises from what it was to at least 0.15.
TEST (Timbre, SnareToneBringsInBrightWires)
{
    const auto sampleRate = 48000.0;
    double previous = -1.0, highest = 0.0;
    std::cout << "Snare Tone, share above 2 kHz after 20 ms:";
    for (const auto tone : { 0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 1.0f })
    {
        const auto share = Measure::bandShare (spectrumOf (slice (hit (38, { { "SNARE_TONE", tone } }), sampleRate, 0.02, 0.3)), sampleRate, 2000.0, 24000.0);
        std::cout << "  " << tone << ": " << juce::String (share, 3);
        EXPECT_GT (share, previous) << tone;
        if (tone == 0.0f)
        {
            EXPECT_LT (share, 0.05);
        }
        previous = share;
        highest = std::max (highest, share);
    }
    std::cout << "\n";
    EXPECT_GE (highest, 0.15);
}
