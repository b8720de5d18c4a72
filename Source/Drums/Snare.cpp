/*
 * Makes the snare's sound and declares the parameters that shape it. The getters look values up by
 * row position, and setUpParameters turns them, with the hit's velocity, into settings for the
 * stages that prepareStages made ready; the note is read at the hit, in startDrum. renderDrum
 * works on one channel through the oscillator, wires, filter, compressor and gate, then runs the
 * reverb, level and limiter on every channel. The stored spec, reverbParameters and wireLevel
 * carry results from one of these calls to the next.
 */
#include "Drums/Snare.h"

namespace
{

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
    // The tone, after every parameter before it: at 0 the snare is as it
    // always was.
    const ParameterHelpers::Row snareTimbreRows[] = {
        { "SNARE_TONE", "Snare Tone", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f },
    };
    // clang-format on

    // Positions in the rows above.
    enum class SnareParameter : size_t
    {
        // The order has to match snareRows, from decay at 0 to fm at 10. A row inserted without
        // its name here would make each getter after it read its neighbour's value.
        decay,
        shape,
        level,
        drive,
        noise,
        reverb,
        reverbSize,
        gateThreshold,
        note,
        impact,
        fm,
    };
} // namespace

SnareParameters::SnareParameters (juce::AudioProcessorValueTreeState& parameterTree)
    : values (parameterTree, snareRows)
    , timbre (parameterTree, snareTimbreRows)
{
}

ParameterHelpers::ParameterList SnareParameters::getParameters() { return ParameterHelpers::makeParameters (snareRows); }
ParameterHelpers::ParameterList SnareParameters::getTimbreParameters() { return ParameterHelpers::makeParameters (snareTimbreRows); }
float SnareParameters::getTone() const { return timbre[0]; }

float SnareParameters::getDecay() const { return values[SnareParameter::decay]; }
float SnareParameters::getShape() const { return values[SnareParameter::shape]; }
float SnareParameters::getLevel() const { return values[SnareParameter::level]; }
float SnareParameters::getDrive() const { return values[SnareParameter::drive]; }
float SnareParameters::getNoiseLevel() const { return values[SnareParameter::noise]; }
float SnareParameters::getReverb() const { return values[SnareParameter::reverb]; }
float SnareParameters::getReverbSize() const { return values[SnareParameter::reverbSize]; }
// The room size goes first and the wet level second; both are floats, so swapping them would still
// compile.
double SnareParameters::getRingSeconds() const { return DrumVoiceHelpers::roomRingSeconds (getReverbSize(), getReverb()); }
float SnareParameters::getNoiseGateThreshold() const { return values[SnareParameter::gateThreshold]; }
int SnareParameters::getNote() const { return values.getInt (SnareParameter::note); }
float SnareParameters::getImpact() const { return values[SnareParameter::impact]; }
float SnareParameters::getFMAmount() const { return values[SnareParameter::fm]; }

// The two operators are declared before the oscillator in the class, so they exist by the time its
// constructor takes them over. The plain pointers stay behind for later changes to the levels.
Snare::Snare (GlobalEffects&, SnareParameters& snareParameters, int octaveStep)
    : DrumVoice (midiNote, 0.05) // the reverb's longest comb is under 40 ms
    , toneOperator (new FMOperator (1.0f, 1.0f, Sine))
    , impactOperator (new FMOperator (1.0f, 0.1f, Noise))
    , oscillator (toneOperator, impactOperator)
    , octave (octaveStep)
    , parameters (snareParameters)
{
    // The 0.3 and the 1.0 below are starting levels only: setUpParameters replaces both with the
    // noise and FM parameters. The impact operator's 0.1 is not touched again.
    noiseModulator = new FMOperator (1.0f, 0.3f, Noise);
    fmModulator = new FMOperator (2.0f, 1.0f, Sine);
    toneOperator->addModulator (fmModulator);
    toneOperator->addModulator (noiseModulator);
}

Snare::~Snare() = default;

void Snare::prepareStages (const juce::dsp::ProcessSpec& newSpec)
{
    // Kept because resetStages and setUpParameters need the sample rate after this call has
    // returned.
    spec = newSpec;

    // Mono up to the room, which makes the channels differ; the room, the
    // level and the limiter on every channel.
    auto monoSpec = DrumVoiceHelpers::monoSpec (spec);
    oscillator.prepare (monoSpec);
    oscillator.setDecay (parameters.getDecay());

    gain.prepare (spec);
    gain.setGainLinear (0.4f);

    DrumVoiceHelpers::prepareFilter (filter, monoSpec, juce::dsp::LadderFilterMode::HPF12, 150.0f);
    DrumVoiceHelpers::prepareCompressor (compressor, monoSpec);
    DrumVoiceHelpers::prepareLimiter (limiter, spec);

    noiseGate.prepare (monoSpec);
    noiseGate.setAttack (0.05f);
    noiseGate.setRelease (0.1f);
    // A starting value, replaced by the gate threshold parameter in setUpParameters; the attack,
    // release and ratio set here stay as they are.
    noiseGate.setThreshold (-25.0f);
    noiseGate.setRatio (8.0f);

    // Kept as a member because setUpParameters changes only the wet level, dry level and room
    // size, and passes the whole set on with the other fields as they were set here.
    reverbParameters = DrumVoiceHelpers::initialReverbParameters();
    reverb.setParameters (reverbParameters);
    reverb.setSampleRate (spec.sampleRate);

    wireBand.prepare (monoSpec);
    wireBand.setType (juce::dsp::StateVariableTPTFilterType::bandpass);
    wireBand.setResonance (0.9f);
    // Sized here for the largest block announced, so that renderDrum never has to allocate.
    wires.assign (spec.maximumBlockSize, 0.0f);
}

