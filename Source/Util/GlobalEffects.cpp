/*
 * Defines the global parameters and readies the master chain that reads them. Settings flow from
 * the parameter tree through the getters into setUpParameters, which hands them to the echo,
 * filter and saturator. prepare readies the stages, brings them to the current settings and puts
 * the chain to sleep. fallAsleep and glidingSettingsChanged work as a pair: one remembers the
 * gliding settings, the other compares them with the present ones to tell whether the chain must
 * wake.
 */
#include "Util/GlobalEffects.h"

namespace
{

    // clang-format off
    const ParameterHelpers::Row globalRows[] = {
        // id                          name                       int    min   max       step   skew  default
        { "GLOBAL_DELAY",            "Global Delay",            false, 0.0f, 1.0f,     0.01f, 0.4f, 0.0f },
        { "GLOBAL_DELAY_LEVEL",      "Global Delay Level",      false, 0.0f, 1.0f,     0.01f, 0.3f, 0.0f },
        { "GLOBAL_DELAY_FEEDBACK",   "Global Delay Feedback",   true,  0.0f, 10.0f,    1.0f,  1.0f, 1.0f },
        { "GLOBAL_CUTOFF",           "Global Filter Cutoff",    false, 1.0f, 20000.0f, 1.0f,  0.3f, 20000.0f },
        { "GLOBAL_RES",              "Global Filter Resonance", false, 0.0f, 1.0f,     0.01f, 1.0f, 0.0f },
        { "GLOBAL_SATURATION_LEVEL", "Global Saturation",       false, 0.0f, 1.0f,     0.01f, 0.4f, 0.0f },
    };
    // clang-format on

    // Positions in the rows above.
    enum class GlobalParameter : size_t
    {
        // The order must follow globalRows, because each enumerator is the index used on values:
        // cutoff is 3, the fourth row.
        delay,
        delayLevel,
        delayFeedback,
        cutoff,
        resonance,
        saturation,
    };
} // namespace

GlobalEffectsParameters::GlobalEffectsParameters (juce::AudioProcessorValueTreeState& parameterTree)
    : values (parameterTree, globalRows)
{
}

ParameterHelpers::ParameterList GlobalEffectsParameters::getParameters() { return ParameterHelpers::makeParameters (globalRows); }

float GlobalEffectsParameters::getDelay() const { return values[GlobalParameter::delay]; }
float GlobalEffectsParameters::getDelayLevel() const { return values[GlobalParameter::delayLevel]; }
float GlobalEffectsParameters::getDelayFeedback() const { return values[GlobalParameter::delayFeedback]; }
float GlobalEffectsParameters::getCutoff() const { return values[GlobalParameter::cutoff]; }
float GlobalEffectsParameters::getResonance() const { return values[GlobalParameter::resonance]; }
float GlobalEffectsParameters::getSaturationLevel() const { return values[GlobalParameter::saturation]; }

double GlobalEffectsParameters::getRingSeconds() const
{
    return Delay::echoSpanSeconds (getDelay(), getDelayLevel(), static_cast<int> (getDelayFeedback()));
}

GlobalEffects::GlobalEffects (GlobalEffectsParameters& globalParameters)
    : parameters (globalParameters)
{
}

void GlobalEffects::prepare (juce::dsp::ProcessSpec& spec)
{
    if (isPrepared && spec.sampleRate == preparedSpec.sampleRate && spec.maximumBlockSize == preparedSpec.maximumBlockSize && spec.numChannels == preparedSpec.numChannels)
        return;

    delay.prepare (spec);

    filter.prepare (spec);
    // A newly built Ladder is in LPF12, so the steeper mode has to be chosen here. A drive of 1
    // leaves the level going into the filter's tanh unscaled.
    filter.setMode (juce::dsp::LadderFilterMode::LPF24);
    filter.setDrive (1.0f);
    filter.setResonance (0.0f);
    filter.setCutoffFrequencyHz (20000.0f);

    saturator.prepare (spec);

    // Must be set before setUpParameters runs, which multiplies the echo time by it.
    sampleRate = static_cast<int> (spec.sampleRate);
    preparedSpec = spec;
    isPrepared = true;

    // Every stage starts at the current settings, with nothing to glide.
    setUpParameters();
    // Resetting after setUpParameters makes the filter's glides jump to the targets just set;
    // reset any earlier, it would open with a 50 ms glide to the chosen cutoff.
    filter.reset();
    saturator.reset();

    // The echo's longest delay (one second), and 50 ms more for the filter
    // and the saturator's mixer.
    quietNeeded = static_cast<juce::int64> (std::ceil (1.05 * spec.sampleRate));
    // process takes this count modulo its 1024-sample grid. At 48 kHz quietNeeded is 50400, so a
    // chain whose input and output both fall quiet at a grid point sleeps at the 50th boundary
    // after it, 51200 samples on.
    samplesSincePrepare = 0;
    fallAsleep();
}

void GlobalEffects::setUpParameters()
{
    // Seconds become samples here: 0.25 s at 48 kHz is 12000.
    delay.setDelay (parameters.getDelay() * static_cast<float> (sampleRate));
    delay.setDelayLevel (parameters.getDelayLevel());
    delay.setFeedback (static_cast<int> (parameters.getDelayFeedback()));
    // Setting these in every block is harmless to a glide: the filter's smoothers ignore a target
    // equal to the one they already have.
    filter.setCutoffFrequencyHz (parameters.getCutoff());
    filter.setResonance (parameters.getResonance());
    saturator.setSaturationLevel (parameters.getSaturationLevel());
}

bool GlobalEffects::glidingSettingsChanged() noexcept
{
    // Exact comparison works because both sides come from the same getters, so an untouched
    // setting compares equal.
    return parameters.getCutoff() != cutoff || parameters.getResonance() != resonance || parameters.getSaturationLevel() != saturation;
}

void GlobalEffects::fallAsleep() noexcept
{
    asleep = true;
    // Clearing both runs means that a woken chain must gather a full quietNeeded of silence again
    // before it can sleep.
    silentInputSamples = 0;
    quietOutputSamples = 0;
    cutoff = parameters.getCutoff();
    resonance = parameters.getResonance();
    saturation = parameters.getSaturationLevel();
}

bool GlobalEffects::holdsSignal (const juce::dsp::AudioBlock<float>& block) noexcept
{
    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
    {
        const auto* samples = block.getChannelPointer (channel);
        // The test is for exact zero: -0.0 counts as silence, while 1.0e-20 or a NaN counts as
        // signal and ends the scan.
        for (size_t i = 0; i < block.getNumSamples(); ++i)
            if (samples[i] != 0.0f)
                return true;
    }
    return false;
}
