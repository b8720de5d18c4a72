#include "Drums/Kick.h"

namespace
{
    using ParameterHelpers::read;
    using ParameterHelpers::readInt;

    const ParameterHelpers::Row kickRows[] = {
        // id              name            int    min      max    step      skew   default
        { "KICK_DECAY",  "Kick Decay",  false, 0.01f,   1.0f,  0.01f,    1.0f,  0.25f },
        { "KICK_SHAPE",  "Kick Shape",  false, 1.0f,    5.0f,  0.1f,     1.0f,  1.0f },
        { "KICK_LEVEL",  "Kick Level",  false, 0.0f,    1.0f,  0.01f,    0.4f,  0.5f },
        { "KICK_DRIVE",  "Kick Drive",  false, 1.0f,    10.0f, 1.0f,     1.0f,  1.0f },
        { "KICK_NOISE",  "Kick Noise",  false, 0.0f,    0.25f, 0.00001f, 0.2f,  0.01f },
        { "KICK_NOTE",   "Kick Note",   true,  24.0f,   36.0f, 1.0f,     1.0f,  33.0f },
        { "KICK_IMPACT", "Kick Impact", false, 0.0001f, 1.0f,  0.0001f,  0.25f, 0.05f },
        { "KICK_FM",     "Kick FM",     false, 0.0f,    1.0f,  0.001f,   0.25f, 0.5f },
    };
} // namespace

ParameterHelpers::ParameterList KickParameters::getParameters() { return ParameterHelpers::makeParameters (kickRows); }

float KickParameters::getDecay() const { return read (tree, "KICK_DECAY"); }
float KickParameters::getShape() const { return read (tree, "KICK_SHAPE"); }
float KickParameters::getLevel() const { return read (tree, "KICK_LEVEL"); }
float KickParameters::getDrive() const { return read (tree, "KICK_DRIVE"); }
float KickParameters::getNoiseLevel() const { return read (tree, "KICK_NOISE"); }
int KickParameters::getNote() const { return readInt (tree, "KICK_NOTE"); }
float KickParameters::getImpact() const { return read (tree, "KICK_IMPACT"); }
float KickParameters::getFMAmount() const { return read (tree, "KICK_FM"); }
