#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

// Where a host's transport is, from position messages that may come every
// block, only when the transport changes, or never, and that may hold any
// mix of keys. LV2 hosts work so (time:Position; every key is optional):
// Ardour sends the frame, the speed, the bar and the beat in the bar, the
// time signature and the tempo every cycle but never the running beat; jalv
// sends the same only when JACK's transport starts, stops or moves; MusE
// sends the running beat every cycle.
//
// Between messages the transport goes on from the last one at its speed and
// tempo, counted in frames; a message moves it to where it says. Audio
// thread.
class PositionFollower
{
public:
    // One message's keys, each as the host sent it or absent.
    struct Message
    {
        std::optional<juce::int64> frame; // time:frame
        std::optional<double> speed;      // time:speed, 1 while rolling
        std::optional<juce::int64> bar;   // time:bar, from 0
        std::optional<double> barBeat;    // time:barBeat, beats into the bar
        std::optional<double> beat;       // time:beat, beats from the start
        std::optional<int> beatUnit;      // time:beatUnit (4: a beat is a quarter note)
        std::optional<double> beatsPerBar;
        std::optional<double> bpm;
    };

    explicit PositionFollower (double sampleRate = 48000.0);
    void setSampleRate (double sampleRate);

    // A message at offset samples into the block about to run.
    void receive (const Message& message, int offset) noexcept;

    // The transport at the first sample of the block about to run; nothing
    // until a host has sent a message. The quarter-note position is there
    // when some message gave a musical position (the running beat, or a bar
    // and a beat in it) or a frame and a tempo.
    juce::Optional<juce::AudioPlayHead::PositionInfo> getPosition() const noexcept;

    // The block of numSamples ran: the transport moves on at its speed.
    void advance (int numSamples) noexcept;

private:
    double quartersPerSample() const noexcept { return bpm.value_or (120.0) / 60.0 / sampleRate; }

    double sampleRate;
    bool heard = false;
    double frame = 0.0, speed = 0.0;
    std::optional<double> ppq; // quarter notes at the block's first sample
    std::optional<double> bpm;
    double beatsPerBar = 4.0;
    int beatUnit = 4;
    bool signatureGiven = false;
};
