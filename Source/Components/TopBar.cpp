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

    for (auto patterns : { false, true })
    {
        auto& button = getPageButton (patterns);
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::orange);
        button.setColour (juce::TextButton::textColourOnId, juce::Colours::black);
        button.setTooltip (patterns ? "The patterns: steps, tempo, Play" : "The drums' sounds and the mix");
        button.onClick = [this, patterns]
        {
            showPage (patterns);
            if (onPageChosen)
                onPageChosen (patterns);
        };
    }
    soundsButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    patternsButton.setConnectedEdges (juce::Button::ConnectedOnLeft);
    showPage (false);

    for (auto* button : { &soundsButton, &patternsButton, &undoButton, &redoButton, &aButton, &bButton, &copyButton })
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
    kitSelector.setBounds (10, 4, 400, 32);
    soundsButton.setBounds (420, 6, 65, 28);
    patternsButton.setBounds (485, 6, 70, 28);
    undoButton.setBounds (565, 6, 65, 28);
    redoButton.setBounds (633, 6, 65, 28);
    aButton.setBounds (735, 6, 36, 28);
    bButton.setBounds (771, 6, 36, 28);
    copyButton.setBounds (820, 6, 130, 28);
}

void TopBar::showPage (bool patterns)
{
    soundsButton.setToggleState (! patterns, juce::dontSendNotification);
    patternsButton.setToggleState (patterns, juce::dontSendNotification);
}

void TopBar::switchTo (Slot slot)
{
    processor.getHistory().record ("switch to " + SoundSlots::letterOf (slot), EditHistory::Scope::sound(), [&]
                                   {
                                       processor.getSounds().switchTo (slot);
                                   });
    refresh();
}

void TopBar::copyLive()
{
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
