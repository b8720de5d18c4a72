/*
 * Prepares the shaper and mixer, then targets a half-wet balanced blend.
 */
#include "Util/Saturator.h"

void Saturator::prepare (juce::dsp::ProcessSpec& spec)
{
    waveShaper.prepare (spec);
    mixer.prepare (spec);
    mixer.setMixingRule (juce::dsp::DryWetMixingRule::balanced);
    mixer.setWetMixProportion (0.5f);
}
