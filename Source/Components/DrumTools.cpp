/*
 * Connects one drum's heading-row controls to the processor: kit menu, clipboard and rolls act
 * through DrumSettings and Rolls, while lock and choke group are held by the processor and only
 * mirrored here. User actions flow out through the onClick and onChange callbacks; refresh brings
 * outside changes back without triggering them. A refused paste borrows the heading's place until
 * the timer restores it, so the heading label, which belongs to the caller, must outlive this
 * component.
 */
#include "Components/DrumTools.h"

#include "Edit/DrumSettings.h"

namespace
{
    constexpr int noticeMilliseconds = 4000;

    juce::TextButton& styled (juce::TextButton& button)
    {
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::orange);
        button.setColour (juce::TextButton::textColourOnId, juce::Colours::black);
        return button;
    }
} // namespace

// The callback runs before the base class opens the list, so items it rebuilds are already in
// place when the menu appears.
void DrumTools::KitMenu::showPopup()
{
    if (beforeOpening)
        beforeOpening();
    juce::ComboBox::showPopup();
}

DrumTools::DrumTools (TamborixAudioProcessor& audioProcessor, size_t drumIndex, juce::Label& headingLabel)
    : processor (audioProcessor)
    , drum (drumIndex)
    , heading (headingLabel)
{
    const auto name = DrumSettings::displayName (drum).toLowerCase();

    kitMenu.setTextWhenNothingSelected ("From kit");
    kitMenu.setTooltip ("Put a kit's " + name + " into this kit (its sound, level, pan and velocity)");
    kitMenu.beforeOpening = [this]
    {
        loadKits();
    };
    kitMenu.onChange = [this]
    {
        const auto index = kitMenu.getSelectedId() - 1;
        // The menu works as a button: clearing the selection lets the same kit be chosen twice in
        // a row, since a combo box reports only changes. Nothing selected is ID 0, hence index -1,
        // which the check below turns away.
        kitMenu.setSelectedId (0, juce::dontSendNotification);
        if (index >= 0 && index < (int) kits.size())
            DrumSettings::takeFromKit (drum, kits[(size_t) index], processor.getApvts(), processor.getHistory());
    };
    loadKits();

    copyButton.setTooltip ("Copy the " + name + "'s settings, to paste into another Tamborix");
    copyButton.onClick = [this]
    {
        juce::SystemClipboard::copyTextToClipboard (DrumSettings::toText (drum, processor.getApvts()));
    };
    pasteButton.setTooltip ("Paste a copied " + name + " into this one");
    pasteButton.onClick = [this]
    {
        paste();
    };

    styled (lockButton).setClickingTogglesState (true);
    lockButton.setTooltip ("A kit roll leaves the " + name + " alone");
    lockButton.onClick = [this]
    {
        // The button has already flipped when onClick runs, so its toggle state is the new one.
        processor.getRolls().setLocked (drum, lockButton.getToggleState());
    };
    rollButton.setTooltip ("Roll the " + name + "'s sound (not its level, pan or velocity) by the amount under Global Effects");
    rollButton.onClick = [this]
    {
        processor.getRolls().roll (Rolls::scopeOfDrum (drum), juce::Random::getSystemRandom().nextInt64());
    };

    chokeMenu.setTitle (DrumSettings::displayName (drum) + " choke group");
    chokeMenu.setTooltip ("The drums of one choke group cut each other off: a hit fades the others within 5 ms");
    chokeMenu.addItem ("No choke", 1);
    // A combo box keeps ID 0 for no selection, so IDs run one above the group: "No choke" is group
    // 0 with ID 1, "Choke 2" has ID 3.
    for (int group = 1; group <= PlayerSetup::numChokeGroups; ++group)
        chokeMenu.addItem ("Choke " + juce::String (group), group + 1);
    chokeMenu.onChange = [this]
    {
        const auto group = chokeMenu.getSelectedId() - 1;
        // Choosing the group already set must not add an empty step to the history.
        if (group < 0 || group == processor.getSetup().getChokeGroup (drum))
            return;
        processor.getHistory().record (DrumSettings::displayName (drum) + " choke group", EditHistory::Scope::playerSetup(), [&]
                                       {
                                           processor.getSetup().setChokeGroup (drum, group);
                                       });
    };

    notice.setColour (juce::Label::textColourId, juce::Colours::yellow);
    notice.setJustificationType (juce::Justification::centred);
    notice.setFont (juce::Font (15.0f));
    notice.setInterceptsMouseClicks (false, false);
    // Added without being made visible, as the heading shows here until a paste is refused.
    addChildComponent (notice);

    for (auto* c : std::initializer_list<juce::Component*> { &kitMenu, &copyButton, &pasteButton, &chokeMenu, &lockButton, &rollButton })
        addAndMakeVisible (c);

    // The row lets clicks through where it has no control: the heading and
    // the light lie under it.
    setInterceptsMouseClicks (false, true);
    refresh();
}

DrumTools::~DrumTools() = default;

void DrumTools::resized()
{
    // The strip's heading row, 1000 x 25 in the layout.
    kitMenu.setBounds (5, 2, 110, 21);
    copyButton.setBounds (120, 2, 50, 21);
    pasteButton.setBounds (172, 2, 50, 21);
    notice.setBounds (230, 0, 500, 25);
    chokeMenu.setBounds (735, 2, 100, 21);
    lockButton.setBounds (840, 2, 55, 21);
    rollButton.setBounds (897, 2, 55, 21);
}

// Writes to a control only where it differs from the processor, and without notification;
// otherwise showing a restored choke group would run onChange as if the user had picked it.
void DrumTools::refresh()
{
    const auto locked = processor.getRolls().isLocked (drum);
    if (lockButton.getToggleState() != locked)
        lockButton.setToggleState (locked, juce::dontSendNotification);
    const auto chokeId = processor.getSetup().getChokeGroup (drum) + 1;
    if (chokeMenu.getSelectedId() != chokeId)
        chokeMenu.setSelectedId (chokeId, juce::dontSendNotification);
}

// Rebuilds the list and the menu together, because item IDs are positions in kits plus one: the
// third kit has ID 3. The heading goes in once, before the first user kit, so the grouping relies
// on allKits listing factory kits first.
void DrumTools::loadKits()
{
    kits = Kits::allKits (processor.getApvts());
    kitMenu.clear (juce::dontSendNotification);
    auto userKitsStarted = false;
    for (size_t i = 0; i < kits.size(); ++i)
    {
        if (! kits[i].isFactoryKit() && ! userKitsStarted)
        {
            kitMenu.addSeparator();
            kitMenu.addSectionHeading ("Your kits");
            userKitsStarted = true;
        }
        kitMenu.addItem (kits[i].name, (int) i + 1);
    }
}

void DrumTools::paste()
{
    // An empty string means the paste went through; otherwise it holds the reason, worded to fit
    // inside the notice's sentence.
    const auto refusal = DrumSettings::paste (drum, juce::SystemClipboard::getTextFromClipboard(), processor.getApvts(), processor.getHistory());
    if (refusal.isNotEmpty())
        showNotice ("Not pasted: " + refusal + ".");
}

void DrumTools::showNotice (const juce::String& text)
{
    notice.setText (text, juce::dontSendNotification);
    notice.setVisible (true);
    heading.setVisible (false);
    // Starting a running timer again resets it, so a second refusal also stays up for its full
    // four seconds.
    startTimer (noticeMilliseconds);
}

void DrumTools::timerCallback()
{
    // JUCE timers repeat until stopped; this one is needed once per notice.
    stopTimer();
    notice.setVisible (false);
    heading.setVisible (true);
}
