#pragma once

#include "Components/LabeledSlider.h"
#include "PluginProcessor.h"

// The mix strip: for each drum, left to right kick, snare, hi-hat and wood
// block, its name, a pan knob and where it plays ("Mix", or "Own output":
// its own bus when the host has it on). The choice is the processor's
// player setup, not a parameter; refresh shows what a restored state set.
// Message thread only.
class MixComponent : public juce::Component
{
public:
    MixComponent (TamborixAudioProcessor& processor, juce::AudioProcessorValueTreeState& apvts);
    ~MixComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Shows the setup as the processor holds it now (the editor's timer).
    void refresh();

    // The output choice of a drum (0 to 3), for tests.
    juce::ComboBox& getOutputChoice (size_t drum) { return *drums[drum]->output; }

    // Items of the output choices.
    static constexpr int mixItem = 1, ownOutputItem = 2;

private:
    struct Drum
    {
        juce::Label name;
        std::unique_ptr<LabeledSlider> pan;
        std::unique_ptr<juce::ComboBox> output;
    };

    TamborixAudioProcessor& processor;
    juce::Label titleLabel;
    std::array<std::unique_ptr<Drum>, PlayerSetup::numDrums> drums;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixComponent)
};
