#pragma once

#include <juce_dsp/juce_dsp.h>

#include "Util/FM/FMOperator.h"

// A struck-drum tone from two operators: the tone under a decaying amplitude
// envelope ((1 - t/decay)^shape) and the impact under a shorter squared one.
// Each envelope also scales its operator's pitch, so the tone sweeps down as
// it fades; or the tone's pitch comes to rest at a set fraction of its start
// (setPitchRest). Envelope lengths are fixed at noteOn; a note always runs to
// the end of its envelopes. Past their end the operators are not run: a held
// pitch gives them nothing to do, and their noise waits for the next note.
//
// Owns both operators (and through them their modulators).
class DrumOscillator
{
public:
    DrumOscillator (FMOperator* tone, FMOperator* impact);
    ~DrumOscillator();

    // Stores the sample rate and zeroes both operator trees' phases.
    void prepare (juce::dsp::ProcessSpec& newSpec);

    void noteOn() noexcept;
    void noteOff() noexcept {}
    void reset() noexcept;

    void setFrequency (float hz);
    void setDecay (float seconds) noexcept { decay = seconds; }             // from the next noteOn
    void setImpactDecay (float seconds) noexcept { impactDecay = seconds; } // from the next noteOn
    void setDecayShape (float exponent) noexcept { decayShape = exponent; }
    void setVelocity (float newVelocity) noexcept { velocity = newVelocity; }
    void setPitchEnvelope (bool on) noexcept { pitchEnvelope = on; }

    // From the next noteOn: the tone's pitch starts at the set frequency and
    // falls to restRatio times it, exponentially with a time constant of
    // sweepSeconds, then holds while the tone fades. A restRatio of 0 (the
    // default) keeps the pitch falling with the level, towards 0 Hz.
    void setPitchRest (float restRatio, float sweepSeconds) noexcept
    {
        pitchRest = juce::jlimit (0.0f, 1.0f, restRatio);
        pitchSweepSeconds = sweepSeconds;
    }

    // For this block's process only: where the impact's raw noise, under the
    // tone's amplitude envelope and the hit's velocity, is also written (one
    // float per sample of the block; none: nowhere). The snare's wires are
    // made of it, so they add no noise source of their own.
    void setNoiseTap (float* destination) noexcept { noiseTap = destination; }

    // True once both envelopes have run out: until the next noteOn the
    // oscillator puts out silence, and its operators stand still.
    bool hasEnded() const noexcept
    {
        return decayPosition >= static_cast<float> (decayLength) && impactPosition >= static_cast<float> (impactLength);
    }

    // The sample, counted from the last noteOn, from which both envelopes
    // have run out (0 before any note).
    juce::int64 silentFrom() const noexcept { return juce::jmax (decayLength, impactLength); }

    // Overwrites every channel of the context's output block with the drum.
    // Audio thread: allocates nothing.
    template <typename ProcessContext>
    void process (const ProcessContext& context) noexcept
    {
        auto& block = context.getOutputBlock();
        const auto numChannels = block.getNumChannels();
        const auto velocityGain = gainOfVelocity (velocity);

        // An impact at amplitude 0 (the hi-hat's) adds nothing: it is not run.
        const auto impactIsSilent = impactOperator->getAmplitude() == 0.0f;

        // The drum goes into the first channel, then is copied to the rest.
        const auto numSamples = block.getNumSamples();
        auto* out = numChannels > 0 ? block.getChannelPointer (0) : nullptr;
        const auto decayEnd = static_cast<float> (decayLength);
        const auto impactEnd = static_cast<float> (impactLength);
        auto decayAt = decayPosition;
        auto impactAt = impactPosition;
        auto sweep = pitchSweep;
        auto* tap = noiseTap;
        const auto impactScale = impactIsSilent ? 0.0f : 1.0f / impactOperator->getAmplitude();
        size_t i = 0;

        for (; i < numSamples && ! (decayAt >= decayEnd && impactAt >= impactEnd); ++i)
        {
            // An envelope past its end is 0, and so is any power of it.
            const auto decayRamp = ramp (decayEnd, decayAt);
            const auto amplitudeEnvelope = decayRamp > 0.0f ? shaped (decayRamp, decayShape) : 0.0f;
            decayAt += 1.0f;

            const auto impactRamp = impactIsSilent ? 0.0f : ramp (impactEnd, impactAt);
            const auto impactEnvelope = impactRamp > 0.0f ? std::pow (impactRamp, 2.0f) : 0.0f;
            impactAt += 1.0f;

            const auto impact = impactIsSilent ? 0.0f : impactOperator->nextSample (pitchEnvelope ? impactEnvelope : 1.0f);
            const auto tonePitch = pitchRest > 0.0f ? pitchRest + (1.0f - pitchRest) * sweep : amplitudeEnvelope;
            sweep *= pitchSweepFactor;
            const auto tone = toneOperator->nextSample (pitchEnvelope ? tonePitch : 1.0f);
            const auto mix = tone * amplitudeEnvelope + impact * impactEnvelope;

            if (out != nullptr)
                out[i] = mix * velocityGain;
            if (tap != nullptr)
                tap[i] = impact * impactScale * amplitudeEnvelope * velocityGain;
        }

        decayPosition = decayAt;
        impactPosition = impactAt;
        pitchSweep = sweep;
        if (tap != nullptr)
            std::fill (tap + i, tap + numSamples, 0.0f);

        for (size_t channel = 1; channel < numChannels; ++channel)
            juce::FloatVectorOperations::copy (block.getChannelPointer (channel), out, static_cast<int> (i));

        // Both envelopes have run out: silence until the next note.
        if (i < numSamples)
            block.getSubBlock (i).clear();
    }

    // A hit's level from its velocity (0 to 1): velocity to the power 1.25.
    static float gainOfVelocity (float hitVelocity) noexcept { return static_cast<float> (std::pow (static_cast<double> (hitVelocity), 1.25)); }

    // x to the power of exponent; powf gives x itself for 1 (checked for every
    // float in 0..1), which is the default and costs nothing this way.
    static float shaped (float x, float exponent) noexcept { return exponent == 1.0f ? x : std::pow (x, exponent); }

private:
    // Falls from 1 at the note's start to 0 after length samples and stays
    // there; a zero length (no note yet) gives 0.
    static float ramp (float length, float position) noexcept
    {
        const auto value = (length - position) / length;
        return value > 0.0f ? value : 0.0f; // NaN, from 0 / 0, gives 0 too
    }

    FMOperator* toneOperator;
    FMOperator* impactOperator;
    juce::dsp::ProcessSpec spec {};
    float decay = 0.25f;
    float decayShape = 2.0f;
    float decayPosition = 0.0f;
    int decayLength = 0;
    bool pitchEnvelope = true;
    float impactDecay = 0.075f;
    float impactPosition = 0.0f;
    int impactLength = 0;
    float velocity = 1.0f;
    float pitchRest = 0.0f;
    float pitchSweepSeconds = 0.015f;
    float pitchSweep = 1.0f;       // how much of the sweep is left, 1 at noteOn
    float pitchSweepFactor = 1.0f; // per sample
    float* noiseTap = nullptr;

    JUCE_DECLARE_NON_COPYABLE (DrumOscillator)
};
