#pragma once

#include "PluginProcessor.h"
#include "State/Kits.h"

// The kit selector in the global effects strip: a menu of the factory kits,
// then the user's kits; previous and next buttons; a button that saves the
// current sound as a user kit. The menu shows the kit last chosen, marked
// "(modified)" once any parameter has moved away from it.
//
// Saving asks for the name in the row itself, and asks again before it
// replaces a kit of that name: no window of its own, which hosts handle
// badly. Message thread only.
class KitSelector : public juce::Component, private juce::Timer
{
public:
    explicit KitSelector (TamborixAudioProcessor& processor);
    ~KitSelector() override;

    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    // The kits in menu order, and the one chosen (-1: none).
    const std::vector<Kit>& getKits() const { return kits; }
    int getChosenIndex() const { return chosen; }

    // What the menu shows: the chosen kit's name, with " (modified)" once
    // the sound has moved away from it.
    juce::String getShownText() const { return kitMenu.getText(); }

    // Reads the kits again (the user's folder may have changed), keeping
    // the chosen kit.
    void reloadKits();

    // Shows whether the sound still is the chosen kit's. A timer calls it
    // five times a second (any knob, the host's automation or a restored
    // state may have moved a parameter); tests, which run no message loop,
    // call it themselves.
    void refresh();

private:
    enum class Mode
    {
        browsing, // the menu and its buttons
        naming,   // a name for the kit to save
        asking    // a question or a message, with a button to go on
    };

    void timerCallback() override;
    void choose (int index);
    void step (int delta);
    void showChosen();
    void setMode (Mode newMode);
    void askForName();
    void saveNamed();
    void ask (const juce::String& question, const juce::String& goOnText, std::function<void()> goOn);
    void save (const juce::String& name, bool replaceExisting);
    int indexOfKey (const juce::String& key) const;
    static juce::String keyOf (const Kit& kit);

    TamborixAudioProcessor& processor;
    std::vector<Kit> kits;
    int chosen = -1;
    juce::String seenKey; // the processor's chosen kit when last looked at: a change there is followed

    juce::Label kitLabel { "Kit", "Kit" };
    juce::ComboBox kitMenu { "Kits" };
    juce::TextButton previousButton { "<" };
    juce::TextButton nextButton { ">" };
    juce::TextButton saveButton { "Save..." };

    Mode mode = Mode::browsing;
    juce::TextEditor nameEditor { "Kit name" };
    juce::Label questionLabel;
    juce::TextButton goOnButton { "Save" };
    juce::TextButton cancelButton { "Cancel" };
    std::function<void()> goOn;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KitSelector)
};
