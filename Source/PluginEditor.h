#pragma once

#include "Components/GlobalEffectsComponent.h"
#include "Components/HiHatComponent.h"
#include "Components/KickComponent.h"
#include "Components/SnareComponent.h"
#include "Components/WoodComponent.h"
#include "PluginProcessor.h"

// The plug-in window: five 1000 x 100 strips, top to bottom kick, snare,
// hi-hat, wood block and global effects, laid out at 1000 x 500 and scaled
// as a whole with the window, which resizes at 2:1 from 750 x 375 to
// 2000 x 1000. The processor keeps the size for the next time the window
// opens and in its saved state. A timer reads the drums' hit lights. Message
// thread only; every value it shows lives in the processor's parameter tree.
class TamborixAudioProcessorEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit TamborixAudioProcessorEditor (TamborixAudioProcessor& processor);
    ~TamborixAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The lights read their hits (the timer calls it 30 times a second;
    // tests, which run no message loop, call it themselves).
    void refreshLights();

private:
    void timerCallback() override;

    TamborixAudioProcessor& audioProcessor;
    KickComponent kickComponent;
    SnareComponent snareComponent;
    HiHatComponent hiHatComponent;
    WoodComponent woodComponent;
    GlobalEffectsComponent globalEffectsComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TamborixAudioProcessorEditor)
};
