#pragma once

#include "Components/GlobalEffectsComponent.h"
#include "Components/HiHatComponent.h"
#include "Components/KickComponent.h"
#include "Components/MixComponent.h"
#include "Components/SnareComponent.h"
#include "Components/WoodComponent.h"
#include "PluginProcessor.h"

// The plug-in window: six 1000 x 100 strips, top to bottom kick, snare,
// hi-hat, wood block, global effects and the mix (each drum's pan and
// output), laid out at 1000 x 600 and scaled as a whole with the window,
// which resizes at 5:3 from 750 x 450 to 2000 x 1200. The processor keeps
// the width for the next time the window opens and in its saved state. A
// timer reads the drums' hit lights and the mix strip's outputs. Message
// thread only; every value it shows lives in the processor.
class TamborixAudioProcessorEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit TamborixAudioProcessorEditor (TamborixAudioProcessor& processor);
    ~TamborixAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The lights read their hits, the trigger buttons their drums' keys and
    // the mix strip the drums' outputs and keys (the timer calls it 30 times
    // a second; tests, which run no message loop, call it themselves).
    void refreshLights();

    // The window's height for a width: 3/5 of it.
    static int heightForWidth (int width) { return width * 3 / 5; }

private:
    void timerCallback() override;

    TamborixAudioProcessor& audioProcessor;
    KickComponent kickComponent;
    SnareComponent snareComponent;
    HiHatComponent hiHatComponent;
    WoodComponent woodComponent;
    GlobalEffectsComponent globalEffectsComponent;
    MixComponent mixComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TamborixAudioProcessorEditor)
};
