/*
 * Sizes and tunes the chain of delay lines and mixers that process() runs in series. Settings
 * reach all ten stages, run or not, so raising the count needs no other call. prepare() resets the
 * wet proportions to those of level 0.5, so a chosen level has to be set after it.
 */
#include "Util/Delay.h"

void Delay::prepare (juce::dsp::ProcessSpec& spec)
{
    for (size_t i = 0; i < maxStages; ++i)
    {
        delayLines[i].prepare (spec);
        mixers[i].prepare (spec);
        delayLines[i].setMaximumDelayInSamples (static_cast<int> (spec.sampleRate));
        mixers[i].setMixingRule (juce::dsp::DryWetMixingRule::balanced);
        mixers[i].setWetMixProportion (0.5f / static_cast<float> (i + 1));
    }
}

void Delay::setDelay (float delayInSamples)
{
    for (auto& line : delayLines)
        line.setDelay (delayInSamples);
}

void Delay::setDelayLevel (float level)
{
    // Level 0.6 gives 0.6, 0.3, 0.2 and so on down the stages.
    for (size_t i = 0; i < maxStages; ++i)
        mixers[i].setWetMixProportion (static_cast<float> (static_cast<double> (level) / static_cast<double> (1 + i)));
}

void Delay::setFeedback (int count)
{
    numStages = juce::jmax (1, juce::jmin (count, maxStages));
}

void Delay::reset() noexcept
{
    for (size_t i = 0; i < maxStages; ++i)
    {
        delayLines[i].reset();
        mixers[i].reset();
    }
}

void Delay::Line::prepare (const juce::dsp::ProcessSpec& spec)
{
    jassert (spec.numChannels > 0);
    buffers.resize (spec.numChannels);
    positions.resize (spec.numChannels);
    // Passes the present length back in, which gives newly added channels their storage and clears
    // the line.
    setMaximumDelayInSamples (totalSize - 1);
}

void Delay::Line::setMaximumDelayInSamples (int maxDelayInSamples)
{
    jassert (maxDelayInSamples >= 0);
    // Delays of 0 to the maximum need one slot more than the maximum, as the newest sample takes
    // one too.
    totalSize = juce::jmax (4, maxDelayInSamples + 1);
    for (auto& buffer : buffers)
        buffer.resize ((size_t) totalSize);
    reset();
}

void Delay::Line::setDelay (float newDelayInSamples) noexcept
{
    // As JUCE's DelayLine: limited to the maximum of the moment.
    const auto delay = juce::jlimit (0.0f, (float) (totalSize - 1), newDelayInSamples);
    // 100.25 splits into 100 and 0.25: process() then blends three quarters of the sample 100 back
    // with one quarter of the one before it.
    delayInt = static_cast<int> (std::floor (delay));
    delayFrac = delay - (float) delayInt;
}

void Delay::Line::reset() noexcept
{
    std::fill (positions.begin(), positions.end(), 0);
    for (auto& buffer : buffers)
        std::fill (buffer.begin(), buffer.end(), 0.0f);
}
