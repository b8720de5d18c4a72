// Guards undo, redo and A/B as a person meets them in the window: each
// gesture (a drag, a wheel burst, a typed value, a kit, a routing or key
// change, a switch of sound) is exactly one step, undo and redo put every
// value of it back inside host gestures, and nothing the host, a state or
// MIDI does enters the history. Also: both sounds kept in the state, an old
// state read as B equal to A, and every control of the window reachable by
// a click at its centre.
#include <gtest/gtest.h>

#include "Edit/DrumSettings.h"
#include "Edit/PatternEdits.h"
#include "EditorEvents.h"
#include "PluginEditor.h"
#include "RenderHelpers.h"
#include "Sequencer/PatternFiles.h"

using namespace RenderHelpers;
using EditorEvents::findAll;
using EditorEvents::haveDisplay;
using EditorEvents::RealWindow;
using Slot = SoundSlots::Slot;

namespace
{
    // Everything a person can change in the window.
    struct Everything
    {
        std::map<juce::String, float> parameters;
        std::array<bool, PlayerSetup::numDrums> own {};
        std::array<int, PlayerSetup::numDrums> chokes {};
        PlayerSetup::Keys keys {};
        Slot live = Slot::a;
        std::vector<float> waiting;
        PatternBank bank;
        double tempo = 0.0;
        int firstPatternNote = 0;

        bool operator== (const Everything& o) const
        {
            return parameters == o.parameters && own == o.own && chokes == o.chokes && keys == o.keys && live == o.live && waiting == o.waiting && bank == o.bank && tempo == o.tempo && firstPatternNote == o.firstPatternNote;
        }
    };

    Everything everything (TamborixAudioProcessor& processor)
    {
        Everything e;
        for (auto* p : processor.getParameters())
            e.parameters[dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID()] = p->getValue();
        for (size_t drum = 0; drum < PlayerSetup::numDrums; ++drum)
        {
            e.own[drum] = processor.getSetup().getOutput (drum) == PlayerSetup::Output::own;
            e.chokes[drum] = processor.getSetup().getChokeGroup (drum);
        }
        e.keys = processor.getSetup().getKeys();
        e.live = processor.getSounds().getLive();
        e.waiting = processor.getSounds().getWaiting();
        e.bank = processor.getSequencer().getPatterns().get();
        e.tempo = processor.getSequencer().getTempo();
        e.firstPatternNote = processor.getSequencer().getFirstPatternNote();
        return e;
    }

    // The patterns' page, as its button in the top bar shows it.
    PatternView& patternsOf (RealWindow& w, TamborixAudioProcessorEditor& e)
    {
        w.click (w.centreOf (e.getTopBar().getPageButton (TopBar::Page::patterns)));
        return e.getPatternView();
    }

    // Where a drum's step of the page shown lies in the window.
    juce::Point<float> stepAt (TamborixAudioProcessorEditor& e, int drum, int column)
    {
        auto& view = e.getPatternView();
        return e.getLocalPoint (&view, view.getStepBounds (drum, column).getCentre()).toFloat();
    }

    LabeledSlider& knobFor (juce::Component& editor, const juce::String& parameterId)
    {
        for (auto* knob : findAll<LabeledSlider> (editor))
            if (knob->getParameterId() == parameterId)
                return *knob;
        throw std::runtime_error (("no knob for " + parameterId).toStdString());
    }

    MixComponent& mixOf (juce::Component& editor) { return *findAll<MixComponent> (editor).front(); }
    DrumTools& toolsOf (juce::Component& editor, size_t drum) { return *findAll<DrumTools> (editor)[drum]; }
    RollControls& rollsOf (juce::Component& editor) { return *findAll<RollControls> (editor).front(); }

    // A gesture listener on every parameter: how many begins and ends each saw.
    struct GestureCount : juce::AudioProcessorParameter::Listener
    {
        explicit GestureCount (juce::AudioProcessor& p)
            : processor (p)
        {
            for (auto* parameter : processor.getParameters())
                parameter->addListener (this);
        }
        ~GestureCount() override
        {
            for (auto* parameter : processor.getParameters())
                parameter->removeListener (this);
        }
        void parameterValueChanged (int index, float) override
        {
            ++changes[index];
            if (open[index] == 0)
                ++outsideGestures;
        }
        void parameterGestureChanged (int index, bool starting) override
        {
            (starting ? begins : ends)[index]++;
            open[index] += starting ? 1 : -1;
        }

        juce::AudioProcessor& processor;
        std::map<int, int> begins, ends, changes, open;
        int outsideGestures = 0;
    };

    const auto ctrl = juce::ModifierKeys::commandModifier;
    const juce::KeyPress undoKey ('z', ctrl, 0), redoKey ('z', ctrl | juce::ModifierKeys::shiftModifier, 0), redoKeyY ('y', ctrl, 0);

} // namespace

