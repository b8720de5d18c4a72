#include "Drums/HiHat.h"

namespace
{
    using ParameterHelpers::read;
    using ParameterHelpers::readInt;

    // clang-format off
    const ParameterHelpers::Row hiHatRows[] = {
        // id                       name                    int    min    max    step   skew  default
        { "HIHAT_DECAY",          "HiHat Decay",          false, 0.01f, 1.0f,  0.01f, 1.0f, 0.15f },
        { "HIHAT_LEVEL",          "HiHat Level",          false, 0.0f,  1.0f,  0.01f, 0.4f, 0.6f },
        { "HIHAT_SHAPE",          "HiHat Shape",          false, 1.0f,  5.0f,  0.1f,  1.0f, 2.0f },
        { "HIHAT_DRIVE",          "HiHat Drive",          false, 1.0f,  10.0f, 1.0f,  1.0f, 1.0f },
        { "HIHAT_NOISE",          "HiHat Noise",          false, 0.0f,  1.0f,  0.01f, 1.0f, 0.8f },
        { "HIHAT_DELAY",          "HiHat Delay",          false, 0.0f,  1.0f,  0.01f, 1.0f, 0.0f },
        { "HIHAT_DELAY_LEVEL",    "HiHat Delay Level",    false, 0.0f,  1.0f,  0.01f, 0.4f, 0.0f },
        { "HIHAT_DELAY_FEEDBACK", "HiHat Delay Feedback", true,  0.0f,  10.0f, 1.0f,  1.0f, 1.0f },
    };
    // clang-format on
} // namespace

ParameterHelpers::ParameterList HiHatParameters::getParameters() { return ParameterHelpers::makeParameters (hiHatRows); }

float HiHatParameters::getDecay() const { return read (tree, "HIHAT_DECAY"); }
float HiHatParameters::getLevel() const { return read (tree, "HIHAT_LEVEL"); }
float HiHatParameters::getShape() const { return read (tree, "HIHAT_SHAPE"); }
float HiHatParameters::getDrive() const { return read (tree, "HIHAT_DRIVE"); }
float HiHatParameters::getNoiseLevel() const { return read (tree, "HIHAT_NOISE"); }
float HiHatParameters::getDelay() const { return read (tree, "HIHAT_DELAY"); }
float HiHatParameters::getDelayLevel() const { return read (tree, "HIHAT_DELAY_LEVEL"); }
int HiHatParameters::getDelayFeedback() const { return readInt (tree, "HIHAT_DELAY_FEEDBACK"); }

HiHat::HiHat (GlobalEffects&, HiHatParameters& hiHatParameters, int octaveStep)
    : toneOperator (new FMOperator (1.0f, 1.0f, Noise))
    , impactOperator (new FMOperator (1.0f, 0.0f, Noise))
    , oscillator (toneOperator, impactOperator)
    , parameters (hiHatParameters)
    , octave (octaveStep)
{
}

HiHat::~HiHat() = default;

void HiHat::prepareToPlay (double newSampleRate, int samplesPerBlock, int numOutputChannels)
{
    juce::dsp::ProcessSpec spec { newSampleRate, static_cast<juce::uint32> (samplesPerBlock), static_cast<juce::uint32> (numOutputChannels) };

    oscillator.prepare (spec);
    oscillator.setDecay (parameters.getDecay());

    gain.prepare (spec);
    gain.setGainLinear (0.5f);

    DrumVoiceHelpers::prepareFilter (filter, spec, juce::dsp::LadderFilterMode::HPF24, 500.0f);
    DrumVoiceHelpers::prepareLimiter (limiter, spec);

    delay.prepare (spec);
    sampleRate = static_cast<float> (newSampleRate);

    DrumVoiceHelpers::reserve (renderBuffer, numOutputChannels, samplesPerBlock);
    isPrepared = true;
}

void HiHat::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int)
{
    if (midiNoteNumber != midiNote)
        return;

    DrumVoiceHelpers::startDrum (oscillator, DrumVoiceHelpers::noteFrequency (midiNote, octave), velocity);
}

void HiHat::stopNote (float, bool allowTailOff)
{
    oscillator.noteOff();

    if (! allowTailOff)
        clearCurrentNote();
}

void HiHat::setUpParameters()
{
    oscillator.setDecay (parameters.getDecay());
    toneOperator->setAmplitude (parameters.getNoiseLevel());
    oscillator.setDecayShape (parameters.getShape());
    gain.setGainLinear (parameters.getLevel());
    filter.setDrive (parameters.getDrive());
    delay.setDelay (parameters.getDelay() * sampleRate);
    delay.setDelayLevel (parameters.getDelayLevel());
    delay.setFeedback (parameters.getDelayFeedback());
}

void HiHat::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (! isVoiceActive())
        return;

    jassert (isPrepared);
    setUpParameters();

    auto block = DrumVoiceHelpers::startRender (renderBuffer, outputBuffer, numSamples);
    const juce::dsp::ProcessContextReplacing<float> context (block);
    oscillator.process (context);
    filter.process (context);
    delay.process (context);
    gain.process (context);
    limiter.process (context);

    DrumVoiceHelpers::addInto (outputBuffer, renderBuffer, startSample, numSamples);
}
