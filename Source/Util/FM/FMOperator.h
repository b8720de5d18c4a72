#pragma once

#include <juce_dsp/juce_dsp.h>

#include <list>

#include "Util/FM/FMSignal.h"

// A phase-modulation operator: a phase accumulator at base frequency × ratio
// × pitch, whose waveform argument is offset by the summed output of its
// modulators (in radians). Operators form trees: setFrequency and prepare on
// the root reach every operator below it.
//
// Ownership: an operator owns its FMSignal and every modulator handed to
// addModulator (which must come from new); they die with it.
class FMOperator
{
public:
    FMOperator (float ratio, float amplitude, FMSignalFunction function);

    // Deep copies: the whole modulator tree is copied, nothing is shared.
    FMOperator (FMOperator& other);
    FMOperator& operator= (const FMOperator& other);
    ~FMOperator();

    // For a modulator, the amplitude is its peak phase deviation in radians.
    void setAmplitude (float newAmplitude);
    float getAmplitude() const noexcept { return static_cast<float> (amplitude); }
    void setRatio (float newRatio) noexcept
    {
        ratio = newRatio;
        updateIncrement();
    }
    void setFrequency (float hz);
    void setSignal (FMSignalFunction function) noexcept { signal->setFunction (function); }
    void addModulator (FMOperator* modulator);

    // Zeroes this operator's phase only; modulators run on.
    void reset() noexcept { phase.reset(); }

    // Stores the spec and zeroes the phases of the whole tree.
    void prepare (juce::dsp::ProcessSpec& newSpec);

    // The next sample; pitch multiplies the frequency (1 nominal, 0 holds
    // the phase, never negative). Audio thread: allocates nothing.
    float nextSample (float pitch) noexcept;

private:
    // The phase increment at pitch 1, kept as the same product of doubles
    // that each sample would otherwise make.
    void updateIncrement() noexcept { increment = static_cast<double> (step) * frequency * ratio; }

    juce::dsp::ProcessSpec spec {};
    float step = 0.0f; // radians per sample at 1 Hz, from the spec's rate
    juce::dsp::Phase<float> phase;
    std::list<FMOperator*> modulators;
    double frequency = 0.0;
    double ratio;
    double increment = 0.0;
    double amplitude;
    FMSignal* signal;

    JUCE_LEAK_DETECTOR (FMOperator)
};
