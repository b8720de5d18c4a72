#pragma once

#include "Components/DrumTools.h"
#include "Components/HitLight.h"
#include "Components/LabeledSlider.h"
#include "PluginProcessor.h"

// What every strip of the editor is, built from a table: a heading across
// the top, a knob per row of the table from the left, and for a drum a
// trigger button per key (the toms' three stacked) that plays it the moment
// it goes down, a light that
// flashes on each hit and the drum's tools in the heading row. The named strips (KickComponent and the others) are
// thin classes that hand over their tables. Message thread only.
class KnobStrip : public juce::Component, public juce::Button::Listener
{
public:
    struct Knob
    {
        const char* label;
        const char* parameterId;
    };

    struct Drum
    {
        size_t index; // kick to cymbal: 0 to 7 (PlayerSetup)
    };

    // name: the heading's component name; heading: its text; knobs: the row,
    // left to right; drum: none for the global strip.
    KnobStrip (TamborixAudioProcessor& processor, juce::AudioProcessorValueTreeState& apvts,
               const juce::String& name, const juce::String& heading, std::initializer_list<Knob> knobs,
               std::optional<Drum> drum = std::nullopt);
    ~KnobStrip() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button* button) override;

    // The drum's hit light, or none.
    HitLight* getHitLight() const noexcept { return light.get(); }

    // The drum's tools in the heading row (from kit, copy, paste, lock,
    // roll), or none.
    DrumTools* getDrumTools() const noexcept { return tools.get(); }

    // The trigger buttons' captions name the drum's keys as the processor
    // holds them now ("Trigger (C2)", "Low tom (A2)"; "Trigger" for a drum
    // without a key), and the lock shows the drum's; the editor's timer
    // calls this.
    void refreshKey();

    // The drum's trigger buttons, one per key slot.
    const juce::OwnedArray<juce::TextButton>& getTriggerButtons() const noexcept { return triggerButtons; }

private:
    TamborixAudioProcessor& processor;
    juce::Label titleLabel;
    juce::OwnedArray<LabeledSlider> knobs;
    std::optional<Drum> drum;
    juce::OwnedArray<juce::TextButton> triggerButtons;
    void placeTriggerButtons();
    std::unique_ptr<HitLight> light;
    std::unique_ptr<DrumTools> tools;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobStrip)
};
