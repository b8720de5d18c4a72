#pragma once

#include "State/PlayerSetup.h"

#include "RenderJob.h"

// A picture of a render: the waveform above a spectrogram, on one time axis,
// with a marker and a letter at every drum hit. Drawn with JUCE's graphics.
namespace Plot
{
    juce::Image draw (const juce::AudioBuffer<float>& audio, const std::vector<TimedEvent>& events, double sampleRate);

    // One kit's drums, each hit alone (kick to cymbal, the toms by the mid tom).
    struct KitHits
    {
        juce::String name;
        std::array<juce::AudioBuffer<float>, PlayerSetup::numDrums> hits; // kick to cymbal (the mid tom)
    };

    // A grid: a row per kit, a column per drum, each cell the hit's waveform
    // above its spectrum, so kits can be compared at a glance.
    juce::Image drawKits (const std::vector<KitHits>& kits, double sampleRate);

    // A sample pack on one sheet: a row per drum, a column per velocity
    // layer, each one-shot's waveform on a shared time axis, with its file name.
    juce::Image drawPack (const std::vector<std::pair<juce::String, const juce::AudioBuffer<float>*>>& shots, size_t layers, double sampleRate);

    // Writes the picture into file (a temporary one, perhaps); messages name
    // shownAs. Returns an error message, or empty.
    juce::String writePng (const juce::Image& image, const juce::File& file, const juce::File& shownAs);
} // namespace Plot
