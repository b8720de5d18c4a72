#include "Components/KitSelector.h"

namespace
{
    constexpr const char* modifiedMark = " (modified)";

    // How often the menu looks whether the sound has left the chosen kit
    // (any knob, the host's automation, a restored state).
    constexpr int refreshHz = 5;
} // namespace

KitSelector::KitSelector (TamborixAudioProcessor& audioProcessor)
    : processor (audioProcessor)
{
    kitLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    kitLabel.setJustificationType (juce::Justification::centredRight);
    kitLabel.setFont (juce::Font (15.0f, juce::Font::plain));
    addAndMakeVisible (kitLabel);

    kitMenu.setTooltip ("Factory kits, then your own");
    kitMenu.onChange = [this]
    {
        if (const auto id = kitMenu.getSelectedId(); id > 0)
            choose (id - 1);
    };
    addAndMakeVisible (kitMenu);

    previousButton.setTooltip ("The kit before");
    previousButton.onClick = [this]
    {
        step (-1);
    };
    nextButton.setTooltip ("The kit after");
    nextButton.onClick = [this]
    {
        step (1);
    };
    saveButton.setTooltip ("Save this sound as a kit of your own");
    saveButton.onClick = [this]
    {
        askForName();
    };
    addAndMakeVisible (previousButton);
    addAndMakeVisible (nextButton);
    addAndMakeVisible (saveButton);

    nameEditor.setTextToShowWhenEmpty ("a name for this kit", juce::Colours::grey);
    nameEditor.setInputRestrictions (64);
    nameEditor.onReturnKey = [this]
    {
        saveNamed();
    };
    nameEditor.onEscapeKey = [this]
    {
        setMode (Mode::browsing);
    };
    questionLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    questionLabel.setFont (juce::Font (15.0f, juce::Font::plain));
    goOnButton.onClick = [this]
    {
        if (goOn)
            goOn();
    };
    cancelButton.onClick = [this]
    {
        setMode (Mode::browsing);
    };
    addChildComponent (nameEditor);
    addChildComponent (questionLabel);
    addChildComponent (goOnButton);
    addChildComponent (cancelButton);

    reloadKits();

    // A fresh instance, or one whose choice was not made here: the first
    // kit that holds the current sound, if any.
    seenKey = processor.getChosenKit();
    if (chosen < 0)
        for (size_t i = 0; i < kits.size() && chosen < 0; ++i)
            if (Kits::matches (kits[i], processor.getApvts()))
                chosen = (int) i;
    showChosen();

    startTimerHz (refreshHz);
}

KitSelector::~KitSelector() = default;

void KitSelector::resized()
{
    auto area = getLocalBounds();
    kitLabel.setBounds (area.removeFromLeft (40));
    area.removeFromLeft (5);

    // Browsing: the menu, "<", ">", "Save...".
    auto browse = area;
    saveButton.setBounds (browse.removeFromRight (90));
    browse.removeFromRight (10);
    nextButton.setBounds (browse.removeFromRight (35));
    browse.removeFromRight (5);
    previousButton.setBounds (browse.removeFromRight (35));
    browse.removeFromRight (5);
    kitMenu.setBounds (browse);

    // Naming or asking: the name or the question, then its two buttons.
    auto ask = area;
    cancelButton.setBounds (ask.removeFromRight (75));
    ask.removeFromRight (5);
    goOnButton.setBounds (ask.removeFromRight (80));
    ask.removeFromRight (5);
    nameEditor.setBounds (ask);
    questionLabel.setBounds (ask);
}

void KitSelector::reloadKits()
{
    const auto chosenKey = chosen >= 0 ? keyOf (kits[(size_t) chosen]) : processor.getChosenKit();
    kits = Kits::allKits (processor.getApvts());
    chosen = indexOfKey (chosenKey);

    kitMenu.clear (juce::dontSendNotification);
    kitMenu.addSectionHeading ("Factory kits");
    bool userHeading = false;
    for (size_t i = 0; i < kits.size(); ++i)
    {
        if (! kits[i].isFactoryKit() && ! userHeading)
        {
            kitMenu.addSectionHeading ("Your kits");
            userHeading = true;
        }
        kitMenu.addItem (kits[i].name, (int) i + 1);
    }
    showChosen();
}

void KitSelector::timerCallback() { refresh(); }

void KitSelector::refresh()
{
    if (mode != Mode::browsing)
        return;

    // The kit may have come from elsewhere: a host's preset, a restored
    // session, a switch between A and B. A change of the processor's kit is
    // followed; a fresh instance, which names none, keeps the kit found to
    // hold its sound.
    if (const auto key = processor.getChosenKit(); key != seenKey)
    {
        seenKey = key;
        chosen = indexOfKey (key);
    }
    showChosen();
}

void KitSelector::choose (int index)
{
    if (! juce::isPositiveAndBelow (index, (int) kits.size()))
        return;

    chosen = index;
    const auto& kit = kits[(size_t) index];
    processor.setChosenKit (keyOf (kit));
    seenKey = keyOf (kit);
    processor.getHistory().record ("kit " + kit.name, EditHistory::Scope::sound(), [&]
                                   {
                                       Kits::apply (kit, processor.getApvts());
                                   });
    showChosen();
}

