/*
 * Builds the clap's strip from a table handed to KnobStrip, which pairs each of six captions with
 * a parameter ID; the last argument ties it to drum 4.
 */
#include "Components/ClapComponent.h"

ClapComponent::ClapComponent (TamborixAudioProcessor& audioProcessor, juce::AudioProcessorValueTreeState& apvts)
    : KnobStrip (audioProcessor, apvts, "Clap", "Clap",
                 {
                     { "Level", "CLAP_LEVEL" },
                     { "Bursts", "CLAP_BURSTS" },
                     { "Spread", "CLAP_SPREAD" },
                     { "Band", "CLAP_BAND" },
                     { "Tail", "CLAP_TAIL" },
                     { "Room", "CLAP_ROOM" },
                 },
                 Drum { 4 })
{
}

ClapComponent::~ClapComponent() = default;
