/*
 * Turns the filter's settings into the coefficients that its per-sample arithmetic reads. Cutoff
 * and resonance pass through smoothers and so arrive gradually, while mode and drive act at once.
 * prepare sets the rate, sizes the per-channel state and then calls reset, which ends the glide
 * that a new rate may have started.
 */
#include "Util/Ladder.h"

// Every setting is made as JUCE's LadderFilter makes it, in the same float
// arithmetic and the same order, so the same calls leave the same state.

Ladder::Ladder()
    : state (2)
{
    setSampleRate (1000.0f); // as JUCE does: prepare sets the real rate
    setResonance (0.0f);
    setDrive (1.2f);

    // setMode returns early when the mode is unchanged, so mode must differ from LPF12 here or A
    // would stay all zeros.
    mode = Mode::LPF24;
    setMode (Mode::LPF12);
}

void Ladder::setMode (Mode newMode) noexcept
{
    if (newMode == mode)
        return;

    switch (newMode)
    {
        case Mode::LPF12:
            // A weights the five points along the ladder: this mode taps the signal after two
            // poles, LPF24 after four. The high-pass and band-pass weights sum to 0, so a steady
            // level cancels out.
            A = { { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f } };
            comp = 0.5f;
            break;
        case Mode::HPF12:
            A = { { 1.0f, -2.0f, 1.0f, 0.0f, 0.0f } };
            comp = 0.0f;
            break;
        case Mode::BPF12:
            A = { { 0.0f, 0.0f, -1.0f, 1.0f, 0.0f } };
            comp = 0.5f;
            break;
        case Mode::LPF24:
            A = { { 0.0f, 0.0f, 0.0f, 0.0f, 1.0f } };
            comp = 0.5f;
            break;
        case Mode::HPF24:
            A = { { 1.0f, -4.0f, 6.0f, -4.0f, 1.0f } };
            comp = 0.0f;
            break;
        case Mode::BPF24:
            A = { { 0.0f, 0.0f, 1.0f, -2.0f, 1.0f } };
            comp = 0.5f;
            break;
        default:
            jassertfalse;
            break;
    }

    for (auto& a : A)
        a *= 1.2f;

    mode = newMode;
    // The old mode's state is cleared, so changing mode cuts off whatever was still ringing.
    reset();
}

void Ladder::setCutoffFrequencyHz (float newCutoff) noexcept
{
    jassert (newCutoff > 0.0f);
    cutoffFreqHz = newCutoff;
    updateCutoffFreq();
}

void Ladder::setResonance (float newResonance) noexcept
{
    jassert (newResonance >= 0.0f && newResonance <= 1.0f);
    resonance = newResonance;
    updateResonance();
}

void Ladder::setDrive (float newDrive) noexcept
{
    jassert (newDrive >= 1.0f);
    drive = newDrive;
    // Gain falls as drive rises, offsetting part of the added level: drive 1 gives about 1.0006,
    // drive 1.2 about 0.767.
    gain = std::pow (drive, -2.642f) * 0.6103f + 0.3903f;
    drive2 = drive * 0.04f + 0.96f;
    gain2 = std::pow (drive2, -2.642f) * 0.6103f + 0.3903f;
}

void Ladder::prepare (const juce::dsp::ProcessSpec& spec)
{
    setSampleRate ((float) spec.sampleRate);
    state.resize (spec.numChannels);
    reset();
}

void Ladder::reset() noexcept
{
    for (auto& s : state)
        s.fill (0.0f);

    cutoffTransformSmoother.setCurrentAndTargetValue (cutoffTransformSmoother.getTargetValue());
    scaledResonanceSmoother.setCurrentAndTargetValue (scaledResonanceSmoother.getTargetValue());
}

void Ladder::setSampleRate (float newValue) noexcept
{
    jassert (newValue > 0.0f);
    // The negative factor keeps exp (cutoff * scaler) between 0 and 1: 1000 Hz at 48 kHz gives exp
    // (-0.131), about 0.877.
    cutoffFreqScaler = (float) (-2.0 * juce::MathConstants<double>::pi) / newValue;

    constexpr float smootherRampTimeSec = 0.05f;
    // The ramp is counted in samples, 2400 at 48 kHz, so it has to be set again for each rate.
    cutoffTransformSmoother.reset (newValue, smootherRampTimeSec);
    scaledResonanceSmoother.reset (newValue, smootherRampTimeSec);

    // The same cutoff in Hz needs a new coefficient once the scaler has changed.
    updateCutoffFreq();
}
