#include "Drums/HiHat.h"

namespace
{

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
    // The tone, after every parameter before it: at 1 the hat is as it
    // always was.
    const ParameterHelpers::Row hiHatTimbreRows[] = {
        { "HIHAT_TONE", "HiHat Tone", false, 0.0f, 1.0f, 0.01f, 1.0f, 1.0f },
    };
    // clang-format on

    // Positions in the rows above.
    enum class HiHatParameter : size_t
    {
        decay,
        level,
        shape,
        drive,
        noise,
        delay,
        delayLevel,
        delayFeedback,
    };
} // namespace

HiHatParameters::HiHatParameters (juce::AudioProcessorValueTreeState& parameterTree)
    : HiHatParameters (parameterTree, hiHatRows, hiHatTimbreRows)
{
}

HiHatParameters::HiHatParameters (juce::AudioProcessorValueTreeState& parameterTree, const ParameterHelpers::Row (&rows)[8], const ParameterHelpers::Row (&timbreRows)[1])
    : values (parameterTree, rows)
    , timbre (parameterTree, timbreRows)
{
}

ParameterHelpers::ParameterList HiHatParameters::getParameters() { return ParameterHelpers::makeParameters (hiHatRows); }
ParameterHelpers::ParameterList HiHatParameters::getTimbreParameters() { return ParameterHelpers::makeParameters (hiHatTimbreRows); }
float HiHatParameters::getTone() const { return timbre[0]; }

float HiHatParameters::getDecay() const { return values[HiHatParameter::decay]; }
float HiHatParameters::getLevel() const { return values[HiHatParameter::level]; }
float HiHatParameters::getShape() const { return values[HiHatParameter::shape]; }
float HiHatParameters::getDrive() const { return values[HiHatParameter::drive]; }
float HiHatParameters::getNoiseLevel() const { return values[HiHatParameter::noise]; }
float HiHatParameters::getDelay() const { return values[HiHatParameter::delay]; }
float HiHatParameters::getDelayLevel() const { return values[HiHatParameter::delayLevel]; }
int HiHatParameters::getDelayFeedback() const { return values.getInt (HiHatParameter::delayFeedback); }
double HiHatParameters::getRingSeconds() const { return Delay::echoSpanSeconds (getDelay(), getDelayLevel(), getDelayFeedback()); }

HiHat::HiHat (GlobalEffects&, HiHatParameters& hiHatParameters, int octaveStep, int note)
    : DrumVoice (note, 1.0) // the echo's longest delay
    , toneOperator (new FMOperator (1.0f, 1.0f, Noise))
    , impactOperator (new FMOperator (1.0f, 0.0f, Noise))
    , oscillator (toneOperator, impactOperator)
    , parameters (hiHatParameters)
    , octave (octaveStep)
{
}

HiHat::~HiHat() = default;

void HiHat::prepareStages (const juce::dsp::ProcessSpec& outputSpec)
{
    // The whole chain is mono, its echo too (the same delay on every
    // channel): the output's channels get its one channel.
    const auto spec = DrumVoiceHelpers::monoSpec (outputSpec);
    auto oscillatorSpec = spec;
    oscillator.prepare (oscillatorSpec);
    oscillator.setDecay (parameters.getDecay());

    gain.prepare (spec);
    gain.setGainLinear (0.5f);

    DrumVoiceHelpers::prepareFilter (filter, spec, juce::dsp::LadderFilterMode::HPF24, 500.0f);
    DrumVoiceHelpers::prepareLimiter (limiter, spec);

    auto delaySpec = spec;
    delay.prepare (delaySpec);
    sampleRate = static_cast<float> (spec.sampleRate);

    toneFilter.prepare (spec);
    toneFilter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    toneFilter.setResonance (1.0f / juce::MathConstants<float>::sqrt2);
}

void HiHat::resetStages()
{
    filter.reset();
    toneFilter.reset();
    gain.reset();
    delay.reset();
    limiter.reset();
}

void HiHat::startDrum (float velocity)
{
    DrumVoiceHelpers::startDrum (oscillator, DrumVoiceHelpers::noteFrequency (midiNote, octave), velocity);
}

void HiHat::releaseDrum() { oscillator.noteOff(); }

juce::int64 HiHat::drumSilentFrom() const noexcept { return oscillator.silentFrom(); }

void HiHat::setUpParameters()
{
    // A softer hit, as far as the velocity amount says: up to half as long,
    // with under a third of the noise on its tone and its drive down to
    // none (a duller tick).
    const auto amount = velocityAmount(), velocity = hitVelocity();
    const auto duller = DrumVoiceHelpers::softened (amount, velocity, 0.7f);
    oscillator.setDecay (parameters.getDecay() * DrumVoiceHelpers::softened (amount, velocity, 0.5f));
    toneOperator->setAmplitude (parameters.getNoiseLevel() * duller);
    oscillator.setDecayShape (parameters.getShape());
    gain.setGainLinear (parameters.getLevel());
    filter.setDrive (1.0f + (parameters.getDrive() - 1.0f) * DrumVoiceHelpers::softened (amount, velocity, 1.0f));
    delay.setDelay (parameters.getDelay() * sampleRate);
    delay.setDelayLevel (parameters.getDelayLevel());
    delay.setFeedback (parameters.getDelayFeedback());

    // Below full tone a low-pass darkens the hat: its cutoff rises from
    // 5 kHz at 0 to 18 kHz just below 1, and the undarkened hat comes back
    // in as the tone nears 1 (tone to the 4th), so the knob's top end meets
    // the hat as it always was without a step.
    const auto tone = juce::jlimit (0.0f, 1.0f, parameters.getTone());
    if (toneDry >= 1.0f && tone < 1.0f)
        toneFilter.reset(); // it starts from rest, not from where it stopped
    toneDry = tone * tone * tone * tone;
    if (tone < 1.0f)
        toneFilter.setCutoffFrequency (std::min (5000.0f * std::pow (3.6f, tone), 0.45f * sampleRate));
}

size_t HiHat::renderDrum (const juce::dsp::AudioBlock<float>& block) noexcept
{
    auto mono = DrumVoiceHelpers::firstChannel (block);
    const juce::dsp::ProcessContextReplacing<float> context (mono);
    oscillator.process (context);
    filter.process (context);
    if (toneDry < 1.0f)
    {
        auto* samples = mono.getChannelPointer (0);
        for (size_t i = 0; i < mono.getNumSamples(); ++i)
        {
            const auto dark = toneFilter.processSample (0, samples[i]);
            samples[i] = dark + toneDry * (samples[i] - dark);
        }
    }
    delay.process (context);
    gain.process (context);
    limiter.process (context);
    return mono.getNumChannels();
}
