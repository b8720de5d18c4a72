#include "PluginProcessor.h"

#include "PluginEditor.h"
#include "State/Kits.h"
#include "State/StateChecks.h"

TamborixAudioProcessor::TamborixAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Kick", juce::AudioChannelSet::stereo(), false)
                          .withOutput ("Snare", juce::AudioChannelSet::stereo(), false)
                          .withOutput ("Hi-Hat", juce::AudioChannelSet::stereo(), false)
                          .withOutput ("Wood Block", juce::AudioChannelSet::stereo(), false)
                          .withOutput ("Clap", juce::AudioChannelSet::stereo(), false)
                          .withOutput ("Open Hat", juce::AudioChannelSet::stereo(), false)
                          .withOutput ("Toms", juce::AudioChannelSet::stereo(), false)
                          .withOutput ("Cymbal", juce::AudioChannelSet::stereo(), false))
    , apvts (*this, nullptr, "Parameters", createParams())
    , kickParameters (apvts)
    , snareParameters (apvts)
    , hiHatParameters (apvts)
    , woodParameters (apvts)
    , clapParameters (apvts)
    , openHatParameters (apvts)
    , tomParameters (apvts)
    , cymbalParameters (apvts)
    , globalEffectsParameters (apvts)
    , globalEffects (globalEffectsParameters)
    , mixParameters (apvts)
{
    outputConnected.fill (true);

    // The voices in the order of their slots: the first four drums' noise
    // generators are built first, so a seeded render of them draws the same
    // noise as before the later drums existed.
    voices = { new Kick (kickParameters, 0),
               new Snare (globalEffects, snareParameters, 0),
               new HiHat (globalEffects, hiHatParameters, 0),
               new Wood (woodParameters, 0),
               new Clap (clapParameters),
               new OpenHat (globalEffects, openHatParameters, 0),
               new Tom (tomParameters, Tom::Register::low),
               new Tom (tomParameters, Tom::Register::mid),
               new Tom (tomParameters, Tom::Register::high),
               new Cymbal (cymbalParameters) };

    for (size_t slot = 0; slot < numVoices; ++slot)
    {
        // Every event starts its note on its own sample, however close it is
        // to the one before and wherever the host's block boundaries fall.
        synths[slot].setMinimumRenderingSubdivisionSize (1, true);
        synths[slot].addSound (new SynthSound());
        synths[slot].addVoice (voices[slot]);

        const auto drum = PlayerSetup::drumOfKey (slot);
        voices[slot]->setHitSignal (&hitSignals[drum]);
        voices[slot]->setPan (mixParameters.getPan (drum));
        voices[slot]->setKey (setup.keyOf (slot));
        voices[slot]->setVelocityAmount (mixParameters.getVelocityAmount (drum));
    }
}

TamborixAudioProcessor::~TamborixAudioProcessor() = default;

const juce::String TamborixAudioProcessor::getName() const { return "Tamborix"; }

juce::AudioProcessorValueTreeState::ParameterLayout TamborixAudioProcessor::createParams()
{
    ParameterHelpers::ParameterList all;

    for (auto* group : { &KickParameters::getParameters, &SnareParameters::getParameters,
                         &HiHatParameters::getParameters, &WoodParameters::getParameters,
                         &GlobalEffectsParameters::getParameters, &MixParameters::getParameters,
                         &KickParameters::getLaterParameters, &WoodParameters::getLaterParameters,
                         &SequencerParameters::getParameters, &KickParameters::getTimbreParameters,
                         &SnareParameters::getTimbreParameters, &HiHatParameters::getTimbreParameters,
                         &WoodParameters::getTimbreParameters, &ClapParameters::getParameters,
                         &OpenHatParameters::getParameters, &TomParameters::getParameters,
                         &CymbalParameters::getParameters, &MixParameters::getLaterParameters })
        for (auto& parameter : group())
            all.push_back (std::move (parameter));

    return { all.begin(), all.end() };
}

void TamborixAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A host that announces no usable rate gets silence until it does; one
    // that announces no block size gets stages sized for 512 samples (larger
    // blocks are sliced in processBlock).
    isPrepared = std::isfinite (sampleRate) && sampleRate > 0.0;
    if (! isPrepared)
        return;

    preparedBlockSize = samplesPerBlock > 0 ? samplesPerBlock : 512;
    preparedChannels = getTotalNumOutputChannels();
    sliceMidi.ensureSize (4096);
    sequencer.prepare (sampleRate, preparedBlockSize);

    // The global effects work on the mix; a drum's chain is ready for the
    // main bus and, when any drum's bus is on, for a stereo bus of its own.
    const auto mainChannels = getMainBusNumOutputChannels();
    preparedMainChannels = mainChannels;
    auto voiceChannels = mainChannels;
    for (size_t drum = 0; drum < numDrums; ++drum)
        if (auto* bus = getBus (false, busOfDrum (drum)); bus != nullptr && bus->isEnabled())
            voiceChannels = std::max (voiceChannels, bus->getNumberOfChannels());

    juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (preparedBlockSize),
                                  static_cast<juce::uint32> (mainChannels) };
    globalEffects.prepare (spec);

    for (auto& synth : synths)
        synth.setCurrentPlaybackSampleRate (sampleRate);

    for (auto* voice : voices)
        voice->prepareToPlay (sampleRate, preparedBlockSize, voiceChannels);
}

void TamborixAudioProcessor::releaseResources() {}

void TamborixAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    for (auto channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    if (! isPrepared)
        return;

    setup.learnFrom (midi);

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = std::min (buffer.getNumChannels(), preparedChannels);

    // The steps of the patterns join the host's notes, on the drums' keys.
    static_assert (Pattern::numKeys == (int) PlayerSetup::numKeys && Pattern::tomRow == (int) PlayerSetup::tomDrum && Pattern::firstRows == (int) PlayerSetup::numFirstDrums);
    auto& events = sequencer.process (midi, numSamples, getPlayHead(), setup.getKeys());

    if (numSamples <= preparedBlockSize && numChannels == buffer.getNumChannels())
    {
        renderSlice (buffer, events);
        return;
    }

    // The host broke its announcement: render in slices of the prepared size,
    // each with the events that fall in it, exactly as smaller blocks would
    // have been. Channels beyond the prepared layout stay silent.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const auto count = std::min (preparedBlockSize, numSamples - start);
        juce::AudioBuffer<float> slice (buffer.getArrayOfWritePointers(), numChannels, start, count);

        sliceMidi.clear();
        for (const auto metadata : events)
        {
            const auto position = juce::jlimit (0, numSamples - 1, metadata.samplePosition);
            if (position >= start && position < start + count)
                sliceMidi.addEvent (metadata.data, metadata.numBytes, position - start);
        }

        renderSlice (slice, sliceMidi);
    }
}

juce::AudioBuffer<float> TamborixAudioProcessor::busChannels (juce::AudioBuffer<float>& buffer, int bus) const noexcept
{
    auto count = 0, first = 0;
    if (const auto* b = getBus (false, bus); b != nullptr && b->isEnabled())
    {
        first = getChannelIndexInProcessBlockBuffer (false, bus, 0);
        count = juce::jlimit (0, std::max (0, buffer.getNumChannels() - first), b->getNumberOfChannels());
    }
    return { buffer.getArrayOfWritePointers() + (count > 0 ? first : 0), count, buffer.getNumSamples() };
}

void TamborixAudioProcessor::setOutputConnected (int channel, bool connected) noexcept
{
    if (juce::isPositiveAndBelow (channel, (int) outputConnected.size()))
        outputConnected[(size_t) channel] = connected;
}

bool TamborixAudioProcessor::busConnected (int bus) const noexcept
{
    const auto first = getChannelIndexInProcessBlockBuffer (false, bus, 0);
    for (int channel = first; channel < first + getChannelCountOfBus (false, bus); ++channel)
        if (! juce::isPositiveAndBelow (channel, (int) outputConnected.size()) || outputConnected[(size_t) channel])
            return true;
    return false;
}

