#include "PluginProcessor.h"

#include "PluginEditor.h"
#include "State/StateChecks.h"

TamborixAudioProcessor::TamborixAudioProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, nullptr, "Parameters", createParams())
    , kickParameters (apvts)
    , snareParameters (apvts)
    , hiHatParameters (apvts)
    , woodParameters (apvts)
    , globalEffectsParameters (apvts)
    , globalEffects (globalEffectsParameters)
{
    // Every event starts its note on its own sample, however close it is to
    // the one before and wherever the host's block boundaries fall.
    for (auto* synth : { &kickSynth, &snareSynth, &hiHatSynth, &woodSynth })
        synth->setMinimumRenderingSubdivisionSize (1, true);

    kickSynth.addSound (new SynthSound());
    kickSynth.addVoice (new Kick (kickParameters, 0));
    snareSynth.addSound (new SynthSound());
    snareSynth.addVoice (new Snare (globalEffects, snareParameters, 0));
    hiHatSynth.addSound (new SynthSound());
    hiHatSynth.addVoice (new HiHat (globalEffects, hiHatParameters, 0));
    woodSynth.addSound (new SynthSound());
    woodSynth.addVoice (new Wood (woodParameters, 0));

    voices = { dynamic_cast<DrumVoice*> (kickSynth.getVoice (0)), dynamic_cast<DrumVoice*> (snareSynth.getVoice (0)),
               dynamic_cast<DrumVoice*> (hiHatSynth.getVoice (0)), dynamic_cast<DrumVoice*> (woodSynth.getVoice (0)) };
    for (size_t i = 0; i < voices.size(); ++i)
        voices[i]->setHitSignal (&hitSignals[i]);
}

TamborixAudioProcessor::~TamborixAudioProcessor() = default;

const juce::String TamborixAudioProcessor::getName() const { return "Tamborix"; }

juce::AudioProcessorValueTreeState::ParameterLayout TamborixAudioProcessor::createParams()
{
    ParameterHelpers::ParameterList all;

    for (auto* group : { &KickParameters::getParameters, &SnareParameters::getParameters,
                         &HiHatParameters::getParameters, &WoodParameters::getParameters,
                         &GlobalEffectsParameters::getParameters })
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

    juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (preparedBlockSize),
                                  static_cast<juce::uint32> (preparedChannels) };
    globalEffects.prepare (spec);

    for (auto* synth : { &kickSynth, &snareSynth, &hiHatSynth, &woodSynth })
        synth->setCurrentPlaybackSampleRate (sampleRate);

    for (auto* voice : voices)
        voice->prepareToPlay (sampleRate, preparedBlockSize, preparedChannels);
}

void TamborixAudioProcessor::releaseResources() {}

void TamborixAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    for (auto channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    if (! isPrepared)
        return;

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = std::min (buffer.getNumChannels(), preparedChannels);

    if (numSamples <= preparedBlockSize && numChannels == buffer.getNumChannels())
    {
        renderSlice (buffer, midi);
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
        for (const auto metadata : midi)
        {
            const auto position = juce::jlimit (0, numSamples - 1, metadata.samplePosition);
            if (position >= start && position < start + count)
                sliceMidi.addEvent (metadata.data, metadata.numBytes, position - start);
        }

        renderSlice (slice, sliceMidi);
    }
}

void TamborixAudioProcessor::renderSlice (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // While no voice renders, the drums add nothing to the cleared buffer.
    const auto voiceRunsBefore = countVoiceChainRuns();

    for (auto* synth : { &kickSynth, &snareSynth, &hiHatSynth, &woodSynth })
        synth->renderNextBlock (buffer, midi, 0, buffer.getNumSamples());

    juce::dsp::AudioBlock<float> block (buffer);
    globalEffects.process (juce::dsp::ProcessContextReplacing<float> (block), countVoiceChainRuns() == voiceRunsBefore);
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
    for (size_t i = 0; i < voices.size(); ++i)
    {
        activity.voicesActive[i] = voices[i]->isVoiceActive();
        activity.voicesAwake[i] = voices[i]->isAwake();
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
    // The last hit sounds for up to longestHitSeconds, then rings through its
    // drum's room or echo, then through the global echo; a tenth of a second
    // more lets the filters, dynamics and saturator settle.
    const auto drumRing = std::max ({ snareParameters.getRingSeconds(), hiHatParameters.getRingSeconds(), woodParameters.getRingSeconds() });
    return DrumVoiceHelpers::longestHitSeconds + drumRing + globalEffectsParameters.getRingSeconds() + 0.1;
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
} // namespace

void TamborixAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();
    const auto width = editorWidth.load();
    if (width != defaultEditorWidth)
        state.setProperty (editorWidthProperty, width, nullptr);
    else
        state.removeProperty (editorWidthProperty, nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void TamborixAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto text = StateChecks::textOfStateBlock (data, sizeInBytes);
    if (! text)
        return;

    if (auto xml = StateChecks::readParameters (*text, apvts))
    {
        const auto width = xml->getIntAttribute (editorWidthProperty, defaultEditorWidth);
        setEditorWidth (width > 0 ? width : defaultEditorWidth);
        apvts.replaceState (juce::ValueTree::fromXml (*xml));
    }
}

bool TamborixAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

void TamborixAudioProcessor::triggerKick (float velocity) { kickSynth.noteOn (1, kickNote, velocity); }
void TamborixAudioProcessor::triggerSnare (float velocity) { snareSynth.noteOn (1, snareNote, velocity); }
void TamborixAudioProcessor::triggerHiHat (float velocity) { hiHatSynth.noteOn (1, hiHatNote, velocity); }
void TamborixAudioProcessor::triggerWood (float velocity) { woodSynth.noteOn (1, woodNote, velocity); }

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new TamborixAudioProcessor(); }
