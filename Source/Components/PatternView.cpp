#include "Components/PatternView.h"

#include "Edit/DrumSettings.h"
#include "Edit/PatternEdits.h"
#include "Sequencer/PatternFiles.h"

namespace
{
    constexpr int noticeMilliseconds = 4000;
    constexpr int dragThreshold = 3; // pixels before a press becomes a drag
    constexpr int gridTop = 84, bottomRow = 448;

    const juce::Colour stepColour = juce::Colours::orange;
    const juce::Colour lightColour = juce::Colours::yellow;

    juce::TextButton& styled (juce::TextButton& button)
    {
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::orange);
        button.setColour (juce::TextButton::textColourOnId, juce::Colours::black);
        return button;
    }

    juce::RangedAudioParameter& patternParameter (TamborixAudioProcessor& processor)
    {
        return *processor.getApvts().getParameter (SequencerParameters::patternId);
    }

    juce::String noteName (int note) { return juce::MidiMessage::getMidiNoteName (note, true, true, 4); }
} // namespace

PatternView::PatternView (TamborixAudioProcessor& audioProcessor)
    : processor (audioProcessor)
    , sequencer (audioProcessor.getSequencer())
    , history (audioProcessor.getHistory())
{
    auto addLabel = [this] (juce::Label& label, const juce::String& text)
    {
        label.setText (text, juce::dontSendNotification);
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setFont (juce::Font (14.0f));
        label.setJustificationType (juce::Justification::centredRight);
        addAndMakeVisible (label);
    };

    // The patterns, the notes that choose them, the bank's file.
    addLabel (patternsLabel, "Pattern");
    for (int i = 0; i < PatternBank::numPatterns; ++i)
    {
        auto& button = *(patternButtons[(size_t) i] = std::make_unique<juce::TextButton> (juce::String (i + 1)));
        styled (button).setTooltip ("Show pattern " + juce::String (i + 1) + " and play it next");
        button.onClick = [this, i]
        {
            choosePattern (i);
        };
        addAndMakeVisible (button);
    }
    addLabel (notesLabel, "Keys");
    notesChoice.setTooltip ("The 16 notes that choose patterns 1 to 16 (a drum whose key is among them keeps it)");
    for (int first = 0; first + PatternBank::numPatterns <= 128; first += 12)
        notesChoice.addItem (notesText (first), first + 1);
    notesChoice.onChange = [this]
    {
        if (const auto id = notesChoice.getSelectedId(); id > 0)
            PatternEdits::setFirstPatternNote (sequencer, history, id - 1);
    };
    addAndMakeVisible (notesChoice);

    saveBankButton.setTooltip ("Save the 16 patterns as a file");
    saveBankButton.onClick = [this]
    {
        const auto folder = PatternFiles::userFolder();
        folder.createDirectory();
        chooser = std::make_unique<juce::FileChooser> ("Save the patterns", folder.getChildFile (juce::String ("Patterns") + PatternFiles::fileSuffix),
                                                       juce::String ("*") + PatternFiles::fileSuffix);
        chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting,
                              [this] (const juce::FileChooser& c)
                              {
                                  if (c.getResult() != juce::File())
                                      saveBankTo (c.getResult().withFileExtension (PatternFiles::fileSuffix));
                              });
    };
    loadBankButton.setTooltip ("Load 16 patterns from a file, in place of these");
    loadBankButton.onClick = [this]
    {
        chooser = std::make_unique<juce::FileChooser> ("Load patterns", PatternFiles::userFolder(), juce::String ("*") + PatternFiles::fileSuffix);
        chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [this] (const juce::FileChooser& c)
                              {
                                  if (c.getResult() != juce::File())
                                      loadBankFrom (c.getResult());
                              });
    };
    addAndMakeVisible (saveBankButton);
    addAndMakeVisible (loadBankButton);

    // Playing.
    playToggle.setTooltip ("Play the patterns: with the host's transport, or with Play here when there is none");
    playToggle.setColour (juce::ToggleButton::textColourId, juce::Colours::white);
    playToggle.setColour (juce::ToggleButton::tickColourId, juce::Colours::orange);
    playAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.getApvts(), SequencerParameters::playId, playToggle);
    addAndMakeVisible (playToggle);

    styled (playButton).setTooltip ("Play or stop the patterns at this tempo (a host's transport, when it plays, leads)");
    playButton.onClick = [this]
    {
        const auto start = ! sequencer.isInternalPlaying();
        if (start && ! playToggle.getToggleState())
            playToggle.setToggleState (true, juce::sendNotificationSync); // the attachment tells the host
        sequencer.setInternalPlaying (start);
        refresh();
    };
    addAndMakeVisible (playButton);

    tempo.setSliderStyle (juce::Slider::LinearBar);
    tempo.setRange (StepSequencer::slowestTempo, StepSequencer::fastestTempo, 0.1);
    tempo.setTextValueSuffix (" BPM");
    tempo.setNumDecimalPlacesToDisplay (1);
    tempo.setDoubleClickReturnValue (true, StepSequencer::defaultTempo);
    tempo.setTooltip ("The tempo of Play, when no host's transport leads");
    bindDrag (
        tempo, []
        {
            return juce::String ("tempo");
        },
        [this]
        {
            PatternEdits::setTempo (sequencer, history, tempo.getValue());
        });
    addAndMakeVisible (tempo);

    // The shown pattern.
    addLabel (lengthLabel, "Length");
    length.setSliderStyle (juce::Slider::IncDecButtons);
    length.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 40, 28);
    length.setRange (1.0, Pattern::maxSteps, 1.0);
    length.setTooltip ("How many steps the pattern plays, 1 to 64");
    length.onValueChange = [this]
    {
        const auto steps = (int) length.getValue();
        editShown (
            "length", [steps] (Pattern& p)
            {
                p.length = steps;
            },
            true);
    };
    addAndMakeVisible (length);

    addLabel (stepLabel, "Step");
    for (int i = 0; i <= (int) StepSize::thirtySecond; ++i)
        stepChoice.addItem (Pattern::nameOf ((StepSize) i), i + 1);
    stepChoice.setTooltip ("How long a step is: an eighth note to a 32nd, or a triplet");
    stepChoice.onChange = [this]
    {
        if (const auto id = stepChoice.getSelectedId(); id > 0)
            editShown ("step", [id] (Pattern& p)
                       {
                           p.stepSize = (StepSize) (id - 1);
                       });
    };
    addAndMakeVisible (stepChoice);

    swing.setSliderStyle (juce::Slider::LinearBar);
    swing.setRange (Pattern::minSwing, Pattern::maxSwing, 1.0);
    swing.textFromValueFunction = [] (double value)
    {
        return "Swing " + juce::String (juce::roundToInt (value)) + " %";
    };
    swing.valueFromTextFunction = [] (const juce::String& text)
    {
        return text.retainCharacters ("0123456789").getDoubleValue();
    };
    swing.updateText();
    swing.setDoubleClickReturnValue (true, Pattern::minSwing);
    swing.setTooltip ("How late every second step is: 50 % straight, 75 % half a step");
    bindDrag (
        swing, [this]
        {
            return nameOfSetting ("swing");
        },
        [this]
        {
            const auto percent = juce::roundToInt (swing.getValue());
            editShown (
                "swing", [percent] (Pattern& p)
                {
                    p.swing = percent;
                },
                true);
        });
    addAndMakeVisible (swing);

    addLabel (nextLabel, "Next");
    nextChoice.addItem ("itself", 1);
    for (int i = 0; i < PatternBank::numPatterns; ++i)
        nextChoice.addItem (juce::String (i + 1), i + 2);
    nextChoice.setTooltip ("The pattern that plays when this one ends");
    nextChoice.onChange = [this]
    {
        const auto id = nextChoice.getSelectedId();
        const auto shown = getShownPattern();
        if (id > 0)
            editShown ("next", [id, shown] (Pattern& p)
                       {
                           p.next = id == 1 || id - 2 == shown ? -1 : id - 2;
                       });
    };
    addAndMakeVisible (nextChoice);

    clearButton.setTooltip ("Turn every step of this pattern off");
    clearButton.onClick = [this]
    {
        PatternEdits::clear (sequencer, history, getShownPattern());
        refresh();
    };
    copyButton.setTooltip ("Copy this pattern, to paste into another pattern or another Tamborix");
    copyButton.onClick = [this]
    {
        const auto shown = getShownPattern();
        juce::SystemClipboard::copyTextToClipboard (PatternEdits::toText (sequencer.getPatterns().get().patterns[(size_t) shown], shown));
    };
    pasteButton.setTooltip ("Put a copied pattern in place of this one");
    pasteButton.onClick = [this]
    {
        const auto refusal = PatternEdits::paste (sequencer, history, getShownPattern(), juce::SystemClipboard::getTextFromClipboard());
        if (refusal.isNotEmpty())
            showNotice ("Not pasted: " + refusal + ".");
        refresh();
    };
    for (auto* button : { &clearButton, &copyButton, &pasteButton })
        addAndMakeVisible (button);

    // The steps and their pages.
    addAndMakeVisible (grid);
    for (int i = 0; i < (int) pageButtons.size(); ++i)
    {
        const auto first = i * Grid::columns + 1;
        auto& button = *(pageButtons[(size_t) i] = std::make_unique<juce::TextButton> (juce::String (first) + "-" + juce::String (first + Grid::columns - 1)));
        styled (button).setTooltip ("Show steps " + button.getButtonText());
        button.onClick = [this, i]
        {
            page = i;
            refresh();
            grid.repaint();
        };
        addAndMakeVisible (button);
    }

    hint.setText ("Click a step: on or off.  Drag up or down: velocity.  Shift and drag: chance.", juce::dontSendNotification);
    hint.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.8f));
    hint.setFont (juce::Font (14.0f));
    addAndMakeVisible (hint);
    notice.setColour (juce::Label::textColourId, juce::Colours::yellow);
    notice.setFont (juce::Font (15.0f));
    addChildComponent (notice);

    refresh();
}