void TamborixAudioProcessor::findChokes (const juce::MidiBuffer& midi, int numSamples) noexcept
{
    chokeCounts.fill (0);
    for (const auto metadata : midi)
    {
        if (metadata.numBytes < 3 || (metadata.data[0] & 0xf0) != 0x90 || metadata.data[2] == 0)
            continue;

        const auto position = juce::jlimit (0, std::max (0, numSamples - 1), metadata.samplePosition);
        const int note = metadata.data[1] & 0x7f;
        for (size_t slot = 0; slot < numVoices; ++slot)
        {
            const auto drum = PlayerSetup::drumOfKey (slot);
            const auto group = setup.getChokeGroup (drum);
            if (group == 0 || setup.getKey (slot) != note)
                continue;

            for (size_t other = 0; other < numVoices; ++other)
            {
                auto& count = chokeCounts[other];
                const auto otherDrum = PlayerSetup::drumOfKey (other);
                if (otherDrum == drum || setup.getChokeGroup (otherDrum) != group || count == maxChokesPerBlock)
                    continue;
                if (count == 0 || chokes[other][(size_t) count - 1] != position)
                    chokes[other][(size_t) count++] = position;
            }
        }
    }
}

void TamborixAudioProcessor::renderSlice (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    auto mix = busChannels (buffer, 0);
    if (mix.getNumChannels() > preparedMainChannels)
        mix.setDataToReferTo (mix.getArrayOfWritePointers(), preparedMainChannels, mix.getNumSamples());

    findChokes (midi, buffer.getNumSamples());

    // How many stretches the drums of the mix rendered: while none did, they
    // added nothing to the cleared mix.
    juce::uint64 mixRuns = 0;
    auto renderVoice = [&] (size_t slot, juce::AudioBuffer<float>& into, bool intoMix)
    {
        // An asleep drum with no event to wake it renders nothing: the
        // synthesiser need not be asked.
        auto* voice = voices[slot];
        if (! voice->isAwake() && midi.isEmpty())
            return;

        const auto runsBefore = voice->getChainRuns();
        const auto numSamples = into.getNumSamples();
        if (chokeCounts[slot] == 0)
        {
            synths[slot].renderNextBlock (into, midi, 0, numSamples);
        }
        else
        {
            // Up to each choke with the events before it, the fade from
            // there: as a block ending at the choke would have it.
            auto start = 0;
            for (int c = 0; c <= chokeCounts[slot]; ++c)
            {
                const auto last = c == chokeCounts[slot];
                const auto end = last ? numSamples : chokes[slot][(size_t) c];
                sliceMidi.clear();
                for (const auto metadata : midi)
                    if ((metadata.samplePosition >= start || start == 0) && (metadata.samplePosition < end || last))
                        sliceMidi.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
                if (end > start || last)
                    synths[slot].renderNextBlock (into, sliceMidi, start, end - start);
                if (! last)
                    voice->choke (0);
                start = end;
            }
        }
        if (intoMix)
            mixRuns += voice->getChainRuns() - runsBefore;
    };

    for (size_t drum = 0; drum < numDrums; ++drum)
    {
        // An asleep drum with no event to wake it adds nothing anywhere: its
        // bus, cleared, is all it gives.
        const auto firstSlot = PlayerSetup::firstKeyOf (drum);
        auto anyAwake = false;
        for (auto slot = firstSlot; slot < firstSlot + PlayerSetup::keyCountOf (drum); ++slot)
            anyAwake = anyAwake || voices[slot]->isAwake();
        if (! anyAwake && midi.isEmpty())
            continue;

        auto own = busChannels (buffer, busOfDrum (drum));
        const auto ownOutput = own.getNumChannels() > 0 && setup.getOutput (drum) == PlayerSetup::Output::own && busConnected (busOfDrum (drum));

        if (drumsCopiedToOwnBuses && own.getNumChannels() > 0)
        {
            // The drum alone on its bus, with the mix's channels, then added
            // into the mix unless it plays on its own output: the same
            // samples as rendering it into the mix.
            own.setDataToReferTo (own.getArrayOfWritePointers(), std::min (own.getNumChannels(), mix.getNumChannels()), own.getNumSamples());
            for (auto slot = firstSlot; slot < firstSlot + PlayerSetup::keyCountOf (drum); ++slot)
                renderVoice (slot, own, ! ownOutput);
            if (! ownOutput)
                for (int channel = 0; channel < own.getNumChannels(); ++channel)
                    mix.addFrom (channel, 0, own, channel, 0, own.getNumSamples());
        }
        else
        {
            for (auto slot = firstSlot; slot < firstSlot + PlayerSetup::keyCountOf (drum); ++slot)
                renderVoice (slot, ownOutput ? own : mix, ! ownOutput);
        }
    }

    juce::dsp::AudioBlock<float> block (mix);
    globalEffects.process (juce::dsp::ProcessContextReplacing<float> (block), mixRuns == 0);
}

