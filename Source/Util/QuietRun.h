#pragma once

#include <juce_dsp/juce_dsp.h>

// How long a signal has been quiet, counted in samples and carried from block
// to block, so that a decision to sleep falls on the same sample whatever the
// block sizes. Audio thread: allocates nothing.
namespace QuietRun
{
    // The run of samples at the end of the signal in which every channel is
    // quiet, given the run that ended the previous block.
    template <typename IsQuiet>
    juce::int64 extend (juce::int64 run, const juce::dsp::AudioBlock<float>& block, IsQuiet isQuiet) noexcept
    {
        const auto numSamples = static_cast<juce::int64> (block.getNumSamples());
        juce::int64 lastSounding = -1;

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        {
            const auto* samples = block.getChannelPointer (channel);
            for (auto i = numSamples; --i > lastSounding;)
            {
                if (! isQuiet (samples[i]))
                {
                    lastSounding = i;
                    break;
                }
            }
        }

        return lastSounding < 0 ? run + numSamples : numSamples - 1 - lastSounding;
    }

    // Below the level; a NaN counts as sounding.
    inline auto below (float level) noexcept
    {
        return [level] (float sample)
        {
            return std::abs (sample) < level;
        };
    }

    inline bool isZero (float sample) noexcept { return sample == 0.0f; }
} // namespace QuietRun
