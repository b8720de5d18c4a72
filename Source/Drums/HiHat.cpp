#include "Drums/HiHat.h"

namespace
{
    using ParameterHelpers::read;
    using ParameterHelpers::readInt;

    const ParameterHelpers::Row hiHatRows[] = {
        // id                       name                    int    min    max    step   skew  default
        { "HIHAT_DECAY",          "HiHat Decay",          false, 0.01f, 1.0f,  0.01f, 1.0f, 0.15f },
        { "HIHAT_LEVEL",          "HiHat Level",          false, 0.0f,  1.0f,  0.01f, 0.4f, 0.6f },
        { "HIHAT_SHAPE",          "HiHat Shape",          false, 1.0f,  5.0f,  0.1f,  1.0f, 2.0f },
        { "HIHAT_DRIVE",          "HiHat Drive",          false, 1.0f,  10.0f, 1.0f,  1.0f, 1.0f },
        { "HIHAT_NOISE",          "HiHat Noise",          false, 0.0f,  1.0f,  0.01f, 1.0f, 0.8f },
        { "HIHAT_DELAY",          "HiHat Delay",          false, 0.0f,  1.0f,  0.01f, 1.0f, 0.0f },
        { "HIHAT_DELAY_LEVEL",    "HiHat Delay Level",    false, 0.0f,  1.0f,  0.01f, 0.4f, 0.0f },
        { "HIHAT_DELAY_FEEDBACK", "HiHat Delay Feedback", true,  0.0f,  10.0f, 1.0f,  1.0f, 1.0f },
    };
} // namespace

ParameterHelpers::ParameterList HiHatParameters::getParameters() { return ParameterHelpers::makeParameters (hiHatRows); }

float HiHatParameters::getDecay() const { return read (tree, "HIHAT_DECAY"); }
float HiHatParameters::getLevel() const { return read (tree, "HIHAT_LEVEL"); }
float HiHatParameters::getShape() const { return read (tree, "HIHAT_SHAPE"); }
float HiHatParameters::getDrive() const { return read (tree, "HIHAT_DRIVE"); }
float HiHatParameters::getNoiseLevel() const { return read (tree, "HIHAT_NOISE"); }
float HiHatParameters::getDelay() const { return read (tree, "HIHAT_DELAY"); }
float HiHatParameters::getDelayLevel() const { return read (tree, "HIHAT_DELAY_LEVEL"); }
int HiHatParameters::getDelayFeedback() const { return readInt (tree, "HIHAT_DELAY_FEEDBACK"); }
