#include "Components/PatternView.h"

#include "Edit/DrumSettings.h"
#include "Edit/PatternEdits.h"
#include "MidiOut/DragFiles.h"
#include "MidiOut/PatternMidi.h"
#include "Sequencer/PatternFiles.h"

namespace
{
    constexpr int noticeMilliseconds = 4000;
    constexpr int dragThreshold = 3; // pixels before a press becomes a drag
    constexpr int gridTop = 80, noticeRow = 398, bottomRow = 448;
    constexpr int chainBarsId = 100;           // the bars menu's "chain"
    constexpr int notesOffId = 1000;           // the notes menu's "Off"
    constexpr juce::int64 silentClockMs = 600; // Play with no block since: no audio runs it
    constexpr double tapGapMs = 2000.0;        // a longer pause starts a new count of taps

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
    notesChoice.addItem ("Off", notesOffId);
    for (int first = 0; first + PatternBank::numPatterns <= 128; first += 12)
        notesChoice.addItem (notesText (first), first + 1);
    notesChoice.onChange = [this]
    {
        if (const auto id = notesChoice.getSelectedId(); id > 0)
            PatternEdits::setFirstPatternNote (sequencer, history, id == notesOffId ? StepSequencer::patternNotesOff : id - 1);
        refresh();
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
    playToggle.onClick = [this]
    {
        if (! playToggle.getToggleState())
            sequencer.setInternalPlaying (false); // nothing plays: Play shows it
        refresh();
    };
    addAndMakeVisible (playToggle);

    styled (playButton).setTooltip ("Play or stop the patterns at this tempo, or press Space (a host's transport, when it plays, leads)");
    playButton.onClick = [this]
    {
        playOrStop();
    };
    addAndMakeVisible (playButton);

    tempo.setRange (StepSequencer::slowestTempo, StepSequencer::fastestTempo, 0.1);
    tempo.setNumDecimalPlacesToDisplay (1);
    tempo.setTooltip ("The tempo of Play, when no host's transport leads: drag (Shift: finely), turn the wheel, or click and type");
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

    tapButton.setTooltip ("Tap the tempo: click in time, two or more times");
    tapButton.onClick = [this]
    {
        tap();
    };
    addAndMakeVisible (tapButton);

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

    swing.setRange (Pattern::minSwing, Pattern::maxSwing, 1.0);
    swing.updateText();
    swing.setTooltip ("How late every second step is: 50 % straight, 75 % half a step; drag, turn the wheel, or click and type");
    bindPatternSetting (swing, "swing", &Pattern::swing);
    addAndMakeVisible (swing);

    // How the shown pattern is humanised.
    addLabel (humaniseLabel, "Humanise");
    humaniseTime.setRange (0.0, Pattern::maxHumaniseTime, 1.0);
    humaniseTime.updateText();
    humaniseTime.setTooltip ("Humanise the timing: each step plays up to this many ms early or late (0: on the grid); drag, turn the wheel, or click and type");
    bindPatternSetting (humaniseTime, "humanise time", &Pattern::humaniseTime);
    humaniseVelocity.setRange (0.0, Pattern::maxHumaniseVelocity, 1.0);
    humaniseVelocity.updateText();
    humaniseVelocity.setTooltip ("Humanise the velocity: each step plays up to this many percent softer or louder (0: as set); drag, turn the wheel, or click and type");
    bindPatternSetting (humaniseVelocity, "humanise velocity", &Pattern::humaniseVelocity);
    addAndMakeVisible (humaniseTime);
    addAndMakeVisible (humaniseVelocity);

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

    // The steps, each drum's mute and solo, and the pages.
    addAndMakeVisible (grid);
    for (size_t drum = 0; drum < Pattern::numDrums; ++drum)
    {
        const auto name = DrumSettings::displayName (drum);
        auto& mute = *(muteButtons[drum] = std::make_unique<juce::TextButton> ("M"));
        auto& solo = *(soloButtons[drum] = std::make_unique<juce::TextButton> ("S"));
        mute.setTooltip ("Mute the " + name + "'s steps (its key still plays it)");
        solo.setTooltip ("Solo the " + name + "'s steps: only soloed drums' steps play");
        mute.setColour (juce::TextButton::buttonOnColourId, juce::Colours::red.darker (0.2f));
        solo.setColour (juce::TextButton::buttonOnColourId, juce::Colours::yellow.darker (0.1f));
        mute.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        solo.setColour (juce::TextButton::textColourOnId, juce::Colours::black);
        mute.onClick = [this, drum]
        {
            sequencer.setMuted (drum, ! sequencer.isMuted (drum));
            sequencer.notifyHost();
            refresh();
        };
        solo.onClick = [this, drum]
        {
            sequencer.setSoloed (drum, ! sequencer.isSoloed (drum));
            sequencer.notifyHost();
            refresh();
        };
        addAndMakeVisible (mute);
        addAndMakeVisible (solo);
    }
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

    // The shown pattern as MIDI.
    for (const auto bars : { 1, 2, 4, 8 })
        midiBars.addItem (juce::String (bars) + (bars == 1 ? " bar" : " bars"), bars);
    midiBars.addItem ("chain", chainBarsId);
    midiBars.setSelectedId (4, juce::dontSendNotification);
    midiBars.setTooltip ("How many bars the MIDI file holds: 1, 2, 4, 8, or the shown pattern's chain until it comes round");
    dragHandle.makeFile = [this]
    {
        return makeDragFile();
    };
    exportMidiButton.setTooltip ("Save the shown pattern as a MIDI file, for the bars chosen");
    exportMidiButton.onClick = [this]
    {
        const auto name = "Tamborix pattern " + juce::String (getShownPattern() + 1) + ".mid";
        chooser = std::make_unique<juce::FileChooser> ("Export the pattern as MIDI", juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile (name), "*.mid");
        chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting,
                              [this] (const juce::FileChooser& c)
                              {
                                  if (c.getResult() != juce::File())
                                      exportMidiTo (c.getResult().withFileExtension (".mid"));
                              });
    };
    copyPathButton.setTooltip ("Make the MIDI file and copy its path, for a host that takes no drop (its import menu takes the path)");
    copyPathButton.onClick = [this]
    {
        const auto file = makeDragFile();
        if (file == juce::File())
            return;
        juce::SystemClipboard::copyTextToClipboard (file.getFullPathName());
        showNotice ("Copied the path of " + file.getFileName());
    };
    for (auto* c : std::initializer_list<juce::Component*> { &dragHandle, &midiBars, &exportMidiButton, &copyPathButton })
        addAndMakeVisible (c);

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

