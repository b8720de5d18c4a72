/*
 * Carries the host's transport from block to block. receive() overwrites what a message states and
 * keeps the rest, getPosition() derives seconds and bars from that state, and advance() moves it
 * on. The frame and the quarter-note position both refer to the first sample of the coming block,
 * so messages go in before the position is read, and advance() follows the block.
 */
#include "Transport/PositionFollower.h"

PositionFollower::PositionFollower (double rate) { setSampleRate (rate); }

// The rate is a divisor, so zero, negative or non-finite values are replaced here.
void PositionFollower::setSampleRate (double rate) { sampleRate = rate > 0.0 && std::isfinite (rate) ? rate : 48000.0; }

void PositionFollower::receive (const Message& message, int offset) noexcept
{
    const auto finite = [] (const auto& value)
    {
        return value.has_value() && std::isfinite ((double) *value);
    };

    heard = true;
    if (finite (message.speed))
        speed = *message.speed;
    if (finite (message.bpm) && *message.bpm > 0.0)
        bpm = juce::jlimit (1.0, 1000.0, *message.bpm);
    if (finite (message.beatsPerBar) && *message.beatsPerBar > 0.0)
    {
        beatsPerBar = *message.beatsPerBar;
        signatureGiven = true;
    }
    if (message.beatUnit && *message.beatUnit > 0 && *message.beatUnit <= 256)
        beatUnit = *message.beatUnit;

    // What the message says holds at its own frame; the block starts offset
    // samples before it.
    const auto back = (double) std::max (0, offset) * speed;
    // Taken after the signature keys above, so the message's own unit counts: in 6/8 a beat is 4 /
    // 8 = 0.5 quarters.
    const auto quartersPerBeat = 4.0 / (double) beatUnit;
    if (message.frame)
        frame = (double) *message.frame - back;

    // The running beat wins over bar and beat: bar 2, beat 1 in 4/4 is 2 * 4 + 1 = 9 quarters. A
    // frame alone is converted as if the tempo had held since frame 0. With none of these the old
    // position stays.
    if (finite (message.beat))
        ppq = *message.beat * quartersPerBeat - back * quartersPerSample();
    else if (message.bar && finite (message.barBeat))
        ppq = ((double) *message.bar * beatsPerBar + *message.barBeat) * quartersPerBeat - back * quartersPerSample();
    else if (message.frame)
        ppq = bpm ? std::optional<double> (frame * quartersPerSample()) : std::nullopt; // moved, with no musical place
}

juce::Optional<juce::AudioPlayHead::PositionInfo> PositionFollower::getPosition() const noexcept
{
    if (! heard)
        return {};

    juce::AudioPlayHead::PositionInfo info;
    info.setIsPlaying (speed > 0.0);
    info.setTimeInSamples ((juce::int64) std::llround (frame));
    info.setTimeInSeconds (frame / sampleRate);
    if (bpm)
        info.setBpm (*bpm);
    if (signatureGiven)
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { (int) std::lround (beatsPerBar), beatUnit });
    if (ppq)
    {
        info.setPpqPosition (*ppq);
        const auto quartersPerBar = beatsPerBar * 4.0 / (double) beatUnit;
        // The small addition keeps a position that rounding left just under a bar line, such as
        // 7.9999999999 in 4/4, in bar 2 rather than bar 1.
        const auto bars = std::floor (*ppq / quartersPerBar + 1.0e-9);
        info.setBarCount ((juce::int64) bars);
        info.setPpqPositionOfLastBarStart (bars * quartersPerBar);
    }
    return info;
}

void PositionFollower::advance (int numSamples) noexcept
{
    const auto moved = (double) std::max (0, numSamples) * speed;
    frame += moved;
    if (ppq)
        *ppq += moved * quartersPerSample();
}
