/*
 * Holds the setup and note start of a drum voice whose samples are made in process(). prepare()
 * has to come before noteOn(), which uses the stored sample rate to turn seconds into envelope
 * lengths.
 */
#include "Util/DrumOscillator.h"

DrumOscillator::DrumOscillator (FMOperator* tone, FMOperator* impact)
    : toneOperator (tone)
    , impactOperator (impact)
{
}

DrumOscillator::~DrumOscillator()
{
    delete toneOperator;
    delete impactOperator;
}

void DrumOscillator::prepare (juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    toneOperator->prepare (newSpec);
    impactOperator->prepare (newSpec);
}

void DrumOscillator::noteOn() noexcept
{
    decayPosition = 0.0f;
    impactPosition = 0.0f;
    decayLength = static_cast<int> (static_cast<double> (decay) * spec.sampleRate);
    impactLength = static_cast<int> (static_cast<double> (impactDecay) * spec.sampleRate);
    pitchSweep = 1.0f;
    // What each sample keeps of the remaining sweep: 0.015 s at 48000 Hz gives exp(-1 / 720).
    // Without a sweep time it is 0, so the pitch rests from the second sample.
    pitchSweepFactor = pitchRest > 0.0f && pitchSweepSeconds > 0.0f
                           ? static_cast<float> (std::exp (-1.0 / (static_cast<double> (pitchSweepSeconds) * spec.sampleRate)))
                           : 0.0f;
    toneOperator->reset();
    impactOperator->reset();
}

void DrumOscillator::reset() noexcept
{
    decayPosition = 0.0f;
    impactPosition = 0.0f;
}

void DrumOscillator::setFrequency (float hz)
{
    toneOperator->setFrequency (hz);
    impactOperator->setFrequency (hz);
}
