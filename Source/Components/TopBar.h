#pragma once

#include "Components/KitSelector.h"
#include "PluginProcessor.h"

// The bar above the strips, from the left: the kit selector, "Sounds",
// "More" and "Patterns" (which page the window shows below the bar: the
// first four drums, the later four, the patterns), "Undo" and
// "Redo" (greyed when there is nothing to do, their tooltips naming the
// step), "A" and "B" (the live sound lit; choosing the other puts it in) and
// the button that copies the live sound over the other. Each action is one
// step of the processor's history. Message thread only.
class TopBar : public juce::Component
{
public:
    explicit TopBar (TamborixAudioProcessor& processor);
    ~TopBar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Shows what the history and the sounds hold now (the editor's timer,
    // and after each action).
    void refresh();

    KitSelector& getKitSelector() noexcept { return kitSelector; }
    juce::TextButton& getUndoButton() noexcept { return undoButton; }
    juce::TextButton& getRedoButton() noexcept { return redoButton; }
    juce::TextButton& getSoundButton (SoundSlots::Slot slot) noexcept { return slot == SoundSlots::Slot::a ? aButton : bButton; }
    juce::TextButton& getCopyButton() noexcept { return copyButton; }
    using Page = TamborixAudioProcessor::EditorPage;
    juce::TextButton& getPageButton (Page page) noexcept { return page == Page::patterns ? patternsButton : page == Page::moreSounds ? moreButton
                                                                                                                                     : soundsButton; }

    // The page the window shows.
    std::function<void (Page page)> onPageChosen;
    void showPage (Page page);

    // The bar's height in the editor's 1000-wide layout.
    static constexpr int height = 40;

private:
    void switchTo (SoundSlots::Slot slot);
    void copyLive();

    TamborixAudioProcessor& processor;
    KitSelector kitSelector;
    juce::TextButton undoButton { "Undo" }, redoButton { "Redo" };
    juce::TextButton aButton { "A" }, bButton { "B" }, copyButton { "Copy A to B" };
    juce::TextButton soundsButton { "Sounds" }, moreButton { "More" }, patternsButton { "Patterns" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBar)
};