    playToggle.setBounds (10, 46, 108, 28);
    playButton.setBounds (120, 46, 55, 28);
    tempo.setBounds (179, 46, 96, 28);
    tapButton.setBounds (278, 46, 40, 28);
    lengthLabel.setBounds (318, 46, 48, 28);
    length.setBounds (369, 46, 92, 28);
    stepLabel.setBounds (462, 46, 38, 28);
    stepChoice.setBounds (503, 46, 72, 28);
    swing.setBounds (581, 46, 104, 28);
    nextLabel.setBounds (688, 46, 40, 28);
    nextChoice.setBounds (731, 46, 76, 28);
    clearButton.setBounds (815, 46, 55, 28);
    copyButton.setBounds (874, 46, 55, 28);
    pasteButton.setBounds (933, 46, 57, 28);

    grid.setBounds (0, gridTop, getWidth(), Grid::numberHeight + Pattern::numDrums * Grid::rowHeight);
    for (int drum = 0; drum < Pattern::numDrums; ++drum)
    {
        // Beside the drum's name, in its row.
        const auto y = gridTop + Grid::numberHeight + drum * Grid::rowHeight + 5;
        muteButtons[(size_t) drum]->setBounds (Grid::nameWidth - 72, y, 34, 27);
        soloButtons[(size_t) drum]->setBounds (Grid::nameWidth - 36, y, 34, 27);
    }

