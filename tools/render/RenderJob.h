#pragma once

#include "PluginProcessor.h"

#include <array>
#include <optional>

// Limits the renderer accepts.
namespace RenderLimits
{
    constexpr double minSampleRate = 22050.0, maxSampleRate = 192000.0;
    constexpr int minBlockSize = 1, maxBlockSize = 8192;
    constexpr double maxTailSeconds = 60.0;
    constexpr double maxAutoTailSeconds = 60.0;
    constexpr double defaultMaxLengthSeconds = 4.0 * 3600.0;
    constexpr double maxPlotSeconds = 600.0; // a picture of a longer render is not readable
} // namespace RenderLimits

// One offline render: what to play, with which settings, into which file.
// Filled from the command line (Options.cpp), carried out by Renderer.cpp.
struct RenderJob
{
    juce::File midiFile; // none: the built-in demo groove
    int demo = 1;        // --demo: which one, 1 (the first four drums) or 2 (all eight)
    juce::File outputFile { juce::File::getCurrentWorkingDirectory().getChildFile ("tamborix.wav") };
    juce::File stemsFolder;  // none: no stems; else mix.wav and a file per drum there, instead of -o
    juce::File plotFile;     // none: no picture
    juce::File kitsPlotFile; // none: no picture of the kits
    juce::File packFolder;   // none: no sample pack
    bool forcePack = false;  // write the pack into a folder that holds files
    int layers = 4;          // velocity layers of the pack, 1 to 8
    juce::File stateToLoad;  // none: the defaults
    juce::File stateToSave;  // none: not saved
    double sampleRate = 48000.0;
    int blockSize = 512;
    int channels = 2;
    bool floatOutput = false;                                        // 32-bit float instead of 24-bit
    std::optional<juce::int64> musicEnd;                             // where the music ends, in samples (a pattern's last bar): the render lasts exactly until there, then the tail; none: just past the last event
    std::optional<double> tailSeconds;                               // none: until every voice and the global chain sleep, at most maxAutoTailSeconds
    double maxLengthSeconds = RenderLimits::defaultMaxLengthSeconds; // longest render accepted
    std::optional<juce::int64> seed;
    std::optional<SoundSlots::Slot> sound;                                        // --sound a|b; none: the state's live sound
    juce::String kitName;                                                         // none: no kit
    juce::String kitDescription;                                                  // the kit's own line, once it is found
    std::vector<std::pair<size_t, juce::String>> takes;                           // --take DRUM=KIT (drum 0 to 7), in order, after the kit
    std::vector<Rolls::Scope> rolls;                                              // --roll, in order, after the takes
    std::optional<float> rollAmount;                                              // --amount; none: the state's
    std::vector<std::pair<juce::String, float>> settings;                         // --set ID=VALUE, in order, after the rolls
    std::optional<int> pattern;                                                   // --pattern N (0 to 15 here, 1 to 16 on the command line): render it, not MIDI
    int bars = 4;                                                                 // --bars: how long the pattern plays
    std::optional<double> tempo;                                                  // --tempo BPM; none: the state's
    std::optional<std::pair<int, int>> humanise;                                  // --humanise MS,PERCENT for every pattern; none: the patterns' own
    juce::File patternsFile;                                                      // --patterns: a bank to play from; none: the state's
    juce::File midiToExport;                                                      // --export-midi: the pattern's notes as a MIDI file
    std::array<std::optional<PlayerSetup::Output>, PlayerSetup::numDrums> routes; // --route DRUM=own|mix, kick to cymbal; none: as the state says
    std::optional<PlayerSetup::KeyMap> keyMap;                                    // --keys gm|tamborix; none: as the state says
    std::array<std::optional<int>, PlayerSetup::numKeys> keys;                    // --key DRUM=NOTE by key slot, after --keys; none: as the map or state says
    bool listParameters = false;
    bool listKits = false;
    bool benchmark = false;
    int rollStatistics = 0; // rolls per scope and amount to measure; 0: none
    bool quiet = false;
    bool version = false;
};

// A MIDI event at an exact sample position of the render.
struct TimedEvent
{
    juce::int64 sample;
    juce::MidiMessage message;
};
