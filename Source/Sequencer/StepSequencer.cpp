#include "Sequencer/StepSequencer.h"

StepSequencer::StepSequencer (juce::AudioProcessorValueTreeState& tree)
    : parameters (tree)
{
}

void StepSequencer::prepare (double rate, int maximumEvents)
{
    sampleRate = rate;
    player.prepare (rate);
    // Room for the host's events and a step of every drum on every sample
    // of a block is more than any block needs; a step is one note-on.
    own.ensureSize ((size_t) std::max (4096, maximumEvents * 16));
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
                                          const std::array<int, Pattern::numDrums>& keys) noexcept
{
    const auto playOn = parameters.isPlayOn();
    const auto first = firstPatternNote.load();
    auto isPatternNote = [&] (const juce::MidiMessage& m)
    {
        const auto note = m.getNoteNumber();
        return (m.isNoteOn() || m.isNoteOff()) && note >= first && note < first + PatternBank::numPatterns && std::find (keys.begin(), keys.end(), note) == keys.end();
    };

    auto anyPatternNote = false;
    for (const auto metadata : midi)
        if (isPatternNote (metadata.getMessage()))
            anyPatternNote = true;

    // The transport: the host's while it plays, else the internal clock.
    PatternPlayer::Transport transport;
    if (playHead != nullptr)
        if (const auto position = playHead->getPosition(); position && position->getIsPlaying() && position->getPpqPosition())
            transport = { true, *position->getPpqPosition(), position->getBpm() ? *position->getBpm() : defaultTempo };
    if (internalRestart.exchange (false))
        internalPpq = 0.0;
    if (! transport.playing && internalPlaying.load())
    {
        transport = { true, internalPpq, tempo.load() };
        internalPpq += numSamples * transport.bpm / 60.0 / sampleRate;
    }

    if (! playOn)
        transport.playing = false;
    if (! transport.playing && ! anyPatternNote)
    {
        player.process (patterns.acquire(), parameters.getPattern(), transport, numSamples, keys, own); // stops it
        return midi;
    }

    own.clear();
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        if (isPatternNote (message))
        {
            if (message.isNoteOn())
                player.choose (message.getNoteNumber() - first);
            continue;
        }
        own.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
    }
    player.process (patterns.acquire(), parameters.getPattern(), transport, numSamples, keys, own);
    return own;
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
    setOrRemove (firstNoteProperty, firstPatternNote.load() == defaultFirstPatternNote, firstPatternNote.load());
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
    setFirstPatternNote ((int) number (firstNoteProperty, defaultFirstPatternNote));

    const auto read = bank != nullptr ? PatternBank::fromXml (*bank) : std::nullopt;
    patterns.set (read ? *read : PatternBank::factory());
}