// A window closed in the middle of a press or a drag still ends its step,
// or the history would wait for it forever.
PatternView::~PatternView()
{
    for (; openSteps > 0; --openSteps)
        history.endStep();
}

juce::String PatternView::notesText (int firstNote)
{
    return noteName (firstNote) + " to " + noteName (firstNote + PatternBank::numPatterns - 1);
}

void PatternView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::grey);
}

void PatternView::resized()
{
    patternsLabel.setBounds (10, 8, 70, 28);
    for (int i = 0; i < PatternBank::numPatterns; ++i)
        patternButtons[(size_t) i]->setBounds (85 + i * 33, 8, 31, 28);
    notesLabel.setBounds (620, 8, 45, 28);
    notesChoice.setBounds (670, 8, 120, 28);
    saveBankButton.setBounds (800, 8, 92, 28);
    loadBankButton.setBounds (897, 8, 93, 28);

    playToggle.setBounds (10, 46, 110, 28);
    playButton.setBounds (125, 46, 60, 28);
    tempo.setBounds (190, 46, 120, 28);
    lengthLabel.setBounds (315, 46, 50, 28);
    length.setBounds (365, 46, 100, 28);
    stepLabel.setBounds (470, 46, 40, 28);
    stepChoice.setBounds (510, 46, 75, 28);
    swing.setBounds (595, 46, 110, 28);
    nextLabel.setBounds (710, 46, 40, 28);
    nextChoice.setBounds (750, 46, 80, 28);
    clearButton.setBounds (840, 46, 48, 28);
    copyButton.setBounds (892, 46, 48, 28);
    pasteButton.setBounds (944, 46, 48, 28);

    grid.setBounds (0, gridTop, getWidth(), 4 * Grid::rowHeight);

    for (int i = 0; i < (int) pageButtons.size(); ++i)
        pageButtons[(size_t) i]->setBounds (Grid::nameWidth + 10 + i * 75, bottomRow, 70, 28);
    hint.setBounds (420, bottomRow, 570, 28);
    notice.setBounds (420, bottomRow, 570, 28);
}

