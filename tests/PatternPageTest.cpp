// Guards the patterns' page as a drum machine's user meets it, through real
// pointer, wheel and key events in a window: tempo and swing that move from
// where they are, typed text that is no number refused, Space and Play
// that always show whether a clock runs, painting along a row, mute and
// solo, the pattern notes' "Off", and a grid that reads by beats and
// follows the light.
#include <gtest/gtest.h>

#include "EditorEvents.h"
#include "MidiOut/DragFiles.h"
#include "MidiOut/PatternMidi.h"
#include "PluginEditor.h"
#include "RenderHelpers.h"
#include "ScopedDataHome.h"

using namespace RenderHelpers;
using EditorEvents::findAll;
using EditorEvents::haveDisplay;
using EditorEvents::RealWindow;

namespace
{

    constexpr float notch = 50.0f / 256.0f; // one wheel notch as JUCE reports it on X11

    // A home folder of the test's own, its cache (where drags' files go)
    // inside it.
    struct CacheHome
    {
        const juce::TemporaryFile folder;
        const bool made = folder.getFile().createDirectory().wasOk();
        const ScopedEnvironment cache { "XDG_CACHE_HOME", folder.getFile().getChildFile ("cache").getFullPathName() };

        juce::File getFile() const { return folder.getFile(); }
    };

    struct Page
    {
        std::unique_ptr<TamborixAudioProcessor> processor = makeProcessor();
        std::unique_ptr<TamborixAudioProcessorEditor> editor;
        std::unique_ptr<RealWindow> window;

        Page()
        {
            processor->setRateAndBufferSizeDetails (48000.0, 512);
            processor->prepareToPlay (48000.0, 512);
            editor.reset (dynamic_cast<TamborixAudioProcessorEditor*> (processor->createEditor()));
            window = std::make_unique<RealWindow> (*editor);
            window->click (window->centreOf (editor->getTopBar().getPageButton (TopBar::Page::patterns)));
        }
        ~Page()
        {
            window.reset();
            editor.reset();
        }

        PatternView& view() { return editor->getPatternView(); }
        StepSequencer& sequencer() { return processor->getSequencer(); }
        // Step k of a drum's row in the first pattern, as the sequencer holds it.
        PatternStep step (int drum, int k) { return sequencer().getPatterns().get().patterns[0].rows[(size_t) drum][(size_t) k]; }
        juce::Point<float> centreOf (juce::Component& c) { return window->centreOf (c); }
        juce::Point<float> stepAt (int drum, int column)
        {
            return editor->getLocalPoint (&view(), view().getStepBounds (drum, column).getCentre()).toFloat();
        }

        // Types text into a slider's own box (opened by a click on it) and
        // presses Return, as a person does.
        void type (juce::Slider& slider, const juce::String& text)
        {
            auto* box = findAll<juce::Label> (slider).front();
            window->click (centreOf (*box));
            auto* editorBox = box->getCurrentTextEditor();
            ASSERT_NE (editorBox, nullptr) << "a click opens the box";
            editorBox->setText (text, false);
            box->hideEditor (false); // what the box's Return comes to (TextEditor posts it to the message loop)
        }

        void wheel (juce::Component& c, float delta, juce::ModifierKeys held = {})
        {
            const juce::ScopedValueSetter<juce::ModifierKeys> holding (juce::ModifierKeys::currentModifiers, held);
            window->wheel (centreOf (c), delta);
        }

        void processBlocks (int blocks)
        {
            juce::AudioBuffer<float> audio (2, 512);
            juce::MidiBuffer midi;
            for (int b = 0; b < blocks; ++b)
                processor->processBlock (audio, midi);
            editor->refreshLights();
        }
    };

    // The drums whose notes the sequencer gives over a bar at 120 BPM,
    // counted by key (kick 36, snare 38, hat 42, wood 43).
    std::map<int, int> notesOverABar (TamborixAudioProcessor& processor)
    {
        auto& sequencer = processor.getSequencer();
        setParameter (processor, SequencerParameters::playId, 1.0f);
        std::map<int, int> counts;
        const auto drumKeys = PlayerSetup::tamborixKeys;
        sequencer.setInternalPlaying (false);
        sequencer.setInternalPlaying (true);
        for (int block = 0; block < 96000 / 512; ++block)
        {
            juce::MidiBuffer none;
            for (const auto metadata : sequencer.process (none, 512, nullptr, drumKeys))
                if (metadata.getMessage().isNoteOn())
                    ++counts[metadata.getMessage().getNoteNumber()];
        }
        sequencer.setInternalPlaying (false);
        return counts;
    }
} // namespace

