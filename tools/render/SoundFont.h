#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A SoundFont 2 (version 2.04) file holding one drum-kit preset: bank 128,
// preset 0, which SF2 players put on MIDI channel 10. Each zone plays one
// sample, unlooped and untransposed, on one key and a range of velocities;
// a stereo sample becomes a linked left/right pair panned hard. Samples are
// 24-bit (16 bits in "smpl", the low 8 in "sm24"). The velocity curves
// that SF2 players apply by default (to level and to a low-pass filter) are
// switched off in every zone, so each layer plays as it was rendered, and
// the longest release lets a note-off leave the one-shot to its own end.
namespace SoundFont
{
    struct Zone
    {
        juce::String name;                               // the sample's name (up to 19 bytes; longer is fitted by fitName)
        const juce::AudioBuffer<float>* audio = nullptr; // one or two channels
        int key = 60;
        int lowVelocity = 0, highVelocity = 127;
        int exclusiveClass = 0; // a choke group: a note of the class ends the class's others; 0: none
    };

    // The name cut to fit a field of this many bytes (UTF-8), without
    // cutting a word: the words that fit, or, when even the first does not,
    // the characters of it that fit.
    juce::String fitName (const juce::String& name, int bytes);

    // The whole file. Every zone's audio must have one or two channels.
    juce::MemoryBlock write (const juce::String& presetName, const std::vector<Zone>& zones, double sampleRate);
} // namespace SoundFont