int PatternView::getShownPattern() const
{
    auto& parameter = patternParameter (processor);
    return juce::jlimit (0, PatternBank::numPatterns - 1, juce::roundToInt (parameter.convertFrom0to1 (parameter.getValue())) - 1);
}

juce::Rectangle<int> PatternView::getStepBounds (int drum, int column) const { return grid.cellBounds (drum, column) + grid.getPosition(); }

void PatternView::choosePattern (int index)
{
    auto& parameter = patternParameter (processor);
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 ((float) index + 1.0f));
    parameter.endChangeGesture();
    refresh();
}

juce::String PatternView::nameOfSetting (const juce::String& setting) const { return "pattern " + juce::String (getShownPattern() + 1) + " " + setting; }

// A change of the shown pattern's setting, one step of the history named
// for it; with burstsJoin, changes of that setting in quick succession (+
// clicks, wheel turns) join one step.
void PatternView::editShown (const juce::String& setting, const std::function<void (Pattern&)>& change, bool burstsJoin)
{
    const auto name = nameOfSetting (setting);
    PatternEdits::edit (sequencer, history, getShownPattern(), name, change, burstsJoin ? name : juce::String());
    refresh();
}

// A slider's drag is one step of the history from press to release; so is
// each turn of the wheel (JUCE wraps one in a drag), and the turns of a burst
// join; a typed value is a step of its own.
void PatternView::bindDrag (juce::Slider& slider, const std::function<juce::String()>& name, const std::function<void()>& apply)
{
    slider.onDragStart = [this, name]
    {
        history.beginStep (name(), EditHistory::Scope::sequencer(), name());
        ++openSteps;
    };
    slider.onDragEnd = [this]
    {
        if (openSteps > 0)
        {
            --openSteps;
            history.endStep();
        }
    };
    slider.onValueChange = apply;
}

