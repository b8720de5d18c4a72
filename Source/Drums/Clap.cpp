/*
 * Shapes band-passed noise with an envelope counted in samples, then sends it through the room,
 * the level and the limiter. startDrum() turns the burst, spread and tail parameters into sample
 * counts and decay factors that hold for the whole hit, and renderDrum() runs them.
 * setUpParameters() moves only the band, the room and the level, so those can change while a hit
 * sounds. position and silentFrom mark whether a hit is still sounding, for rendering as well as
 * for the next hit's take-over.
 */
#include "Drums/Clap.h"

namespace
{
    // clang-format off
    const ParameterHelpers::Row clapRows[] = {
        // id              name             int    min     max    step     skew  default
        { "CLAP_LEVEL",  "Clap Level",  false, 0.0f,   1.0f,   0.01f,   0.4f, 0.3f },
        { "CLAP_BURSTS", "Clap Bursts", true,  1.0f,   6.0f,   1.0f,    1.0f, 4.0f },
        { "CLAP_SPREAD", "Clap Spread", false, 0.002f, 0.03f,  0.0005f, 1.0f, 0.01f },
        { "CLAP_BAND",   "Clap Band",   false, 400.0f, 4000.0f, 1.0f,   0.4f, 1000.0f },
        { "CLAP_TAIL",   "Clap Tail",   false, 0.02f,  0.5f,   0.001f,  0.5f, 0.1f },
        { "CLAP_ROOM",   "Clap Room",   false, 0.0f,   1.0f,   0.01f,   1.0f, 0.25f },
    };
    // clang-format on

    enum class ClapParameter : size_t
    {
        // These index the values built from clapRows, so their order must follow the rows. A new
        // parameter needs a row, an entry at the same place and a larger count in ClapParameters'
        // Values.
        level,
        bursts,
        spread,
        band,
        tail,
        room,
    };
} // namespace

ClapParameters::ClapParameters (juce::AudioProcessorValueTreeState& parameterTree)
    : values (parameterTree, clapRows)
{
}

ParameterHelpers::ParameterList ClapParameters::getParameters() { return ParameterHelpers::makeParameters (clapRows); }

float ClapParameters::getLevel() const { return values[ClapParameter::level]; }
// The lower bound of 1 matters to the voice: the tail grows out of burst number bursts - 1, and
// silentFrom is counted from it.
int ClapParameters::getBursts() const { return juce::jlimit (1, Clap::maxBursts, values.getInt (ClapParameter::bursts)); }
float ClapParameters::getSpread() const { return values[ClapParameter::spread]; }
float ClapParameters::getBand() const { return values[ClapParameter::band]; }
float ClapParameters::getTail() const { return values[ClapParameter::tail]; }
float ClapParameters::getRoom() const { return values[ClapParameter::room]; }
// 0.6 times the room is also the wet level set in setUpParameters(); change both together, or the
// ring time no longer fits the sound.
double ClapParameters::getRingSeconds() const { return DrumVoiceHelpers::roomRingSeconds (roomSize, 0.6f * getRoom()); }

Clap::Clap (ClapParameters& clapParameters)
    : DrumVoice (midiNote, 1.0) // the room's longest comb, well within
    , parameters (clapParameters)
{
    noise.setFunction (Noise);
}

Clap::~Clap() = default;

double Clap::envelopeNow() const noexcept
{
    // The burst rising now, if one is.
    const auto sinceBurst = position % spreadSamples;
    const auto burst = position / spreadSamples;
    const auto rising = burst < bursts && sinceBurst < attackSamples ? (double) sinceBurst / (double) attackSamples : 0.0;
    // The cap is needed because bursts overlap: one has fallen to e^-4, about 0.018, when the next
    // starts a spread later, and that remainder on top of the new burst's 1 would pass full level.
    return std::min (1.0, falling + tailing + rising);
}

void Clap::prepareStages (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    const auto mono = DrumVoiceHelpers::monoSpec (spec);
    band.prepare (mono);
    band.setType (juce::dsp::StateVariableTPTFilterType::bandpass);
    band.setResonance (2.0f);
    reverbParameters = DrumVoiceHelpers::initialReverbParameters();
    reverbParameters.roomSize = ClapParameters::roomSize;
    reverbParameters.damping = 0.5f;
    reverb.setParameters (reverbParameters);
    reverb.setSampleRate (spec.sampleRate);
    gain.prepare (spec);
    gain.setRampDurationSeconds (0.0);
    DrumVoiceHelpers::prepareLimiter (limiter, spec);
}

