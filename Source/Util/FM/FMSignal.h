#pragma once

#include <juce_core/juce_core.h>

// The waveform an operator evaluates. Values outside 0..3 evaluate to 0.
enum FMSignalFunction : juce::int32
{
    Sine = 0,
    Square = 1,
    Noise = 2,
    Saw = 3
};

// One operator's waveform: turns a phase argument in radians into a sample.
// Each signal owns its own noise generator; generators are never shared.
// Construction, copy, assignment and destruction each write a line to
// standard output ("New FMSignal", "Copy FM Signal", "Assign FM Signal",
// "Delete FM Signal"); eval never writes.
class FMSignal
{
public:
    FMSignal();
    FMSignal (FMSignal& other);
    FMSignal& operator= (const FMSignal& other);
    ~FMSignal();

    void setFunction (FMSignalFunction newFunction) noexcept { function = newFunction; }

    // Audio thread: one branch, at most one generator step, no allocation.
    // Inline: every operator calls it for every sample.
    float eval (float argument) noexcept
    {
        switch (function)
        {
            case Sine:
                return std::sin (argument);
            case Square:
                return argument < 0.0f ? -1.0f : 1.0f;
            case Noise:
                return static_cast<float> (2.0 * random->nextDouble() - 1.0);
            case Saw:
                return argument / juce::MathConstants<float>::pi;
            default:
                return 0.0f;
        }
    }

    // Reproducible noise. After seedNewSignals (seed), every FMSignal built
    // afterwards seeds its generator from the seed and a running count, so
    // the same seed and the same order of construction give the same noise
    // (offline renders, tests). unseedNewSignals() returns to the default,
    // a randomly seeded generator per signal.
    static void seedNewSignals (juce::int64 seed) noexcept;
    static void unseedNewSignals() noexcept;

    // A seed's bits spread over all 64 (SplitMix64's finaliser), for any
    // juce::Random seeded from a number a person gives: neighbouring seeds
    // give unrelated generator states, and a small seed does not draw 0
    // first, as JUCE's generator seeded with it directly does.
    static juce::int64 spreadSeed (juce::int64 seed) noexcept;

private:
    static juce::Random* makeGenerator();

    FMSignalFunction function = Sine;
    juce::Random* random = nullptr;
};
