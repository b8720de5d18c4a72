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

void PatternPlayer::seed (juce::int64 seed)
{
    chance.seed (FMSignal::spreadSeed (seed));
    humaniseRandom.seed (FMSignal::spreadSeed (seed ^ Humanise::seedStream));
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
                             const Pattern::Keys& keys, juce::MidiBuffer& midi, unsigned audibleDrums) noexcept
{
    selected = juce::jlimit (0, PatternBank::numPatterns - 1, selected);
    if (! transport.playing || numSamples <= 0 || ! std::isfinite (transport.ppq) || ! (transport.bpm > 0.0))
    {
        running = false;
        samplesSinceHit = 1.0e9;
        numWaiting = 0;
        playingPattern.store (-1, std::memory_order_relaxed);
        playingStep.store (-1, std::memory_order_relaxed);
        return;
    }

    // The transport runs on when it is where the last block said it would
    // be, give or take what a tempo change within that block moved it
    // (less than a 1/64 note); anything else is a start, a loop or a jump.
    const auto bpm = juce::jlimit (1.0, 1000.0, transport.bpm);
    const auto beatsPerSample = bpm / 60.0 / sampleRate;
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
    const auto from = continues ? nextFrom : first - lookBack * beatsPerSample;
    const auto to = std::max (from, first + ((double) numSamples - 0.5) * beatsPerSample);
    nextFrom = to;
    nextPpq = first + (double) numSamples * beatsPerSample;

    // The patterns are read from where the last block stopped reading, up to
    // the lead ahead of this block's end; after a start or a jump, what
    // waited is dropped.
    if (! continues)
        numWaiting = 0;
    const auto lead = Humanise::leadMs (bank) / 60000.0 * bpm;
    auto readFrom = continues ? nextReadFrom : from;
    const auto readTo = std::max (readFrom, to + lead);
    nextReadFrom = readTo;

    auto lastHit = -1;
    const auto play = [&] (double ppq, int drum, int tom, int velocity)
    {
        const auto sample = juce::jlimit (0, numSamples - 1, (int) std::llround ((ppq - first) / beatsPerSample));
        lastHit = std::max (lastHit, sample);
        // A drum without a key (a later drum in a session from before it)
        // plays nothing.
        if (const auto key = keys[Pattern::keySlotOf (drum, tom)]; key >= 0 && key <= 127)
            midi.addEvent (juce::MidiMessage::noteOn (10, key, (juce::uint8) juce::jlimit (1, 127, velocity)), sample);
    };

    // The hits that waited for this block.
    size_t kept = 0;
    for (size_t i = 0; i < numWaiting; ++i)
    {
        if (waiting[i].ppq < to)
            play (waiting[i].ppq, waiting[i].drum, waiting[i].tom, waiting[i].velocity);
        else
            waiting[kept++] = waiting[i];
    }
    numWaiting = kept;

    auto take = [&] (const Timeline::Hit& hit)
    {
        // The chance is drawn for a silenced drum too, so the others' draws
        // stay as they were.
        if (! chances.plays (hit, chance.of (hit.drum)))
            return;
        const auto played = humanise.apply (hit, bank.patterns[(size_t) hit.pattern], bpm, humaniseRandom.of (hit.drum));
        if (((audibleDrums >> hit.drum) & 1u) == 0)
            return;
        const auto at = hit.ppq + (double) played.ticks / (double) Pattern::ticksPerBeat;
        if (at < to || numWaiting == waiting.size())
            play (at, hit.drum, hit.tom, played.velocity);
        else
            waiting[numWaiting++] = { at, hit.drum, hit.tom, played.velocity };
    };

    while (readFrom < readTo)
    {
        if (pending >= 0)
        {
            // Where the playing pattern's round ends: the new one starts there.
            const auto place = Timeline::placeAt (bank, anchor, std::max (readFrom, anchor.ppq));
            const auto end = Timeline::ppqOf (anchor, place.start + bank.patterns[(size_t) place.pattern].lengthTicks());
            if (end < readTo)
            {
                Timeline::hitsBetween (bank, anchor, readFrom, end, take);
                anchor = { pending, end };
                pending = -1;
                readFrom = end;
                continue;
            }
        }
        Timeline::hitsBetween (bank, anchor, readFrom, readTo, take);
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
