#pragma once

#include "Components/GlobalEffectsComponent.h"
#include "Components/HiHatComponent.h"
#include "Components/KickComponent.h"
#include "Components/SnareComponent.h"
#include "Components/WoodComponent.h"
#include "PluginProcessor.h"

// The plug-in window: five fixed 1000 x 100 strips, top to bottom kick,
// snare, hi-hat, wood block and global effects. Message thread only; every
// value it shows lives in the processor's parameter tree.
class TamborixAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit TamborixAudioProcessorEditor (TamborixAudioProcessor& processor);
    ~TamborixAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    KickComponent kickComponent;
    SnareComponent snareComponent;
    HiHatComponent hiHatComponent;
    WoodComponent woodComponent;
    GlobalEffectsComponent globalEffectsComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TamborixAudioProcessorEditor)
};
