#include "Drums/Wood.h"

namespace
{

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
    // The low cut, after every parameter that came before it: "Off" at its
    // lowest value, then 10 to 60 Hz.
    const ParameterHelpers::Row woodLaterRows[] = {
        { "WOOD_LOW_CUT", "Wood Low Cut", false, LowCut::offValue, LowCut::highestHz, 1.0f, 1.0f, LowCut::offValue },
    };
    // The attack, the pitch and the body, after every parameter before them:
    // at their defaults the wood block is as it always was.
    const ParameterHelpers::Row woodTimbreRows[] = {
        { "WOOD_ATTACK", "Wood Attack", false, 0.0005f, 0.1f,  0.0001f, 0.4f, 0.05f },
        { "WOOD_PITCH",  "Wood Pitch",  false, 0.0f,    30.0f, 0.1f,    1.0f, 0.0f },
        { "WOOD_BODY",   "Wood Body",   false, 0.0f,    1.0f,  0.01f,   1.0f, 1.0f },
    };
    // clang-format on

    // Positions in the rows above.
    enum class WoodParameter : size_t
    {
        decay,
        shape,
        level,
        cutoff,
        ratioM1,
        ratioM2,
        reverb,
        reverbSize,
        note,
    };

    enum class WoodTimbre : size_t
    {
        attack,
        pitch,
        body,
    };
} // namespace

WoodParameters::WoodParameters (juce::AudioProcessorValueTreeState& parameterTree)
    : values (parameterTree, woodRows)
    , timbre (parameterTree, woodTimbreRows)
    , lowCut (parameterTree.getRawParameterValue (woodLaterRows[0].id))
{
    jassert (lowCut != nullptr);
}

ParameterHelpers::ParameterList WoodParameters::getParameters() { return ParameterHelpers::makeParameters (woodRows); }
ParameterHelpers::ParameterList WoodParameters::getLaterParameters() { return ParameterHelpers::makeParameters (woodLaterRows); }
ParameterHelpers::ParameterList WoodParameters::getTimbreParameters() { return ParameterHelpers::makeParameters (woodTimbreRows); }
float WoodParameters::getAttack() const { return timbre[WoodTimbre::attack]; }
float WoodParameters::getPitch() const { return timbre[WoodTimbre::pitch]; }
float WoodParameters::getBody() const { return timbre[WoodTimbre::body]; }

std::optional<float> WoodParameters::getLowCut() const
{
    return LowCut::frequencyOf (lowCut != nullptr ? lowCut->load (std::memory_order_relaxed) : LowCut::offValue);
}

float WoodParameters::getDecay() const { return values[WoodParameter::decay]; }
float WoodParameters::getShape() const { return values[WoodParameter::shape]; }
float WoodParameters::getLevel() const { return values[WoodParameter::level]; }
float WoodParameters::getCutoff() const { return values[WoodParameter::cutoff]; }
float WoodParameters::getRatioM1() const { return values[WoodParameter::ratioM1]; }
float WoodParameters::getRatioM2() const { return values[WoodParameter::ratioM2]; }
float WoodParameters::getReverb() const { return values[WoodParameter::reverb]; }
float WoodParameters::getReverbSize() const { return values[WoodParameter::reverbSize]; }
double WoodParameters::getRingSeconds() const { return DrumVoiceHelpers::roomRingSeconds (getReverbSize(), getReverb()); }
int WoodParameters::getNote() const { return values.getInt (WoodParameter::note); }

Wood::Wood (WoodParameters& woodParameters, int octaveStep)
    : DrumVoice (midiNote, 0.05) // the reverb's longest comb is under 40 ms
    , envelopeParameters (0.05f, 0.2f, 0.0f, 0.1f)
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

void Wood::prepareStages (const juce::dsp::ProcessSpec& spec)
{
    auto operatorSpec = spec;
    carrier1->prepare (operatorSpec);
    carrier2->prepare (operatorSpec);
    envelope.setSampleRate (spec.sampleRate);
    gain.prepare (spec);

    filter.setMode (juce::dsp::LadderFilterMode::LPF24);
    filter.setCutoffFrequencyHz (16000.0f);
    filter.setDrive (1.0f);
    filter.setResonance (0.0f);
    filter.prepare (DrumVoiceHelpers::monoSpec (spec)); // before the room: mono
    filter.setEnabled (true);
    lowCut.prepare (spec.sampleRate);

    sampleRate = spec.sampleRate;
    reverbParameters = DrumVoiceHelpers::initialReverbParameters();
    reverb.setParameters (reverbParameters);
    reverb.setSampleRate (sampleRate);
}

void Wood::resetStages()
{
    filter.reset();
    lowCut.reset();
    gain.reset();
    reverb.setSampleRate (sampleRate); // empties the room and sets its gains without a glide; the same rate allocates nothing
}