// Every kind of gesture through the real window's events: one step each,
// named as the Undo button's tooltip says, put back whole by Ctrl+Z (every
// parameter inside a gesture of its own) and again by either redo key.
TEST (EditorWindow, EachGestureIsOneStepThatTheUndoKeysPutBackWhole)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display";

    struct Case
    {
        const char* name;
        const char* undoTooltip;
        std::function<void (RealWindow&, TamborixAudioProcessorEditor&)> act;
        std::function<void (TamborixAudioProcessor&)> before = {}; // from the host, ahead of the gesture
        int steps = 1;                                             // the last one is checked
    };

    const std::vector<Case> cases {
        { "a drag of 20 moves", "Undo Kick Decay", [] (RealWindow& w, TamborixAudioProcessorEditor& e)
          {
              w.drag (w.centreOf (knobFor (e, "KICK_DECAY").getSlider()), { 0.0f, -3.0f }, 20);
          } },
        { "a wheel burst", "Undo Snare Noise", [] (RealWindow& w, TamborixAudioProcessorEditor& e)
          {
              const auto at = w.centreOf (knobFor (e, "SNARE_NOISE").getSlider());
              w.mouse (at, {});
              for (int turn = 0; turn < 6; ++turn)
                  w.wheel (at, 0.1f);
          } },
        { "a typed value", "Undo Wood Filter Cutoff", [] (RealWindow& w, TamborixAudioProcessorEditor& e)
          {
              auto& label = knobFor (e, "WOOD_CUTOFF").getNameLabel();
              w.doubleClick (w.centreOf (label));
              auto* text = label.getCurrentTextEditor();
              ASSERT_NE (text, nullptr) << "a double-click on the name opens it";
              text->setText ("2.5 kHz");
              label.hideEditor (false); // as the return key or a click elsewhere does
          } },
        { "a double-click reset", "Undo Global Filter Cutoff", [] (RealWindow& w, TamborixAudioProcessorEditor& e)
          {
              w.doubleClick (w.centreOf (knobFor (e, "GLOBAL_CUTOFF").getSlider()));
          },
          [] (TamborixAudioProcessor& p)
          {
              setParameter (p, "GLOBAL_CUTOFF", 900.0f);
          } },
        { "a pan drag", "Undo HiHat Pan", [] (RealWindow& w, TamborixAudioProcessorEditor& e)
          {
              w.drag (w.centreOf (knobFor (e, "HIHAT_PAN").getSlider()), { 0.0f, -4.0f }, 10);
          } },
        { "a kit from the menu", "Undo kit Techno", [] (RealWindow&, TamborixAudioProcessorEditor& e)
          {
              auto& selector = e.getTopBar().getKitSelector();
              const auto& kits = selector.getKits();
              const auto techno = std::find_if (kits.begin(), kits.end(), [] (const Kit& k)
                                                {
                                                    return k.name == "Techno";
                                                });
              findAll<juce::ComboBox> (selector).front()->setSelectedId ((int) (techno - kits.begin()) + 1, juce::sendNotificationSync);
          } },
        { "the next kit", "Undo kit Boom", [] (RealWindow& w, TamborixAudioProcessorEditor& e)
          {
              for (auto* button : findAll<juce::TextButton> (e.getTopBar().getKitSelector()))
                  if (button->getButtonText() == ">")
                      w.click (w.centreOf (*button));
          } },
        { "an output choice", "Undo Snare output", [] (RealWindow&, TamborixAudioProcessorEditor& e)
          {
              mixOf (e).getOutputChoice (1).setSelectedId (MixComponent::ownOutputItem, juce::sendNotificationSync);
          } },
        { "a choke group", "Undo Open Hat choke group", [] (RealWindow&, TamborixAudioProcessorEditor& e)
          {
              toolsOf (e, 5).getChokeMenu().setSelectedId (3, juce::sendNotificationSync); // "Choke 2"
              EXPECT_EQ (dynamic_cast<TamborixAudioProcessor&> (*e.getAudioProcessor()).getSetup().getChokeGroup (5), 2);
          } },
        { "a key map", "Undo key map", [] (RealWindow&, TamborixAudioProcessorEditor& e)
          {
              mixOf (e).getKeyMapChoice().setSelectedId (MixComponent::generalMidiKeysItem, juce::sendNotificationSync);
          } },
        { "a typed key", "Undo Kick key", [] (RealWindow& w, TamborixAudioProcessorEditor& e)
          {
              auto& label = mixOf (e).getKeyLabel (0);
              w.doubleClick (w.centreOf (label));
              auto* text = label.getCurrentTextEditor();
              ASSERT_NE (text, nullptr);
              text->setText ("C#1");
              label.hideEditor (false);
          } },
        { "a switch to B and a change there", "Undo Kick Note", [] (RealWindow& w, TamborixAudioProcessorEditor& e)
          {
              // Two steps; the case checks the second.
              w.click (w.centreOf (e.getTopBar().getSoundButton (Slot::b)));
              w.drag (w.centreOf (knobFor (e, "KICK_NOTE").getSlider()), { 0.0f, -2.0f }, 20);
          },
          {},
          2 },
        { "a drum from another kit", "Undo Snare from Techno", [] (RealWindow&, TamborixAudioProcessorEditor& e)
          {
              auto& tools = toolsOf (e, 1);
              const auto& kits = tools.getKits();
              const auto techno = std::find_if (kits.begin(), kits.end(), [] (const Kit& k)
                                                {
                                                    return k.name == "Techno";
                                                });
              tools.getKitMenu().setSelectedId ((int) (techno - kits.begin()) + 1, juce::sendNotificationSync);
              EXPECT_EQ (tools.getKitMenu().getSelectedId(), 0) << "the menu shows \"From kit\" again";
          } },
        { "a paste of a drum copied in another instance", "Undo paste Wood Block", [] (RealWindow& w, TamborixAudioProcessorEditor& e)
          {
              auto other = makeProcessor (2);
              Kits::apply (Kits::factoryKits (other->getApvts())[9], other->getApvts());
              std::unique_ptr<TamborixAudioProcessorEditor> otherEditor (dynamic_cast<TamborixAudioProcessorEditor*> (other->createEditor()));
              {
                  RealWindow otherWindow (*otherEditor);
                  otherWindow.click (otherWindow.centreOf (toolsOf (*otherEditor, 3).getCopyButton()));
              }
              w.click (w.centreOf (toolsOf (e, 3).getPasteButton()));
              EXPECT_EQ (DrumSettings::current (3, dynamic_cast<TamborixAudioProcessor&> (*e.getAudioProcessor()).getApvts()),
                         DrumSettings::current (3, other->getApvts()));
          } },
        { "a roll of a drum", "Undo roll Kick", [] (RealWindow& w, TamborixAudioProcessorEditor& e)
          {
              w.click (w.centreOf (toolsOf (e, 0).getRollButton()));
          } },
        { "a roll of the kit", "Undo roll kit", [] (RealWindow& w, TamborixAudioProcessorEditor& e)
          {
              w.click (w.centreOf (rollsOf (e).getRollButton()));
          } },
        { "a roll and again", "Undo roll Hi-Hat again", [] (RealWindow& w, TamborixAudioProcessorEditor& e)
          {
              w.click (w.centreOf (toolsOf (e, 2).getRollButton()));
              e.refreshLights();
              w.click (w.centreOf (rollsOf (e).getAgainButton()));
          },
          {},
          2 },

        // The patterns' page: pattern 1 (four on the floor) is shown.
        { "a click on an empty step", "Undo Snare step 2 on", [] (RealWindow& w, TamborixAudioProcessorEditor& e)
          {
              patternsOf (w, e);
              w.click (stepAt (e, 1, 1));
          } },
        { "a click on a step that is on", "Undo Kick step 1 off", [] (RealWindow& w, TamborixAudioProcessorEditor& e)
          {
              patternsOf (w, e);
              w.click (stepAt (e, 0, 0));
          } },
        { "a drag up on a step", "Undo Hi-Hat step 3 velocity", [] (RealWindow& w, TamborixAudioProcessorEditor& e)
          {
              patternsOf (w, e);
              w.drag (stepAt (e, 2, 2), { 0.0f, -2.0f }, 10);
              EXPECT_EQ (e.getPatternView().getGrid().isVisible(), true);
          } },
        { "Shift and a drag down on a step", "Undo Kick step 5 chance", [] (RealWindow& w, TamborixAudioProcessorEditor& e)
          {
              patternsOf (w, e);
              w.drag (stepAt (e, 0, 4), { 0.0f, 3.0f }, 10, juce::ModifierKeys::shiftModifier);
          } },
        { "three clicks on the length's +", "Undo pattern 1 length", [] (RealWindow& w, TamborixAudioProcessorEditor& e)
          {
              auto& plus = EditorEvents::buttonNamed (patternsOf (w, e).getLengthSlider(), "+");
              for (int i = 0; i < 3; ++i)
                  w.click (w.centreOf (plus));
          } },
        { "a swing drag", "Undo pattern 1 swing", [] (RealWindow& w, TamborixAudioProcessorEditor& e)
          {
              w.drag (w.centreOf (patternsOf (w, e).getSwingSlider()), { 4.0f, 0.0f }, 10);
          } },
        { "a tempo drag", "Undo tempo", [] (RealWindow& w, TamborixAudioProcessorEditor& e)
          {
              w.drag (w.centreOf (patternsOf (w, e).getTempoSlider()), { -3.0f, 0.0f }, 10);
          } },
        { "a step size", "Undo pattern 1 step", [] (RealWindow& w, TamborixAudioProcessorEditor& e)
          {
              patternsOf (w, e).getStepChoice().setSelectedId ((int) StepSize::sixteenthTriplet + 1, juce::sendNotificationSync);
          } },
        { "the next pattern", "Undo pattern 1 next", [] (RealWindow& w, TamborixAudioProcessorEditor& e)
          {
              patternsOf (w, e).getNextChoice().setSelectedId (4, juce::sendNotificationSync);
          } },
        { "the pattern keys", "Undo pattern notes", [] (RealWindow& w, TamborixAudioProcessorEditor& e)
          {
              patternsOf (w, e).getNotesChoice().setSelectedId (48 + 1, juce::sendNotificationSync);
          } },
        { "a clear", "Undo clear pattern 1", [] (RealWindow& w, TamborixAudioProcessorEditor& e)
          {
              w.click (w.centreOf (patternsOf (w, e).getClearButton()));
          } },
        { "a paste of a pattern", "Undo paste pattern 1", [] (RealWindow& w, TamborixAudioProcessorEditor& e)
          {
              juce::SystemClipboard::copyTextToClipboard (PatternEdits::toText (PatternBank::factory().patterns[13], 13));
              w.click (w.centreOf (patternsOf (w, e).getPasteButton()));
          } },
        { "a bank from a file", "Undo load bank Live.tamborixpatterns", [] (RealWindow& w, TamborixAudioProcessorEditor& e)
          {
              const juce::TemporaryFile folder;
              const auto file = folder.getFile().getChildFile ("Live.tamborixpatterns");
              auto bank = PatternBank::factory();
              std::swap (bank.patterns[0], bank.patterns[5]);
              ASSERT_TRUE (PatternFiles::write (bank, file).wasOk());
              patternsOf (w, e).loadBankFrom (file);
              EXPECT_EQ (e.getPatternView().getNotice(), "");
              folder.getFile().deleteRecursively();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = makeProcessor();
        if (c.before)
            c.before (*processor);
        std::unique_ptr<TamborixAudioProcessorEditor> editor (dynamic_cast<TamborixAudioProcessorEditor*> (processor->createEditor()));
        RealWindow window (*editor);
        auto& undoButton = editor->getTopBar().getUndoButton();
        EXPECT_FALSE (undoButton.isEnabled());

        // (The page shown is no step.)
        const auto stepsBefore = processor->getHistory().getNumUndoable();
        const auto before = everything (*processor);
        c.act (window, *editor);
        const auto after = everything (*processor);
        editor->refreshLights();

        ASSERT_FALSE (after == before) << "the gesture changed nothing";
        EXPECT_EQ (processor->getHistory().getNumUndoable(), stepsBefore + c.steps);
        EXPECT_TRUE (undoButton.isEnabled());
        EXPECT_EQ (undoButton.getTooltip(), c.undoTooltip);
        EXPECT_FALSE (editor->getTopBar().getRedoButton().isEnabled());

        // Undo: back to before the step, each parameter in a gesture.
        {
            GestureCount gestures (*processor);
            EXPECT_TRUE (window.key (undoKey));
            EXPECT_EQ (gestures.outsideGestures, 0);
            EXPECT_EQ (gestures.begins, gestures.ends);
            for (const auto& [index, count] : gestures.changes)
                EXPECT_EQ (gestures.begins[index], 1) << "parameter " << index;
        }
        auto undone = everything (*processor);
        if (std::string (c.name).find ("switch") != std::string::npos)
        {
            EXPECT_EQ (undone.live, Slot::b); // the change on B is gone, B still live
        }
        for (int step = 1; step < c.steps; ++step)
            EXPECT_TRUE (window.key (undoKey));
        undone = everything (*processor);
        EXPECT_TRUE (undone == before);
        editor->refreshLights();
        EXPECT_TRUE (editor->getTopBar().getRedoButton().isEnabled());

        // Either redo key brings it back.
        for (const auto& redo : { redoKey, redoKeyY })
        {
            while (processor->getHistory().canRedo())
                EXPECT_TRUE (window.key (redo));
            EXPECT_TRUE (everything (*processor) == after);
            while (processor->getHistory().canUndo())
                window.key (undoKey);
            EXPECT_TRUE (everything (*processor) == before);
        }
    }
}

// The kit's undo puts back the sound while the player's routing and keys,
// set meanwhile by the host's session, stay; a new edit after an undo drops
// what could have been redone; 150 edits keep the last 100 or more; a
// wheel pause of more than half a second starts a new step.
// A typed value ends (the return key), and the undo key right after puts
// it back, in a window that holds the editor as a
// host's or the standalone app's does (the editor a child of the window,
// which gets the keys nobody holds).
TEST (EditorWindow, TheUndoKeyWorksRightAfterATypedValue)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display";

    auto processor = makeProcessor();
    std::unique_ptr<TamborixAudioProcessorEditor> editor (dynamic_cast<TamborixAudioProcessorEditor*> (processor->createEditor()));
    juce::Component window;
    window.setSize (editor->getWidth(), editor->getHeight());
    window.addAndMakeVisible (*editor);
    window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    window.setVisible (true);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    auto& label = knobFor (*editor, "WOOD_CUTOFF").getNameLabel();
    label.showEditor();
    auto* text = label.getCurrentTextEditor();
    ASSERT_NE (text, nullptr);
    text->grabKeyboardFocus();
    text->setText ("2.5 kHz");
    label.hideEditor (false); // what the text box's return key comes to
    auto* cutoff = processor->getApvts().getRawParameterValue ("WOOD_CUTOFF");
    EXPECT_FLOAT_EQ (cutoff->load(), 2500.0f);

    EXPECT_TRUE (peer->handleKeyPress (undoKey));
    EXPECT_FLOAT_EQ (cutoff->load(), 7500.0f) << "the undo key did nothing";

    window.removeChildComponent (editor.get());
    window.removeFromDesktop();
}