// A 46-pixel drag moves the tempo 9.2 BPM from where it was (not to the
// pointer's place), a tenth of that with Shift; a wheel notch is a BPM, a
// tenth with Shift; a click opens the box, where "fast" is refused and
// "133 BPM" taken; swing moves the same way and a click never jumps it.
TEST (EditorWindow, TempoAndSwingMoveFromWhereTheyAreAndRefuseWhatIsNoNumber)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display";
    Page page;
    auto& tempo = page.view().getTempoSlider();
    auto& sequencer = page.sequencer();
    auto& history = page.processor->getHistory();
    sequencer.setTempo (97.3);
    page.view().refresh();

    // From the box's left end and from its right end alike.
    for (const auto from : { tempo.getLocalBounds().toFloat().getCentre().withX (4.0f), tempo.getLocalBounds().toFloat().getCentre().withX ((float) tempo.getWidth() - 4.0f) })
    {
        sequencer.setTempo (97.3);
        page.view().refresh();
        page.window->drag (page.editor->getLocalPoint (&tempo, from), { 2.0f, 0.0f }, 23);
        EXPECT_NEAR (sequencer.getTempo(), 97.3 + 9.2, 0.051) << "from x " << from.x;
    }
    sequencer.setTempo (97.3);
    page.view().refresh();
    page.window->drag (page.centreOf (tempo), { 2.0f, 0.0f }, 23, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (sequencer.getTempo(), 97.3 + 0.9, 0.051);
    page.window->drag (page.centreOf (tempo), { 0.0f, 2.0f }, 10); // down lowers it
    EXPECT_NEAR (sequencer.getTempo(), 98.2 - 4.0, 0.051);

    sequencer.setTempo (120.0);
    page.view().refresh();
    page.wheel (tempo, notch);
    EXPECT_NEAR (sequencer.getTempo(), 121.0, 1.0e-9);
    page.wheel (tempo, -notch);
    page.wheel (tempo, -notch);
    EXPECT_NEAR (sequencer.getTempo(), 119.0, 1.0e-9);
    page.wheel (tempo, notch, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (sequencer.getTempo(), 119.1, 1.0e-9);
    EXPECT_EQ (history.getUndoName(), "tempo");

    // Typed: a number with or without its unit; anything else leaves it.
    const auto steps = history.getNumUndoable();
    for (const auto* text : { "fast", "", "BPM", "1e400" })
    {
        page.type (tempo, text);
        EXPECT_NEAR (sequencer.getTempo(), 119.1, 1.0e-9) << text;
    }
    EXPECT_EQ (history.getNumUndoable(), steps);
    page.type (tempo, "133 BPM");
    EXPECT_NEAR (sequencer.getTempo(), 133.0, 1.0e-9);
    page.type (tempo, "87.5");
    EXPECT_NEAR (sequencer.getTempo(), 87.5, 1.0e-9);
    page.type (tempo, "900");
    EXPECT_NEAR (sequencer.getTempo(), StepSequencer::fastestTempo, 1.0e-9);
    // After typing, the keys are the window's again: Ctrl+Z undoes it.
    EXPECT_TRUE (page.window->key (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_NEAR (sequencer.getTempo(), 87.5, 1.0e-9);

    // Swing, pattern 1's: a click does not move it; drags and notches do.
    auto& swing = page.view().getSwingSlider();
    auto swingNow = [&]
    {
        return sequencer.getPatterns().get().patterns[0].swing;
    };
    ASSERT_EQ (swingNow(), 50);
    page.window->click (page.editor->getLocalPoint (&swing, juce::Point<float> ((float) swing.getWidth() - 5.0f, 10.0f)));
    EXPECT_EQ (swingNow(), 50);
    ASSERT_TRUE (findAll<juce::Label> (swing).front()->isBeingEdited()) << "the click opens the box";
    findAll<juce::Label> (swing).front()->hideEditor (true); // what its Escape comes to
    page.window->drag (page.centreOf (swing), { 2.0f, 0.0f }, 10);
    EXPECT_EQ (swingNow(), 55);
    page.wheel (swing, notch);
    EXPECT_EQ (swingNow(), 56);
    page.type (swing, "Swing 62 %");
    EXPECT_EQ (swingNow(), 62);
    page.type (swing, "late");
    EXPECT_EQ (swingNow(), 62);
    EXPECT_EQ (history.getUndoName(), "pattern 1 swing");

    // The length's own box gives the keys back too.
    page.type (page.view().getLengthSlider(), "12");
    EXPECT_EQ (sequencer.getPatterns().get().patterns[0].length, 12);
    EXPECT_TRUE (page.window->key (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ (sequencer.getPatterns().get().patterns[0].length, 16);
}

// Humanise, the shown pattern's: a drag moves its time a tenth of a
// millisecond a pixel and its velocity a sixth of a percent, a notch one of
// either, typing "±12 ms" or "30" sets them, held at 20 ms and 30 %; each
// edit is a history step of its own ("pattern 2 humanise time"), the bank
// keeps them, and the MIDI file made for a drag carries humanised notes
// (off the grid's ticks), which it did not before.
TEST (EditorWindow, HumaniseIsThePatternsOwnAndItsFileCarriesIt)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display";
    const CacheHome home;
    Page page;
    auto& sequencer = page.sequencer();
    auto& history = page.processor->getHistory();
    page.window->click (page.centreOf (page.view().getPatternButton (1)));
    auto& time = page.view().getHumaniseTimeSlider();
    auto& velocity = page.view().getHumaniseVelocitySlider();
    const auto shown = [&]
    {
        return sequencer.getPatterns().get().patterns[1];
    };
    ASSERT_EQ (shown().humaniseTime, 0);
    ASSERT_EQ (time.getTextFromValue (time.getValue()), juce::String::fromUTF8 ("\xc2\xb1") + "0 ms");

    // The grid's ticks of a file made now: every note on one.
    const auto offGrid = [&]
    {
        juce::FileInputStream in (page.view().makeDragFile());
        juce::MidiFile midi;
        EXPECT_TRUE (midi.readFrom (in));
        int off = 0, notes = 0;
        for (const auto* e : *midi.getTrack (0))
            if (e->message.isNoteOn())
            {
                ++notes;
                off += std::fmod (e->message.getTimeStamp(), 150.0) != 0.0 ? 1 : 0; // 1/32 of a bar: every straight step's tick
            }
        EXPECT_GT (notes, 20);
        return off;
    };
    EXPECT_EQ (offGrid(), 0);

    page.window->drag (page.centreOf (time), { 2.0f, 0.0f }, 40); // 80 pixels: 8 ms
    EXPECT_EQ (shown().humaniseTime, 8);
    EXPECT_EQ (history.getUndoName(), "pattern 2 humanise time");
    page.wheel (time, notch);
    EXPECT_EQ (shown().humaniseTime, 9);
    page.type (time, juce::String::fromUTF8 ("\xc2\xb1") + "12 ms");
    EXPECT_EQ (shown().humaniseTime, 12);
    page.type (time, "soon");
    EXPECT_EQ (shown().humaniseTime, 12);
    page.type (time, "45");
    EXPECT_EQ (shown().humaniseTime, Pattern::maxHumaniseTime);

    page.window->drag (page.centreOf (velocity), { 2.0f, 0.0f }, 30); // 60 pixels: 10 %
    EXPECT_EQ (shown().humaniseVelocity, 10);
    page.type (velocity, "30");
    EXPECT_EQ (shown().humaniseVelocity, 30);
    EXPECT_EQ (history.getUndoName(), "pattern 2 humanise velocity");
    EXPECT_EQ (sequencer.getPatterns().get().patterns[0].humaniseTime, 0) << "another pattern's stays";
    EXPECT_GT (offGrid(), 10);

    // Undone step by step, to where it was.
    EXPECT_TRUE (page.window->key (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ (shown().humaniseVelocity, 10);
    while (history.canUndo() && (shown().humaniseTime != 0 || shown().humaniseVelocity != 0))
        history.undo();
    page.view().refresh();
    EXPECT_EQ (time.getValue(), 0.0);
    EXPECT_EQ (offGrid(), 0);
}

// Taps set the tempo from their gaps (the mean of the last four), from the
// second tap on; a pause of over two seconds starts again.
TEST (EditorWindow, TapTempoFollowsTheTaps)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display";
    Page page;
    auto& tap = page.view().getTapButton();
    auto& sequencer = page.sequencer();
    page.window->click (page.centreOf (tap));
    EXPECT_EQ (sequencer.getTempo(), StepSequencer::defaultTempo) << "one tap is no tempo yet";
    for (int i = 0; i < 4; ++i)
    {
        juce::Thread::sleep (400); // 150 BPM
        page.window->click (page.centreOf (tap));
    }
    EXPECT_NEAR (sequencer.getTempo(), 150.0, 6.0);
    juce::Thread::sleep (2100);
    page.window->click (page.centreOf (tap));
    const auto kept = sequencer.getTempo();
    juce::Thread::sleep (750); // 80 BPM
    page.window->click (page.centreOf (tap));
    EXPECT_NE (sequencer.getTempo(), kept);
    EXPECT_NEAR (sequencer.getTempo(), 80.0, 4.0);
}

// Space plays and stops on either page; Play shows "Stop" only while a
// clock runs: unticking Pattern Play stops it, and a Play that no audio
// runs (no output device) stops again and says why.
TEST (EditorWindow, SpaceAndPlayAlwaysShowWhetherAClockRuns)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display";
    Page page;
    auto& sequencer = page.sequencer();
    auto& play = page.view().getPlayButton();
    page.editor->grabKeyboardFocus();

    const juce::KeyPress space (juce::KeyPress::spaceKey);
    EXPECT_TRUE (page.window->key (space));
    EXPECT_TRUE (sequencer.isInternalPlaying());
    EXPECT_TRUE (page.view().getPlayToggle().getToggleState());
    page.processBlocks (30);
    EXPECT_EQ (play.getButtonText(), "Stop");
    EXPECT_GE (page.view().getLightColumn(), 0);
    EXPECT_TRUE (page.window->key (space));
    EXPECT_FALSE (sequencer.isInternalPlaying());
    page.processBlocks (1);
    EXPECT_EQ (play.getButtonText(), "Play");

    // On the sounds' page too.
    page.editor->showPage (TopBar::Page::sounds);
    EXPECT_TRUE (page.window->key (space));
    EXPECT_TRUE (sequencer.isInternalPlaying());
    EXPECT_TRUE (page.window->key (space));
    EXPECT_FALSE (sequencer.isInternalPlaying());
    page.editor->showPage (TopBar::Page::patterns);

    // Pattern Play unticked while playing: the clock stops, Play shows it.
    page.window->click (page.centreOf (play));
    page.processBlocks (4);
    EXPECT_EQ (play.getButtonText(), "Stop");
    page.window->click (page.centreOf (page.view().getPlayToggle()));
    EXPECT_FALSE (sequencer.isInternalPlaying());
    page.processBlocks (1);
    EXPECT_EQ (play.getButtonText(), "Play");
    EXPECT_EQ (page.view().getLightColumn(), -1);

    // No audio runs: Play stops again within a moment and says so.
    page.window->click (page.centreOf (play));
    EXPECT_EQ (play.getButtonText(), "Stop");
    juce::Thread::sleep (700);
    page.editor->refreshLights();
    EXPECT_FALSE (sequencer.isInternalPlaying());
    EXPECT_EQ (play.getButtonText(), "Play");
    EXPECT_TRUE (page.view().getNotice().startsWith ("Not playing:")) << page.view().getNotice();
}

// A drag along a row paints: from a step that was off every step it
// passes turns on, from one that was on every one turns off, as one step of
// the history; an up or down drag still sets the velocity.
TEST (EditorWindow, ADragAlongARowPaintsAsTheFirstStepTurned)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display";
    Page page;
    auto& history = page.processor->getHistory();
    auto row = [&] (int drum)
    {
        juce::String text;
        for (int k = 0; k < 16; ++k)
            text << (page.step (drum, k).on ? "x" : ".");
        return text;
    };
    ASSERT_EQ (row (0), "x...x...x...x...");
    ASSERT_EQ (row (1), "....x.......x...");

    // The snare's row from step 1 to step 8: all on, its own step 5 kept.
    const auto from = page.stepAt (1, 0);
    const auto to = page.stepAt (1, 7);
    page.window->drag (from, (to - from) / 14.0f, 14);
    EXPECT_EQ (row (1), "xxxxxxxx....x...");
    EXPECT_EQ (history.getUndoName(), "Snare steps on");
    const auto steps = history.getNumUndoable();

    // The kick's row from step 5 back to step 1, from an on step: off.
    const auto kickFrom = page.stepAt (0, 4);
    page.window->drag (kickFrom, (page.stepAt (0, 0) - kickFrom) / 10.0f, 10);
    EXPECT_EQ (row (0), "........x...x...");
    EXPECT_EQ (history.getUndoName(), "Kick steps off");
    EXPECT_EQ (history.getNumUndoable(), steps + 1);

    history.undo();
    EXPECT_EQ (row (0), "x...x...x...x...");
    history.undo();
    EXPECT_EQ (row (1), "....x.......x...");

    // Straight up is still the velocity, of that step alone.
    page.window->drag (page.stepAt (2, 0), { 0.0f, -2.0f }, 5);
    EXPECT_EQ (history.getUndoName(), "Hi-Hat step 1 velocity");
    EXPECT_EQ (row (2), "x.x...x...x...x.");
    EXPECT_EQ (page.step (2, 0).velocity, 110);
}

// Ctrl and a drag up rolls a step (a repeat more every 12 pixels, up to
// 4), with Shift too fading; one step of the history, named for it, and
// the roll shown on the step.
TEST (EditorWindow, CtrlAndADragRollAStep)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display";
    Page page;
    auto& history = page.processor->getHistory();
    const auto ctrl = juce::ModifierKeys::commandModifier;
    page.window->drag (page.stepAt (0, 0), { 0.0f, -3.0f }, 8, ctrl); // 24 pixels: two more
    EXPECT_EQ (page.step (0, 0).roll, 3);
    EXPECT_FALSE (page.step (0, 0).fading);
    EXPECT_EQ (page.step (0, 0).velocity, 127) << "the velocity as it was";
    EXPECT_EQ (history.getUndoName(), "Kick step 1 roll");
    page.window->drag (page.stepAt (2, 2), { 0.0f, -4.0f }, 20, ctrl | juce::ModifierKeys::shiftModifier); // far: held at 4
    EXPECT_EQ (page.step (2, 2).roll, 4);
    EXPECT_TRUE (page.step (2, 2).fading);
    page.window->drag (page.stepAt (0, 0), { 0.0f, 4.0f }, 10, ctrl); // down: back to one
    EXPECT_EQ (page.step (0, 0).roll, 1);
    history.undo();
    EXPECT_EQ (page.step (0, 0).roll, 3);

    // Drawn as a bar a repeat: the cell's middle between the first two bars
    // is the cell's shade, not the step's colour.
    page.view().refresh();
    auto& grid = page.view().getGrid();
    const auto image = grid.createComponentSnapshot (grid.getLocalBounds(), false, 1.0f);
    const auto cell = page.view().getStepBounds (0, 0) - grid.getPosition();
    const auto inner = cell.reduced (4);
    const auto gap = image.getPixelAt (inner.getX() + inner.getWidth() / 3 - 1, inner.getBottom() - 5);
    const auto bar = image.getPixelAt (inner.getX() + inner.getWidth() / 6, inner.getBottom() - 5);
    EXPECT_NE (gap, bar);
}

// The page's eight rows, the toms' among them: Alt and a drag up or down
// on a toms' step chooses its tom (a tom higher every 12 pixels up, held
// at the low and high), one step of the history; Alt on another row is a
// velocity drag as without it.
TEST (EditorWindow, AltAndADragChooseATomsStepsTom)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display";
    Page page;
    auto& history = page.processor->getHistory();
    for (int drum = 0; drum < Pattern::numDrums; ++drum)
        EXPECT_TRUE (page.view().getGrid().getBounds().contains (page.view().getStepBounds (drum, 15))) << drum;
    const auto alt = juce::ModifierKeys::altModifier;
    ASSERT_FALSE (page.step (6, 1).on);
    page.window->drag (page.stepAt (6, 1), { 0.0f, -3.0f }, 5, alt); // 15 pixels up: the high tom
    EXPECT_TRUE (page.step (6, 1).on);
    EXPECT_EQ (page.step (6, 1).tom, PatternStep::highTom);
    EXPECT_EQ (history.getUndoName(), "Toms step 2 tom");
    page.window->drag (page.stepAt (6, 1), { 0.0f, 3.0f }, 20, alt); // far down: the low tom
    EXPECT_EQ (page.step (6, 1).tom, PatternStep::lowTom);
    EXPECT_EQ (page.step (6, 1).velocity, 100) << "the velocity as it was";
    history.undo();
    EXPECT_EQ (page.step (6, 1).tom, PatternStep::highTom);
    page.window->drag (page.stepAt (4, 3), { 0.0f, -2.0f }, 5, alt);
    EXPECT_EQ (page.step (4, 3).velocity, 110) << "a clap's step takes the drag as its velocity";
}

// Mute silences a drum's steps and solo isolates them (a mute still holds
// under a solo); neither is a step of the history or a change of the
// pattern, and both survive a save.
TEST (EditorWindow, MuteAndSoloSilenceAndIsolateADrumAndSurviveASave)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display";
    Page page;
    auto& sequencer = page.sequencer();
    const auto bank = sequencer.getPatterns().get();
    const auto all = notesOverABar (*page.processor);
    ASSERT_GT (all.at (36), 0);
    ASSERT_GT (all.at (42), 0);

    page.window->click (page.centreOf (page.view().getMuteButton (0)));
    EXPECT_TRUE (page.view().getMuteButton (0).getToggleState());
    auto muted = notesOverABar (*page.processor);
    EXPECT_EQ (muted.count (36), 0u);
    EXPECT_EQ (muted[42], all.at (42));
    EXPECT_EQ (muted[38], all.count (38) ? all.at (38) : 0);

    page.window->click (page.centreOf (page.view().getSoloButton (2)));
    auto soloed = notesOverABar (*page.processor);
    EXPECT_EQ (soloed.size(), 1u);
    EXPECT_EQ (soloed[42], all.at (42));
    page.window->click (page.centreOf (page.view().getSoloButton (0)));
    EXPECT_EQ (notesOverABar (*page.processor).count (36), 0u) << "muted and soloed: the mute holds";

    EXPECT_EQ (page.processor->getHistory().getNumUndoable(), 0);
    EXPECT_EQ (sequencer.getPatterns().get(), bank);

    juce::MemoryBlock state;
    page.processor->getStateInformation (state);
    auto restored = makeProcessor();
    restored->setStateInformation (state.getData(), (int) state.getSize());
    for (size_t drum = 0; drum < 4; ++drum)
    {
        EXPECT_EQ (restored->getSequencer().isMuted (drum), drum == 0) << drum;
        EXPECT_EQ (restored->getSequencer().isSoloed (drum), drum == 0 || drum == 2) << drum;
    }

    // Unmuted and unsoloed, every drum plays again and the state says nothing.
    page.window->click (page.centreOf (page.view().getMuteButton (0)));
    page.window->click (page.centreOf (page.view().getSoloButton (0)));
    page.window->click (page.centreOf (page.view().getSoloButton (2)));
    EXPECT_EQ (notesOverABar (*page.processor), all);
    page.processor->getStateInformation (state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_FALSE (xml->hasAttribute (StepSequencer::mutedProperty));
    EXPECT_FALSE (xml->hasAttribute (StepSequencer::soloedProperty));
}

// The pattern notes can be off (then a note in their octave plays as any
// note), and the line under the steps says when their octave covers a
// drum's key; "Off" survives a save.
TEST (EditorWindow, ThePatternNotesCanBeOffAndSayWhenTheyCoverADrumsKey)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display";
    Page page;
    auto& sequencer = page.sequencer();
    EXPECT_FALSE (page.view().getHint().contains ("cover"));

    page.processor->getSetup().setKey (0, 74);
    page.view().refresh();
    EXPECT_TRUE (page.view().getHint().contains ("Kick (D5)")) << page.view().getHint();

    auto& notes = page.view().getNotesChoice();
    ASSERT_EQ (notes.getItemText (0), "Off");
    notes.setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (sequencer.getFirstPatternNote(), StepSequencer::patternNotesOff);
    EXPECT_FALSE (page.view().getHint().contains ("cover"));
    EXPECT_EQ (page.processor->getHistory().getUndoName(), "pattern notes");

    // Note 75 (pattern 4 by default) chooses nothing now.
    auto drumKeys = PlayerSetup::tamborixKeys;
    drumKeys[0] = 74;
    setParameter (*page.processor, SequencerParameters::playId, 1.0f);
    juce::MidiBuffer choose;
    choose.addEvent (juce::MidiMessage::noteOn (1, 75, (juce::uint8) 100), 0);
    sequencer.setInternalPlaying (true);
    for (int block = 0; block < 200; ++block)
    {
        juce::MidiBuffer midi = block == 0 ? choose : juce::MidiBuffer();
        sequencer.process (midi, 512, nullptr, drumKeys);
    }
    EXPECT_EQ (sequencer.getPlayer().getPlayingPattern(), 0);
    sequencer.setInternalPlaying (false);

    juce::MemoryBlock state;
    page.processor->getStateInformation (state);
    auto restored = makeProcessor();
    restored->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (restored->getSequencer().getFirstPatternNote(), StepSequencer::patternNotesOff);

    page.processor->getHistory().undo();
    EXPECT_EQ (sequencer.getFirstPatternNote(), StepSequencer::defaultFirstPatternNote);
}

