#pragma once

#include "Sequencer/Humanise.h"
#include "Sequencer/Timeline.h"
#include "Util/FM/FMSignal.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

// Plays the patterns on the audio thread: for each block, the steps that
// start in it become note-ons on their drums' keys at their samples, added
// to the block's MIDI so that they take exactly the path a played note
// takes.
//
// Where the steps fall comes from the transport's position at the block's
// first sample (the host's PPQ, or the internal clock's), never from a count
// of samples: a loop, a jump or a new tempo plays from the right step. Step
// 0 of the first pattern falls on position 0, a bar's start; the patterns
// follow their chain from there. A pattern chosen (by the parameter or a
// note) takes over where the playing one ends.
//
// A block covers the positions whose nearest sample lies in it; while the
// transport runs on, each block covers from exactly where the last one
// stopped, so no step is played twice or lost at a block's edge, whatever
// the tempo.
//
// A humanised step may play up to 20 ms before its place on the grid: while
// any pattern is humanised, the patterns are read that far ahead of the
// block, and the hits that play after it wait for the block they fall in.
class PatternPlayer
{
public:
    struct Transport
    {
        bool playing = false;
        double ppq = 0.0; // at the block's first sample
        double bpm = 120.0;
    };

    void prepare (double sampleRate);

    // The generators that draw the steps' chances and their humanising: the
    // same seed, the same steps played where and how they were.
    // (The seed is spread first: JUCE's generator, seeded with a small
    // number, draws 0 first, so the first step left to chance would always
    // play.)
    void seed (juce::int64 seed);

    // A pattern chosen by a note, 0 to 15: it plays from the end of the one
    // playing.
    void choose (int pattern) noexcept;

    // Adds the block's steps to midi (which must have room for them).
    // selected: the pattern parameter's choice, 0 to 15.
    void process (const PatternBank& bank, int selected, const Transport& transport, int numSamples,
                  const Pattern::Keys& keys, juce::MidiBuffer& midi, unsigned audibleDrums = ~0u) noexcept;

    // The pattern and the step (played or empty) the last block ended in,
    // for the window's light; -1 while stopped. Any thread.
    int getPlayingPattern() const noexcept { return playingPattern.load (std::memory_order_relaxed); }
    int getPlayingStep() const noexcept { return playingStep.load (std::memory_order_relaxed); }

private:
    void start (int pattern) noexcept;

    double sampleRate = 48000.0;
    double recoveryWindow = 96.0;   // samples: 2 ms
    double samplesSinceHit = 1.0e9; // from the last step played to the last block's end
    Timeline::Draws chance, humaniseRandom;
    Timeline::Chances chances; // audio thread
    Humanise humanise;         // audio thread

    // Humanised hits found in an earlier block that play in a later one, in
    // the order they were found.
    struct Waiting
    {
        double ppq;
        int drum, tom, velocity;
    };
    std::array<Waiting, 256> waiting {};
    size_t numWaiting = 0;

    bool running = false;
    double nextFrom = 0.0;     // where the next block starts covering, if the transport runs on
    double nextReadFrom = 0.0; // where it starts reading the patterns (ahead of nextFrom by the lead)
    double nextPpq = 0.0;      // the position the next block should start at
    Timeline::Anchor anchor;
    int lastSelected = -1;
    std::atomic<int> chosen { -1 };
    int pending = -1;

    std::atomic<int> playingPattern { -1 }, playingStep { -1 };
};
