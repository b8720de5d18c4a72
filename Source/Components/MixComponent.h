#pragma once

#include "Components/LabeledSlider.h"
#include "PluginProcessor.h"

// The mix strip: for each drum of the four shown (kick to wood block, or
// clap to cymbal), its name, a pan knob, a velocity knob (how much softer
// hits are also shorter and darker), where it plays ("Mix", or "Own
// output": its own bus when the host has it on), the key that plays it (the
// toms' three) and a button that learns the key from the next note played
// (the toms': the next three notes, low, mid and high); in the heading's
// row, which four drums it shows and a choice of key map. Outputs and keys
// are the processor's player setup, not parameters; refresh shows what a
// restored state or a learned note set. A key can also be typed
// (double-click it: "C2", "36"; "none" for no key). Every change here is a
// step of the processor's history, a learned key among them. Message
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

    // Shows the first four drums' mix, or the later four's.
    void showLaterDrums (bool later);
    bool showsLaterDrums() const noexcept { return later; }

    // A drum's (0 to 7) controls, a key slot's label (PlayerSetup), and the
    // key map choice, for tests.
    juce::ComboBox& getOutputChoice (size_t drum) { return *drums[drum]->output; }
    juce::Label& getKeyLabel (size_t slot) { return *drums[PlayerSetup::drumOfKey (slot)]->keys[slot - PlayerSetup::firstKeyOf (PlayerSetup::drumOfKey (slot))]; }
    juce::TextButton& getLearnButton (size_t drum) { return *drums[drum]->learn; }
    juce::ComboBox& getKeyMapChoice() { return keyMap; }
    juce::TextButton& getHalfButton (bool laterDrums) { return laterDrums ? laterButton : firstButton; }

    // What a person has to do in an LV2 host for a drum on its own output
    // to be heard (LV2 hosts may give every port a buffer and route none of
    // the extra ones, as Ardour's strict I/O does): shown in the heading row
    // while a drum is set to its own output in an LV2 host.
    juce::Label& getHostNote() { return hostNote; }
    static constexpr const char* lv2OwnOutputNote = "Own outputs: in Ardour, add the track's outputs in Pin Connections";

    // Items of the output choices and of the key map choice.
    static constexpr int mixItem = 1, ownOutputItem = 2;
    static constexpr int tamborixKeysItem = 1, generalMidiKeysItem = 2, customKeysItem = 3;

    // A key as the window shows it: "C2 (36)" (middle C is C4), "none"; the
    // toms' three, side by side, by name alone ("A2").
    static juce::String keyText (int note);
    static juce::String shortKeyText (int note);

private:
    struct Drum
    {
        juce::Label name;
        std::unique_ptr<LabeledSlider> pan, velocity;
        std::unique_ptr<juce::ComboBox> output;
        std::vector<std::unique_ptr<juce::Label>> keys; // one per key slot
        std::unique_ptr<juce::TextButton> learn;
        std::optional<int> keyBeforeLearning; // while a slot learns, the key it had
        size_t learningSlot = 0;              // which of its slots learns
    };

    void setKeyFromText (size_t slot, const juce::String& text);
    juce::String keyStepName (size_t slot) const;

    TamborixAudioProcessor& processor;
    juce::Label titleLabel, hostNote;
    std::array<std::unique_ptr<Drum>, PlayerSetup::numDrums> drums;
    juce::ComboBox keyMap;
    juce::TextButton firstButton { "1-4" }, laterButton { "5-8" };
    bool later = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixComponent)
};
