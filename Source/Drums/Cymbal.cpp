/*
 * Mixes a few square waves and blends two filter paths, a bell band-pass and a pair of bands into
 * a high-pass, all in one channel. prepareStages() makes the shared wave tables and sets the fixed
 * filters. startDrum() fixes the partials, tuning, blend and decay for the hit, and renderDrum()
 * advances squares, filters and envelope together. Between hits only the level follows its knob,
 * through setUpParameters(). position and silentFrom decide when output stops and whether a new
 * hit must fade out an old one.
 */
#include "Drums/Cymbal.h"

namespace
{
    // clang-format off
    const ParameterHelpers::Row cymbalRows[] = {
        // id                 name                int    min    max    step    skew  default
        { "CYMBAL_LEVEL",    "Cymbal Level",    false, 0.0f,  1.0f,  0.01f,  0.4f, 0.6f },
        { "CYMBAL_PARTIALS", "Cymbal Partials", true,  2.0f,  6.0f,  1.0f,   1.0f, 6.0f },
        { "CYMBAL_TUNE",     "Cymbal Tune",     false, 0.5f,  2.0f,  0.01f,  1.0f, 1.0f },
        { "CYMBAL_DECAY",    "Cymbal Decay",    false, 0.05f, 3.0f,  0.001f, 0.5f, 1.2f },
        { "CYMBAL_TONE",     "Cymbal Tone",     false, 0.0f,  1.0f,  0.01f,  1.0f, 0.5f },
    };
    // clang-format on

    enum class CymbalParameter : size_t
    {
        // Same order as cymbalRows, since each entry is used as an index into the values made from
        // them.
        level,
        partials,
        tune,
        decay,
        tone,
    };

    // About 14 samples at 48 kHz. Rendering and the take-over both work out the attack from this,
    // so a hit struck during another's rise fades from the level really reached.
    constexpr double cymbalAttackSeconds = 0.0003;
} // namespace

CymbalParameters::CymbalParameters (juce::AudioProcessorValueTreeState& parameterTree)
    : values (parameterTree, cymbalRows)
{
}

ParameterHelpers::ParameterList CymbalParameters::getParameters() { return ParameterHelpers::makeParameters (cymbalRows); }

float CymbalParameters::getLevel() const { return values[CymbalParameter::level]; }
// Bounds a loop over the squares and a division: more than maxPartials would read past the array,
// and the blend in startDrum() expects no fewer than 2.
int CymbalParameters::getPartials() const { return juce::jlimit (2, Cymbal::maxPartials, values.getInt (CymbalParameter::partials)); }
float CymbalParameters::getTune() const { return values[CymbalParameter::tune]; }
float CymbalParameters::getDecay() const { return values[CymbalParameter::decay]; }
float CymbalParameters::getTone() const { return values[CymbalParameter::tone]; }

Cymbal::Cymbal (CymbalParameters& cymbalParameters)
    : DrumVoice (midiNote, 0.0) // no echo
    , parameters (cymbalParameters)
{
}

Cymbal::~Cymbal() = default;

void Cymbal::prepareStages (const juce::dsp::ProcessSpec& spec)
{
    // The whole chain is mono: the output's channels get its one channel.
    sampleRate = spec.sampleRate;
    BandLimitedSquare::tables(); // made here, never on the audio thread
    const auto mono = DrumVoiceHelpers::monoSpec (spec);
    for (auto* filter : { &bell, &lowBand, &highBand, &highPass })
        filter->prepare (mono);
    bell.setType (juce::dsp::StateVariableTPTFilterType::bandpass);
    lowBand.setType (juce::dsp::StateVariableTPTFilterType::bandpass);
    highBand.setType (juce::dsp::StateVariableTPTFilterType::bandpass);
    highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    bell.setResonance (3.0f);
    lowBand.setResonance (1.2f);
    highBand.setResonance (1.2f);
    highPass.setResonance (0.7071f);
    // The two caps keep the bands below half the sample rate: at 8 kHz the limit is 3600 Hz, which
    // lowers the upper band but leaves this one at 3440.
    lowBand.setCutoffFrequency (std::min (3440.0f, 0.45f * (float) sampleRate));
    highBand.setCutoffFrequency (std::min (7100.0f, 0.45f * (float) sampleRate));
    highPass.setCutoffFrequency (2000.0f);
    gain.prepare (mono);
    gain.setRampDurationSeconds (0.0);
}

