#include "Util/GlobalEffects.h"

namespace
{
    using ParameterHelpers::read;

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
} // namespace

ParameterHelpers::ParameterList GlobalEffectsParameters::getParameters() { return ParameterHelpers::makeParameters (globalRows); }

float GlobalEffectsParameters::getDelay() const { return read (tree, "GLOBAL_DELAY"); }
float GlobalEffectsParameters::getDelayLevel() const { return read (tree, "GLOBAL_DELAY_LEVEL"); }
float GlobalEffectsParameters::getDelayFeedback() const { return read (tree, "GLOBAL_DELAY_FEEDBACK"); }
float GlobalEffectsParameters::getCutoff() const { return read (tree, "GLOBAL_CUTOFF"); }
float GlobalEffectsParameters::getResonance() const { return read (tree, "GLOBAL_RES"); }
float GlobalEffectsParameters::getSaturationLevel() const { return read (tree, "GLOBAL_SATURATION_LEVEL"); }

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
    filter.setMode (juce::dsp::LadderFilterMode::LPF24);
    filter.setDrive (1.0f);
    filter.setResonance (0.0f);
    filter.setCutoffFrequencyHz (20000.0f);

    saturator.prepare (spec);

    sampleRate = static_cast<int> (spec.sampleRate);
    preparedSpec = spec;
    isPrepared = true;
}

void GlobalEffects::setUpParameters()
{
    delay.setDelay (parameters.getDelay() * static_cast<float> (sampleRate));
    delay.setDelayLevel (parameters.getDelayLevel());
    delay.setFeedback (static_cast<int> (parameters.getDelayFeedback()));
    filter.setCutoffFrequencyHz (parameters.getCutoff());
    filter.setResonance (parameters.getResonance());
    saturator.setSaturationLevel (parameters.getSaturationLevel());
}