// The grid reads by beats at every step size (a triplet eighth's beat is
// three steps), past the length is plainly empty, and while a clock runs a
// 32-step pattern's page follows the light; stopped, it stays put.
TEST (EditorWindow, TheGridIsShadedByBeatsAndItsPageFollowsTheLight)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display";
    Page page;
    auto& view = page.view();
    auto& grid = view.getGrid();
    // Pattern 5 cleared, so nothing but the shading shows in its cells.
    page.window->click (page.centreOf (view.getPatternButton (4)));
    page.window->click (page.centreOf (view.getClearButton()));
    const auto cleared = page.sequencer().getPatterns().get().patterns[4];
    for (const auto& steps : cleared.rows)
        for (const auto& step : steps)
            ASSERT_FALSE (step.on);

    auto shadeOf = [&] (int column)
    {
        const auto image = grid.createComponentSnapshot (grid.getLocalBounds(), false, 1.0f);
        const auto cell = view.getStepBounds (3, column) - grid.getPosition();
        return image.getPixelAt (cell.getCentreX(), cell.getBottom() - 6);
    };
    struct Case
    {
        StepSize size;
        int stepsPerBeat;
    };
    for (const auto& c : { Case { StepSize::eighth, 2 }, Case { StepSize::eighthTriplet, 3 }, Case { StepSize::sixteenth, 4 }, Case { StepSize::sixteenthTriplet, 6 }, Case { StepSize::thirtySecond, 8 } })
    {
        SCOPED_TRACE (Pattern::nameOf (c.size));
        view.getStepChoice().setSelectedId ((int) c.size + 1, juce::sendNotificationSync);
        for (int column = 1; column < 16; ++column)
        {
            const auto sameBeat = column / c.stepsPerBeat == (column - 1) / c.stepsPerBeat;
            EXPECT_EQ (shadeOf (column) == shadeOf (column - 1), sameBeat) << "column " << column;
        }
    }

    // Past the length: not a beat's shade.
    view.getStepChoice().setSelectedId ((int) StepSize::sixteenth + 1, juce::sendNotificationSync);
    view.getLengthSlider().setValue (10.0, juce::sendNotificationSync);
    EXPECT_NE (shadeOf (10), shadeOf (0));
    EXPECT_NE (shadeOf (10), shadeOf (4));
    EXPECT_EQ (shadeOf (10), shadeOf (15));

    // Pattern 3, 32 steps: playing, the page follows; stopped, it stays.
    page.window->click (page.centreOf (view.getPatternButton (2)));
    page.window->click (page.centreOf (view.getPlayButton()));
    page.processBlocks (1);
    EXPECT_EQ (view.getPage(), 0);
    page.processBlocks (200); // 102,400 samples: step 18 at 6,000 each
    EXPECT_EQ (view.getPage(), 1);
    EXPECT_EQ (view.getLightColumn(), 1);
    page.processBlocks (200); // step 35: the second round's step 3
    EXPECT_EQ (view.getPage(), 0);
    page.window->click (page.centreOf (view.getPlayButton()));
    page.window->click (page.centreOf (view.getPageButton (1)));
    page.processBlocks (20);
    EXPECT_EQ (view.getPage(), 1);
}