void Clap::resetStages()
{
    band.reset();
    gain.reset();
    limiter.reset();
    reverb.setSampleRate (sampleRate); // empties the room; the same rate allocates nothing
}

void Clap::setUpParameters()
{
    // Keeps the centre below half the sample rate, where the filter's tuning breaks down: at 8 kHz
    // a band of 4000 Hz becomes 3600.
    band.setCutoffFrequency (std::min (parameters.getBand(), 0.45f * (float) sampleRate));
    // The dry sound gives way more slowly than the room comes in: a room of 0.25 gives 0.15 wet
    // and 0.875 dry, a full room 0.6 wet and 0.5 dry.
    reverbParameters.wetLevel = 0.6f * parameters.getRoom();
    reverbParameters.dryLevel = 1.0f - 0.5f * parameters.getRoom();
    reverb.setParameters (reverbParameters);
    gain.setGainLinear (parameters.getLevel());
}

void Clap::startDrum (float velocity)
{
    // A hit on a ringing clap takes its sound over where it is, fading it
    // out over a millisecond under the new bursts: no click.
    takeOver.start (position > 0 && position < silentFrom, velocityGain * envelopeNow(), sampleRate);
    // From here on the old hit's envelope is overwritten, so the take-over, which reads it through
    // envelopeNow(), has to be started first.
    bursts = parameters.getBursts();
    const auto spread = (double) parameters.getSpread(), tail = (double) parameters.getTail();
    // At least 2 samples, so that the attack can be 1 or more and still end inside its spread, and
    // the divisions by the spread never meet zero. At 48 kHz a spread of 0.01 s is 480 samples and
    // the attack 9.6, rounded to 10.
    spreadSamples = std::max ((juce::int64) 2, (juce::int64) std::llround (spread * sampleRate));
    attackSamples = juce::jlimit ((juce::int64) 1, spreadSamples - 1, (juce::int64) std::llround (attackSeconds * sampleRate));
    burstFall = std::exp (-4.0 / (spread * sampleRate)); // by e every quarter spread
    tailFall = std::exp (-DrumVoiceHelpers::sixtyDecibels / (tail * sampleRate));
    falling = 0.0;
    tailing = 0.0;
    velocityGain = DrumOscillator::gainOfVelocity (velocity);
    // With four bursts, a spread of 0.01 s and a tail of 0.1 s at 48 kHz, the hit ends after about
    // 3 * 480 + 10 + 9600 = 11050 samples.
    position = 0;
    // The tail is under -120 dB two tail lengths after the last burst.
    silentFrom = (bursts - 1) * spreadSamples + attackSamples + (juce::int64) std::ceil (2.0 * tail * sampleRate);
}

size_t Clap::renderDrum (const juce::dsp::AudioBlock<float>& block) noexcept
{
    auto mono = DrumVoiceHelpers::firstChannel (block);
    auto* out = mono.getChannelPointer (0);
    const auto numSamples = (int) mono.getNumSamples();
    for (int i = 0; i < numSamples; ++i, ++position)
    {
        // The filter runs on after the hit has gone silent, and the zeros written then still pass
        // through the room below, so its ring can die away.
        const auto filtered = band.processSample (0, noise.eval (0.0f));
        out[i] = position < silentFrom ? filtered * (float) (velocityGain * envelopeNow() + takeOver.next()) : 0.0f;
        // A burst that has risen joins the falling ones (the last: the tail).
        falling *= burstFall;
        tailing *= tailFall;
        // With a 10 sample attack the ramp gives 0, 0.1 ... 0.9; after the last of these the burst
        // adds 1 here, so the next sample stands at the peak. Adding after the two decays keeps
        // that first 1 whole.
        if (position % spreadSamples == attackSamples - 1 && position / spreadSamples < bursts)
            (position / spreadSamples == bursts - 1 ? tailing : falling) += 1.0;
    }

    // The noise is made once, in the first channel. The copy to the others must come before the
    // room, which works on the whole block.
    DrumVoiceHelpers::fanOut (block);
    auto all = block;
    const juce::dsp::ProcessContextReplacing<float> context (all);
    reverb.process (block);
    gain.process (context);
    limiter.process (context);
    return block.getNumChannels();
}
