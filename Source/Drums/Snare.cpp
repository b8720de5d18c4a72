#include "Drums/Snare.h"

namespace
{
    using ParameterHelpers::read;
    using ParameterHelpers::readInt;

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
} // namespace

ParameterHelpers::ParameterList SnareParameters::getParameters() { return ParameterHelpers::makeParameters (snareRows); }

float SnareParameters::getDecay() const { return read (tree, "SNARE_DECAY"); }
float SnareParameters::getShape() const { return read (tree, "SNARE_SHAPE"); }
float SnareParameters::getLevel() const { return read (tree, "SNARE_LEVEL"); }
float SnareParameters::getDrive() const { return read (tree, "SNARE_DRIVE"); }
float SnareParameters::getNoiseLevel() const { return read (tree, "SNARE_NOISE"); }
float SnareParameters::getReverb() const { return read (tree, "SNARE_REVERB"); }
float SnareParameters::getReverbSize() const { return read (tree, "SNARE_REVERB_SIZE"); }
float SnareParameters::getNoiseGateThreshold() const { return read (tree, "SNARE_GATE_THRESHOLD"); }
int SnareParameters::getNote() const { return readInt (tree, "SNARE_NOTE"); }
float SnareParameters::getImpact() const { return read (tree, "SNARE_IMPACT"); }
float SnareParameters::getFMAmount() const { return read (tree, "SNARE_FM"); }
