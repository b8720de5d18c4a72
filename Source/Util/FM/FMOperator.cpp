/*
 * Builds, copies and runs trees of phase-modulation operators. A request for a sample recurses
 * depth first: the modulators' outputs are summed, the sum shifts this operator's phase argument,
 * and the signal's value there is scaled by the amplitude. prepare must come before the first
 * sample, since it supplies the sample rate; setFrequency may come before or after it, as both
 * recompute the increment.
 */
#include "Util/FM/FMOperator.h"

FMOperator::FMOperator (float newRatio, float newAmplitude, FMSignalFunction function)
    : ratio (newRatio)
    , amplitude (newAmplitude)
    , signal (new FMSignal())
{
    signal->setFunction (function);
}

// The phase is not taken from the source, so the copy starts at phase zero.
FMOperator::FMOperator (FMOperator& other)
    : spec (other.spec)
    , step (other.step)
    , frequency (other.frequency)
    , ratio (other.ratio)
    , increment (other.increment)
    , amplitude (other.amplitude)
    , signal (new FMSignal (*other.signal))
{
    for (auto* modulator : other.modulators)
        modulators.push_back (new FMOperator (*modulator));
}

FMOperator& FMOperator::operator= (const FMOperator& other)
{
    // Assigning a tree to itself would append copies of its own modulators
    // while walking them; there is nothing to copy.
    if (&other == this)
        return *this;

    ratio = other.ratio;
    amplitude = other.amplitude;
    frequency = other.frequency;
    spec = other.spec;
    step = other.step;
    increment = other.increment;
    *signal = *other.signal;

    for (auto* modulator : other.modulators)
        modulators.push_back (new FMOperator (*modulator));

    return *this;
}

FMOperator::~FMOperator()
{
    for (auto* modulator : modulators)
        delete modulator;

    delete signal;
}

void FMOperator::setAmplitude (float newAmplitude)
{
    jassert (newAmplitude >= 0.0f);
    jassert (newAmplitude <= 1.0f);
    amplitude = newAmplitude;
}

void FMOperator::setFrequency (float hz)
{
    frequency = hz;
    updateIncrement();

    // Modulators receive the same base frequency and apply their own ratio to it.
    for (auto* modulator : modulators)
        modulator->setFrequency (hz);
}

void FMOperator::addModulator (FMOperator* modulator)
{
    modulators.push_back (modulator);
}

void FMOperator::prepare (juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    // At 48 kHz step is about 0.000131, so 440 Hz at ratio 2 advances the phase by about 0.115
    // radians per sample.
    step = static_cast<float> (static_cast<double> (juce::MathConstants<float>::twoPi) / spec.sampleRate);
    updateIncrement();
    phase.reset();

    for (auto* modulator : modulators)
        modulator->prepare (newSpec);
}

float FMOperator::nextSample (float pitch) noexcept
{
    jassert (spec.sampleRate > 0.0);

    auto modulation = 0.0f;
    for (auto* modulator : modulators)
        modulation += modulator->nextSample (pitch);

    // advance returns the phase before stepping it, within 0..2π; taking π off centres it, so an
    // unmodulated Saw runs from -1 up towards 1.
    const auto current = phase.advance (static_cast<float> (increment * static_cast<double> (pitch)));
    const auto argument = current + modulation - juce::MathConstants<float>::pi;

    return static_cast<float> (static_cast<double> (signal->eval (argument)) * amplitude);
}
