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

    // The drums' instrument names, kick to wood block, and their files'
    // stem ("kick", ...) as OneShot::drum has it.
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
    // it), an instrument (its samples at sampleFolder + file name, with their
    // powers from drumGizmoPowers), and the MIDI map.
    juce::String drumGizmoKit (const std::vector<Pack::OneShot>& shots, const Info& info, double sampleRate);
    juce::String drumGizmoInstrument (const std::vector<Pack::OneShot>& shots, const std::vector<double>& powers, const Instrument& instrument, const juce::String& sampleFolder);
    juce::String drumGizmoMidimap (const std::vector<Pack::OneShot>& shots);

    // The power DrumGizmo reads for each one-shot, in the order given: the
    // mean square of its first 20 ms (its attack), strictly less for each
    // softer layer of a drum (a layer no quieter than a louder one, as where
    // a kit ignores velocity, is stated 1 % below it), so that DrumGizmo
    // always has a range of powers to pick by velocity from.
    std::vector<double> drumGizmoPowers (const std::vector<Pack::OneShot>& shots, double sampleRate);
} // namespace SamplerKits
