/*
 * Connects the bar's buttons to the processor's history and its two sounds. Undo and Redo call the
 * history directly, while switching and copying sounds run inside a recorded step so that they can
 * be undone. These actions end in refresh(), which reads the state back from the processor, so the
 * bar keeps no copy of its own. The page buttons stand apart: they light themselves and tell
 * onPageChosen, leaving the history alone.
 */
#include "Components/TopBar.h"

namespace
{
    using Slot = SoundSlots::Slot;

    Slot otherThan (Slot slot) { return slot == Slot::a ? Slot::b : Slot::a; }
} // namespace

TopBar::TopBar (TamborixAudioProcessor& audioProcessor)
    : processor (audioProcessor)
    , kitSelector (audioProcessor)
{
    addAndMakeVisible (kitSelector);

    undoButton.onClick = [this]
    {
        // A step taken back may be a switch of sounds, so the refresh afterwards covers A, B and
        // the copy button as well as the two history buttons.
        processor.getHistory().undo();
        refresh();
    };
    redoButton.onClick = [this]
    {
        processor.getHistory().redo();
        refresh();
    };

    for (auto slot : { Slot::a, Slot::b })
    {
        auto& button = getSoundButton (slot);
        button.setTooltip ("Sound " + SoundSlots::letterOf (slot));
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::orange);
        button.setColour (juce::TextButton::textColourOnId, juce::Colours::black);
        // The slot is captured by value because the loop variable is gone by the time of a click.
        // A click does not toggle the button by itself; its light follows the live sound through
        // refresh().
        button.onClick = [this, slot]
        {
            switchTo (slot);
        };
    }
    aButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    bButton.setConnectedEdges (juce::Button::ConnectedOnLeft);
    copyButton.onClick = [this]
    {
        copyLive();
    };

    for (auto page : { Page::sounds, Page::moreSounds, Page::patterns })
    {
        auto& button = getPageButton (page);
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::orange);
        button.setColour (juce::TextButton::textColourOnId, juce::Colours::black);
        button.setTooltip (page == Page::patterns     ? "The patterns: steps, tempo, Play"
                           : page == Page::moreSounds ? "The clap, open hat, toms and cymbal, and their mix"
                                                      : "The kick, snare, hi-hat and wood block, and their mix");
        button.onClick = [this, page]
        {
            showPage (page);
            // Calling an empty std::function throws, so the check lets the bar work before an
            // owner has set the callback.
            if (onPageChosen)
                onPageChosen (page);
        };
    }
    soundsButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    moreButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    patternsButton.setConnectedEdges (juce::Button::ConnectedOnLeft);
    // Lights "Sounds" without calling onPageChosen, so an owner that starts on another page has to
    // call showPage() itself.
    showPage (Page::sounds);

    for (auto* button : { &soundsButton, &moreButton, &patternsButton, &undoButton, &redoButton, &aButton, &bButton, &copyButton })
        addAndMakeVisible (button);

    refresh();
}

TopBar::~TopBar() = default;

void TopBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::grey.darker (0.3f));
}

void TopBar::resized()
{
    // Buttons with connected edges must touch: 420 + 65 = 485 and 485 + 55 = 540 for the pages,
    // 768 + 36 = 804 for A and B. Widening one means moving those to its right; the last ends at
    // 982 of the 1000 wide layout.
    kitSelector.setBounds (10, 4, 400, 32);
    soundsButton.setBounds (420, 6, 65, 28);
    moreButton.setBounds (485, 6, 55, 28);
    patternsButton.setBounds (540, 6, 70, 28);
    undoButton.setBounds (620, 6, 65, 28);
    redoButton.setBounds (688, 6, 65, 28);
    aButton.setBounds (768, 6, 36, 28);
    bButton.setBounds (804, 6, 36, 28);
    copyButton.setBounds (852, 6, 130, 28);
}

void TopBar::showPage (Page page)
{
    // Sets all three buttons, so exactly one stays lit. No notification is sent, so an owner can
    // call this from its own page change without being called back.
    for (auto each : { Page::sounds, Page::moreSounds, Page::patterns })
        getPageButton (each).setToggleState (each == page, juce::dontSendNotification);
}

void TopBar::switchTo (Slot slot)
{
    // The lambda captures by reference, so it is valid only while this call lasts; it must not be
    // kept for later.
    processor.getHistory().record ("switch to " + SoundSlots::letterOf (slot), EditHistory::Scope::sound(), [&]
                                   {
                                       processor.getSounds().switchTo (slot);
                                   });
    refresh();
}

void TopBar::copyLive()
{
    // Read before the copy, to name the step by its direction: with A live it is "copy A to B",
    // with B live "copy B to A".
    const auto live = processor.getSounds().getLive();
    const auto name = "copy " + SoundSlots::letterOf (live) + " to " + SoundSlots::letterOf (otherThan (live));
    processor.getHistory().record (name, EditHistory::Scope::sound(), [&]
                                   {
                                       processor.getSounds().copyLiveToWaiting();
                                   });
    refresh();
}

void TopBar::refresh()
{
    const auto& history = processor.getHistory();
    // Writes a property only when it differs. The editor's timer calls refresh() over and over,
    // and a tick that finds nothing new should not disturb the buttons or a tooltip on show.
    auto show = [] (juce::TextButton& button, bool enabled, const juce::String& tooltip)
    {
        if (button.isEnabled() != enabled)
            button.setEnabled (enabled);
        if (button.getTooltip() != tooltip)
            button.setTooltip (tooltip);
    };
    show (undoButton, history.canUndo(), history.canUndo() ? "Undo " + history.getUndoName() : juce::String ("Nothing to undo"));
    show (redoButton, history.canRedo(), history.canRedo() ? "Redo " + history.getRedoName() : juce::String ("Nothing to redo"));

    const auto live = processor.getSounds().getLive();
    for (auto slot : { Slot::a, Slot::b })
        if (getSoundButton (slot).getToggleState() != (slot == live))
            getSoundButton (slot).setToggleState (slot == live, juce::dontSendNotification);

    const auto copyText = "Copy " + SoundSlots::letterOf (live) + " to " + SoundSlots::letterOf (otherThan (live));
    if (copyButton.getButtonText() != copyText)
    {
        copyButton.setButtonText (copyText);
        copyButton.setTooltip ("The other sound becomes a copy of this one");
    }
}