TEST (EditorWindow, HistoryKeepsItsOrderAndItsLength)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display";

    auto processor = makeProcessor();
    std::unique_ptr<TamborixAudioProcessorEditor> editor (dynamic_cast<TamborixAudioProcessorEditor*> (processor->createEditor()));
    RealWindow window (*editor);
    auto& history = processor->getHistory();
    auto& decay = knobFor (*editor, "KICK_DECAY");

    // A kit, then routing and keys from elsewhere, then undo.
    auto& menu = *findAll<juce::ComboBox> (editor->getTopBar().getKitSelector()).front();
    const auto before = everything (*processor);
    menu.setSelectedId (3, juce::sendNotificationSync);
    processor->getSetup().setOutput (2, PlayerSetup::Output::own);
    processor->getSetup().setKey (0, 24);
    window.key (undoKey);
    EXPECT_EQ (everything (*processor).parameters, before.parameters);
    EXPECT_EQ (processor->getSetup().getOutput (2), PlayerSetup::Output::own);
    EXPECT_EQ (processor->getSetup().getKey (0), 24);

    // A new edit after the undo: nothing to redo.
    EXPECT_TRUE (history.canRedo());
    decay.setFromText ("300 ms");
    EXPECT_FALSE (history.canRedo());
    history.clear();

    // Two wheel bursts with a pause between them: two steps.
    const auto at = window.centreOf (decay.getSlider());
    window.mouse (at, {});
    window.wheel (at, 0.1f);
    window.wheel (at, 0.1f);
    juce::Thread::sleep (juce::roundToInt (EditHistory::mergeSeconds * 1000.0) + 100);
    window.wheel (at, 0.1f);
    EXPECT_EQ (history.getNumUndoable(), 2);
    history.clear();

    // 150 typed values: the last 100 at least can be undone, in order.
    auto& cutoff = knobFor (*editor, "GLOBAL_CUTOFF");
    std::vector<float> values;
    for (int i = 0; i < 150; ++i)
    {
        ASSERT_TRUE (cutoff.setFromText (juce::String (1000 + 10 * i) + " Hz"));
        values.push_back (processor->getApvts().getRawParameterValue ("GLOBAL_CUTOFF")->load());
    }
    ASSERT_GE (history.getNumUndoable(), 100);
    for (int i = 0; i < 100; ++i)
        window.key (undoKey);
    EXPECT_FLOAT_EQ (processor->getApvts().getRawParameterValue ("GLOBAL_CUTOFF")->load(), values[49]);
}