    // The rows under the grid start where its names' column ended when it
    // had four rows, left of the steps.
    constexpr int belowGridLeft = 105;
    hint.setBounds (belowGridLeft, noticeRow, 885, 28);
    notice.setBounds (belowGridLeft, noticeRow, 885, 28);
    for (int i = 0; i < (int) pageButtons.size(); ++i)
        pageButtons[(size_t) i]->setBounds (belowGridLeft + i * 64, bottomRow, 60, 28);
    humaniseLabel.setBounds (362, bottomRow, 66, 28);
    humaniseTime.setBounds (428, bottomRow, 60, 28);
    humaniseVelocity.setBounds (492, bottomRow, 58, 28);
    dragHandle.setBounds (556, bottomRow, 106, 28);
    midiBars.setBounds (666, bottomRow, 82, 28);
    exportMidiButton.setBounds (752, bottomRow, 114, 28);
    copyPathButton.setBounds (870, bottomRow, 120, 28);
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

void PatternView::playOrStop()
{
    const auto start = ! sequencer.isInternalPlaying();
    if (start && ! playToggle.getToggleState())
        playToggle.setToggleState (true, juce::sendNotificationSync); // the attachment tells the host
    sequencer.setInternalPlaying (start);
    playPressedAt = juce::Time::getMillisecondCounter();
    refresh();
}

// The tempo of the taps: the mean of their last (up to four) gaps, from the
// second tap on; a pause of two seconds starts counting again. One step of
// the history a tap, joined with the taps before it.
void PatternView::tap()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    if (! taps.empty() && now - taps.back() > tapGapMs)
        taps.clear();
    taps.push_back (now);
    if (taps.size() > 5)
        taps.erase (taps.begin());
    if (taps.size() < 2)
        return;
    const auto gap = (taps.back() - taps.front()) / (double) (taps.size() - 1);
    const auto bpm = juce::jlimit (StepSequencer::slowestTempo, StepSequencer::fastestTempo, std::round (60000.0 / gap * 10.0) / 10.0);
    history.beginStep ("tempo", EditHistory::Scope::sequencer(), "tempo");
    PatternEdits::setTempo (sequencer, history, bpm);
    history.endStep();
    refresh();
}

juce::String PatternView::keyWarning() const
{
    const auto first = sequencer.getFirstPatternNote();
    if (first < 0)
        return {};
    juce::StringArray covered;
    for (size_t slot = 0; slot < PlayerSetup::numKeys; ++slot)
        if (const auto key = processor.getSetup().getKey (slot); key >= first && key < first + PatternBank::numPatterns)
            covered.add (DrumSettings::displayName (PlayerSetup::drumOfKey (slot)) + " (" + noteName (key) + ")");
    if (covered.isEmpty())
        return {};
    return "The pattern keys cover " + covered.joinIntoString (", ") + ": " + (covered.size() == 1 ? "that key plays the drum" : "those keys play the drums") + " and chooses no pattern.";
}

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
void PatternView::bindPatternSetting (DragBox& box, const juce::String& setting, int Pattern::*field)
{
    bindDrag (
        box, [this, setting]
        {
            return nameOfSetting (setting);
        },
        [this, &box, setting, field]
        {
            const auto value = juce::roundToInt (box.getValue());
            editShown (
                setting, [value, field] (Pattern& p)
                {
                    p.*field = value;
                },
                true);
        });
}

