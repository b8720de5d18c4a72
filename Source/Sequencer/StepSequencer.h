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
// bank, the internal tempo, the octave's first note (or "off"), and the
// drums muted and soloed.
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
                               const Pattern::Keys& keys) noexcept;

    PatternStore& getPatterns() noexcept { return patterns; }
    const PatternPlayer& getPlayer() const noexcept { return player; }

    // The internal clock (message thread): Play starts it from the first
    // step, Stop stops it; the tempo is 40 to 300 BPM.
    static constexpr double defaultTempo = 120.0, slowestTempo = 40.0, fastestTempo = 300.0;
    void setInternalPlaying (bool shouldPlay) noexcept;
    bool isInternalPlaying() const noexcept { return internalPlaying.load(); }
    void setTempo (double bpm) noexcept;
    double getTempo() const noexcept { return tempo.load(); }
    // The tempo a MIDI file of the patterns is written at: the host's, once
    // its play head has given one, else the internal clock's.
    double getTempoForFiles() const noexcept { return hostTempo.load() > 0.0 ? hostTempo.load() : tempo.load(); }

    // The first of the sixteen notes that choose patterns, 0 to 112, or
    // patternNotesOff: no note chooses a pattern.
    static constexpr int defaultFirstPatternNote = 72, patternNotesOff = -1;
    void setFirstPatternNote (int note) noexcept { firstPatternNote = note < 0 ? patternNotesOff : juce::jlimit (0, 127 - 15, note); }
    int getFirstPatternNote() const noexcept { return firstPatternNote.load(); }

    // Mute and solo per drum: a muted drum's steps play no note; while any
    // drum is soloed, only the soloed ones play theirs (a mute still
    // holds). A drum's own key plays it all the same. Kept in the state, not
    // in a pattern; no step of the history.
    void setMuted (size_t drum, bool muted) noexcept { setFlag (mutedDrums, drum, muted); }
    void setSoloed (size_t drum, bool soloed) noexcept { setFlag (soloedDrums, drum, soloed); }
    bool isMuted (size_t drum) const noexcept { return (mutedDrums.load() >> drum) & 1u; }
    bool isSoloed (size_t drum) const noexcept { return (soloedDrums.load() >> drum) & 1u; }
    // The drums whose steps play, one bit each (kick the lowest).
    static constexpr unsigned allDrums = (1u << Pattern::numDrums) - 1u;
    unsigned audibleDrums() const noexcept;

    // Whether a clock (the host's or the internal one) ran the patterns in
    // the last block, and when the last block with the internal clock on was
    // (Time::getMillisecondCounter; 0 before the first, and a block at the
    // counter's 0 counts as 1):
    // a window can tell a clock that runs from one nothing drives.
    bool isClockRunning() const noexcept { return clockRunning.load(); }
    juce::uint32 getLastBlockTime() const noexcept { return lastBlockTime.load(); }

    // Tells the host the patterns, the tempo or the pattern notes changed
    // (they are no parameters): hosts that listen mark the session changed.
    void notifyHost();

    // Seeds the steps' chances (renders that repeat).
    void seed (juce::int64 seed) { player.seed (seed); }

    // The state's root properties and element.
    static constexpr const char* tempoProperty = "patternTempo";
    static constexpr const char* firstNoteProperty = "patternNotes";
    static constexpr const char* mutedProperty = "patternMutes";
    static constexpr const char* soloedProperty = "patternSolos";
    static constexpr const char* bankTag = PatternBank::tag;
    void writeTo (juce::ValueTree& state) const;
    void writeBankTo (juce::XmlElement& root) const;
    void readFrom (const juce::ValueTree& state, const juce::XmlElement* bank);

private:
    static void setFlag (std::atomic<unsigned>& flags, size_t drum, bool on) noexcept
    {
        const auto bit = 1u << drum;
        if (on)
            flags.fetch_or (bit);
        else
            flags.fetch_and (~bit);
    }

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
    std::atomic<unsigned> mutedDrums { 0 }, soloedDrums { 0 };
    std::atomic<bool> clockRunning { false };
    std::atomic<double> hostTempo { 0.0 }; // 0: no host has given one
    std::atomic<juce::uint32> lastBlockTime { 0 };
    double internalPpq = 0.0; // audio thread

    JUCE_DECLARE_NON_COPYABLE (StepSequencer)
};