juce::uint64 TamborixAudioProcessor::countVoiceChainRuns() const noexcept
{
    juce::uint64 runs = 0;
    for (const auto* voice : voices)
        runs += voice->getChainRuns();
    return runs;
}

TamborixAudioProcessor::Activity TamborixAudioProcessor::getActivity() const
{
    Activity activity;
    activity.chainRuns = countVoiceChainRuns() + globalEffects.getChainRuns();
    for (size_t slot = 0; slot < numVoices; ++slot)
    {
        const auto drum = PlayerSetup::drumOfKey (slot);
        activity.voicesActive[drum] = activity.voicesActive[drum] || voices[slot]->isVoiceActive();
        activity.voicesAwake[drum] = activity.voicesAwake[drum] || voices[slot]->isAwake();
    }
    activity.globalEffectsAwake = globalEffects.isAwake();
    return activity;
}

void TamborixAudioProcessor::setSleepEnabled (bool shouldSleep)
{
    for (auto* voice : voices)
        voice->setSleepEnabled (shouldSleep);
    globalEffects.setSleepEnabled (shouldSleep);
}

double TamborixAudioProcessor::getTailLengthSeconds() const
{
    // The last hit sounds for up to longestHitSeconds (the cymbal for as long
    // as its decay), then rings through its drum's room or echo, then
    // through the global echo; a tenth of a second more lets the filters,
    // dynamics and saturator settle.
    const auto hit = std::max (DrumVoiceHelpers::longestHitSeconds, (double) cymbalParameters.getDecay());
    const auto drumRing = std::max ({ snareParameters.getRingSeconds(), hiHatParameters.getRingSeconds(), woodParameters.getRingSeconds(),
                                      clapParameters.getRingSeconds(), openHatParameters.getRingSeconds() });
    return hit + drumRing + globalEffectsParameters.getRingSeconds() + 0.1;
}
bool TamborixAudioProcessor::acceptsMidi() const { return true; }
bool TamborixAudioProcessor::producesMidi() const { return false; }
bool TamborixAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* TamborixAudioProcessor::createEditor() { return new TamborixAudioProcessorEditor (*this); }
bool TamborixAudioProcessor::hasEditor() const { return true; }

int TamborixAudioProcessor::getNumPrograms() { return 1; }
int TamborixAudioProcessor::getCurrentProgram() { return 0; }
void TamborixAudioProcessor::setCurrentProgram (int) {}
const juce::String TamborixAudioProcessor::getProgramName (int) { return "Default"; }
void TamborixAudioProcessor::changeProgramName (int, const juce::String&) {}

namespace
{
    // The root property that keeps the editor's width; a state without it
    // (every state from before it existed) opens the editor at its default.
    const juce::Identifier editorWidthProperty ("editorWidth");

    // The root attribute that marks a kit preset (its value "kit"), which
    // also holds the kit's name and description as a kit file does.
    constexpr const char* presetAttribute = "preset";
} // namespace

