#pragma once

#include "Sequencer/PatternPlayer.h"
#include "Sequencer/PatternStore.h"
#include "Sequencer/SequencerParameters.h"
#include "Transport/GridAligner.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The drum machine inside the plug-in: the bank of patterns, the player,
// the internal clock and the notes that choose patterns.
//
// While PATTERN_PLAY is on, the patterns play when a transport runs: the
// host's, placed by its PPQ position (to the sample where the host gives
// its sample position too), whenever it plays; otherwise the internal
// clock, which the window's Play and Stop run at its own tempo.
// Notes in the chosen octave (72 to 87 by default) choose patterns 1 to 16
// and play no drum, but a drum whose key lies there keeps it.
//
// Kept in the saved state beside the parameters, each only when not its
// default: the bank (a "Patterns" element) when it is not the factory
// bank, the internal tempo and the octave's first note.
class StepSequencer
{
public:
    explicit StepSequencer (juce::AudioProcessorValueTreeState& tree);

    void prepare (double sampleRate, int maximumBlockSize);

    // The block's events with the steps that start in it added: midi
    // itself when no step starts, else a buffer of the sequencer's own,
    // sized in prepare. Notes that choose patterns choose them here. Audio
    // thread.
    juce::MidiBuffer& process (juce::MidiBuffer& midi, int numSamples, juce::AudioPlayHead* playHead,
                               const std::array<int, Pattern::numDrums>& keys) noexcept;

    PatternStore& getPatterns() noexcept { return patterns; }
    const PatternPlayer& getPlayer() const noexcept { return player; }

    // The internal clock (message thread): Play starts it from the first
    // step, Stop stops it; the tempo is 40 to 300 BPM.
    static constexpr double defaultTempo = 120.0, slowestTempo = 40.0, fastestTempo = 300.0;
    void setInternalPlaying (bool shouldPlay) noexcept;
    bool isInternalPlaying() const noexcept { return internalPlaying.load(); }
    void setTempo (double bpm) noexcept;
    double getTempo() const noexcept { return tempo.load(); }

    // The first of the sixteen notes that choose patterns, 0 to 112.
    static constexpr int defaultFirstPatternNote = 72;
    void setFirstPatternNote (int note) noexcept { firstPatternNote = juce::jlimit (0, 127 - 15, note); }
    int getFirstPatternNote() const noexcept { return firstPatternNote.load(); }

    // Tells the host the patterns, the tempo or the pattern notes changed
    // (they are no parameters): hosts that listen mark the session changed.
    void notifyHost();

    // Seeds the steps' chances (renders that repeat).
    void seed (juce::int64 seed) { player.seed (seed); }

    // The state's root properties and element.
    static constexpr const char* tempoProperty = "patternTempo";
    static constexpr const char* firstNoteProperty = "patternNotes";
    static constexpr const char* bankTag = PatternBank::tag;
    void writeTo (juce::ValueTree& state) const;
    void writeBankTo (juce::XmlElement& root) const;
    void readFrom (const juce::ValueTree& state, const juce::XmlElement* bank);

private:
    juce::AudioProcessor& processor;
    SequencerParameters parameters;
    PatternStore patterns;
    PatternPlayer player;
    GridAligner grid; // audio thread
    juce::MidiBuffer steps, own;
    static constexpr size_t ownCapacity = 1 << 18; // bytes: some 25,000 events
    double sampleRate = 48000.0;

    std::atomic<bool> internalPlaying { false }, internalRestart { false };
    std::atomic<double> tempo { defaultTempo };
    std::atomic<int> firstPatternNote { defaultFirstPatternNote };
    double internalPpq = 0.0; // audio thread

    JUCE_DECLARE_NON_COPYABLE (StepSequencer)
};
