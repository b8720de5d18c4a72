/*
 * Gives the shared hi-hat parameter class and voice the open hat's own IDs, ranges, defaults and
 * MIDI note. The two tables serve twice: getParameters builds the list of parameters from them,
 * and the constructor hands the same tables to HiHatParameters, so an ID cannot differ between the
 * two uses.
 */
#include "Drums/OpenHat.h"

namespace
{
    // clang-format off
    const ParameterHelpers::Row openHatRows[] = {
        // id                         name                       int    min    max    step   skew  default
        { "OPENHAT_DECAY",          "Open Hat Decay",          false, 0.05f, 1.0f,  0.01f, 1.0f, 0.55f },
        { "OPENHAT_LEVEL",          "Open Hat Level",          false, 0.0f,  1.0f,  0.01f, 0.4f, 0.5f },
        { "OPENHAT_SHAPE",          "Open Hat Shape",          false, 1.0f,  5.0f,  0.1f,  1.0f, 1.4f },
        { "OPENHAT_DRIVE",          "Open Hat Drive",          false, 1.0f,  10.0f, 1.0f,  1.0f, 1.0f },
        { "OPENHAT_NOISE",          "Open Hat Noise",          false, 0.0f,  1.0f,  0.01f, 1.0f, 0.8f },
        { "OPENHAT_DELAY",          "Open Hat Delay",          false, 0.0f,  1.0f,  0.01f, 1.0f, 0.0f },
        { "OPENHAT_DELAY_LEVEL",    "Open Hat Delay Level",    false, 0.0f,  1.0f,  0.01f, 0.4f, 0.0f },
        { "OPENHAT_DELAY_FEEDBACK", "Open Hat Delay Feedback", true,  0.0f,  10.0f, 1.0f,  1.0f, 1.0f },
    };
    // Kept apart from the eight rows above because the base class takes the tone's table as an
    // argument of its own.
    const ParameterHelpers::Row openHatTimbreRows[] = {
        { "OPENHAT_TONE", "Open Hat Tone", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.85f },
    };
    // clang-format on
} // namespace

OpenHatParameters::OpenHatParameters (juce::AudioProcessorValueTreeState& parameterTree)
    : HiHatParameters (parameterTree, openHatRows, openHatTimbreRows)
{
}

ParameterHelpers::ParameterList OpenHatParameters::getParameters()
{
    // The eight main rows come first and the tone is appended, so it is the ninth and last entry.
    auto list = ParameterHelpers::makeParameters (openHatRows);
    for (auto& tone : ParameterHelpers::makeParameters (openHatTimbreRows))
        list.push_back (std::move (tone));
    return list;
}

OpenHat::OpenHat (GlobalEffects& globalEffects, OpenHatParameters& openHatParameters, int octaveStep)
    : HiHat (globalEffects, openHatParameters, octaveStep, midiNote)
{
}
