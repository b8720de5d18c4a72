#include "Sequencer/StepSequencer.h"

StepSequencer::StepSequencer (juce::AudioProcessorValueTreeState& tree)
    : processor (tree.processor)
    , parameters (tree)
{
}

void StepSequencer::notifyHost()
{
    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
}

void StepSequencer::prepare (double rate, int maximumBlockSize)
{
    sampleRate = rate;
    player.prepare (rate);
    grid.reset();
    // A block's steps are a few notes per drum; the host's events and the
    // steps together fit the other buffer unless a host floods a block
    // with thousands of events (then the steps join its own buffer).
    steps.ensureSize ((size_t) std::max (4096, maximumBlockSize * 4));
    own.ensureSize (ownCapacity);
}

void StepSequencer::setInternalPlaying (bool shouldPlay) noexcept
{
    if (shouldPlay && ! internalPlaying.load())
        internalRestart = true;
    internalPlaying = shouldPlay;
}

void StepSequencer::setTempo (double bpm) noexcept
{
    tempo = std::isfinite (bpm) ? juce::jlimit (slowestTempo, fastestTempo, bpm) : defaultTempo;
}

juce::MidiBuffer& StepSequencer::process (juce::MidiBuffer& midi, int numSamples, juce::AudioPlayHead* playHead,
                                          const Pattern::Keys& keys) noexcept
{
    // Notes in the pattern octave choose patterns. They reach the drums as
    // any note does, and play none unless a drum has that key.
    // Stamped while the internal clock runs (the window tells from it a
    // clock that no audio drives), and only then: the clock costs a call.
    if (internalPlaying.load())
        lastBlockTime = std::max (1u, juce::Time::getMillisecondCounter());
    const auto first = firstPatternNote.load();
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        const auto note = message.getNoteNumber();
        if (first >= 0 && message.isNoteOn() && note >= first && note < first + PatternBank::numPatterns && std::find (keys.begin(), keys.end(), note) == keys.end())
            player.choose (note - first);
    }

    // The transport: the host's while it plays, else the internal clock.
    // A host whose transport gives a sample position but no musical one
    // (JACK without a tempo master) runs the patterns at the internal
    // tempo from its sample 0. The host's position is placed on its line
    // through the samples, where hosts round it.
    PatternPlayer::Transport transport;
    if (playHead != nullptr)
    {
        const auto position = playHead->getPosition();
        if (position && position->getBpm() && std::isfinite (*position->getBpm()) && *position->getBpm() > 0.0)
            hostTempo = juce::jlimit (1.0, 1000.0, *position->getBpm());
        if (position && position->getIsPlaying())
        {
            const auto samples = position->getTimeInSamples();
            const auto bpm = position->getBpm() ? *position->getBpm() : (position->getPpqPosition() ? defaultTempo : tempo.load());
            if (const auto ppq = position->getPpqPosition())
                transport = { true, grid.align (*ppq, bpm, samples ? std::optional<juce::int64> (*samples) : std::nullopt, sampleRate, numSamples), bpm };
            else if (samples)
                transport = { true, (double) *samples * bpm / 60.0 / sampleRate, bpm };
        }
    }
    if (internalRestart.exchange (false))
        internalPpq = 0.0;
    if (! transport.playing && internalPlaying.load())
    {
        transport = { true, internalPpq, tempo.load() };
        internalPpq += numSamples * transport.bpm / 60.0 / sampleRate;
    }
    // Pattern Play off stops the internal clock too: Play shows it stopped.
    if (! parameters.isPlayOn())
    {
        transport.playing = false;
        internalPlaying = false;
    }
    clockRunning = transport.playing;

    steps.clear();
    player.process (patterns.acquire(), parameters.getPattern(), transport, numSamples, keys, steps, audibleDrums());
    if (steps.isEmpty())
        return midi;

    if ((size_t) (midi.data.size() + steps.data.size()) <= ownCapacity)
    {
        own.clear();
        own.addEvents (midi, 0, -1, 0);
        own.addEvents (steps, 0, -1, 0);
        return own;
    }
    midi.addEvents (steps, 0, -1, 0);
    return midi;
}

unsigned StepSequencer::audibleDrums() const noexcept
{
    const auto soloed = soloedDrums.load() & allDrums;
    return (soloed != 0 ? soloed : allDrums) & ~mutedDrums.load();
}

void StepSequencer::writeTo (juce::ValueTree& state) const
{
    auto setOrRemove = [&] (const char* property, bool isDefault, const juce::var& value)
    {
        if (isDefault)
            state.removeProperty (property, nullptr);
        else
            state.setProperty (property, value, nullptr);
    };
    setOrRemove (tempoProperty, tempo.load() == defaultTempo, tempo.load());
    const auto first = firstPatternNote.load();
    setOrRemove (firstNoteProperty, first == defaultFirstPatternNote, first < 0 ? juce::var ("off") : juce::var (first));
    setOrRemove (mutedProperty, mutedDrums.load() == 0, (int) mutedDrums.load());
    setOrRemove (soloedProperty, soloedDrums.load() == 0, (int) soloedDrums.load());
}

void StepSequencer::writeBankTo (juce::XmlElement& root) const
{
    if (const auto bank = patterns.get(); bank != PatternBank::factory())
        root.addChildElement (bank.toXml().release());
}

void StepSequencer::readFrom (const juce::ValueTree& state, const juce::XmlElement* bank)
{
    const auto number = [&] (const char* property, double fallback)
    {
        const auto text = state.getProperty (property).toString().trim();
        return text.isNotEmpty() && text.containsOnly ("0123456789.") ? text.getDoubleValue() : fallback;
    };
    setTempo (number (tempoProperty, defaultTempo));
    const auto notesOff = state.getProperty (firstNoteProperty).toString().trim() == "off";
    setFirstPatternNote (notesOff ? patternNotesOff : (int) number (firstNoteProperty, defaultFirstPatternNote));
    mutedDrums = (unsigned) number (mutedProperty, 0.0) & allDrums;
    soloedDrums = (unsigned) number (soloedProperty, 0.0) & allDrums;

    const auto read = bank != nullptr ? PatternBank::fromXml (*bank) : std::nullopt;
    patterns.set (read ? *read : PatternBank::factory());
}