// A bank file that would need repairing is refused in the window as by the
// renderer: the page says what is wrong, and the bank and the history stay
// as they were.
TEST (EditorWindow, ABankFileThatIsNoBankIsRefusedAndChangesNothing)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display";
    Page page;
    const juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    const juce::String kicks = "<Row drum=\"kick\" steps=\"100 . . . 100 . . .\"/>";
    auto pattern = [&] (const juce::String& attributes, const juce::String& rows)
    {
        return "<Pattern number=\"1\" length=\"16\" step=\"1/16\" swing=\"50\" next=\"1\"" + attributes + ">" + rows + "</Pattern>";
    };
    struct Case
    {
        const char* name;
        juce::String text, reason;
    };
    const Case cases[] = {
        { "no pattern", "<Patterns/>", "it holds no pattern" },
        { "unknown drums only", "<Patterns>" + pattern ("", "<Row drum=\"cowbell\" steps=\"100\"/>") + "</Patterns>", "a row of no drum Tamborix plays (\"cowbell\")" },
        { "a pattern twice", "<Patterns>" + pattern ("", kicks) + pattern ("", kicks) + "</Patterns>", "pattern 1 is there twice" },
        { "a chance of 999", "<Patterns>" + pattern ("", "<Row drum=\"kick\" steps=\"100@999\"/>") + "</Patterns>", "999" },
        { "a length of 999", "<Patterns>" + pattern ("", kicks).replace ("length=\"16\"", "length=\"999\"") + "</Patterns>", "pattern 1's length \"999\" is not from 1 to 64" },
    };
    const auto bank = page.sequencer().getPatterns().get();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getFile().getChildFile ("Bad.tamborixpatterns");
        ASSERT_TRUE (file.replaceWithText (c.text));
        page.view().loadBankFrom (file);
        EXPECT_TRUE (page.view().getNotice().startsWith ("Not loaded:")) << page.view().getNotice();
        EXPECT_TRUE (page.view().getNotice().contains (c.reason)) << page.view().getNotice();
        EXPECT_EQ (page.sequencer().getPatterns().get(), bank);
        EXPECT_EQ (page.processor->getHistory().getNumUndoable(), 0);
    }
    folder.getFile().deleteRecursively();
}