// A and B: the first switch starts B as a copy of A; a switch puts the
// other sound in with one gesture per parameter that changes; copy makes
// the other sound equal; both are steps; the live letter shows.
TEST (EditorWindow, ASwitchPutsTheOtherSoundInWithAGesturePerChangedParameter)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display";

    auto processor = makeProcessor();
    std::unique_ptr<TamborixAudioProcessorEditor> editor (dynamic_cast<TamborixAudioProcessorEditor*> (processor->createEditor()));
    RealWindow window (*editor);
    auto& bar = editor->getTopBar();
    auto& tree = processor->getApvts();
    EXPECT_TRUE (bar.getSoundButton (Slot::a).getToggleState());
    EXPECT_EQ (bar.getCopyButton().getButtonText(), "Copy A to B");

    setParameter (*processor, "KICK_DECAY", 0.4f);
    window.click (window.centreOf (bar.getSoundButton (Slot::b)));
    EXPECT_FLOAT_EQ (tree.getRawParameterValue ("KICK_DECAY")->load(), 0.4f) << "B starts as A";
    EXPECT_TRUE (bar.getSoundButton (Slot::b).getToggleState());
    EXPECT_EQ (bar.getCopyButton().getButtonText(), "Copy B to A");

    ASSERT_TRUE (knobFor (*editor, "KICK_DECAY").setFromText ("900 ms"));
    ASSERT_TRUE (knobFor (*editor, "GLOBAL_CUTOFF").setFromText ("5 kHz"));
    {
        GestureCount gestures (*processor);
        window.click (window.centreOf (bar.getSoundButton (Slot::a)));
        EXPECT_EQ (gestures.changes.size(), 2u);
        EXPECT_EQ (gestures.begins.size(), 2u);
        EXPECT_EQ (gestures.begins, gestures.ends);
        EXPECT_EQ (gestures.outsideGestures, 0);
    }
    EXPECT_FLOAT_EQ (tree.getRawParameterValue ("KICK_DECAY")->load(), 0.4f);
    EXPECT_EQ (processor->getHistory().getUndoName(), "switch to A");

    // Undo the switch: B again, as it was.
    window.key (undoKey);
    EXPECT_EQ (processor->getSounds().getLive(), Slot::b);
    EXPECT_FLOAT_EQ (tree.getRawParameterValue ("KICK_DECAY")->load(), 0.9f);

    // Copy B to A: a step; then switching changes nothing.
    window.click (window.centreOf (bar.getCopyButton()));
    EXPECT_EQ (processor->getHistory().getUndoName(), "copy B to A");
    EXPECT_FALSE (processor->getSounds().waitingDiffers());
    window.click (window.centreOf (bar.getSoundButton (Slot::a)));
    EXPECT_FLOAT_EQ (tree.getRawParameterValue ("KICK_DECAY")->load(), 0.9f);
}

