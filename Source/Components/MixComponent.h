#pragma once

#include "Components/LabeledSlider.h"
#include "PluginProcessor.h"

// The mix strip: for each drum, left to right kick, snare, hi-hat and wood
// block, its name, a pan knob, a velocity knob (how much softer hits are
// also shorter and darker), where it plays ("Mix", or "Own output": its
// own bus when the host has it on), the key that plays it and a button that
// learns the key from the next note played; in the heading's row, a choice
// of key map. Outputs and keys are the processor's player setup, not
// parameters; refresh shows what a restored state or a learned note set.
// A key can also be typed (double-click it: "C2", "36"). Every change here
// is a step of the processor's history, a learned key among them. Message
// thread only.
class MixComponent : public juce::Component
{
public:
    MixComponent (TamborixAudioProcessor& processor, juce::AudioProcessorValueTreeState& apvts);
    ~MixComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Shows the setup as the processor holds it now (the editor's timer).
    void refresh();

    // A drum's (0 to 3) controls, and the key map choice, for tests.
    juce::ComboBox& getOutputChoice (size_t drum) { return *drums[drum]->output; }
    juce::Label& getKeyLabel (size_t drum) { return drums[drum]->key; }
    juce::TextButton& getLearnButton (size_t drum) { return *drums[drum]->learn; }
    juce::ComboBox& getKeyMapChoice() { return keyMap; }

    // What a person has to do in an LV2 host for a drum on its own output
    // to be heard (LV2 hosts may give every port a buffer and route none of
    // the extra ones, as Ardour's strict I/O does): shown in the heading row
    // while a drum is set to its own output in an LV2 host.
    juce::Label& getHostNote() { return hostNote; }
    static constexpr const char* lv2OwnOutputNote = "Own outputs: in Ardour, add the track's outputs in Pin Connections";

    // Items of the output choices and of the key map choice.
    static constexpr int mixItem = 1, ownOutputItem = 2;
    static constexpr int tamborixKeysItem = 1, generalMidiKeysItem = 2, customKeysItem = 3;

    // A key as the window shows it: "C2 (36)" (middle C is C4).
    static juce::String keyText (int note);

private:
    struct Drum
    {
        juce::Label name;
        std::unique_ptr<LabeledSlider> pan, velocity;
        std::unique_ptr<juce::ComboBox> output;
        juce::Label key;
        std::unique_ptr<juce::TextButton> learn;
        int keyBeforeLearning = -1; // while learning, the key it had
    };

    void setKeyFromText (size_t drum, const juce::String& text);

    TamborixAudioProcessor& processor;
    juce::Label titleLabel, hostNote;
    std::array<std::unique_ptr<Drum>, PlayerSetup::numDrums> drums;
    juce::ComboBox keyMap;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixComponent)
};
