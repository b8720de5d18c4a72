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
    // The body, the start and the click, after every parameter before them:
    // each at its default leaves the kick as it always was.
    const ParameterHelpers::Row kickTimbreRows[] = {
        { "KICK_BODY",  "Kick Body",  false, KickParameters::bodyOff, 80.0f, 0.5f, 1.0f, KickParameters::bodyOff },
        { "KICK_START", "Kick Start", false, 0.0f, 24.0f, 0.1f, 1.0f, 0.0f },
        { "KICK_CLICK", "Kick Click", false, 0.0f, 1.0f, 0.01f, 0.5f, 0.0f },
    };
    // clang-format on

    // The body's sweep: its time constant. From 150 Hz down to a body of
    // 40 Hz, less than 0.3 Hz is left after 100 ms.
    constexpr float bodySweepSeconds = 0.015f;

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

    enum class KickTimbre : size_t
    {
        body,
        start,
        click,
    };
} // namespace

KickParameters::KickParameters (juce::AudioProcessorValueTreeState& parameterTree)
    : values (parameterTree, kickRows)
    , timbre (parameterTree, kickTimbreRows)
    , lowCut (parameterTree.getRawParameterValue (kickLaterRows[0].id))
{
    jassert (lowCut != nullptr);
}

ParameterHelpers::ParameterList KickParameters::getParameters() { return ParameterHelpers::makeParameters (kickRows); }
ParameterHelpers::ParameterList KickParameters::getLaterParameters() { return ParameterHelpers::makeParameters (kickLaterRows); }
ParameterHelpers::ParameterList KickParameters::getTimbreParameters() { return ParameterHelpers::makeParameters (kickTimbreRows); }

std::optional<float> KickParameters::getBody() const
{
    const auto body = timbre[KickTimbre::body];
    return body < bodyOff + 0.75f ? std::nullopt : std::optional<float> (body);
}

float KickParameters::getStart() const { return timbre[KickTimbre::start]; }
float KickParameters::getClick() const { return timbre[KickTimbre::click]; }

void BeaterClick::prepare (double sampleRate)
{
    // Each mode rings out with a time constant of 1.2 ms: 72 dB down at
    // the click's end, 10 ms after the hit.
    constexpr double decaySeconds = 0.0012;
    const std::array<std::pair<double, float>, 2> frequencyAndGain { { { 3100.0, 1.0f }, { 4700.0, 0.6f } } };
    const auto r = std::exp (-1.0 / (decaySeconds * sampleRate));
    for (size_t i = 0; i < modes.size(); ++i)
    {
        const auto w = juce::MathConstants<double>::twoPi * std::min (frequencyAndGain[i].first, 0.45 * sampleRate) / sampleRate;
        modes[i].twoRCos = static_cast<float> (2.0 * r * std::cos (w));
        modes[i].rSquared = static_cast<float> (r * r);
        modes[i].first = static_cast<float> (std::sin (w));
        modes[i].gain = frequencyAndGain[i].second;
    }
    length = static_cast<int> (std::ceil (0.01 * sampleRate));
    reset();
}

void BeaterClick::start (float level) noexcept
{
    if (! (level > 0.0f))
        return;
    // Each mode's impulse response, level x gain x r^n sin (w (n + 1)), from
    // the two samples before the hit: y[-1] = 0 and y[-2] so that y[0] is
    // level x gain x sin w.
    for (auto& mode : modes)
    {
        mode.y1 = 0.0f;
        mode.y2 = -level * mode.gain * mode.first / mode.rSquared;
    }
    remaining = length;
}

void BeaterClick::addTo (float* samples, int numSamples) noexcept
{
    const auto count = std::min (numSamples, remaining);
    for (auto& mode : modes)
    {
        auto y1 = mode.y1, y2 = mode.y2;
        for (int i = 0; i < count; ++i)
        {
            const auto y = mode.twoRCos * y1 - mode.rSquared * y2;
            samples[i] += y;
            y2 = y1;
            y1 = y;
        }
        mode.y1 = y1;
        mode.y2 = y2;
    }
    remaining -= count;
}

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
    click.prepare (spec.sampleRate);
}

void Kick::resetStages()
{
    click.reset();
    filter.reset();
    gain.reset();
    compressor.reset();
    limiter.reset();
    lowCut.reset();
}

void Kick::startDrum (float velocity)
{
    // The start lies the set semitones above the note's pitch; a body
    // above the start (a low note, no start) lifts the start to it, so the
    // kick never sweeps up. Both are read at the hit.
    auto frequency = DrumVoiceHelpers::lifted (DrumVoiceHelpers::noteFrequency (parameters.getNote(), octave), parameters.getStart());
    auto rest = 0.0f;
    if (const auto body = parameters.getBody())
    {
        const auto bodyHz = DrumVoiceHelpers::applyOctave (*body, octave);
        frequency = std::max (frequency, bodyHz);
        rest = bodyHz / frequency;
    }
    oscillator.setPitchRest (rest, bodySweepSeconds);
    DrumVoiceHelpers::startDrum (oscillator, frequency, velocity);
    click.start (clickLevel * DrumOscillator::gainOfVelocity (juce::jlimit (0.0f, 1.0f, velocity)));
}

void Kick::releaseDrum() { oscillator.noteOff(); }

juce::int64 Kick::drumSilentFrom() const noexcept { return std::max<juce::int64> (oscillator.silentFrom(), click.getLength()); }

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

    // The click at its level (up to 0.6 before the kick's own level, about
    // as loud as the tone's first peak), softened as the impact is.
    clickLevel = parameters.getClick() * 0.6f * duller;

    // Off runs no filter at all: the drum is then what it always was.
    lowCut.follow (parameters.getLowCut());
}

size_t Kick::renderDrum (const juce::dsp::AudioBlock<float>& block) noexcept
{
    auto mono = DrumVoiceHelpers::firstChannel (block);
    const juce::dsp::ProcessContextReplacing<float> context (mono);
    oscillator.process (context);
    filter.process (context);
    click.addTo (mono.getChannelPointer (0), (int) mono.getNumSamples());
    gain.process (context);
    compressor.process (context);
    limiter.process (context);
    if (lowCut.isOn())
        lowCut.process (mono.getChannelPointer (0), (int) mono.getNumSamples());
    return mono.getNumChannels();
}
