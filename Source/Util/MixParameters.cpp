#include "Util/MixParameters.h"

namespace
{
    // clang-format off
    const ParameterHelpers::Row mixRows[] = {
        // id            name           int    min    max   step   skew  default
        { "KICK_PAN",  "Kick Pan",  false, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f },
        { "SNARE_PAN", "Snare Pan", false, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f },
        { "HIHAT_PAN", "HiHat Pan", false, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f },
        { "WOOD_PAN",  "Wood Pan",  false, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f },
        { "KICK_VELOCITY",  "Kick Velocity",  false, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f },
        { "SNARE_VELOCITY", "Snare Velocity", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f },
        { "HIHAT_VELOCITY", "HiHat Velocity", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f },
        { "WOOD_VELOCITY",  "Wood Velocity",  false, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f },
    };
    // clang-format on
} // namespace

MixParameters::MixParameters (juce::AudioProcessorValueTreeState& parameterTree)
{
    for (size_t drum = 0; drum < pans.size(); ++drum)
    {
        pans[drum] = parameterTree.getRawParameterValue (mixRows[drum].id);
        velocityAmounts[drum] = parameterTree.getRawParameterValue (mixRows[drum + pans.size()].id);
        jassert (pans[drum] != nullptr && velocityAmounts[drum] != nullptr);
    }
}

ParameterHelpers::ParameterList MixParameters::getParameters() { return ParameterHelpers::makeParameters (mixRows); }

const std::atomic<float>* MixParameters::getPan (size_t drum) const { return pans[drum]; }
const std::atomic<float>* MixParameters::getVelocityAmount (size_t drum) const { return velocityAmounts[drum]; }