// Nothing but the window records: 1,000 host automation changes (with and
// without gestures), MIDI through the audio thread and a restored state
// leave nothing to undo, and a state restored after an edit starts anew.
TEST (History, HostAutomationMidiAndRestoredStatesNeverEnterIt)
{
    auto processor = makeProcessor();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    auto& history = processor->getHistory();
    EXPECT_FALSE (history.canUndo()) << "nothing to undo at start-up";

    juce::Random random (7);
    const auto parameters = processor->getParameters();
    for (int i = 0; i < 1000; ++i)
    {
        auto* p = parameters[random.nextInt (parameters.size())];
        if (i % 2 == 0)
            p->beginChangeGesture();
        p->setValueNotifyingHost (random.nextFloat());
        if (i % 2 == 0)
            p->endChangeGesture();
    }
    render (*processor, 48000.0, 512, 48000, { noteOn (100, 36), noteOn (2000, 38) });
    EXPECT_FALSE (history.canUndo());

    // An edit, then a state from the host: a new history.
    knobFor (*editor, "KICK_DECAY").setFromText ("500 ms");
    ASSERT_TRUE (history.canUndo());
    juce::MemoryBlock state;
    makeProcessor()->getStateInformation (state);
    processor->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FALSE (history.canUndo());
    EXPECT_FALSE (history.canRedo());
}

// Both sounds survive the state, the live one playing; a state from before
// A/B (or one where B equals A) has none written and reads as B equal to A;
// a broken second sound is repaired as a state is.
TEST (Sounds, BothSurviveTheStateAndAnOldStateReadsAsBEqualToA)
{
    auto processor = makeProcessor();
    setParameter (*processor, "KICK_DECAY", 0.3f);
    processor->getSounds().switchTo (Slot::b);
    setParameter (*processor, "KICK_DECAY", 0.8f);
    setParameter (*processor, "HIHAT_PAN", -0.5f);

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    auto restored = makeProcessor();
    restored->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (restored->getSounds().getLive(), Slot::b);
    EXPECT_TRUE (everything (*restored) == everything (*processor));
    restored->getSounds().switchTo (Slot::a);
    EXPECT_FLOAT_EQ (restored->getApvts().getRawParameterValue ("KICK_DECAY")->load(), 0.3f);
    EXPECT_FLOAT_EQ (restored->getApvts().getRawParameterValue ("HIHAT_PAN")->load(), 0.0f);

    // The state from before A/B existed (the same format with no second
    // sound): B equals A, and the state is written back byte for byte.
    juce::MemoryBlock old;
    juce::File (TAMBORIX_TEST_DATA_DIR).getChildFile ("before-pans.state").loadFileAsData (old);
    auto fromOld = makeProcessor();
    fromOld->setStateInformation (old.getData(), (int) old.getSize());
    EXPECT_FALSE (fromOld->getSounds().waitingDiffers());
    const auto a = everything (*fromOld).parameters;
    fromOld->getSounds().switchTo (Slot::b);
    EXPECT_EQ (everything (*fromOld).parameters, a);
    fromOld->getSounds().switchTo (Slot::a);
    juce::MemoryBlock again;
    fromOld->getStateInformation (again);
    auto xml = juce::AudioProcessor::getXmlFromBinary (again.getData(), (int) again.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByName (SoundSlots::waitingTag), nullptr);
    EXPECT_FALSE (xml->hasAttribute (SoundSlots::liveAttribute));

    // A second sound with a value that is no number, and one missing.
    auto xmlState = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    auto* waitingSound = xmlState->getChildByName (SoundSlots::waitingTag);
    ASSERT_NE (waitingSound, nullptr);
    waitingSound->getChildByAttribute ("id", "KICK_DECAY")->setAttribute ("value", "nan");
    waitingSound->getChildByAttribute ("id", "SNARE_FM")->setTagName ("NOTPARAM");
    juce::MemoryBlock broken;
    juce::AudioProcessor::copyXmlToBinary (*xmlState, broken);
    auto repaired = makeProcessor();
    repaired->setStateInformation (broken.getData(), (int) broken.getSize());
    repaired->getSounds().switchTo (Slot::a);
    EXPECT_FLOAT_EQ (repaired->getApvts().getRawParameterValue ("KICK_DECAY")->load(), 0.25f) << "the default";
    for (auto v : repaired->getSounds().getWaiting())
        EXPECT_TRUE (std::isfinite (v));
}

