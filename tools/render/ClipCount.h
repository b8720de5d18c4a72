#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// What an integer WAV file loses: its samples beyond full scale (the writer
// clips them to it) and the peak they reached. A float file keeps them all
// and is never counted.
struct ClipCount
{
    juce::int64 clipped = 0;
    float peak = 0.0f;

    void add (const juce::AudioBuffer<float>& block)
    {
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
        {
            const auto* samples = block.getReadPointer (channel);
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                const auto size = std::abs (samples[i]);
                peak = std::max (peak, size);
                clipped += size > 1.0f ? 1 : 0;
            }
        }
    }

    // The note for a file (by its name), or empty when nothing was clipped:
    // "out.wav: 12 samples beyond full scale were clipped (peak +0.26 dBFS)".
    juce::String note (const juce::String& fileName) const
    {
        if (clipped == 0)
            return {};
        return fileName + ": " + juce::String (clipped) + (clipped == 1 ? " sample" : " samples") + " beyond full scale " + (clipped == 1 ? "was" : "were") + " clipped (peak +" + juce::String (juce::Decibels::gainToDecibels (peak), 2) + " dBFS)";
    }
};
