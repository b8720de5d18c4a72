#include "Drums/Wood.h"

namespace
{
    using ParameterHelpers::read;
    using ParameterHelpers::readInt;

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
} // namespace

ParameterHelpers::ParameterList WoodParameters::getParameters() { return ParameterHelpers::makeParameters (woodRows); }

float WoodParameters::getDecay() const { return read (tree, "WOOD_DECAY"); }
float WoodParameters::getShape() const { return read (tree, "WOOD_SHAPE"); }
float WoodParameters::getLevel() const { return read (tree, "WOOD_LEVEL"); }
float WoodParameters::getCutoff() const { return read (tree, "WOOD_CUTOFF"); }
float WoodParameters::getRatioM1() const { return read (tree, "WOOD_FM_RATIO_M1"); }
float WoodParameters::getRatioM2() const { return read (tree, "WOOD_FM_RATIO_M2"); }
float WoodParameters::getReverb() const { return read (tree, "WOOD_REVERB"); }
float WoodParameters::getReverbSize() const { return read (tree, "WOOD_REVERB_SIZE"); }
int WoodParameters::getNote() const { return readInt (tree, "WOOD_NOTE"); }
