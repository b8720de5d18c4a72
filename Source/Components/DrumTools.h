#pragma once

#include "PluginProcessor.h"
#include "State/Kits.h"

// A drum strip's tools, in its heading row: on the left "From kit" (a menu
// of every factory and user kit; choosing one puts that kit's settings for
// this drum into it), "Copy" and "Paste" (the drum's settings through the
// system clipboard, as text another instance or host can paste); on the
// right the drum's choke group ("No choke", "Choke 1" to "Choke 4": a hit
// of a drum fades the others of its group), "Lock" (a kit roll leaves the
// drum alone) and "Roll" (rolls this drum at the amount set in the global
// strip). A paste that is refused says
// why in the middle of the row for a few seconds, where the heading is.
// Each action is one step of the processor's history. Message thread only.
class DrumTools : public juce::Component, private juce::Timer
{
public:
    DrumTools (TamborixAudioProcessor& processor, size_t drum, juce::Label& heading);
    ~DrumTools() override;

    void resized() override;

    // Shows the lock and the choke group as the processor holds them (a
    // restored state may have changed them); the editor's timer calls it.
    void refresh();

    juce::ComboBox& getKitMenu() noexcept { return kitMenu; }
    juce::TextButton& getCopyButton() noexcept { return copyButton; }
    juce::TextButton& getPasteButton() noexcept { return pasteButton; }
    juce::TextButton& getLockButton() noexcept { return lockButton; }
    juce::ComboBox& getChokeMenu() noexcept { return chokeMenu; } // item ID = group + 1
    juce::TextButton& getRollButton() noexcept { return rollButton; }

    // What the row says after a refused paste, or empty.
    juce::String getNotice() const { return notice.isVisible() ? notice.getText() : juce::String(); }

    // The menu's kits, in its order (item ID = index + 1).
    const std::vector<Kit>& getKits() const { return kits; }

private:
    // A combo box that reads the kits afresh each time it opens: kits the
    // person saved since are in it.
    struct KitMenu : public juce::ComboBox
    {
        std::function<void()> beforeOpening;
        void showPopup() override;
    };

    void loadKits();
    void paste();
    void showNotice (const juce::String& text);
    void timerCallback() override;

    TamborixAudioProcessor& processor;
    const size_t drum;
    juce::Label& heading;
    std::vector<Kit> kits;
    KitMenu kitMenu;
    juce::TextButton copyButton { "Copy" }, pasteButton { "Paste" }, lockButton { "Lock" }, rollButton { "Roll" };
    juce::ComboBox chokeMenu;
    juce::Label notice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumTools)
};