void Wood::startDrum (float velocity)
{
    // With the velocity amount at 0 the wood block ignores velocity; at 1
    // its level follows it as the other drums' does (velocity to the power
    // 1.25). The level is the hit's own, set on its source, so a new hit
    // leaves what still rings of the last one (its room) as it was.
    const auto velocityLevel = DrumOscillator::gainOfVelocity (juce::jlimit (0.0f, 1.0f, velocity));
    hitLevel = 1.0f - velocityAmount() * (1.0f - velocityLevel);

    // The pitch lifts the whole tone, carriers and modulators alike, so its
    // colour moves up with it (read at the hit, as the note is).
    frequency = DrumVoiceHelpers::lifted (DrumVoiceHelpers::noteFrequency (parameters.getNote(), octave), parameters.getPitch());
    carrier1->setFrequency (frequency);
    carrier2->setFrequency (frequency);
    carrier1->reset();
    carrier2->reset();
    // The attack starts from wherever a release has got to. Then the decay
    // set while the release ran takes effect (in the attack, handing the
    // envelope its parameters changes nothing else).
    envelope.noteOn();
    if (released)
    {
        envelope.setParameters (envelopeParameters);
        released = false;
    }
    samplesSinceHit = 0;
    envelopeZeroFrom = -1;
    reverb.reset();
}

void Wood::releaseDrum()
{
    envelope.noteOff();
    released = true;
}

juce::int64 Wood::drumSilentFrom() const noexcept { return envelopeZeroFrom; }

void Wood::setUpParameters()
{
    // JUCE's ADSR recomputes its release rate from the sustain level (0
    // here) whenever it is handed parameters, which would end a running
    // release at once. A release keeps the rate noteOff gave it, from the
    // level the stop found; the decay knob only matters again from the
    // next hit.
    //
    // A softer hit, as far as the velocity amount says: up to half as long,
    // its phase modulation down to a fifth (a rounder tone), its cutoff to
    // 40 % and its room to 40 % (less of the room excited). (Its level is
    // the hit's own: see startDrum.)
    const auto amount = velocityAmount(), velocity = hitVelocity();
    envelopeParameters.decay = parameters.getDecay() * DrumVoiceHelpers::softened (amount, velocity, 0.5f);
    envelopeParameters.attack = parameters.getAttack();
    if (! released)
        envelope.setParameters (envelopeParameters);
    gain.setGainLinear (parameters.getLevel());
    filter.setCutoffFrequencyHz (parameters.getCutoff() * DrumVoiceHelpers::softened (amount, velocity, 0.6f));
    modulator1->setRatio (parameters.getRatioM1());
    modulator2->setRatio (parameters.getRatioM2());
    const auto lessModulated = DrumVoiceHelpers::softened (amount, velocity, 0.8f);
    modulator1->setAmplitude (lessModulated);
    modulator2->setAmplitude (lessModulated);

    reverbParameters.roomSize = parameters.getReverbSize();
    reverbParameters.wetLevel = parameters.getReverb() * DrumVoiceHelpers::softened (amount, velocity, 0.6f);
    reverbParameters.dryLevel = 1.0f - parameters.getReverb();
    reverb.setParameters (reverbParameters);

    // Off runs no filter at all: the drum is then what it always was.
    lowCut.follow (parameters.getLowCut());
}

size_t Wood::renderDrum (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto numSamples = static_cast<int> (block.getNumSamples());
    const auto numChannels = block.getNumChannels();
    const auto shape = parameters.getShape();
    const auto body = juce::jlimit (0.0f, 1.0f, parameters.getBody());
    auto* out = numChannels > 0 ? block.getChannelPointer (0) : nullptr;

    // The drum and its filter on the first channel; the room makes the
    // channels differ, so they part there.
    for (int i = 0; i < numSamples; ++i)
    {
        // Once the envelope is at 0 (idle, or held at its sustain of 0) the
        // carriers stand still, as the other drums' operators do, until the
        // next hit.
        auto e = envelope.getNextSample();
        auto value = 0.0f;

        if (e == 0.0f)
        {
            if (envelopeZeroFrom < 0)
                envelopeZeroFrom = samplesSinceHit;
        }
        else
        {
            envelopeZeroFrom = -1;
            e = DrumOscillator::shaped (e, shape);
            const auto a = carrier1->nextSample (1.0f);
            const auto b = carrier2->nextSample (1.0f);
            value = (a * body + b) * e * hitLevel; // body 1: a as it is
        }

        ++samplesSinceHit;

        if (out != nullptr)
            out[i] = value;
    }

    auto mono = DrumVoiceHelpers::firstChannel (block);
    filter.process (juce::dsp::ProcessContextReplacing<float> (mono));
    if (lowCut.isOn())
        lowCut.process (mono.getChannelPointer (0), (int) mono.getNumSamples());
    DrumVoiceHelpers::fanOut (block);

    // A one-channel output gets the room in mono; channels past the second
    // stay dry.
    if (numChannels >= 2)
        reverb.processStereo (block.getChannelPointer (0), block.getChannelPointer (1), numSamples);
    else if (numChannels == 1)
        reverb.processMono (block.getChannelPointer (0), numSamples);

    auto all = block;
    gain.process (juce::dsp::ProcessContextReplacing<float> (all));
    return numChannels;
}