void PatternView::bindDrag (PanelLayout::TypableSlider& slider, const std::function<juce::String()>& name, const std::function<void()>& apply)
{
    slider.onDragStart = [this, name, &slider]
    {
        history.beginStep (name(), EditHistory::Scope::sequencer(), slider.isTyped() ? juce::String() : name());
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
    const auto notesId = firstNote < 0 ? notesOffId : firstNote + 1;
    if (notesChoice.indexOfItemId (notesId) < 0)
        notesChoice.addItem (notesText (firstNote), notesId);
    notesChoice.setSelectedId (notesId, juce::dontSendNotification);

    // Play that nothing runs (no audio device, a host that stopped its
    // audio) stops again and says why.
    // (Times are compared as signed differences: the audio thread may
    // stamp a block just after now was read, and the counter wraps.)
    const auto now = juce::Time::getMillisecondCounter();
    const auto msSince = [now] (juce::uint32 then)
    {
        return (juce::int64) (juce::int32) (now - then);
    };
    const auto lastBlock = sequencer.getLastBlockTime(); // 0: none yet
    if (sequencer.isInternalPlaying() && (lastBlock == 0 || msSince (lastBlock) > silentClockMs) && msSince (playPressedAt) > silentClockMs)
    {
        sequencer.setInternalPlaying (false);
        showNotice (juce::JUCEApplicationBase::isStandaloneApp() ? "Not playing: no audio output runs. Choose one under Options, Audio/MIDI Settings."
                                                                 : "Not playing: the host runs no audio for Tamborix.");
    }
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
    for (const auto& [box, field] : { std::pair { &swing, &Pattern::swing }, std::pair { &humaniseTime, &Pattern::humaniseTime }, std::pair { &humaniseVelocity, &Pattern::humaniseVelocity } })
        if (! box->isMouseButtonDown())
            box->setValue (pattern.*field, juce::dontSendNotification);
    nextChoice.setSelectedId (pattern.next < 0 ? 1 : pattern.next + 2, juce::dontSendNotification);

    for (size_t drum = 0; drum < Pattern::numDrums; ++drum)
    {
        muteButtons[drum]->setToggleState (sequencer.isMuted (drum), juce::dontSendNotification);
        soloButtons[drum]->setToggleState (sequencer.isSoloed (drum), juce::dontSendNotification);
    }

    // Pages up to the pattern's length; the one shown lit. While a clock
    // runs the shown pattern, the page follows the playing step each time
    // it moves; stopped, it stays where a person put it.
    const auto pages = (pattern.length + Grid::columns - 1) / Grid::columns;
    const auto step = playing == shown ? player.getPlayingStep() : -1;
    if (step >= 0 && step != followedStep && sequencer.isClockRunning())
        page = step / Grid::columns;
    followedStep = step;
    page = juce::jlimit (0, pages - 1, page);
    for (int i = 0; i < (int) pageButtons.size(); ++i)
    {
        auto& button = *pageButtons[(size_t) i];
        button.setEnabled (i < pages);
        if (button.getToggleState() != (i == page))
            button.setToggleState (i == page, juce::dontSendNotification);
    }

    const auto light = step >= page * Grid::columns && step < (page + 1) * Grid::columns ? step - page * Grid::columns : -1;
    if (grid.shown != pattern || grid.light != light)
    {
        grid.shown = pattern;
        grid.light = light;
        grid.repaint();
    }

    const auto warning = keyWarning();
    hint.setText (warning.isNotEmpty() ? warning : "Click a step: on/off.  Drag along: paint.  Up/down: velocity, Shift: chance, Ctrl: roll (Ctrl+Shift: fading), Alt: tom.", juce::dontSendNotification);
    hint.setColour (juce::Label::textColourId, warning.isNotEmpty() ? juce::Colours::yellow : juce::Colours::white.withAlpha (0.8f));
}

void PatternView::loadBankFrom (const juce::File& file)
{
    const auto refusal = PatternEdits::loadBank (sequencer, history, file);
    if (refusal.isNotEmpty())
        showNotice ("Not loaded: " + refusal);
    refresh();
}

int PatternView::getMidiBars() const
{
    const auto id = midiBars.getSelectedId();
    return id == chainBarsId ? PatternMidi::chainBars (sequencer.getPatterns().get(), getShownPattern()) : juce::jlimit (1, 8, id);
}

juce::MidiFile PatternView::shownPatternAsMidi() const
{
    return PatternMidi::midiFileOf (sequencer.getPatterns().get(), getShownPattern(), getMidiBars(), sequencer.getTempoForFiles(), processor.getSetup().getKeys(),
                                    std::nullopt);
}

void PatternView::exportMidiTo (const juce::File& file)
{
    const auto result = PatternMidi::write (shownPatternAsMidi(), file);
    showNotice (result.wasOk() ? "Exported " + file.getFileName() : "Not exported: " + result.getErrorMessage() + ".");
}

juce::File PatternView::makeDragFile()
{
    const auto file = DragFiles::newFile (getShownPattern(), getMidiBars());
    if (file == juce::File())
    {
        showNotice ("No MIDI file: cannot make the folder " + DragFiles::folder().getFullPathName() + ".");
        return {};
    }
    if (const auto result = PatternMidi::write (shownPatternAsMidi(), file); result.failed())
    {
        showNotice ("No MIDI file: " + result.getErrorMessage() + ".");
        return {};
    }
    return file;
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
    return { nameWidth + 10 + column * width, numberHeight + drum * rowHeight + 4, width - 3, rowHeight - 8 };
}

int PatternView::Grid::columnAt (juce::Point<int> position) const
{
    for (int column = 0; column < columns; ++column)
    {
        const auto cell = cellBounds (0, column);
        if (position.x >= cell.getX() && position.x < cell.getRight() + 3)
            return column;
    }
    return -1;
}

void PatternView::Grid::paint (juce::Graphics& g)
{
    const auto first = owner.page * columns;
    const auto stepTicks = shown.stepTicks();

    // Step numbers, the first of each beat brighter.
    g.setFont (juce::Font (12.0f));
    for (int column = 0; column < columns; ++column)
    {
        const auto k = first + column;
        const auto onBeat = (k * stepTicks) % Pattern::ticksPerBeat < stepTicks;
        g.setColour (juce::Colours::white.withAlpha (k >= shown.length ? 0.25f : (onBeat ? 0.95f : 0.55f)));
        const auto cell = cellBounds (0, column);
        g.drawText (juce::String (k + 1), cell.getX(), 0, cell.getWidth(), numberHeight, juce::Justification::centred);
    }

    for (int drum = 0; drum < Pattern::numDrums; ++drum)
    {
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (15.0f));
        g.drawText (DrumSettings::displayName ((size_t) drum), 10, numberHeight + drum * rowHeight + 6, nameWidth - 84, 24, juce::Justification::centredLeft);

        for (int column = 0; column < columns; ++column)
        {
            const auto k = first + column;
            const auto cell = cellBounds (drum, column).toFloat();
            if (k >= shown.length)
            {
                // Past the length: plainly no step, an outline with nothing in it.
                g.setColour (juce::Colour (0xff5e6266));
                g.drawRoundedRectangle (cell.reduced (0.5f), 3.0f, 1.0f);
                continue;
            }

            // Shaded by the beat the step starts in, at every step size; a
            // bar's first step edged.
            const auto beat = (k * stepTicks) / Pattern::ticksPerBeat;
            g.setColour (beat % 2 == 0 ? juce::Colour (0xff3a3f44) : juce::Colour (0xff4a5056));
            g.fillRoundedRectangle (cell, 3.0f);
            if ((k * stepTicks) % Pattern::ticksPerBar < stepTicks)
            {
                g.setColour (juce::Colours::white.withAlpha (0.5f));
                g.fillRect (cell.withWidth (2.0f).reduced (0.0f, 3.0f));
            }

            const auto& step = shown.rows[(size_t) drum][(size_t) k];
            if (step.on)
            {
                // The bar's height is the velocity; a step left to chance is
                // paler; a rolled one is a bar a repeat, side by side.
                const auto area = cell.reduced (4.0f);
                const auto slice = area.getWidth() / (float) step.roll;
                g.setColour (stepColour.withAlpha (0.35f + 0.65f * (float) step.chance / 100.0f));
                for (int repeat = 0; repeat < step.roll; ++repeat)
                {
                    auto bar = area.withX (area.getX() + slice * (float) repeat).withWidth (slice - (step.roll > 1 ? 2.0f : 0.0f));
                    bar = bar.removeFromBottom (bar.getHeight() * (float) step.velocityOfRepeat (repeat) / 127.0f);
                    g.fillRoundedRectangle (bar, 2.0f);
                }

                g.setColour (juce::Colours::white);
                g.setFont (juce::Font (13.0f));
                g.drawText (juce::String (step.velocity), cell.reduced (3.0f), juce::Justification::centredTop);
                if (step.chance < 100)
                    g.drawText (juce::String (step.chance) + "%", cell.reduced (3.0f), juce::Justification::centredBottom);
                if (step.roll > 1)
                    g.drawText (juce::String::charToString ((juce::juce_wchar) 0x00d7) + juce::String (step.roll) + (step.fading ? ">" : ""), cell.reduced (3.0f),
                                juce::Justification::bottomLeft);
                if (drum == Pattern::tomRow)
                    g.drawText (juce::String::charToString (PatternStep::tomLetter (step.tom)), cell.reduced (3.0f), juce::Justification::bottomRight);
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
                press = { drum, owner.page * columns + column, shown.rows[(size_t) drum][(size_t) (owner.page * columns + column)], false, false };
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

// A step painted as the pressed one was turned: on (as it was left, or at
// full velocity) when the press turned it on, off when it turned it off.
void PatternView::Grid::paintStep (int step)
{
    const auto on = ! press.before.on;
    PatternEdits::apply (owner.sequencer, owner.getShownPattern(), [&] (Pattern& p)
                         {
                             PatternEdits::setOn (p.rows[(size_t) press.drum][(size_t) step], on);
                         });
}

void PatternView::Grid::mouseDrag (const juce::MouseEvent& e)
{
    if (press.drum < 0)
        return;
    const auto rise = -e.getDistanceFromDragStartY();
    const auto across = e.getDistanceFromDragStartX();
    if (! press.dragged && std::abs (rise) < dragThreshold && std::abs (across) < dragThreshold)
        return;

    // The first move decides: along the row paints, up or down sets the
    // velocity (or the chance).
    if (! press.dragged)
    {
        press.dragged = true;
        press.painting = std::abs (across) > std::abs (rise);
        if (press.painting)
        {
            owner.history.renameStep (PatternEdits::drumStepsName (press.drum, ! press.before.on));
            if (press.before.on)
                paintStep (press.step); // the first step turns off at once, as the rest will
        }
    }

    if (press.painting)
    {
        // Every step from the pressed one to the pointer, on this page and
        // within the length.
        const auto column = columnAt (e.getPosition());
        if (column < 0)
            return;
        const auto reached = owner.page * columns + column;
        for (int k = std::min (press.step, reached); k <= std::max (press.step, reached); ++k)
            if (k < shown.length && shown.rows[(size_t) press.drum][(size_t) k].on == press.before.on)
                paintStep (k);
        owner.refresh();
        return;
    }

    const auto was = press.before.on ? press.before : PatternStep { true, 100, 100 };

    // With Alt on the toms' row, the tom: a tom higher every 12 pixels up.
    if (e.mods.isAltDown() && press.drum == Pattern::tomRow)
    {
        const auto tom = juce::jlimit (PatternStep::lowTom, PatternStep::highTom, was.tom + rise / 12);
        owner.history.renameStep (PatternEdits::stepName (press.drum, press.step) + " tom");
        PatternEdits::apply (owner.sequencer, owner.getShownPattern(), [&] (Pattern& p)
                             {
                                 auto& step = p.rows[(size_t) press.drum][(size_t) press.step];
                                 step = was;
                                 step.tom = tom;
                             });
        owner.refresh();
        return;
    }

    // With Ctrl (Cmd), the roll: a repeat more every 12 pixels up, 1 to 4;
    // with Shift too, fading.
    if (e.mods.isCommandDown())
    {
        const auto roll = juce::jlimit (1, PatternStep::maxRoll, was.roll + rise / 12);
        const auto fading = e.mods.isShiftDown();
        owner.history.renameStep (PatternEdits::stepName (press.drum, press.step) + " roll");
        PatternEdits::apply (owner.sequencer, owner.getShownPattern(), [&] (Pattern& p)
                             {
                                 auto& step = p.rows[(size_t) press.drum][(size_t) press.step];
                                 step = was;
                                 step.roll = roll;
                                 step.fading = fading && roll > 1;
                             });
        owner.refresh();
        return;
    }

    // One point of velocity, or of chance, a pixel, from where it was.
    const auto chance = e.mods.isShiftDown();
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