// Every button, menu and knob of the window takes a click at its centre
// (the component there is the control or inside it) and lies wholly inside
// the window, at the smallest size, the largest the screen allows and two
// sizes of another shape that a host gave it. The window cannot grow beyond its
// screen, so its corner stays in reach.
TEST (EditorWindow, EveryControlTakesAClickAtItsCentreAndTheWindowFitsItsScreen)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display";

    auto processor = makeProcessor();
    std::unique_ptr<TamborixAudioProcessorEditor> editor (dynamic_cast<TamborixAudioProcessorEditor*> (processor->createEditor()));
    RealWindow window (*editor);
    const auto screen = juce::Desktop::getInstance().getDisplays().getDisplayForRect (editor->getScreenBounds())->userArea;

    editor->setBoundsConstrained (editor->getBounds().withSize (4000, 4000));
    EXPECT_LE (editor->getWidth(), screen.getWidth());
    EXPECT_LE (editor->getHeight(), screen.getHeight());
    EXPECT_EQ (editor->getHeight(), TamborixAudioProcessorEditor::heightForWidth (editor->getWidth()));

    // Its own sizes, and two a host gave it (jalv's frame, of another shape).
    const auto smallest = TamborixAudioProcessor::smallestEditorWidth, largest = editor->largestWidthOnScreen();
    const std::vector<juce::Point<int>> sizes { { smallest, TamborixAudioProcessorEditor::heightForWidth (smallest) },
                                                { largest, TamborixAudioProcessorEditor::heightForWidth (largest) },
                                                { 1100, 760 },
                                                { 900, 800 } };
    using EditorPage = TamborixAudioProcessorEditor::Page;
    for (const auto page : { EditorPage::sounds, EditorPage::moreSounds, EditorPage::patterns })
        for (const auto size : sizes)
        {
            const auto patterns = page == EditorPage::patterns;
            SCOPED_TRACE (juce::String (size.x) + " x " + juce::String (size.y) + (patterns ? " patterns" : page == EditorPage::moreSounds ? " more sounds"
                                                                                                                                           : " sounds"));
            editor->showPage (page);
            // As JUCE's wrappers pass on a host's size.
            editor->setBoundsConstrained (editor->getBounds().withSize (size.x, size.y));
            EXPECT_EQ (editor->getWidth(), size.x);
            EXPECT_EQ (editor->getHeight(), size.y);
            std::vector<juce::Component*> controls;
            for (auto* c : findAll<juce::Button> (*editor))
                controls.push_back (c);
            for (auto* c : findAll<juce::ComboBox> (*editor))
                controls.push_back (c);
            for (auto* c : findAll<juce::Slider> (*editor))
                controls.push_back (c);
            ASSERT_GT (controls.size(), 100u);

            int checked = 0;
            for (auto* control : controls)
            {
                if (! control->isShowing())
                    continue;
                const auto centre = control->localPointToGlobal (control->getLocalBounds().getCentre().toFloat());
                auto* hit = juce::Desktop::getInstance().findComponentAt (centre.roundToInt());
                EXPECT_TRUE (hit == control || control->isParentOf (hit))
                    << control->getTitle() << " / " << control->getName() << " is covered by " << (hit != nullptr ? hit->getName() : juce::String ("nothing"));
                EXPECT_TRUE (editor->getScreenBounds().contains (control->getScreenBounds()))
                    << control->getTitle() << " / " << control->getName() << " is cut off";
                // Clear of the window's right edge and of its resize corner.
                EXPECT_LE (editor->getLocalArea (control, control->getLocalBounds()).getRight(), editor->getWidth() - 3)
                    << control->getTitle() << " / " << control->getName() << " touches the right edge";
                for (auto* corner : findAll<juce::ResizableCornerComponent> (*editor))
                    EXPECT_FALSE (corner->getScreenBounds().intersects (control->getScreenBounds()))
                        << control->getTitle() << " / " << control->getName() << " lies under the resize corner";
                ++checked;
            }
            EXPECT_GT (checked, patterns ? 60 : 70);
        }
    editor->showPage (EditorPage::sounds);

    // The learn buttons show their whole word at the smallest size.
    editor->setSize (TamborixAudioProcessor::smallestEditorWidth, TamborixAudioProcessorEditor::heightForWidth (TamborixAudioProcessor::smallestEditorWidth));
    auto& learn = mixOf (*editor).getLearnButton (0);
    const auto fontHeight = std::min (15.0f, (float) learn.getHeight() * 0.6f);
    EXPECT_LE (juce::Font (fontHeight).getStringWidthFloat ("Learn"), (float) learn.getWidth() - 2.0f * std::min (fontHeight, 5.0f));
}