void PatternView::refresh()
{
    const auto shown = getShownPattern();
    const auto bank = sequencer.getPatterns().get();
    const auto& pattern = bank.patterns[(size_t) shown];
    const auto& player = sequencer.getPlayer();
    const auto playing = player.getPlayingPattern();

    for (int i = 0; i < PatternBank::numPatterns; ++i)
    {
        auto& button = *patternButtons[(size_t) i];
        if (button.getToggleState() != (i == shown))
            button.setToggleState (i == shown, juce::dontSendNotification);
        const auto colour = i == playing && i != shown ? lightColour.darker (0.3f) : getLookAndFeel().findColour (juce::TextButton::buttonColourId);
        if (button.findColour (juce::TextButton::buttonColourId) != colour)
            button.setColour (juce::TextButton::buttonColourId, colour);
    }

    const auto firstNote = sequencer.getFirstPatternNote();
    if (notesChoice.indexOfItemId (firstNote + 1) < 0)
        notesChoice.addItem (notesText (firstNote), firstNote + 1);
    notesChoice.setSelectedId (firstNote + 1, juce::dontSendNotification);

    const auto running = sequencer.isInternalPlaying();
    if (playButton.getToggleState() != running)
    {
        playButton.setToggleState (running, juce::dontSendNotification);
        playButton.setButtonText (running ? "Stop" : "Play");
    }
    if (! tempo.isMouseButtonDown())
        tempo.setValue (sequencer.getTempo(), juce::dontSendNotification);
    if (! length.isMouseButtonDown (true))
        length.setValue (pattern.length, juce::dontSendNotification);
    stepChoice.setSelectedId ((int) pattern.stepSize + 1, juce::dontSendNotification);
    if (! swing.isMouseButtonDown())
        swing.setValue (pattern.swing, juce::dontSendNotification);
    nextChoice.setSelectedId (pattern.next < 0 ? 1 : pattern.next + 2, juce::dontSendNotification);

    // Pages up to the pattern's length; the one shown lit.
    const auto pages = (pattern.length + Grid::columns - 1) / Grid::columns;
    page = juce::jlimit (0, pages - 1, page);
    for (int i = 0; i < (int) pageButtons.size(); ++i)
    {
        auto& button = *pageButtons[(size_t) i];
        button.setEnabled (i < pages);
        if (button.getToggleState() != (i == page))
            button.setToggleState (i == page, juce::dontSendNotification);
    }

    const auto step = playing == shown ? player.getPlayingStep() : -1;
    const auto light = step >= page * Grid::columns && step < (page + 1) * Grid::columns ? step - page * Grid::columns : -1;
    if (grid.shown != pattern || grid.light != light)
    {
        grid.shown = pattern;
        grid.light = light;
        grid.repaint();
    }
}

void PatternView::loadBankFrom (const juce::File& file)
{
    const auto refusal = PatternEdits::loadBank (sequencer, history, file);
    if (refusal.isNotEmpty())
        showNotice ("Not loaded: " + refusal);
    refresh();
}

void PatternView::saveBankTo (const juce::File& file)
{
    const auto result = PatternEdits::saveBank (sequencer, file);
    showNotice (result.wasOk() ? "Saved " + file.getFileName() : "Not saved: " + result.getErrorMessage());
}

void PatternView::showNotice (const juce::String& text)
{
    notice.setText (text, juce::dontSendNotification);
    notice.setVisible (true);
    hint.setVisible (false);
    startTimer (noticeMilliseconds);
}

void PatternView::timerCallback()
{
    stopTimer();
    notice.setVisible (false);
    hint.setVisible (true);
}

// The grid.

PatternView::Grid::Grid (PatternView& view)
    : owner (view)
{
}

juce::Rectangle<int> PatternView::Grid::cellBounds (int drum, int column) const
{
    const auto width = (getWidth() - nameWidth - 15) / columns;
    return { nameWidth + 10 + column * width, drum * rowHeight + 4, width - 3, rowHeight - 8 };
}