void KitSelector::step (int delta)
{
    if (kits.empty())
        return;

    const auto count = (int) kits.size();
    const auto from = chosen >= 0 ? chosen : (delta > 0 ? -1 : 0);
    choose (((from + delta) % count + count) % count);
}

void KitSelector::showChosen()
{
    if (chosen < 0)
    {
        if (kitMenu.getSelectedId() != 0 || kitMenu.getText().isNotEmpty())
            kitMenu.setText ({}, juce::dontSendNotification);
        return;
    }

    const auto& kit = kits[(size_t) chosen];
    if (Kits::matches (kit, processor.getApvts()))
    {
        if (kitMenu.getSelectedId() != chosen + 1)
            kitMenu.setSelectedId (chosen + 1, juce::dontSendNotification);
    }
    else if (kitMenu.getText() != kit.name + modifiedMark)
    {
        // Text that is no item: choosing the kit again from the menu
        // applies it again.
        kitMenu.setText (kit.name + modifiedMark, juce::dontSendNotification);
    }
}

void KitSelector::setMode (Mode newMode)
{
    mode = newMode;
    for (auto* c : std::initializer_list<juce::Component*> { &kitMenu, &previousButton, &nextButton, &saveButton })
        c->setVisible (mode == Mode::browsing);
    nameEditor.setVisible (mode == Mode::naming);
    questionLabel.setVisible (mode == Mode::asking);
    goOnButton.setVisible (mode != Mode::browsing);
    cancelButton.setVisible (mode != Mode::browsing);
    kitLabel.setText (mode == Mode::naming ? "Name" : "Kit", juce::dontSendNotification);

    if (mode == Mode::browsing)
        showChosen();
}

void KitSelector::askForName()
{
    // A user kit's name is offered again, to save it anew; a factory kit's
    // is not, so a variation gets a name of its own.
    const auto suggestion = chosen >= 0 && ! kits[(size_t) chosen].isFactoryKit() ? kits[(size_t) chosen].name : juce::String();
    nameEditor.setText (suggestion, false);
    nameEditor.selectAll();
    goOnButton.setButtonText ("Save");
    goOn = [this]
    {
        saveNamed();
    };
    setMode (Mode::naming);
    if (isShowing())
        nameEditor.grabKeyboardFocus();
}

void KitSelector::saveNamed()
{
    const auto name = nameEditor.getText().trim();
    if (Kits::fileNameFor (name).isEmpty())
    {
        ask ("\"" + name + "\" cannot be a kit's name.", "Rename", [this]
             {
                 askForName();
             });
        return;
    }

    // A factory kit's name would list two kits of one name in the menu.
    for (const auto& kit : kits)
        if (kit.isFactoryKit() && kit.name.equalsIgnoreCase (name))
        {
            ask ("\"" + kit.name + "\" is a factory kit: give yours a name of its own.", "Rename", [this]
                 {
                     askForName();
                 });
            return;
        }

    if (const auto file = Kits::userKitFolder().getChildFile (Kits::fileNameFor (name)); file.exists())
    {
        // The kit in that file goes, under whatever name it has (two names
        // may share a file name: "A/B" and "A-B").
        auto replaced = name;
        for (const auto& kit : kits)
            if (! kit.isFactoryKit() && kit.file == file)
                replaced = kit.name;
        ask ("Replace your kit \"" + replaced + "\"?", "Replace", [this, name]
             {
                 save (name, true);
             });
        return;
    }

    save (name, false);
}

void KitSelector::ask (const juce::String& question, const juce::String& goOnText, std::function<void()> goOnAction)
{
    questionLabel.setText (question, juce::dontSendNotification);
    goOnButton.setButtonText (goOnText);
    goOn = std::move (goOnAction);
    setMode (Mode::asking);
    // Return goes on, Escape cancels (keyPressed), as in the name box.
    if (isShowing())
        goOnButton.grabKeyboardFocus();
}

bool KitSelector::keyPressed (const juce::KeyPress& key)
{
    if (mode == Mode::asking && key == juce::KeyPress (juce::KeyPress::escapeKey))
    {
        setMode (Mode::browsing);
        return true;
    }
    return false;
}

void KitSelector::save (const juce::String& name, bool replaceExisting)
{
    const auto result = Kits::save (name, processor.getApvts(), replaceExisting);
    if (result.failed())
    {
        ask ("Not saved: " + result.getErrorMessage() + ".", "Retry", [this, name, replaceExisting]
             {
                 save (name, replaceExisting);
             });
        return;
    }

    processor.setChosenKit (Kits::userKitFolder().getChildFile (Kits::fileNameFor (name)).getFullPathName());
    seenKey = processor.getChosenKit();
    chosen = -1;
    setMode (Mode::browsing);
    reloadKits();
}

int KitSelector::indexOfKey (const juce::String& key) const
{
    for (size_t i = 0; i < kits.size(); ++i)
        if (keyOf (kits[i]) == key)
            return (int) i;
    return -1;
}

// A factory kit by its name; a user kit by its file, so that a user kit of a
// factory kit's name stays apart from it.
juce::String KitSelector::keyOf (const Kit& kit) { return kit.isFactoryKit() ? kit.name : kit.file.getFullPathName(); }