// The patterns' page as a person meets it: a pattern button shows that
// pattern and chooses it (no step of the history); pages reach a long
// pattern's later steps and steps past its length take no clicks; Play runs
// the internal clock and the light follows the step playing; a refused
// paste or an unreadable file says why and changes nothing; copy and paste
// carry a pattern, save and load a bank; a reopened window shows the page
// it closed on.
TEST (EditorWindow, ThePatternPageEditsPlaysAndRefusesWhatIsNoPattern)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display";

    auto processor = makeProcessor();
    processor->setRateAndBufferSizeDetails (48000.0, 512);
    processor->prepareToPlay (48000.0, 512);
    auto& sequencer = processor->getSequencer();
    std::unique_ptr<TamborixAudioProcessorEditor> editor (dynamic_cast<TamborixAudioProcessorEditor*> (processor->createEditor()));
    RealWindow window (*editor);
    auto& view = patternsOf (window, *editor);
    auto& history = processor->getHistory();
    auto bankNow = [&]
    {
        return sequencer.getPatterns().get();
    };

    // Pattern 3, the two-bar breakbeat: 32 steps on two pages.
    window.click (window.centreOf (view.getPatternButton (2)));
    EXPECT_EQ (view.getShownPattern(), 2);
    EXPECT_EQ (processor->getApvts().getRawParameterValue (SequencerParameters::patternId)->load(), 3.0f);
    EXPECT_EQ (history.getNumUndoable(), 0);
    EXPECT_EQ (view.getLengthSlider().getValue(), 32.0);
    const std::array<bool, 4> enabledPages { true, true, false, false };
    for (int page = 0; page < 4; ++page)
        EXPECT_EQ (view.getPageButton (page).isEnabled(), enabledPages[(size_t) page]) << page;

    window.click (window.centreOf (view.getPageButton (1)));
    EXPECT_EQ (view.getPage(), 1);
    ASSERT_TRUE (bankNow().patterns[2].rows[0][16].on);
    window.click (stepAt (*editor, 0, 0));
    EXPECT_FALSE (bankNow().patterns[2].rows[0][16].on);
    EXPECT_EQ (history.getUndoName(), "Kick step 17 off");

    // Shortened to 20 steps: step 21 takes no click; made longer again,
    // the steps it hid are back.
    view.getLengthSlider().setValue (20.0, juce::sendNotificationSync);
    const auto steps = history.getNumUndoable();
    const auto shortened = bankNow();
    window.click (stepAt (*editor, 3, 4));
    EXPECT_EQ (bankNow(), shortened);
    EXPECT_EQ (history.getNumUndoable(), steps);
    view.getLengthSlider().setValue (32.0, juce::sendNotificationSync);
    EXPECT_TRUE (bankNow().patterns[2].rows[0][26].on);

    // Play: the internal clock runs, the light on the step playing.
    window.click (window.centreOf (view.getPageButton (0)));
    window.click (window.centreOf (view.getPlayButton()));
    EXPECT_TRUE (sequencer.isInternalPlaying());
    EXPECT_TRUE (view.getPlayToggle().getToggleState());
    EXPECT_EQ (processor->getApvts().getRawParameterValue (SequencerParameters::playId)->load(), 1.0f);
    EXPECT_EQ (view.getPlayButton().getButtonText(), "Stop");
    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 30; ++block) // 15,360 samples: step 3 of 6,000 each
        processor->processBlock (audio, midi);
    editor->refreshLights();
    EXPECT_EQ (view.getLightColumn(), 2);
    window.click (window.centreOf (view.getPlayButton()));
    EXPECT_FALSE (sequencer.isInternalPlaying());
    processor->processBlock (audio, midi);
    editor->refreshLights();
    EXPECT_EQ (view.getLightColumn(), -1);
    EXPECT_EQ (view.getPlayButton().getButtonText(), "Play");

    // What is no pattern is refused, and says why.
    const auto before = bankNow();
    const auto stepsBefore = history.getNumUndoable();
    for (const auto& [text, notice] : std::vector<std::pair<juce::String, juce::String>> {
             { "four on the floor", "Not pasted: the clipboard holds no Tamborix pattern." },
             { PatternBank::factory().toXml()->toString(), "Not pasted: the clipboard holds a bank, not one pattern." },
             { "<Patterns><Pattern number=\"40\"/></Patterns>", "Not pasted: the clipboard holds no Tamborix pattern." },
             { "<Parameters drum=\"kick\"/>", "Not pasted: the clipboard holds no Tamborix pattern." },
         })
    {
        juce::SystemClipboard::copyTextToClipboard (text);
        window.click (window.centreOf (view.getPasteButton()));
        EXPECT_EQ (view.getNotice(), notice) << text;
    }
    const juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    const auto broken = folder.getFile().getChildFile ("Broken.tamborixpatterns");
    broken.replaceWithText ("<Patterns><Pattern number=");
    view.loadBankFrom (broken);
    EXPECT_TRUE (view.getNotice().startsWith ("Not loaded: not a Tamborix pattern file")) << view.getNotice();
    view.loadBankFrom (folder.getFile().getChildFile ("Missing.tamborixpatterns"));
    EXPECT_TRUE (view.getNotice().startsWith ("Not loaded: pattern file not found")) << view.getNotice();
    EXPECT_EQ (bankNow(), before);
    EXPECT_EQ (history.getNumUndoable(), stepsBefore);

    // Copy pattern 3, paste it into pattern 4.
    window.click (window.centreOf (view.getCopyButton()));
    window.click (window.centreOf (view.getPatternButton (3)));
    window.click (window.centreOf (view.getPasteButton()));
    EXPECT_EQ (bankNow().patterns[3], bankNow().patterns[2]);

    // The bank to a file and back.
    const auto saved = folder.getFile().getChildFile ("Mine.tamborixpatterns");
    view.saveBankTo (saved);
    EXPECT_EQ (view.getNotice(), "Saved Mine.tamborixpatterns");
    const auto kept = bankNow();
    window.click (window.centreOf (view.getClearButton()));
    EXPECT_NE (bankNow(), kept);
    view.loadBankFrom (saved);
    EXPECT_EQ (bankNow(), kept);
    folder.getFile().deleteRecursively();

    // A window closed while a step is pressed still ends that step; one
    // opened again shows the patterns.
    const auto stepsNow = history.getNumUndoable();
    window.mouse (stepAt (*editor, 2, 1), juce::ModifierKeys::leftButtonModifier);
    editor.reset();
    EXPECT_EQ (history.getNumUndoable(), stepsNow + 1);
    EXPECT_EQ (history.getUndoName(), "Hi-Hat step 2 on");
    PatternEdits::clear (sequencer, history, 3);
    EXPECT_EQ (history.getUndoName(), "clear pattern 4");
    std::unique_ptr<TamborixAudioProcessorEditor> again (dynamic_cast<TamborixAudioProcessorEditor*> (processor->createEditor()));
    EXPECT_TRUE (again->getPatternView().isVisible());
    EXPECT_TRUE (again->getTopBar().getPageButton (TopBar::Page::patterns).getToggleState());
}

