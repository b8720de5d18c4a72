#include "Sequencer/PatternPlayer.h"

void PatternPlayer::prepare (double rate)
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    recoveryWindow = std::max (1.0, std::round (0.002 * sampleRate));
    running = false;
    samplesSinceHit = 1.0e9;
    playingPattern = -1;
    playingStep = -1;
}

void PatternPlayer::choose (int pattern) noexcept
{
    if (juce::isPositiveAndBelow (pattern, PatternBank::numPatterns))
        chosen.store (pattern);
}

void PatternPlayer::start (int pattern) noexcept
{
    anchor = { pattern, 0.0 };
    pending = -1;
}

void PatternPlayer::process (const PatternBank& bank, int selected, const Transport& transport, int numSamples,
                             const std::array<int, Pattern::numDrums>& keys, juce::MidiBuffer& midi, unsigned audibleDrums) noexcept
{
    selected = juce::jlimit (0, PatternBank::numPatterns - 1, selected);
    if (! transport.playing || numSamples <= 0 || ! std::isfinite (transport.ppq) || ! (transport.bpm > 0.0))
    {
        running = false;
        samplesSinceHit = 1.0e9;
        playingPattern.store (-1, std::memory_order_relaxed);
        playingStep.store (-1, std::memory_order_relaxed);
        return;
    }

    // The transport runs on when it is where the last block said it would
    // be, give or take what a tempo change within that block moved it
    // (less than a 1/64 note); anything else is a start, a loop or a jump.
    const auto beatsPerSample = juce::jlimit (1.0, 1000.0, transport.bpm) / 60.0 / sampleRate;
    const auto continues = running && std::abs (transport.ppq - nextPpq) <= 1.0 / 64.0;
    const auto first = transport.ppq;

    // A start, or a jump back before where the patterns were anchored: the
    // pattern chosen last (by a note, else the parameter) from position 0.
    // A jump on keeps the anchor. A new choice otherwise waits for the end
    // of the playing pattern.
    const auto note = chosen.exchange (-1);
    const auto wasRunning = running;
    if (! running || (! continues && first < anchor.ppq))
    {
        start (note >= 0 ? note : selected);
    }
    else
    {
        if (note >= 0)
            pending = note;
        if (selected != lastSelected)
            pending = selected;
    }
    lastSelected = selected;
    running = true;

    // From where the last block stopped covering, so that nothing is lost
    // or played twice between them; a step the host's tempo change put
    // behind this block's start plays on its first sample. So does a step
    // a few samples before where a jump lands (hosts start a loop's next
    // pass a little after its start, and end the last a little after its
    // end), unless a step played just before the jump: each pass plays its
    // first step once.
    const auto jumped = wasRunning && ! continues;
    const auto lookBack = jumped && samplesSinceHit > recoveryWindow ? recoveryWindow : 0.5;
    auto from = continues ? nextFrom : first - lookBack * beatsPerSample;
    const auto to = std::max (from, first + ((double) numSamples - 0.5) * beatsPerSample);
    nextFrom = to;
    nextPpq = first + (double) numSamples * beatsPerSample;

    auto lastHit = -1;
    auto take = [&] (const Timeline::Hit& hit)
    {
        // The chance is drawn for a silenced drum too, so the others' draws
        // stay as they were.
        if (! chances.plays (hit, chance))
            return;
        if (((audibleDrums >> hit.drum) & 1u) == 0)
            return;
        const auto sample = juce::jlimit (0, numSamples - 1, (int) std::llround ((hit.ppq - first) / beatsPerSample));
        lastHit = std::max (lastHit, sample);
        const auto velocity = (juce::uint8) juce::jlimit (1, 127, hit.velocity);
        midi.addEvent (juce::MidiMessage::noteOn (10, keys[(size_t) hit.drum], velocity), sample);
    };

    while (from < to)
    {
        if (pending >= 0)
        {
            // Where the playing pattern's round ends: the new one starts there.
            const auto place = Timeline::placeAt (bank, anchor, std::max (from, anchor.ppq));
            const auto end = Timeline::ppqOf (anchor, place.start + bank.patterns[(size_t) place.pattern].lengthTicks());
            if (end < to)
            {
                Timeline::hitsBetween (bank, anchor, from, end, take);
                anchor = { pending, end };
                pending = -1;
                from = end;
                continue;
            }
        }
        Timeline::hitsBetween (bank, anchor, from, to, take);
        break;
    }

    samplesSinceHit = lastHit >= 0 ? (double) (numSamples - lastHit) : samplesSinceHit + numSamples;

    // The step the block ends in, played or empty, for the window's light.
    const auto at = std::max (anchor.ppq, to);
    const auto place = Timeline::placeAt (bank, anchor, at);
    const auto& pattern = bank.patterns[(size_t) place.pattern];
    const auto ticks = (juce::int64) std::floor ((at - Timeline::ppqOf (anchor, place.start)) * (double) Pattern::ticksPerBeat);
    auto step = (int) juce::jlimit ((juce::int64) 0, (juce::int64) pattern.length - 1, ticks / pattern.stepTicks());
    if (step > 0 && ticks < pattern.stepStartTicks (step, Timeline::ticksFromZero (anchor, place.start)))
        --step;
    playingPattern.store (place.pattern, std::memory_order_relaxed);
    playingStep.store (step, std::memory_order_relaxed);
}
