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