// The drum tools as a person meets them: a paste of text that is no drum of
// the kind says why in the strip's heading row and changes nothing; a lock
// keeps its drum out of a kit roll; the amount slider sets how far rolls go.
TEST (EditorWindow, ARefusedPasteSaysWhyAndALockedDrumSitsOutAKitRoll)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display";

    auto processor = makeProcessor();
    std::unique_ptr<TamborixAudioProcessorEditor> editor (dynamic_cast<TamborixAudioProcessorEditor*> (processor->createEditor()));
    RealWindow window (*editor);
    auto& snare = toolsOf (*editor, 1);

    for (const auto& [clipboard, notice] : { std::pair<juce::String, juce::String> { "a shopping list", "Not pasted: the clipboard holds no Tamborix drum." },
                                             { DrumSettings::toText (0, processor->getApvts()), "Not pasted: the clipboard holds a kick, not a snare." } })
    {
        juce::SystemClipboard::copyTextToClipboard (clipboard);
        const auto before = everything (*processor);
        window.click (window.centreOf (snare.getPasteButton()));
        EXPECT_EQ (snare.getNotice(), notice);
        EXPECT_TRUE (everything (*processor) == before);
        EXPECT_EQ (processor->getHistory().getNumUndoable(), 0);
    }

    window.click (window.centreOf (snare.getLockButton()));
    EXPECT_TRUE (processor->getRolls().isLocked (1));
    EXPECT_TRUE (snare.getLockButton().getToggleState());

    // The amount slider dragged to its right end: wild.
    auto& amount = rollsOf (*editor).getAmountSlider();
    window.drag (window.centreOf (amount), { 20.0f, 0.0f }, 10);
    EXPECT_FLOAT_EQ (processor->getRolls().getAmount(), 1.0f);

    const auto snareBefore = DrumSettings::current (1, processor->getApvts());
    const auto kickBefore = DrumSettings::current (0, processor->getApvts());
    window.click (window.centreOf (rollsOf (*editor).getRollButton()));
    EXPECT_EQ (DrumSettings::current (1, processor->getApvts()), snareBefore);
    EXPECT_NE (DrumSettings::current (0, processor->getApvts()), kickBefore);

    // A state from the host brings its own lock.
    auto other = makeProcessor();
    juce::MemoryBlock state;
    other->getStateInformation (state);
    processor->setStateInformation (state.getData(), (int) state.getSize());
    editor->refreshLights();
    EXPECT_FALSE (snare.getLockButton().getToggleState());
}

// In an LV2 host, a drum on its own output may be heard nowhere (Ardour's
// strict I/O routes no extra port): the mix strip says what to do there,
// while a drum is set to its own output, and only in an LV2 host.
TEST (EditorWindow, TheMixStripSaysWhatAnLv2HostNeedsForAnOwnOutput)
{
    for (const auto wrapper : { juce::AudioProcessor::wrapperType_LV2, juce::AudioProcessor::wrapperType_VST3 })
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
        auto processor = makeProcessor();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        std::unique_ptr<TamborixAudioProcessorEditor> editor (dynamic_cast<TamborixAudioProcessorEditor*> (processor->createEditor()));
        auto& note = mixOf (*editor).getHostNote();
        EXPECT_FALSE (note.isVisible());
        processor->getSetup().setOutput (2, PlayerSetup::Output::own);
        editor->refreshLights();
        EXPECT_EQ (note.isVisible(), wrapper == juce::AudioProcessor::wrapperType_LV2);
        EXPECT_EQ (note.getText(), MixComponent::lv2OwnOutputNote);
    }
}

// What a person types into a knob's name is read in the unit the knob shows
// (a bare "300" on a decay showing "250 ms" is 300 ms, not 300 s held at
// 1 s), and a pitch typed into a note's knob picks the nearest note.
TEST (Editor, TypedValuesAreReadInTheUnitTheKnobShows)
{
    auto processor = makeProcessor();
    auto editor = std::unique_ptr<juce::AudioProcessorEditor> (processor->createEditor());
    struct Case
    {
        const char* id;
        float before;
        const char* typed;
        float after;
        bool taken = true;
    };
    const Case cases[] = {
        { "KICK_DECAY", 0.25f, "300", 0.3f },       // shows "250 ms"
        { "KICK_DECAY", 0.25f, "0.4 s", 0.4f },     // a unit typed wins
        { "WOOD_CUTOFF", 7500.0f, "7.5", 7500.0f }, // shows "7.50 kHz"
        { "WOOD_CUTOFF", 7500.0f, "2", 2000.0f },
        { "WOOD_CUTOFF", 500.0f, "450", 450.0f }, // shows "500 Hz"
        { "KICK_NOTE", 33.0f, "40 Hz", 27.0f },   // D#1 (38.9 Hz) is nearest
        { "WOOD_NOTE", 60.0f, "2k", 72.0f },      // held at the highest note
        { "KICK_VELOCITY", 0.0f, "30", 0.3f },    // percent: shows "0 %"
        { "KICK_VELOCITY", 0.0f, "45 %", 0.45f },
        { "KICK_VELOCITY", 0.5f, "0.3", 0.0f },            // 0.3 %, as shown: whole percents
        { "SNARE_GATE_THRESHOLD", -40.0f, "-30", -30.0f }, // dB: shows "-40.0 dB"
        { "SNARE_GATE_THRESHOLD", -40.0f, "-25.5 dB", -25.5f },
        { "KICK_DECAY", 0.25f, "loud", 0.25f, false }, // no number: refused, kept
        { "WOOD_CUTOFF", 7500.0f, "bright", 7500.0f, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " typed " + c.typed);
        setParameter (*processor, c.id, c.before);
        EXPECT_EQ (knobFor (*editor, c.id).setFromText (c.typed), c.taken);
        EXPECT_NEAR (processor->getApvts().getRawParameterValue (c.id)->load(), c.after, std::abs (c.after) * 1.0e-4f + 1.0e-6f);
    }
}