void Snare::resetStages()
{
    filter.reset();
    gain.reset();
    compressor.reset();
    noiseGate.reset();
    limiter.reset();
    wireBand.reset();
    reverb.setSampleRate (spec.sampleRate); // empties the room and sets its gains without a glide; the same rate allocates nothing
}

void Snare::startDrum (float velocity)
{
    DrumVoiceHelpers::startDrum (oscillator, DrumVoiceHelpers::noteFrequency (parameters.getNote(), octave), velocity);
}

void Snare::releaseDrum() { oscillator.noteOff(); }

juce::int64 Snare::drumSilentFrom() const noexcept { return oscillator.silentFrom(); }

void Snare::setUpParameters()
{
    // A softer hit, as far as the velocity amount says: up to half as long,
    // with under a third of the noise and a fifth of the phase modulation
    // (less rattle, a darker body), a shorter attack and 40 % of its room.
    const auto amount = velocityAmount(), velocity = hitVelocity();
    // Scales both the tone's decay and the attack burst's length, so the two keep their
    // proportion. At the softest, a decay of 0.25 s becomes 0.125 s and an impact of 0.05 s
    // becomes 0.025 s.
    const auto shorter = DrumVoiceHelpers::softened (amount, velocity, 0.5f);
    oscillator.setDecay (parameters.getDecay() * shorter);
    noiseModulator->setAmplitude (parameters.getNoiseLevel() * DrumVoiceHelpers::softened (amount, velocity, 0.7f));
    fmModulator->setAmplitude (parameters.getFMAmount() * DrumVoiceHelpers::softened (amount, velocity, 0.8f));
    oscillator.setDecayShape (parameters.getShape());
    noiseGate.setThreshold (parameters.getNoiseGateThreshold());
    gain.setGainLinear (parameters.getLevel());
    filter.setDrive (parameters.getDrive());

    reverbParameters.wetLevel = parameters.getReverb() * DrumVoiceHelpers::softened (amount, velocity, 0.6f);
    // Taken from the setting before softening, so a soft hit loses room without gaining dry
    // signal. With the reverb at 0.3 and the softest hit, wet is 0.3 x 0.4 = 0.12 while dry stays
    // at 0.7.
    reverbParameters.dryLevel = 1.0f - parameters.getReverb();
    reverbParameters.roomSize = parameters.getReverbSize();
    reverb.setParameters (reverbParameters);

    oscillator.setImpactDecay (parameters.getImpact() * shorter);

    // The wires: their band moves from 2 to 8 kHz over the tone's range,
    // and their level rises with it, so 0 is none at all; a softer hit
    // rattles them less, as it does the noise.
    const auto tone = juce::jlimit (0.0f, 1.0f, parameters.getTone());
    // At a tone of 0.5 and a full hit the level is 0.15 and the band sits at 2000 x 4^0.5 = 4000
    // Hz. The cutoff is held to 0.45 of the sample rate, which matters only at low rates: at 16
    // kHz the top of the range stops at 7200 Hz instead of 8000.
    wireLevel = 0.3f * tone * DrumVoiceHelpers::softened (amount, velocity, 0.7f);
    if (tone > 0.0f)
        wireBand.setCutoffFrequency (std::min (2000.0f * std::pow (4.0f, tone), 0.45f * static_cast<float> (spec.sampleRate)));
}

size_t Snare::renderDrum (const juce::dsp::AudioBlock<float>& block) noexcept
{
    auto mono = DrumVoiceHelpers::firstChannel (block);
    const juce::dsp::ProcessContextReplacing<float> monoContext (mono);
    const auto numSamples = static_cast<int> (mono.getNumSamples());
    // A block longer than the buffer is rendered without wires, since the oscillator would
    // otherwise write past the buffer's end.
    const auto withWires = wireLevel > 0.0f && numSamples <= static_cast<int> (wires.size());
    // Set anew for each block and before the oscillator runs, because process fills the buffer
    // that the loop below reads. The null pointer takes the tap away once the wires are off.
    oscillator.setNoiseTap (withWires ? wires.data() : nullptr);
    oscillator.process (monoContext);
    if (withWires)
    {
        // The wires join the tone ahead of the high-pass, so the drive, compressor and gate act on
        // the sum of both.
        auto* out = mono.getChannelPointer (0);
        for (int i = 0; i < numSamples; ++i)
            out[i] += wireLevel * wireBand.processSample (0, wires[(size_t) i]);
    }
    filter.process (monoContext);
    compressor.process (monoContext);
    noiseGate.process (monoContext);

    // Up to here only the first channel holds the snare; the others need their copy before the
    // reverb, which works on the whole block.
    DrumVoiceHelpers::fanOut (block);
    auto all = block;
    const juce::dsp::ProcessContextReplacing<float> context (all);
    reverb.process (block);
    gain.process (context);
    limiter.process (context);
    return block.getNumChannels();
}
