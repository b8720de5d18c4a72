#pragma once

#include "Pack.h"

#include <variant>

// The pack's one-shots as kits for the two Linux drum programs that read
// neither SFZ nor SoundFont:
//
// - Hydrogen: a drumkit folder (drumkit.xml beside copies of the WAV files,
//   as Hydrogen's drumkit schema has it) and the same folder as a
//   .h2drumkit, the gzipped tar that Hydrogen's import reads. One
//   instrument per drum, its layers as velocity ranges (0 to 1), each
//   played as it was rendered.
// - DrumGizmo: drumkit.xml, an instrument file per drum referring to the
//   pack's WAV files one folder up, and midimap.xml putting the drums on the
//   pack's notes. DrumGizmo picks a sample by the power each one states, so
//   the layers state their measured power, louder layers more.
namespace SamplerKits
{
    struct Info
    {
        juce::String name;        // "Tamborix Dub Echoes"
        juce::String author;      // who made it
        juce::String licence;     // the samples' terms
        juce::String description; // one line
    };

    // The drums' instrument names, by key slot (kick to cymbal, the toms
    // three), and their files' stem ("kick", ...) as OneShot::drum has it.
    struct Instrument
    {
        const char* drum;
        const char* name;
    };
    inline constexpr Instrument instruments[] = {
        { "kick", "Kick" },
        { "snare", "Snare" },
        { "hihat", "Hi-Hat" },
        { "wood", "Wood Block" },
        { "clap", "Clap" },
        { "openhat", "Open Hat" },
        { "lowtom", "Low Tom" },
        { "midtom", "Mid Tom" },
        { "hightom", "High Tom" },
        { "cymbal", "Cymbal" },
    };

    // Hydrogen's drumkit.xml for the one-shots, whose files sit beside it.
    juce::String hydrogenDrumkit (const std::vector<Pack::OneShot>& shots, const Info& info);

    // The velocity range (0 to 1) Hydrogen plays a layer for: its MIDI
    // velocities, with the boundaries between layers halfway between two
    // whole velocities so that no velocity falls on one.
    std::pair<double, double> hydrogenRange (std::pair<int, int> velocities);

    // The files of a .h2drumkit: paths inside the archive and their bytes.
    // Returns the gzipped tar, or an error message.
    struct Entry
    {
        juce::String path;
        const juce::MemoryBlock* data = nullptr; // none: a folder
    };
    std::variant<juce::MemoryBlock, juce::String> tarGz (const std::vector<Entry>& entries);

    // DrumGizmo's files: the kit (instrument files named <drum>.xml beside
    // it), an instrument (its samples from drumGizmoSamples, at sampleFolder
    // + file name), and the MIDI map.
    struct DrumGizmoSample
    {
        size_t shot;       // the one-shot it plays
        juce::String name; // unique within its instrument
        double power;      // what DrumGizmo picks it by
    };
    juce::String drumGizmoKit (const std::vector<Pack::OneShot>& shots, const Info& info, double sampleRate);
    juce::String drumGizmoInstrument (const std::vector<Pack::OneShot>& shots, const std::vector<DrumGizmoSample>& samples, const Instrument& instrument, const juce::String& sampleFolder);
    juce::String drumGizmoMidimap (const std::vector<Pack::OneShot>& shots);

    // The samples DrumGizmo chooses from, so that its choice follows the
    // pack's velocity ranges. DrumGizmo maps a velocity linearly onto the
    // range of an instrument's powers and plays the sample whose power lies
    // nearest; with a layer's measured power that puts the boundaries where
    // the loudness of the layers falls, not where the ranges do. So each
    // layer is stated at a place on that line, chosen so that the point
    // halfway between two neighbouring layers is the boundary between their
    // velocity ranges, with the layers as far apart as that allows (the
    // farther, the less DrumGizmo's preference for a sample not just played,
    // and its randomness, move a boundary). Two more samples pin the line's
    // ends to velocity 0 and 127: the softest layer again at the bottom and
    // the loudest again at the top. The powers keep the scale of the
    // loudest layer's own (the mean square of its first 20 ms).
    std::vector<DrumGizmoSample> drumGizmoSamples (const std::vector<Pack::OneShot>& shots, double sampleRate);

    // Where each layer of a drum sits on DrumGizmo's line from velocity 0
    // (0) to 127 (1), softest first, for layers answering these velocity
    // ranges (softest first, together 0 to 127).
    std::vector<double> drumGizmoPlaces (const std::vector<std::pair<int, int>>& ranges);
} // namespace SamplerKits
