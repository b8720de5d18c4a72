#include "Drums/Snare.h"

namespace
{
    using ParameterHelpers::read;
    using ParameterHelpers::readInt;

    // clang-format off
    const ParameterHelpers::Row snareRows[] = {
        // id                       name                    int    min      max    step      skew   default
        { "SNARE_DECAY",          "Snare Decay",          false, 0.01f,   0.5f,  0.01f,    1.0f,  0.25f },
        { "SNARE_SHAPE",          "Snare Shape",          false, 1.0f,    5.0f,  0.1f,     1.0f,  1.0f },
        { "SNARE_LEVEL",          "Snare Level",          false, 0.0f,    1.0f,  0.01f,    0.4f,  0.3f },
        { "SNARE_DRIVE",          "Snare Drive",          false, 1.0f,    10.0f, 1.0f,     1.0f,  2.0f },
        { "SNARE_NOISE",          "Snare Noise",          false, 0.0f,    0.25f, 0.00001f, 0.2f,  0.01f },
        { "SNARE_REVERB",         "Snare Reverb",         false, 0.0f,    1.0f,  0.01f,    1.0f,  0.3f },
        { "SNARE_REVERB_SIZE",    "Snare Reverb Size",    false, 0.0f,    1.0f,  0.01f,    1.0f,  0.3f },
        { "SNARE_GATE_THRESHOLD", "Snare Gate Threshold", false, -50.0f,  -1.0f, 0.1f,     0.3f,  -40.0f },
        { "SNARE_NOTE",           "Snare Note",           true,  36.0f,   48.0f, 1.0f,     1.0f,  45.0f },
        { "SNARE_IMPACT",         "Snare Impact",         false, 0.0001f, 1.0f,  0.0001f,  0.25f, 0.05f },
        { "SNARE_FM",             "Snare FM",             false, 0.0f,    1.0f,  0.001f,   0.25f, 0.5f },
    };
    // clang-format on
} // namespace

ParameterHelpers::ParameterList SnareParameters::getParameters() { return ParameterHelpers::makeParameters (snareRows); }

float SnareParameters::getDecay() const { return read (tree, "SNARE_DECAY"); }
float SnareParameters::getShape() const { return read (tree, "SNARE_SHAPE"); }
float SnareParameters::getLevel() const { return read (tree, "SNARE_LEVEL"); }
float SnareParameters::getDrive() const { return read (tree, "SNARE_DRIVE"); }
float SnareParameters::getNoiseLevel() const { return read (tree, "SNARE_NOISE"); }
float SnareParameters::getReverb() const { return read (tree, "SNARE_REVERB"); }
float SnareParameters::getReverbSize() const { return read (tree, "SNARE_REVERB_SIZE"); }
float SnareParameters::getNoiseGateThreshold() const { return read (tree, "SNARE_GATE_THRESHOLD"); }
int SnareParameters::getNote() const { return readInt (tree, "SNARE_NOTE"); }
float SnareParameters::getImpact() const { return read (tree, "SNARE_IMPACT"); }
float SnareParameters::getFMAmount() const { return read (tree, "SNARE_FM"); }

Snare::Snare (GlobalEffects&, SnareParameters& snareParameters, int octaveStep)
    : toneOperator (new FMOperator (1.0f, 1.0f, Sine))
    , impactOperator (new FMOperator (1.0f, 0.1f, Noise))
    , oscillator (toneOperator, impactOperator)
    , octave (octaveStep)
    , parameters (snareParameters)
{
    noiseModulator = new FMOperator (1.0f, 0.3f, Noise);
    fmModulator = new FMOperator (2.0f, 1.0f, Sine);
    toneOperator->addModulator (fmModulator);
    toneOperator->addModulator (noiseModulator);
}

Snare::~Snare() = default;

void Snare::prepareToPlay (double sampleRate, int samplesPerBlock, int numOutputChannels)
{
    spec = { sampleRate, static_cast<juce::uint32> (samplesPerBlock), static_cast<juce::uint32> (numOutputChannels) };

    oscillator.prepare (spec);
    oscillator.setDecay (parameters.getDecay());

    gain.prepare (spec);
    gain.setGainLinear (0.4f);

    DrumVoiceHelpers::prepareFilter (filter, spec, juce::dsp::LadderFilterMode::HPF12, 150.0f);
    DrumVoiceHelpers::prepareCompressor (compressor, spec);
    DrumVoiceHelpers::prepareLimiter (limiter, spec);

    noiseGate.prepare (spec);
    noiseGate.setAttack (0.05f);
    noiseGate.setRelease (0.1f);
    noiseGate.setThreshold (-25.0f);
    noiseGate.setRatio (8.0f);

    reverbParameters = DrumVoiceHelpers::initialReverbParameters();
    reverb.setParameters (reverbParameters);
    reverb.prepare (spec);

    DrumVoiceHelpers::reserve (renderBuffer, numOutputChannels, samplesPerBlock);
    isPrepared = true;
}

void Snare::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int)
{
    if (midiNoteNumber != midiNote)
        return;

    DrumVoiceHelpers::startDrum (oscillator, DrumVoiceHelpers::noteFrequency (parameters.getNote(), octave), velocity);
}

void Snare::stopNote (float, bool allowTailOff)
{
    oscillator.noteOff();

    if (! allowTailOff)
        clearCurrentNote();
}

void Snare::setUpParameters()
{
    oscillator.setDecay (parameters.getDecay());
    noiseModulator->setAmplitude (parameters.getNoiseLevel());
    fmModulator->setAmplitude (parameters.getFMAmount());
    oscillator.setDecayShape (parameters.getShape());
    noiseGate.setThreshold (parameters.getNoiseGateThreshold());
    gain.setGainLinear (parameters.getLevel());
    filter.setDrive (parameters.getDrive());

    reverbParameters.wetLevel = parameters.getReverb();
    reverbParameters.dryLevel = 1.0f - parameters.getReverb();
    reverbParameters.roomSize = parameters.getReverbSize();
    reverb.setParameters (reverbParameters);

    oscillator.setImpactDecay (parameters.getImpact());
}

void Snare::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    jassert (isPrepared);

    if (! isVoiceActive())
        return;

    setUpParameters();

    auto block = DrumVoiceHelpers::startRender (renderBuffer, outputBuffer, numSamples);
    const juce::dsp::ProcessContextReplacing<float> context (block);
    oscillator.process (context);
    filter.process (context);
    compressor.process (context);
    noiseGate.process (context);
    reverb.process (context);
    gain.process (context);
    limiter.process (context);

    DrumVoiceHelpers::addInto (outputBuffer, renderBuffer, startSample, numSamples);
}
