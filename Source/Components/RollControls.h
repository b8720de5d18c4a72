#pragma once

#include "PluginProcessor.h"

// The rolls of the whole kit, in the global effects strip beside its knobs:
// the amount every roll goes by, from "subtle" to "wild", with its number
// (the renderer's --amount rolls the same way); "Again", which
// repeats the last roll (of the kit or of a drum) with a new chance; and
// "Roll kit", which rolls the eight drums but the locked ones, and the global
// effects. Each roll is one step of the processor's history. Message thread
// only.
class RollControls : public juce::Component
{
public:
    explicit RollControls (TamborixAudioProcessor& processor);
    ~RollControls() override;

    void resized() override;

    // Shows the amount as the processor holds it, and whether there is a
    // roll to repeat; the editor's timer calls it.
    void refresh();

    juce::Slider& getAmountSlider() noexcept { return amount; }
    juce::TextButton& getAgainButton() noexcept { return againButton; }
    juce::TextButton& getRollButton() noexcept { return rollButton; }

private:
    TamborixAudioProcessor& processor;
    juce::Label subtleLabel { "subtle", "subtle" }, wildLabel { "wild", "wild" };
    juce::Slider amount { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };
    juce::TextButton againButton { "Again" }, rollButton { "Roll kit" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RollControls)
};
