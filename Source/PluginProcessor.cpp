#include "PluginProcessor.h"

#include "PluginEditor.h"

#include <optional>

namespace
{
    // True when the text is one number, finite, and nothing else.
    bool isFiniteNumber (const juce::String& text)
    {
        auto start = text.getCharPointer().findEndOfWhitespace();
        auto end = start;
        const auto value = juce::CharacterFunctions::readDoubleValue (end);

        return end != start && end.findEndOfWhitespace().isEmpty() && std::isfinite (value);
    }

    // The XML text of a binary state block, or nothing when there is none or
    // it is not valid UTF-8: JUCE's XML parser reads past the end of text that
    // is not (found by fuzzing), so such a block is unusable and is ignored.
    std::optional<juce::String> stateText (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= 8)
            return {};

        const auto* bytes = static_cast<const char*> (data);
        const auto declaredLength = juce::ByteOrder::littleEndianInt (bytes + 4);
        const auto length = static_cast<int> (std::min (static_cast<juce::uint32> (sizeInBytes - 8), declaredLength));
        if (! juce::CharPointer_UTF8::isValidString (bytes + 8, length))
            return {};

        return juce::String::fromUTF8 (bytes + 8, length);
    }

    // JUCE's XML parser takes any run of letters, digits and "_-:." for a tag
    // or attribute name, then asserts that it is a valid XML name (found by
    // fuzzing: "<1a>", "<a -b='1'>", non-ASCII names). A JUCE-written state
    // only holds ASCII names, so a block with any other name in a tag is
    // unusable and is ignored before it reaches the parser.
    bool isNameStart (juce::juce_wchar c) { return juce::CharacterFunctions::isLetter (c) ? c < 128 : (c == '_' || c == ':'); }
    bool isNameBody (juce::juce_wchar c) { return c < 128 && (isNameStart (c) || juce::CharacterFunctions::isDigit (c) || c == '-' || c == '.'); }
    bool isParsersNameChar (juce::juce_wchar c) { return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.'; }

    bool namesInTagsAreValid (juce::String::CharPointerType text)
    {
        // Reads the name at text (as JUCE's parser would); false if it is not a valid one.
        auto readName = [] (juce::String::CharPointerType& t)
        {
            const auto start = t;
            while (! t.isEmpty() && isParsersNameChar (*t))
                ++t;
            if (t == start)
                return true; // no name: JUCE's parser reports an error and makes nothing
            auto c = start;
            if (! isNameStart (*c))
                return false;
            for (++c; c != t; ++c)
                if (! isNameBody (*c))
                    return false;
            return true;
        };

        while (! text.isEmpty())
        {
            if (*text++ != '<')
                continue;

            text = text.findEndOfWhitespace();
            if (text.isEmpty() || *text == '/' || *text == '?' || *text == '!')
                continue;
            if (! readName (text))
                return false;

            // The attributes, up to the end of the tag.
            for (;;)
            {
                text = text.findEndOfWhitespace();
                if (text.isEmpty() || *text == '>' || *text == '/' || ! isParsersNameChar (*text))
                    break;
                if (! readName (text))
                    return false;
                text = text.findEndOfWhitespace();
                if (*text != '=')
                    break;
                ++text;
                text = text.findEndOfWhitespace();
                const auto quote = *text;
                if (quote != '"' && quote != '\'')
                    break;
                ++text;
                while (! text.isEmpty() && *text != quote)
                    ++text;
                if (! text.isEmpty())
                    ++text;
            }
        }
        return true;
    }

    // JUCE's restore lets "nan" through into a parameter, and from there into
    // the audio. A saved value that is not a finite number is replaced by the
    // parameter's default; every other saved value is kept.
    // A state holds PARAM elements and nothing else. Anything else under its
    // root is dropped before the parameter tree reads it: text (which JUCE's
    // parser makes of some broken attributes, and which a value tree cannot
    // hold), and elements of other names, "param" among them (the tree would
    // read it by its id, past the check for non-finite values).
    void keepOnlyParams (juce::XmlElement& state)
    {
        for (auto* child = state.getFirstChildElement(); child != nullptr;)
        {
            auto* next = child->getNextElement();
            if (child->getTagName() != "PARAM") // text elements have no name
                state.removeChildElement (child, true);
            child = next;
        }

        for (auto* param : state.getChildIterator())
            param->deleteAllChildElements();
    }

    void replaceUnusableValues (juce::XmlElement& state, juce::AudioProcessorValueTreeState& tree)
    {
        for (auto* param : state.getChildIterator())
        {
            auto* parameter = tree.getParameter (param->getStringAttribute ("id"));

            if (parameter != nullptr && param->hasAttribute ("value") && ! isFiniteNumber (param->getStringAttribute ("value")))
                param->setAttribute ("value", parameter->convertFrom0to1 (parameter->getDefaultValue()));
        }
    }
} // namespace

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

double TamborixAudioProcessor::getTailLengthSeconds() const { return 0.0; }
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

void TamborixAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void TamborixAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto text = stateText (data, sizeInBytes);
    if (! text || ! namesInTagsAreValid (text->getCharPointer()))
        return;

    auto xml = getXmlFromBinary (data, sizeInBytes);

    // Tag names match exactly, as XML's do (JUCE's hasTagName ignores case,
    // and asserts when that is what made it match; found by fuzzing).
    if (xml == nullptr || xml->getTagName() != apvts.state.getType().toString())
        return;

    keepOnlyParams (*xml);
    replaceUnusableValues (*xml, apvts);
    apvts.replaceState (juce::ValueTree::fromXml (*xml));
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
