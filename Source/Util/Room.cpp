/*
 * A Freeverb-style reverb, worked in place on one or two channels. Each sample feeds a bank of
 * combs in parallel, their sum runs through all-passes in series, and the result is mixed with the
 * dry signal. setParameters only sets targets for the smoothed values, which the process methods
 * advance sample by sample; the input gain alone changes at once. setSampleRate sizes the delay
 * lines and may allocate, so it belongs outside the audio callback.
 */
#include "Util/Room.h"

namespace
{
    bool isFrozen (float freezeMode) noexcept { return freezeMode >= 0.5f; }
} // namespace

Room::Room()
{
    // Targets come first: setting the rate then resets the smoothed values onto them, so a new
    // room starts at its settings without a ramp.
    setParameters (Parameters());
    setSampleRate (44100.0);
}

void Room::Line::setSize (int size)
{
    if (size != (int) buffer.size())
    {
        buffer.resize ((size_t) juce::jmax (1, size));
        // The old position could lie beyond the end of a shorter buffer.
        index = 0;
    }
}

void Room::setParameters (const Parameters& newParameters) noexcept
{
    const float wetScaleFactor = 3.0f;
    const float dryScaleFactor = 2.0f;

    const float wet = newParameters.wetLevel * wetScaleFactor;
    dryGain.setTargetValue (newParameters.dryLevel * dryScaleFactor);
    // Width shares the wet level between a channel's own side and the other. At a wet level of
    // 0.5, wet is 1.5: width 1 gives 1.5 and 0, width 0 gives 0.75 each, the same wet sound on
    // both sides.
    wetGain1.setTargetValue (0.5f * wet * (1.0f + newParameters.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - newParameters.width));

    // Frozen, nothing new enters, and full feedback without damping keeps what is in the combs
    // going round.
    gain = isFrozen (newParameters.freezeMode) ? 0.0f : 0.015f;

    if (isFrozen (newParameters.freezeMode))
    {
        damping.setTargetValue (0.0f);
        feedback.setTargetValue (1.0f);
    }
    else
    {
        damping.setTargetValue (newParameters.damping * 0.4f);
        // Room sizes 0 to 1 give 0.7 to 0.98. Feedback has to stay below 1 for the tail to die
        // away.
        feedback.setTargetValue (newParameters.roomSize * 0.28f + 0.7f);
    }
}

void Room::setSampleRate (double sampleRate)
{
    jassert (sampleRate > 0);

    // Freeverb's tunings at 44.1 kHz, scaled to the rate.
    static constexpr short combTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
    static constexpr short allPassTunings[] = { 556, 441, 341, 225 };
    // The right channel's lines are longer by this much, which makes the two sides differ although
    // both get the same input.
    constexpr int stereoSpread = 23;
    // Whole-number arithmetic rounds down: at 48 kHz the first comb has 48000 * 1116 / 44100 =
    // 1214 samples.
    const auto intSampleRate = (int) sampleRate;

    for (size_t channel = 0; channel < 2; ++channel)
    {
        const auto spread = channel == 0 ? 0 : stereoSpread;
        for (size_t i = 0; i < numCombs; ++i)
            combs[channel][i].line.setSize ((intSampleRate * (combTunings[i] + spread)) / 44100);
        for (size_t i = 0; i < numAllPasses; ++i)
            allPasses[channel][i].line.setSize ((intSampleRate * (allPassTunings[i] + spread)) / 44100);
    }
    // Resizing keeps old samples, which would sound at the new rate.
    reset();

    const double smoothTime = 0.01;
    for (auto* value : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        value->reset (sampleRate, smoothTime);
}

// Clears the sound but leaves the line positions and smoothed values alone; a silent line reads
// the same from any position.
void Room::reset() noexcept
{
    for (size_t channel = 0; channel < 2; ++channel)
    {
        for (auto& comb : combs[channel])
        {
            std::fill (comb.line.buffer.begin(), comb.line.buffer.end(), 0.0f);
            comb.last = 0.0f;
        }
        for (auto& allPass : allPasses[channel])
            std::fill (allPass.line.buffer.begin(), allPass.line.buffer.end(), 0.0f);
    }
}

void Room::processStereo (float* left, float* right, int numSamples) noexcept
{
    auto& combsL = combs[0];
    auto& combsR = combs[1];
    auto& allPassesL = allPasses[0];
    auto& allPassesR = allPasses[1];

    for (int i = 0; i < numSamples; ++i)
    {
        const float input = (left[i] + right[i]) * gain;
        float outL = 0, outR = 0;

        // Taken once per sample and shared by all combs; taking them inside the loop would run the
        // ramps too fast.
        const float damp = damping.getNextValue();
        const float feedbackLevel = feedback.getNextValue();

        for (size_t j = 0; j < numCombs; ++j)
        {
            outL += combsL[j].process (input, damp, feedbackLevel);
            outR += combsR[j].process (input, damp, feedbackLevel);
        }

        for (size_t j = 0; j < numAllPasses; ++j)
        {
            outL = allPassesL[j].process (outL);
            outR = allPassesR[j].process (outR);
        }

        const float dry = dryGain.getNextValue();
        const float wet1 = wetGain1.getNextValue();
        const float wet2 = wetGain2.getNextValue();

        // The dry sample is read before it is overwritten, and each side uses the other's wet
        // output, so both outputs must be finished first.
        left[i] = outL * wet1 + outR * wet2 + left[i] * dry;
        right[i] = outR * wet1 + outL * wet2 + right[i] * dry;
    }
}

// Uses the first channel's lines only. wetGain1 still depends on the width, so a narrower setting
// also lowers the mono wet level.
void Room::processMono (float* samples, int numSamples) noexcept
{
    auto& combsL = combs[0];
    auto& allPassesL = allPasses[0];

    for (int i = 0; i < numSamples; ++i)
    {
        const float input = samples[i] * gain;
        float output = 0;

        const float damp = damping.getNextValue();
        const float feedbackLevel = feedback.getNextValue();

        for (size_t j = 0; j < numCombs; ++j)
            output += combsL[j].process (input, damp, feedbackLevel);

        for (size_t j = 0; j < numAllPasses; ++j)
            output = allPassesL[j].process (output);

        const float dry = dryGain.getNextValue();
        const float wet1 = wetGain1.getNextValue();

        samples[i] = output * wet1 + samples[i] * dry;
    }
}

// Blocks with any other channel count are left as they are, with an assertion in debug builds.
void Room::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto numSamples = (int) block.getNumSamples();
    if (block.getNumChannels() == 1)
        processMono (block.getChannelPointer (0), numSamples);
    else if (block.getNumChannels() == 2)
        processStereo (block.getChannelPointer (0), block.getChannelPointer (1), numSamples);
    else
        jassertfalse; // one channel or two
}
