/*
 * Renders one of three toms, low, middle or high, from a single set of parameters. startDrum
 * derives the hit's pitch, decay, bend and noise level and the per-sample factors by which they
 * fall; renderDrum then advances phase, envelopes and position sample by sample and passes the
 * result through the gain and limiter. Only the level is followed while a tom rings; a change to
 * another parameter is heard from the next hit.
 */
#include "Drums/Tom.h"

namespace
{
    // clang-format off
    const ParameterHelpers::Row tomRows[] = {
        // id             name            int    min     max     step    skew  default
        { "TOM_LEVEL",  "Tom Level",  false, 0.0f,   1.0f,   0.01f,  0.4f, 0.3f },
        { "TOM_PITCH",  "Tom Pitch",  false, 60.0f,  300.0f, 0.1f,   0.5f, 135.0f },
        { "TOM_SPREAD", "Tom Spread", false, 1.05f,  2.0f,   0.01f,  1.0f, 1.45f },
        { "TOM_DECAY",  "Tom Decay",  false, 0.05f,  1.0f,   0.001f, 0.5f, 0.13f },
        { "TOM_BEND",   "Tom Bend",   false, 0.0f,   1.0f,   0.01f,  1.0f, 0.35f },
        { "TOM_NOISE",  "Tom Noise",  false, 0.0f,   1.0f,   0.01f,  1.0f, 0.15f },
    };
    // clang-format on

    enum class TomParameter : size_t
    {
        // The order has to match tomRows, since the getters use these values as row positions.
        level,
        pitch,
        spread,
        decay,
        bend,
        noise,
    };

    // The bend and the noise drop to 1/e of their value in these times; the attack is the length
    // of the rise, 24 samples at 48 kHz.
    constexpr double tomBendSeconds = 0.025, tomNoiseSeconds = 0.008, tomAttackSeconds = 0.0005;
} // namespace

TomParameters::TomParameters (juce::AudioProcessorValueTreeState& parameterTree)
    : values (parameterTree, tomRows)
{
}

ParameterHelpers::ParameterList TomParameters::getParameters() { return ParameterHelpers::makeParameters (tomRows); }

float TomParameters::getLevel() const { return values[TomParameter::level]; }
float TomParameters::getPitch() const { return values[TomParameter::pitch]; }
float TomParameters::getSpread() const { return values[TomParameter::spread]; }
float TomParameters::getDecay() const { return values[TomParameter::decay]; }
float TomParameters::getBend() const { return values[TomParameter::bend]; }
float TomParameters::getNoise() const { return values[TomParameter::noise]; }

Tom::Tom (TomParameters& tomParameters, Register whichTom)
    : DrumVoice (midiNotes[(size_t) whichTom], 0.0) // no echo
    , parameters (tomParameters)
    , which (whichTom)
{
    noise.setFunction (Noise);
}

Tom::~Tom() = default;

float Tom::pitchOf (Register r, float pitch, float spread) noexcept
{
    // With a pitch of 135 Hz and a spread of 1.45, the low tom is at about 93 Hz and the high one
    // at about 196 Hz, equal ratios either side of the middle.
    return r == Register::low ? pitch / spread : r == Register::high ? pitch * spread
                                                                     : pitch;
}

float Tom::decayOf (Register r, float decay) noexcept
{
    // A decay of 0.13 s becomes about 0.2 s for the low tom and 0.1 s for the high one.
    return r == Register::low ? decay * 1.55f : r == Register::high ? decay * 0.77f
                                                                    : decay;
}

void Tom::prepareStages (const juce::dsp::ProcessSpec& spec)
{
    // The whole chain is mono: the output's channels get its one channel.
    sampleRate = spec.sampleRate;
    const auto mono = DrumVoiceHelpers::monoSpec (spec);
    gain.prepare (mono);
    gain.setRampDurationSeconds (0.0);
    DrumVoiceHelpers::prepareLimiter (limiter, mono);
}

void Tom::resetStages()
{
    gain.reset();
    limiter.reset();
}

void Tom::setUpParameters() { gain.setGainLinear (parameters.getLevel()); }

void Tom::startDrum (float velocity)
{
    pitch = std::min ((double) pitchOf (which, parameters.getPitch(), parameters.getSpread()), 0.4 * sampleRate);
    decay = decayOf (which, parameters.getDecay());
    bend = parameters.getBend();
    noiseLevel = 0.5f * parameters.getNoise();
    // A hit on a ringing tom goes on from where its sound is (its phase,
    // and its level fading out over a millisecond under the new attack): no
    // click.
    const auto ringing = position > 0 && position < silentFrom;
    // Has to run before the lines below, which overwrite the old hit's gain, level and position
    // that it reads.
    takeOver.start (ringing, velocityGain * levelNow * DrumVoiceHelpers::rising (position, tomAttackSeconds * sampleRate), sampleRate);
    if (! ringing)
        phase = 0.0;
    velocityGain = DrumOscillator::gainOfVelocity (velocity);
    position = 0;
    bendNow = bend;
    levelNow = 1.0;
    noiseNow = 1.0;
    pitchFall = std::exp (-1.0 / (tomBendSeconds * sampleRate));
    // The level falls by 60 dB over one decay, whatever the sample rate.
    levelFall = std::exp (-DrumVoiceHelpers::sixtyDecibels / (decay * sampleRate));
    noiseFall = std::exp (-1.0 / (tomNoiseSeconds * sampleRate));
    dark = 0.0f;
    // Under -120 dB two decays on.
    silentFrom = (juce::int64) std::ceil (2.0 * decay * sampleRate);
}

size_t Tom::renderDrum (const juce::dsp::AudioBlock<float>& block) noexcept
{
    auto mono = DrumVoiceHelpers::firstChannel (block);
    auto* out = mono.getChannelPointer (0);
    const auto numSamples = (int) mono.getNumSamples();
    const auto attack = tomAttackSeconds * sampleRate;
    const auto darkening = (float) std::exp (-juce::MathConstants<double>::twoPi * 3000.0 / sampleRate); // a one-pole low-pass at 3 kHz
    for (int i = 0; i < numSamples; ++i, ++position)
    {
        // With a decay of 0.13 s at 48 kHz this is reached after 12480 samples. Zeros are written
        // so that nothing already in the block is left to pass for sound.
        if (position >= silentFrom)
        {
            out[i] = 0.0f;
            continue;
        }
        const auto rise = DrumVoiceHelpers::rising (position, attack);
        dark = darkening * dark + (1.0f - darkening) * noise.eval (0.0f);
        const auto tone = std::sin (juce::MathConstants<double>::twoPi * phase);
        // The old hit's remaining level is added to the tone alone, so it fades at the new hit's
        // pitch; the old noise is not carried over.
        out[i] = (float) ((rise * velocityGain * levelNow + takeOver.next()) * tone + rise * velocityGain * noiseLevel * noiseNow * dark);
        // The phase counts cycles, not radians. A pitch of 135 Hz with a bend of 0.35 starts at
        // about 182 Hz and is down to about 152 Hz after 25 ms.
        phase += pitch * (1.0 + bendNow) / sampleRate;
        // Keeps the phase within one cycle, so its precision does not suffer as the tom rings.
        phase -= std::floor (phase);
        bendNow *= pitchFall;
        levelNow *= levelFall;
        noiseNow *= noiseFall;
    }

    const juce::dsp::ProcessContextReplacing<float> context (mono);
    gain.process (context);
    limiter.process (context);
    return 1;
}
