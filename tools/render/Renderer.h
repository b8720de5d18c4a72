#pragma once

#include "RenderJob.h"

#include <array>
#include <functional>
#include <variant>

// The render itself, through the processor exactly as a host drives it:
// prepareToPlay, then processBlock in blocks of the job's size, each with the
// MIDI events that fall in it at their sample positions.
namespace Renderer
{
    // A processor with the job's seed, saved state, kit and --set values
    // applied, in that order, or an error message naming what is wrong.
    std::variant<std::unique_ptr<TamborixAudioProcessor>, juce::String> makeProcessor (const RenderJob& job);

    // Renders the events and the job's tail after the last one. progress
    // (0..1) is called now and then when given.
    juce::AudioBuffer<float> render (TamborixAudioProcessor& processor, const std::vector<TimedEvent>& events,
                                     const RenderJob& job, const std::function<void (double)>& progress = {});

    // Writes the WAV (24-bit, or 32-bit float) through a temporary file, so a
    // failed write leaves nothing behind. Returns an error message, or empty.
    juce::String writeWav (const juce::AudioBuffer<float>& audio, const RenderJob& job);

    // Writes the processor's state block. Returns an error message, or empty.
    juce::String saveState (TamborixAudioProcessor& processor, const juce::File& file);

    // One line per parameter: ID, name, range and default, in host order.
    juce::String parameterListing();

    // One line per kit, factory kits then user kits: its name, a tab, its
    // description.
    juce::String kitListing();

    // Each factory kit's four drums, each hit alone at full velocity and
    // rendered for a second in mono, with the job's rate and seed.
    std::vector<std::pair<juce::String, std::array<juce::AudioBuffer<float>, 4>>> renderKitHits (const RenderJob& job);

    // True when a kit of this name exists (the same name, or the same but
    // for case).
    bool hasKit (const juce::String& name);
} // namespace Renderer
