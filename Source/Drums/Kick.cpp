#include "Drums/Kick.h"

namespace
{
    using ParameterHelpers::read;
    using ParameterHelpers::readInt;

    // clang-format off
    const ParameterHelpers::Row kickRows[] = {
        // id              name            int    min      max    step      skew   default
        { "KICK_DECAY",  "Kick Decay",  false, 0.01f,   1.0f,  0.01f,    1.0f,  0.25f },
        { "KICK_SHAPE",  "Kick Shape",  false, 1.0f,    5.0f,  0.1f,     1.0f,  1.0f },
        { "KICK_LEVEL",  "Kick Level",  false, 0.0f,    1.0f,  0.01f,    0.4f,  0.5f },
        { "KICK_DRIVE",  "Kick Drive",  false, 1.0f,    10.0f, 1.0f,     1.0f,  1.0f },
        { "KICK_NOISE",  "Kick Noise",  false, 0.0f,    0.25f, 0.00001f, 0.2f,  0.01f },
        { "KICK_NOTE",   "Kick Note",   true,  24.0f,   36.0f, 1.0f,     1.0f,  33.0f },
        { "KICK_IMPACT", "Kick Impact", false, 0.0001f, 1.0f,  0.0001f,  0.25f, 0.05f },
        { "KICK_FM",     "Kick FM",     false, 0.0f,    1.0f,  0.001f,   0.25f, 0.5f },
    };
    // clang-format on
} // namespace

ParameterHelpers::ParameterList KickParameters::getParameters() { return ParameterHelpers::makeParameters (kickRows); }

float KickParameters::getDecay() const { return read (tree, "KICK_DECAY"); }
float KickParameters::getShape() const { return read (tree, "KICK_SHAPE"); }
float KickParameters::getLevel() const { return read (tree, "KICK_LEVEL"); }
float KickParameters::getDrive() const { return read (tree, "KICK_DRIVE"); }
float KickParameters::getNoiseLevel() const { return read (tree, "KICK_NOISE"); }
int KickParameters::getNote() const { return readInt (tree, "KICK_NOTE"); }
float KickParameters::getImpact() const { return read (tree, "KICK_IMPACT"); }
float KickParameters::getFMAmount() const { return read (tree, "KICK_FM"); }

Kick::Kick (KickParameters& kickParameters, int octaveStep)
    : toneOperator (new FMOperator (1.0f, 1.0f, Sine))
    , impactOperator (new FMOperator (1.0f, 1.0f, Noise))
    , oscillator (toneOperator, impactOperator)
    , parameters (kickParameters)
    , octave (octaveStep)
{
    noiseModulator = new FMOperator (1.0f, 1.0f, Noise);
    fmModulator = new FMOperator (2.0f, 1.0f, Sine);
    toneOperator->addModulator (fmModulator);
    toneOperator->addModulator (noiseModulator);
}

Kick::~Kick() = default;

void Kick::prepareToPlay (double sampleRate, int samplesPerBlock, int numOutputChannels)
{
    juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (samplesPerBlock), static_cast<juce::uint32> (numOutputChannels) };

    oscillator.prepare (spec);
    oscillator.setDecay (parameters.getDecay());

    gain.prepare (spec);
    gain.setGainLinear (0.5f);

    DrumVoiceHelpers::prepareFilter (filter, spec, juce::dsp::LadderFilterMode::LPF24, 500.0f);
    DrumVoiceHelpers::prepareCompressor (compressor, spec);
    DrumVoiceHelpers::prepareLimiter (limiter, spec);

    DrumVoiceHelpers::reserve (renderBuffer, numOutputChannels, samplesPerBlock);
    isPrepared = true;
}

void Kick::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int)
{
    if (midiNoteNumber != midiNote)
        return;

    DrumVoiceHelpers::startDrum (oscillator, DrumVoiceHelpers::noteFrequency (parameters.getNote(), octave), velocity);
}

void Kick::stopNote (float, bool allowTailOff)
{
    oscillator.noteOff();

    if (! allowTailOff)
        clearCurrentNote();
}

void Kick::setUpParameters()
{
    oscillator.setDecay (parameters.getDecay());
    oscillator.setDecayShape (parameters.getShape());
    gain.setGainLinear (parameters.getLevel());
    filter.setDrive (parameters.getDrive());
    noiseModulator->setAmplitude (parameters.getNoiseLevel());
    fmModulator->setAmplitude (parameters.getFMAmount());
    impactOperator->setAmplitude (parameters.getImpact());
    oscillator.setImpactDecay (parameters.getDecay() * 0.33f);
}

void Kick::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (! isVoiceActive())
        return;

    jassert (isPrepared);
    setUpParameters();

    auto block = DrumVoiceHelpers::startRender (renderBuffer, outputBuffer, numSamples);
    const juce::dsp::ProcessContextReplacing<float> context (block);
    oscillator.process (context);
    filter.process (context);
    gain.process (context);
    compressor.process (context);
    limiter.process (context);

    DrumVoiceHelpers::addInto (outputBuffer, renderBuffer, startSample, numSamples);
}