// The shown pattern as a MIDI file: "Export MIDI..." writes what the
// renderer's --export-midi writes (the same notes, for the bars chosen,
// "chain" the chain's whole round); a place that cannot be written says
// why and leaves nothing; the drag folder's files are named safely, never
// reused, and cleaned up only once a day old.
TEST (EditorWindow, ExportMidiWritesThePatternOrSaysWhyAndTheDragFolderIsSafe)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display";
    const CacheHome home;
    Page page;
    auto& view = page.view();

    const auto file = home.getFile().getChildFile ("groove.mid");
    view.exportMidiTo (file);
    EXPECT_EQ (view.getNotice(), "Exported groove.mid");
    juce::FileInputStream in (file);
    juce::MidiFile midi;
    ASSERT_TRUE (midi.readFrom (in));
    EXPECT_EQ (midi.getTrack (0)->getEndTime(), 4 * 4 * 1200.0) << "four bars by default";
    juce::MemoryOutputStream expected;
    PatternMidi::midiFileOf (page.sequencer().getPatterns().get(), 0, 4, 120.0, page.processor->getSetup().getKeys(), std::nullopt).writeTo (expected, 1);
    juce::MemoryBlock written;
    file.loadFileAsData (written);
    EXPECT_EQ (written, expected.getMemoryBlock()) << "pattern 1 has no chance steps: the same bytes";

    // The chain of pattern 3 (two bars, itself): two bars; of a chain of
    // 16 + 7 steps: 23 sixteenths round up to 2 bars.
    view.getMidiBarsChoice().setSelectedId (100, juce::sendNotificationSync);
    EXPECT_EQ (view.getMidiBars(), 1);
    page.window->click (page.centreOf (view.getPatternButton (2)));
    EXPECT_EQ (view.getMidiBars(), 2);
    auto bank = page.sequencer().getPatterns().get();
    bank.patterns[2].next = 3;
    bank.patterns[3].length = 7;
    bank.patterns[3].next = 2;
    page.sequencer().getPatterns().set (bank);
    EXPECT_EQ (view.getMidiBars(), 3) << "32 + 7 sixteenths";

    for (const auto& [where, reason] : { std::pair<juce::File, juce::String> { home.getFile().getChildFile ("missing/groove.mid"), "there is no folder" },
                                         { home.getFile(), "is a folder" } })
    {
        SCOPED_TRACE (where.getFullPathName());
        const auto before = home.getFile().findChildFiles (juce::File::findFilesAndDirectories, true).size();
        view.exportMidiTo (where);
        EXPECT_TRUE (view.getNotice().startsWith ("Not exported:")) << view.getNotice();
        EXPECT_TRUE (view.getNotice().contains (reason)) << view.getNotice();
        EXPECT_EQ (home.getFile().findChildFiles (juce::File::findFilesAndDirectories, true).size(), before) << "nothing left behind";
    }

    // Drag files: in the cache's own folder, safe names, never the same.
    const auto first = view.makeDragFile();
    const auto second = view.makeDragFile();
    EXPECT_TRUE (first.existsAsFile());
    EXPECT_NE (first, second);
    EXPECT_EQ (first.getParentDirectory(), home.getFile().getChildFile ("cache/tamborix/midi-drags"));
    EXPECT_TRUE (first.getFileName().startsWith ("tamborix-pattern-3-3-bars-")) << first.getFileName();
    EXPECT_TRUE (DragFiles::isSafeForUri (first.getFullPathName()));
    // A day old, a file goes when the next one is made; a newer one stays.
    const auto old = first.getSiblingFile ("tamborix-pattern-1-1-bar-20261218-100000.mid");
    const auto recent = first.getSiblingFile ("tamborix-pattern-1-1-bar-20261218-120000.mid");
    for (const auto& [f, hours] : { std::pair<juce::File, int> { old, 25 }, { recent, 23 } })
    {
        ASSERT_TRUE (f.replaceWithText ("MThd"));
        ASSERT_TRUE (f.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (hours)));
    }
    view.makeDragFile();
    EXPECT_FALSE (old.exists());
    EXPECT_TRUE (recent.exists());
    EXPECT_TRUE (first.exists());
    page.window->click (page.centreOf (view.getCopyPathButton()));
    EXPECT_TRUE (juce::File (juce::SystemClipboard::getTextFromClipboard()).existsAsFile());
    EXPECT_TRUE (view.getNotice().startsWith ("Copied the path of tamborix-pattern-3-")) << view.getNotice();

    // A cache path a URI would need escaped: the folder moves to /tmp.
    const ScopedEnvironment spaced ("XDG_CACHE_HOME", home.getFile().getChildFile ("my cache").getFullPathName());
    EXPECT_FALSE (DragFiles::isSafeForUri (home.getFile().getChildFile ("my cache").getFullPathName()));
    EXPECT_TRUE (DragFiles::folder().getFullPathName().startsWith ("/tmp/tamborix-midi-drags-")) << DragFiles::folder().getFullPathName();
    const auto inTmp = view.makeDragFile();
    EXPECT_TRUE (inTmp.existsAsFile());
    EXPECT_TRUE (DragFiles::isSafeForUri (inTmp.getFullPathName()));
    inTmp.deleteFile();
}
