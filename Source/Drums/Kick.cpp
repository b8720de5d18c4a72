#include "Drums/Kick.h"

namespace
{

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
    // The low cut, after every parameter that came before it: "Off" at its
    // lowest value, then 10 to 60 Hz.
    const ParameterHelpers::Row kickLaterRows[] = {
        { "KICK_LOW_CUT", "Kick Low Cut", false, LowCut::offValue, LowCut::highestHz, 1.0f, 1.0f, LowCut::offValue },
    };
    // clang-format on

    // Positions in the rows above.
    enum class KickParameter : size_t
    {
        decay,
        shape,
        level,
        drive,
        noise,
        note,
        impact,
        fm,
    };
} // namespace

KickParameters::KickParameters (juce::AudioProcessorValueTreeState& parameterTree)
    : values (parameterTree, kickRows)
    , lowCut (parameterTree.getRawParameterValue (kickLaterRows[0].id))
{
    jassert (lowCut != nullptr);
}

ParameterHelpers::ParameterList KickParameters::getParameters() { return ParameterHelpers::makeParameters (kickRows); }
ParameterHelpers::ParameterList KickParameters::getLaterParameters() { return ParameterHelpers::makeParameters (kickLaterRows); }

std::optional<float> KickParameters::getLowCut() const
{
    return LowCut::frequencyOf (lowCut != nullptr ? lowCut->load (std::memory_order_relaxed) : LowCut::offValue);
}

float KickParameters::getDecay() const { return values[KickParameter::decay]; }
float KickParameters::getShape() const { return values[KickParameter::shape]; }
float KickParameters::getLevel() const { return values[KickParameter::level]; }
float KickParameters::getDrive() const { return values[KickParameter::drive]; }
float KickParameters::getNoiseLevel() const { return values[KickParameter::noise]; }
int KickParameters::getNote() const { return values.getInt (KickParameter::note); }
float KickParameters::getImpact() const { return values[KickParameter::impact]; }
float KickParameters::getFMAmount() const { return values[KickParameter::fm]; }

Kick::Kick (KickParameters& kickParameters, int octaveStep)
    : DrumVoice (midiNote, 0.0)
    , toneOperator (new FMOperator (1.0f, 1.0f, Sine))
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

void Kick::prepareStages (const juce::dsp::ProcessSpec& outputSpec)
{
    // The whole chain is mono: the output's channels get its one channel.
    const auto spec = DrumVoiceHelpers::monoSpec (outputSpec);
    auto oscillatorSpec = spec;
    oscillator.prepare (oscillatorSpec);
    oscillator.setDecay (parameters.getDecay());

    gain.prepare (spec);
    gain.setGainLinear (0.5f);

    DrumVoiceHelpers::prepareFilter (filter, spec, juce::dsp::LadderFilterMode::LPF24, 500.0f);
    DrumVoiceHelpers::prepareCompressor (compressor, spec);
    DrumVoiceHelpers::prepareLimiter (limiter, spec);
    lowCut.prepare (spec.sampleRate);
}

void Kick::resetStages()
{
    filter.reset();
    gain.reset();
    compressor.reset();
    limiter.reset();
    lowCut.reset();
}

void Kick::startDrum (float velocity)
{
    DrumVoiceHelpers::startDrum (oscillator, DrumVoiceHelpers::noteFrequency (parameters.getNote(), octave), velocity);
}

void Kick::releaseDrum() { oscillator.noteOff(); }

juce::int64 Kick::drumSilentFrom() const noexcept { return oscillator.silentFrom(); }

void Kick::setUpParameters()
{
    // A softer hit, as far as the velocity amount says: up to half as long,
    // with a fifth of the phase modulation, noise and attack click (a
    // duller thud).
    const auto amount = velocityAmount(), velocity = hitVelocity();
    const auto decay = parameters.getDecay() * DrumVoiceHelpers::softened (amount, velocity, 0.5f);
    const auto duller = DrumVoiceHelpers::softened (amount, velocity, 0.8f);
    oscillator.setDecay (decay);
    oscillator.setDecayShape (parameters.getShape());
    gain.setGainLinear (parameters.getLevel());
    filter.setDrive (parameters.getDrive());
    noiseModulator->setAmplitude (parameters.getNoiseLevel() * duller);
    fmModulator->setAmplitude (parameters.getFMAmount() * duller);
    impactOperator->setAmplitude (parameters.getImpact() * duller);
    oscillator.setImpactDecay (decay * 0.33f);

    // Off runs no filter at all: the drum is then what it always was.
    lowCut.follow (parameters.getLowCut());
}

size_t Kick::renderDrum (const juce::dsp::AudioBlock<float>& block) noexcept
{
    auto mono = DrumVoiceHelpers::firstChannel (block);
    const juce::dsp::ProcessContextReplacing<float> context (mono);
    oscillator.process (context);
    filter.process (context);
    gain.process (context);
    compressor.process (context);
    limiter.process (context);
    if (lowCut.isOn())
        lowCut.process (mono.getChannelPointer (0), (int) mono.getNumSamples());
    return mono.getNumChannels();
}
