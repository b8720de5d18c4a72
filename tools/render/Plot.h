#pragma once

#include "RenderJob.h"

// A picture of a render: the waveform above a spectrogram, on one time axis,
// with a marker and a letter at every drum hit. Drawn with JUCE's graphics.
namespace Plot
{
    juce::Image draw (const juce::AudioBuffer<float>& audio, const std::vector<TimedEvent>& events, double sampleRate);

    // Returns an error message, or empty.
    juce::String writePng (const juce::Image& image, const juce::File& file);
} // namespace Plot