void TamborixAudioProcessor::getKitPresetInformation (const Kit& kit, juce::MemoryBlock& destData)
{
    Kits::apply (kit, apvts);
    setChosenKit (kit.name);
    getStateInformation (destData);
    if (auto xml = getXmlFromBinary (destData.getData(), (int) destData.getSize()))
    {
        xml->setAttribute (presetAttribute, "kit");
        xml->setAttribute ("name", kit.name);
        xml->setAttribute ("description", kit.description);
        copyXmlToBinary (*xml, destData);
    }
}

void TamborixAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();
    setup.writeTo (state);
    rolls.writeTo (state);
    sequencer.writeTo (state);
    const auto width = editorWidth.load();
    if (width != defaultEditorWidth)
        state.setProperty (editorWidthProperty, width, nullptr);
    else
        state.removeProperty (editorWidthProperty, nullptr);

    if (auto xml = state.createXml())
    {
        sounds.writeTo (*xml);
        sequencer.writeBankTo (*xml);
        copyXmlToBinary (*xml, destData);
    }
}

void TamborixAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto text = StateChecks::textOfStateBlock (data, sizeInBytes);
    if (! text)
        return;

    if (auto xml = StateChecks::readParameters (*text, apvts))
    {
        // A kit preset is a sound: it changes the live sound as choosing the
        // kit in the window does, one step of the history, and leaves the
        // rest of the state (keys, outputs, patterns, the waiting sound).
        if (xml->getStringAttribute (presetAttribute) == "kit")
        {
            if (const auto kit = Kits::fromText (*text, "Preset", apvts))
            {
                setChosenKit (kit->name);
                if (juce::MessageManager::existsAndIsCurrentThread())
                    history.record ("kit " + kit->name, EditHistory::Scope::sound(), [&]
                                    {
                                        Kits::apply (*kit, apvts);
                                    });
                else
                    Kits::apply (*kit, apvts);
            }
            return;
        }

        const auto width = xml->getIntAttribute (editorWidthProperty, defaultEditorWidth);
        setEditorWidth (width > 0 ? width : defaultEditorWidth);
        auto state = juce::ValueTree::fromXml (*xml);
        setup.readFrom (state);
        rolls.readFrom (state);
        sequencer.readFrom (state, StateChecks::readChild (*text, StepSequencer::bankTag, apvts).get());
        apvts.replaceState (state);
        sounds.readFrom (*xml, StateChecks::readChildSound (*text, SoundSlots::waitingTag, apvts).get());

        // Steps from before would undo into another session.
        history.clear();
    }
}

bool TamborixAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // The main bus mono or stereo; each drum's bus off or stereo, in every
    // combination (a VST3 host that is refused one gets every bus on).
    const auto& output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    for (int bus = 1; bus < layouts.outputBuses.size(); ++bus)
    {
        const auto& set = layouts.getChannelSet (false, bus);
        if (! set.isDisabled() && set != juce::AudioChannelSet::stereo())
            return false;
    }
    return true;
}

void TamborixAudioProcessor::trigger (size_t keySlot, float velocity)
{
    if (keySlot >= numVoices)
        return;

    // The fade of the group's other drums, each under its synthesiser's lock
    // (a block in progress finishes first; the fade starts in the next).
    const auto drum = PlayerSetup::drumOfKey (keySlot);
    if (const auto group = setup.getChokeGroup (drum); group != 0)
        for (size_t other = 0; other < numVoices; ++other)
            if (const auto otherDrum = PlayerSetup::drumOfKey (other); otherDrum != drum && setup.getChokeGroup (otherDrum) == group)
                synths[other].withLock ([&]
                                        {
                                            voices[other]->choke (0);
                                        });

    const auto key = setup.getKey (keySlot);
    synths[keySlot].noteOn (1, key != PlayerSetup::noKey ? key : DrumVoice::triggerNote, velocity);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new TamborixAudioProcessor(); }