void PatternView::Grid::paint (juce::Graphics& g)
{
    const auto first = owner.page * columns;
    for (int drum = 0; drum < Pattern::numDrums; ++drum)
    {
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (16.0f));
        g.drawText (DrumSettings::displayName ((size_t) drum), 10, drum * rowHeight, nameWidth, rowHeight, juce::Justification::centredLeft);

        for (int column = 0; column < columns; ++column)
        {
            const auto k = first + column;
            const auto cell = cellBounds (drum, column).toFloat();
            const auto inPattern = k < shown.length;
            const auto beatShade = (column / 4) % 2 == 0 ? juce::Colour (0xff3a3f44) : juce::Colour (0xff4a5056);
            g.setColour (inPattern ? beatShade : juce::Colour (0xff2c2f33));
            g.fillRoundedRectangle (cell, 3.0f);

            const auto& step = shown.rows[(size_t) drum][(size_t) k];
            if (inPattern && step.on)
            {
                // The bar's height is the velocity; a step left to chance is paler.
                auto bar = cell.reduced (4.0f);
                bar = bar.removeFromBottom (bar.getHeight() * (float) step.velocity / 127.0f);
                g.setColour (stepColour.withAlpha (0.35f + 0.65f * (float) step.chance / 100.0f));
                g.fillRoundedRectangle (bar, 2.0f);

                g.setColour (juce::Colours::white);
                g.setFont (juce::Font (13.0f));
                g.drawText (juce::String (step.velocity), cell.reduced (3.0f), juce::Justification::centredTop);
                if (step.chance < 100)
                    g.drawText (juce::String (step.chance) + "%", cell.reduced (3.0f), juce::Justification::centredBottom);
            }

            if (column == light)
            {
                g.setColour (lightColour);
                g.drawRoundedRectangle (cell.reduced (1.0f), 3.0f, 2.0f);
            }
        }
    }
}

void PatternView::Grid::mouseDown (const juce::MouseEvent& e)
{
    press = {};
    for (int drum = 0; drum < Pattern::numDrums; ++drum)
        for (int column = 0; column < columns; ++column)
            if (cellBounds (drum, column).contains (e.getPosition()) && owner.page * columns + column < shown.length)
                press = { drum, owner.page * columns + column, shown.rows[(size_t) drum][(size_t) (owner.page * columns + column)], false };
    if (press.drum < 0)
        return;

    // The press is one step of the history, named for what it turns out to
    // be; a step that was off is on from the press.
    const auto name = PatternEdits::stepName (press.drum, press.step);
    owner.history.beginStep (name + " on", EditHistory::Scope::sequencer());
    ++owner.openSteps;
    if (! press.before.on)
        PatternEdits::apply (owner.sequencer, owner.getShownPattern(), [this] (Pattern& p)
                             {
                                 PatternEdits::setOn (p.rows[(size_t) press.drum][(size_t) press.step], true);
                             });
    owner.refresh();
}

void PatternView::Grid::mouseDrag (const juce::MouseEvent& e)
{
    if (press.drum < 0)
        return;
    const auto rise = -e.getDistanceFromDragStartY();
    if (! press.dragged && std::abs (rise) < dragThreshold)
        return;
    press.dragged = true;

    // One point of velocity, or of chance, a pixel, from where it was.
    const auto chance = e.mods.isShiftDown();
    const auto was = press.before.on ? press.before : PatternStep { true, 100, 100 };
    const auto value = chance ? juce::jlimit (1, 100, was.chance + rise) : juce::jlimit (1, 127, was.velocity + rise);
    owner.history.renameStep (PatternEdits::stepName (press.drum, press.step) + (chance ? " chance" : " velocity"));
    PatternEdits::apply (owner.sequencer, owner.getShownPattern(), [&] (Pattern& p)
                         {
                             auto& step = p.rows[(size_t) press.drum][(size_t) press.step];
                             step = was;
                             (chance ? step.chance : step.velocity) = value;
                         });
    owner.refresh();
}

void PatternView::Grid::mouseUp (const juce::MouseEvent&)
{
    if (press.drum < 0)
        return;
    // A click on a step that was on turns it off.
    if (! press.dragged && press.before.on)
    {
        owner.history.renameStep (PatternEdits::stepName (press.drum, press.step) + " off");
        PatternEdits::apply (owner.sequencer, owner.getShownPattern(), [this] (Pattern& p)
                             {
                                 PatternEdits::setOn (p.rows[(size_t) press.drum][(size_t) press.step], false);
                             });
    }
    if (owner.openSteps > 0)
    {
        --owner.openSteps;
        owner.history.endStep();
    }
    press = {};
    owner.refresh();
}