void Cymbal::resetStages()
{
    for (auto* filter : { &bell, &lowBand, &highBand, &highPass })
        filter->reset();
    gain.reset();
}

void Cymbal::setUpParameters() { gain.setGainLinear (parameters.getLevel()); }

void Cymbal::startDrum (float velocity)
{
    partials = parameters.getPartials();
    const auto tune = (double) parameters.getTune();
    // Each square from a phase of its own, the same every hit; a hit on a
    // ringing cymbal goes on from where its squares are, its level fading
    // out over a millisecond under the new attack: no click.
    const auto ringing = position > 0 && position < silentFrom;
    // Must come before velocityGain, levelNow and position are set anew below, since their product
    // is the level the old hit has reached.
    takeOver.start (ringing, velocityGain * levelNow * DrumVoiceHelpers::rising (position, cymbalAttackSeconds * sampleRate), sampleRate);
    // Tunes all six, whatever the number of partials, so that a later hit with more of them,
    // landing while this one rings, finds the added squares with a starting phase already.
    for (size_t p = 0; p < squares.size(); ++p)
    {
        // Changes the table and the step but not the phase, so a ringing square carries on from
        // its place at the new tune.
        squares[p].setFrequency (partialHz[p] * tune, sampleRate);
        // The phases run from 0 to 0.685 in steps of 0.137, so the squares do not all begin on the
        // same edge.
        if (! ringing)
            squares[p].reset (0.137 * (double) p);
    }
    // The geometric mean of the two cowbell partials, about 657 Hz at a tune of 1, moves with the
    // tune so that the band stays between them.
    bell.setCutoffFrequency ((float) std::min (std::sqrt (540.0 * 800.0) * tune, 0.45 * sampleRate));
    // Two partials give 4 / 4 = 1, all cowbell; four give 0.5, an even share; six give 0, all
    // cymbal.
    bellShare = (float) (maxPartials - partials) / (float) (maxPartials - 2);
    upperShare = juce::jlimit (0.0f, 1.0f, parameters.getTone());
    velocityGain = DrumOscillator::gainOfVelocity (velocity);
    const auto decay = (double) parameters.getDecay();
    levelNow = 1.0;
    levelFall = std::exp (-DrumVoiceHelpers::sixtyDecibels / (decay * sampleRate));
    position = 0;
    // A decay of 1.2 s at 48 kHz makes this about 115200 samples.
    silentFrom = (juce::int64) std::ceil (2.0 * decay * sampleRate); // under -120 dB
}

size_t Cymbal::renderDrum (const juce::dsp::AudioBlock<float>& block) noexcept
{
    auto mono = DrumVoiceHelpers::firstChannel (block);
    auto* out = mono.getChannelPointer (0);
    const auto numSamples = (int) mono.getNumSamples();
    const auto attack = cymbalAttackSeconds * sampleRate;
    const auto perSquare = 1.0f / (float) partials;
    for (int i = 0; i < numSamples; ++i, ++position)
    {
        // Past the end the squares and filters stand still, while position goes on counting, so
        // the next hit sees that nothing is ringing.
        if (position >= silentFrom)
        {
            out[i] = 0.0f;
            continue;
        }
        float metal = 0.0f;
        for (int p = 0; p < partials; ++p)
            metal += squares[(size_t) p].nextSample();
        metal *= perSquare;
        const auto cowbell = bell.processSample (0, metal);
        const auto cymbal = highPass.processSample (0, (1.0f - upperShare) * lowBand.processSample (0, metal) + upperShare * highBand.processSample (0, metal));
        const auto rise = DrumVoiceHelpers::rising (position, attack);
        // The old hit's fading level is added to the new envelope rather than mixed in as a second
        // sound, because both shape the same running squares. With four partials the blend is half
        // the cowbell plus 0.5 * 2 = 1 times the cymbal.
        out[i] = (float) (rise * levelNow * velocityGain + takeOver.next()) * (bellShare * cowbell + (1.0f - bellShare) * 2.0f * cymbal);
        // Falls only after use, so the hit's first sample is worked out from the full level.
        levelNow *= levelFall;
    }

    const juce::dsp::ProcessContextReplacing<float> context (mono);
    gain.process (context);
    // Only the first channel has been written, unlike the clap, whose room fills them all; the
    // count returned has to say so.
    return 1;
}
