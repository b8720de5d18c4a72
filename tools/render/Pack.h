#pragma once

#include "RenderJob.h"

#include <functional>

// A sample pack of the job's sound (its kit, state and settings): each drum
// rendered alone, as a one-shot per velocity layer, through the whole
// processor (the global chain stays on); 24-bit WAV files named after what
// they hold (kick_v127.wav, ...), an SFZ instrument and a SoundFont 2 file
// that map them to the drums' notes and velocities, a Hydrogen drumkit and a
// DrumGizmo kit (SamplerKits.h), and a README.txt.
namespace Pack
{
    // The layers' velocities, loudest first: 127, 100, 70, 40 for four.
    std::vector<int> layerVelocities (int layers);

    // The velocity range each layer answers, loudest first: together they
    // cover 0 to 127 without a gap or an overlap.
    std::vector<std::pair<int, int>> velocityRanges (const std::vector<int>& velocities);

    // -90 dBFS: a one-shot ends where it falls below this for good, plus a
    // 10 ms fade.
    constexpr float endLevel = 3.1622777e-5f;
    constexpr double fadeSeconds = 0.01;

    struct OneShot
    {
        juce::String drum; // by key slot: "kick", "snare", ..., "lowtom", "midtom", "hightom", "cymbal"
        int note = 0;
        int velocity = 0;
        std::pair<int, int> plays; // the velocities this layer answers (see velocityRanges)
        int chokeGroup = 0;        // its drum's, 1 to 4; 0: none
        juce::AudioBuffer<float> audio;
        juce::String fileName() const { return drum + "_v" + juce::String (velocity) + ".wav"; }
    };

    // Renders every one-shot. progress (0..1) is called after each.
    std::vector<OneShot> render (const RenderJob& job, const std::function<void (double)>& progress = {});

    // The files the pack will write, by their paths inside its folder ("/"
    // between folders): the one-shots, SFZ, SoundFont and README, and the
    // Hydrogen and DrumGizmo kits in subfolders.
    std::vector<juce::String> fileNames (const RenderJob& job);

    // The SoundFont preset's name: "Tamborix" and the kit's name, fitted to
    // the format's 19 bytes without cutting a word.
    juce::String soundFontName (const RenderJob& job);

    // What the user should know of this export, beyond the files: a line
    // each (a rate above 48 kHz, which players resample).
    juce::StringArray notes (const RenderJob& job);

    // The files an earlier pack wrote into folder, by its own listing (or,
    // for packs from before the listing, its README): names of plain files
    // right in the folder, nothing else.
    std::vector<juce::String> earlierPack (const juce::File& folder);

    // Why the pack cannot go into job.packFolder, or empty: it must be a
    // writable folder that is empty (any folder with --force), or a missing
    // one in a writable folder.
    juce::String checkFolder (const RenderJob& job);

    // Writes the pack into job.packFolder: into a fresh hidden folder first,
    // then moved in whole, or file by file into an existing folder after the
    // earlier pack's files (and only those) are taken out. So no
    // half-written file is left, and no pack is mixed with another. The
    // folder must be missing or empty, unless job.forcePack. Returns an
    // error message, or empty.
    // clipped gets a note for each one-shot with samples beyond full scale
    // (its 24-bit file clips them).
    juce::String write (const std::vector<OneShot>& shots, const RenderJob& job, juce::StringArray& clipped);

    // The SFZ instrument's text for the one-shots.
    juce::String sfz (const std::vector<OneShot>& shots, const RenderJob& job);
} // namespace Pack
