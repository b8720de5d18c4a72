#include "Drums/Wood.h"

namespace
{
    using ParameterHelpers::read;
    using ParameterHelpers::readInt;

    // clang-format off
    const ParameterHelpers::Row woodRows[] = {
        // id                   name                  int    min    max      step   skew  default
        { "WOOD_DECAY",       "Wood Decay",         false, 0.01f, 0.5f,    0.01f, 1.0f, 0.25f },
        { "WOOD_SHAPE",       "Wood Shape",         false, 1.0f,  5.0f,    0.1f,  1.0f, 1.0f },
        { "WOOD_LEVEL",       "Wood Level",         false, 0.0f,  1.0f,    0.01f, 0.4f, 0.3f },
        { "WOOD_CUTOFF",      "Wood Filter Cutoff", false, 10.0f, 7500.0f, 10.0f, 0.3f, 7500.0f },
        { "WOOD_FM_RATIO_M1", "Wood FM Ratio M1",   false, 0.5f,  16.0f,   0.5f,  1.0f, 5.0f },
        { "WOOD_FM_RATIO_M2", "Wood FM Ratio M2",   false, 0.5f,  16.0f,   0.5f,  1.0f, 0.5f },
        { "WOOD_REVERB",      "Wood Reverb",        false, 0.0f,  1.0f,    0.01f, 1.0f, 0.3f },
        { "WOOD_REVERB_SIZE", "Wood Reverb Size",   false, 0.0f,  1.0f,    0.01f, 1.0f, 0.3f },
        { "WOOD_NOTE",        "Wood Note",          true,  60.0f, 72.0f,   1.0f,  1.0f, 60.0f },
    };
    // clang-format on
} // namespace

ParameterHelpers::ParameterList WoodParameters::getParameters() { return ParameterHelpers::makeParameters (woodRows); }

float WoodParameters::getDecay() const { return read (tree, "WOOD_DECAY"); }
float WoodParameters::getShape() const { return read (tree, "WOOD_SHAPE"); }
float WoodParameters::getLevel() const { return read (tree, "WOOD_LEVEL"); }
float WoodParameters::getCutoff() const { return read (tree, "WOOD_CUTOFF"); }
float WoodParameters::getRatioM1() const { return read (tree, "WOOD_FM_RATIO_M1"); }
float WoodParameters::getRatioM2() const { return read (tree, "WOOD_FM_RATIO_M2"); }
float WoodParameters::getReverb() const { return read (tree, "WOOD_REVERB"); }
float WoodParameters::getReverbSize() const { return read (tree, "WOOD_REVERB_SIZE"); }
int WoodParameters::getNote() const { return readInt (tree, "WOOD_NOTE"); }

Wood::Wood (WoodParameters& woodParameters, int octaveStep)
    : envelopeParameters (0.05f, 0.2f, 0.0f, 0.1f)
    , parameters (woodParameters)
    , octave (octaveStep)
{
    envelope.setParameters (envelopeParameters);

    carrier1 = new FMOperator (0.5f, 1.0f, Sine);
    carrier2 = new FMOperator (2.0f, 1.0f, Sine);
    modulator1 = new FMOperator (3.25f, 1.0f, Sine);
    modulator2 = new FMOperator (0.5f, 1.0f, Sine);
    carrier1->addModulator (modulator1);
    carrier2->addModulator (modulator2);
}

Wood::~Wood()
{
    delete carrier1;
    delete carrier2;
}

void Wood::prepareToPlay (double sampleRate, int samplesPerBlock, int numOutputChannels)
{
    juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (samplesPerBlock), static_cast<juce::uint32> (numOutputChannels) };

    carrier1->prepare (spec);
    carrier2->prepare (spec);
    envelope.setSampleRate (sampleRate);
    gain.prepare (spec);

    filter.setMode (juce::dsp::LadderFilterMode::LPF24);
    filter.setCutoffFrequencyHz (16000.0f);
    filter.setDrive (1.0f);
    filter.setResonance (0.0f);
    filter.prepare (spec);
    filter.setEnabled (true);

    reverbParameters = DrumVoiceHelpers::initialReverbParameters();
    reverb.setParameters (reverbParameters);
    reverb.setSampleRate (sampleRate);

    DrumVoiceHelpers::reserve (renderBuffer, numOutputChannels, samplesPerBlock);
    isPrepared = true;
}

void Wood::startNote (int midiNoteNumber, float, juce::SynthesiserSound*, int)
{
    if (midiNoteNumber != midiNote)
        return;

    frequency = DrumVoiceHelpers::noteFrequency (parameters.getNote(), octave);
    carrier1->setFrequency (frequency);
    carrier2->setFrequency (frequency);
    carrier1->reset();
    carrier2->reset();
    envelope.noteOn();
    reverb.reset();
}

void Wood::stopNote (float, bool)
{
    envelope.noteOff();
}

void Wood::setUpParameters()
{
    envelopeParameters.decay = parameters.getDecay();
    envelope.setParameters (envelopeParameters);
    gain.setGainLinear (parameters.getLevel());
    filter.setCutoffFrequencyHz (parameters.getCutoff());
    modulator1->setRatio (parameters.getRatioM1());
    modulator2->setRatio (parameters.getRatioM2());

    reverbParameters.roomSize = parameters.getReverbSize();
    reverbParameters.wetLevel = parameters.getReverb();
    reverbParameters.dryLevel = 1.0f - parameters.getReverb();
    reverb.setParameters (reverbParameters);
}

void Wood::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (! isVoiceActive())
        return;

    jassert (isPrepared);
    setUpParameters();

    auto block = DrumVoiceHelpers::startRender (renderBuffer, outputBuffer, numSamples);
    const auto shape = parameters.getShape();
    const auto numChannels = static_cast<int> (block.getNumChannels());

    for (int i = 0; i < numSamples; ++i)
    {
        auto e = envelope.getNextSample();
        carrier1->setFrequency (frequency);
        carrier2->setFrequency (frequency);
        e = std::pow (e, shape);

        const auto a = carrier1->nextSample (1.0f);
        const auto b = carrier2->nextSample (1.0f);

        for (int channel = 0; channel < numChannels; ++channel)
            block.setSample (channel, i, (a + b) * e);
    }

    const juce::dsp::ProcessContextReplacing<float> context (block);
    filter.process (context);

    // A one-channel output gets the room in mono; channels past the second
    // stay dry.
    if (numChannels >= 2)
        reverb.processStereo (renderBuffer.getWritePointer (0), renderBuffer.getWritePointer (1), numSamples);
    else if (numChannels == 1)
        reverb.processMono (renderBuffer.getWritePointer (0), numSamples);

    gain.process (context);

    DrumVoiceHelpers::addInto (outputBuffer, renderBuffer, startSample, numSamples);
}
