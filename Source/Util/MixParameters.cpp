/*
 * Sets up the pan and velocity amount of eight drums from two tables and resolves each to its
 * atomic value. Both tables list their pans first and then their velocity amounts in the same drum
 * order, and the constructor counts on that layout to pair them. The static list functions turn
 * the tables into parameters; the constructor looks these up by ID, so they have to be in the tree
 * before it runs.
 */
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

    // The drums that came later, appended after every parameter before them.
    const ParameterHelpers::Row laterMixRows[] = {
        { "CLAP_PAN",    "Clap Pan",     false, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f },
        { "OPENHAT_PAN", "Open Hat Pan", false, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f },
        { "TOM_PAN",     "Tom Pan",      false, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f },
        { "CYMBAL_PAN",  "Cymbal Pan",   false, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f },
        { "CLAP_VELOCITY",    "Clap Velocity",     false, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f },
        { "OPENHAT_VELOCITY", "Open Hat Velocity", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f },
        { "TOM_VELOCITY",     "Tom Velocity",      false, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f },
        { "CYMBAL_VELOCITY",  "Cymbal Velocity",   false, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f },
    };
    // clang-format on

    constexpr size_t firstMixDrums = std::size (mixRows) / 2, laterMixDrums = std::size (laterMixRows) / 2;
} // namespace

MixParameters::MixParameters (juce::AudioProcessorValueTreeState& parameterTree)
{
    // Four drums plus four must fill the eight slots, so a drum added to a table without growing
    // the arrays stops the build.
    static_assert (firstMixDrums + laterMixDrums == std::tuple_size_v<decltype (pans)>);
    for (size_t drum = 0; drum < pans.size(); ++drum)
    {
        const auto later = drum >= firstMixDrums;
        const auto* rows = later ? laterMixRows : mixRows;
        // Drum 5 is a later one: index 1 finds OPENHAT_PAN, and 1 + 4 finds OPENHAT_VELOCITY in
        // the same table.
        const auto index = later ? drum - firstMixDrums : drum;
        const auto count = later ? laterMixDrums : firstMixDrums;
        pans[drum] = parameterTree.getRawParameterValue (rows[index].id);
        velocityAmounts[drum] = parameterTree.getRawParameterValue (rows[index + count].id);
        // An ID the tree does not know gives null; a debug build stops here rather than at the
        // first read.
        jassert (pans[drum] != nullptr && velocityAmounts[drum] != nullptr);
    }
}

ParameterHelpers::ParameterList MixParameters::getParameters() { return ParameterHelpers::makeParameters (mixRows); }
ParameterHelpers::ParameterList MixParameters::getLaterParameters() { return ParameterHelpers::makeParameters (laterMixRows); }

// The index is not checked: drum must be below 8.
const std::atomic<float>* MixParameters::getPan (size_t drum) const { return pans[drum]; }
const std::atomic<float>* MixParameters::getVelocityAmount (size_t drum) const { return velocityAmounts[drum]; }
