// Guards the editor a user sees: six strips with their headings and knobs in
// place (the mix strip's pans and output choices among them), every knob bound to the parameter its label names (both ways), the
// trigger buttons playing their drum once on the press, an editor that can
// open and close without touching the parameters or the sound, and the kit
// selector: choosing, marking a changed sound, saving without overwriting.
#include <gtest/gtest.h>

#include "EditorEvents.h"
#include "Measure.h"
#include "PluginEditor.h"
#include "RenderHelpers.h"
#include "ScopedDataHome.h"

#include <set>

using namespace RenderHelpers;
using EditorEvents::buttonNamed;
using EditorEvents::findAll;
using EditorEvents::RealWindow;

namespace
{
    struct Knob
    {
        const char* label;
        const char* parameterId;
    };

    using Page = TamborixAudioProcessorEditor::Page;

    struct Strip
    {
        const char* componentName;
        const char* heading;
        int y;
        std::vector<Knob> row;            // left to right
        std::vector<const char*> buttons; // none: no trigger button; the toms' three, top to bottom
        int drum = -1;                    // kick to cymbal; -1: none
        Page page = Page::sounds;
    };

    // clang-format off
    const std::vector<Strip> strips {
        { "Kick", "Kick Drum", 40,
          { { "Tune", "KICK_NOTE" }, { "Level", "KICK_LEVEL" }, { "Decay", "KICK_DECAY" }, { "Shape", "KICK_SHAPE" },
            { "Impact", "KICK_IMPACT" }, { "Noise", "KICK_NOISE" }, { "FM", "KICK_FM" }, { "Drive", "KICK_DRIVE" },
            { "Low Cut", "KICK_LOW_CUT" }, { "Body", "KICK_BODY" }, { "Start", "KICK_START" }, { "Click", "KICK_CLICK" } },
          { "Trigger (C2)" }, 0 },
        { "Snare", "Snare Drum", 140,
          { { "Tune", "SNARE_NOTE" }, { "Level", "SNARE_LEVEL" }, { "Decay", "SNARE_DECAY" }, { "Shape", "SNARE_SHAPE" },
            { "Drive", "SNARE_DRIVE" }, { "Impact", "SNARE_IMPACT" }, { "Noise", "SNARE_NOISE" }, { "FM", "SNARE_FM" },
            { "Verb", "SNARE_REVERB" }, { "Verb Size", "SNARE_REVERB_SIZE" }, { "Gate", "SNARE_GATE_THRESHOLD" },
            { "Tone", "SNARE_TONE" } },
          { "Trigger (D2)" }, 1 },
        { "HiHat", "HiHat", 240,
          { { "Level", "HIHAT_LEVEL" }, { "Decay", "HIHAT_DECAY" }, { "Shape", "HIHAT_SHAPE" }, { "Noise", "HIHAT_NOISE" },
            { "Drive", "HIHAT_DRIVE" }, { "Delay", "HIHAT_DELAY" }, { "Delay Level", "HIHAT_DELAY_LEVEL" },
            { "Delay Feedback", "HIHAT_DELAY_FEEDBACK" }, { "Tone", "HIHAT_TONE" } },
          { "Trigger (F#2)" }, 2 },
        { "Wood", "Wood Block", 340,
          { { "Tune", "WOOD_NOTE" }, { "Level", "WOOD_LEVEL" }, { "Decay", "WOOD_DECAY" }, { "Shape", "WOOD_SHAPE" },
            { "Filter Cutoff", "WOOD_CUTOFF" }, { "FM M1 Ratio", "WOOD_FM_RATIO_M1" }, { "FM M2 Ratio", "WOOD_FM_RATIO_M2" },
            { "Reverb", "WOOD_REVERB" }, { "Reverb Size", "WOOD_REVERB_SIZE" }, { "Low Cut", "WOOD_LOW_CUT" },
            { "Attack", "WOOD_ATTACK" }, { "Pitch", "WOOD_PITCH" }, { "Body", "WOOD_BODY" } },
          { "Trigger (G2)" }, 3 },
        { "Global Effects", "Global Effects", 440,
          { { "Delay", "GLOBAL_DELAY" }, { "Delay Level", "GLOBAL_DELAY_LEVEL" }, { "Delay Feedback", "GLOBAL_DELAY_FEEDBACK" },
            { "Cutoff", "GLOBAL_CUTOFF" }, { "Resonance", "GLOBAL_RES" }, { "Saturation", "GLOBAL_SATURATION_LEVEL" } },
          {} },
        { "Clap", "Clap", 40,
          { { "Level", "CLAP_LEVEL" }, { "Bursts", "CLAP_BURSTS" }, { "Spread", "CLAP_SPREAD" }, { "Band", "CLAP_BAND" },
            { "Tail", "CLAP_TAIL" }, { "Room", "CLAP_ROOM" } },
          { "Trigger (D#2)" }, 4, Page::moreSounds },
        { "OpenHat", "Open Hat", 140,
          { { "Level", "OPENHAT_LEVEL" }, { "Decay", "OPENHAT_DECAY" }, { "Shape", "OPENHAT_SHAPE" }, { "Noise", "OPENHAT_NOISE" },
            { "Drive", "OPENHAT_DRIVE" }, { "Delay", "OPENHAT_DELAY" }, { "Delay Level", "OPENHAT_DELAY_LEVEL" },
            { "Delay Feedback", "OPENHAT_DELAY_FEEDBACK" }, { "Tone", "OPENHAT_TONE" } },
          { "Trigger (A#2)" }, 5, Page::moreSounds },
        { "Toms", "Toms", 240,
          { { "Level", "TOM_LEVEL" }, { "Pitch", "TOM_PITCH" }, { "Spread", "TOM_SPREAD" }, { "Decay", "TOM_DECAY" },
            { "Bend", "TOM_BEND" }, { "Noise", "TOM_NOISE" } },
          { "Low tom (A2)", "Mid tom (B2)", "High tom (D3)" }, 6, Page::moreSounds },
        { "Cymbal", "Cymbal", 340,
          { { "Level", "CYMBAL_LEVEL" }, { "Partials", "CYMBAL_PARTIALS" }, { "Tune", "CYMBAL_TUNE" }, { "Decay", "CYMBAL_DECAY" },
            { "Tone", "CYMBAL_TONE" } },
          { "Trigger (C#3)" }, 7, Page::moreSounds },
    };
    // clang-format on

    // The strip component whose heading label has this component name.
    juce::Component* stripNamed (juce::Component& editor, const juce::String& name)
    {
        for (auto* strip : editor.getChildren())
            for (auto* child : strip->getChildren())
                if (dynamic_cast<juce::Label*> (child) != nullptr && child->getName() == name)
                    return strip;
        return nullptr;
    }

    // The first direct child of that type (a slider's own value box is a
    // Label too, one level further down).
    template <typename Type>
    Type& childOf (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
            if (auto* t = dynamic_cast<Type*> (child))
                return *t;
        throw std::runtime_error ("no such child");
    }

    juce::Slider& sliderOf (juce::Component& knob) { return childOf<juce::Slider> (knob); }
    juce::Label& labelOf (juce::Component& knob) { return childOf<juce::Label> (knob); }

    juce::Rectangle<int> boundsIn (juce::Component& root, juce::Component& c)
    {
        return root.getLocalArea (&c, c.getLocalBounds());
    }

    std::map<juce::String, float> parameterValues (TamborixAudioProcessor& processor)
    {
        std::map<juce::String, float> values;
        for (auto* p : processor.getParameters())
            values[dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID()] = p->getValue();
        return values;
    }

    // Knobs of a strip, left to right.
    std::vector<juce::Component*> knobsOf (juce::Component& strip)
    {
        std::vector<juce::Component*> knobs;
        for (auto* child : strip.getChildren())
            if (dynamic_cast<LabeledSlider*> (child) != nullptr)
                knobs.push_back (child);
        std::sort (knobs.begin(), knobs.end(), [] (auto* a, auto* b)
                   {
                       return a->getX() < b->getX();
                   });
        return knobs;
    }
} // namespace

TEST (Editor, SixStripsWithHeadingsKnobsAndTriggerButtonsInPlace)
{
    auto processor = makeProcessor();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    ASSERT_NE (dynamic_cast<TamborixAudioProcessorEditor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1000, 640));

    // The mix strip under the others: a pan knob and an output choice per
    // drum, in four groups of 245 (the last clear of the resize corner).
    auto* mix = stripNamed (*editor, "Mix");
    ASSERT_NE (mix, nullptr);
    EXPECT_EQ (mix->getBounds(), juce::Rectangle<int> (0, 540, 1000, 100));
    auto* mixStrip = dynamic_cast<MixComponent*> (mix);
    ASSERT_NE (mixStrip, nullptr);
    ASSERT_EQ (knobsOf (*mix).size(), 16u);
    for (const auto later : { false, true })
    {
        // The first four drums' mix, or (its own buttons, and the second
        // drums' page) the later four's, in the same places.
        mixStrip->showLaterDrums (later);
        EXPECT_TRUE (mixStrip->getHalfButton (later).getToggleState());
        EXPECT_FALSE (mixStrip->getHalfButton (! later).getToggleState());
        std::vector<juce::Component*> mixKnobs;
        for (auto* knob : knobsOf (*mix))
            if (knob->isVisible())
                mixKnobs.push_back (knob);
        ASSERT_EQ (mixKnobs.size(), 8u);
        for (size_t i = 0; i < 4; ++i)
        {
            const auto drum = i + (later ? 4 : 0);
            SCOPED_TRACE (drum);
            EXPECT_EQ (boundsIn (*editor, *mixKnobs[2 * i]), juce::Rectangle<int> (245 * (int) i, 565, 75, 75));
            EXPECT_EQ (labelOf (*mixKnobs[2 * i]).getText(), "Pan");
            EXPECT_EQ (boundsIn (*editor, *mixKnobs[2 * i + 1]), juce::Rectangle<int> (245 * (int) i + 75, 565, 75, 75));
            EXPECT_EQ (labelOf (*mixKnobs[2 * i + 1]).getText(), "Velocity");
            EXPECT_EQ (mixStrip->getOutputChoice (drum).getText(), "Mix");
            const juce::Rectangle<int> group (245 * (int) i + 148, 565, 97, 75);
            std::vector<juce::Component*> parts { &mixStrip->getOutputChoice (drum), &mixStrip->getLearnButton (drum) };
            for (auto slot = PlayerSetup::firstKeyOf (drum); slot < PlayerSetup::firstKeyOf (drum) + PlayerSetup::keyCountOf (drum); ++slot)
                parts.push_back (&mixStrip->getKeyLabel (slot));
            for (auto* part : parts)
            {
                EXPECT_TRUE (part->isVisible()) << part->getTitle();
                EXPECT_TRUE (group.contains (boundsIn (*editor, *part))) << part->getTitle();
            }
        }
    }
    EXPECT_EQ (mixStrip->getKeyLabel (7).getText(), "B2") << "the toms' keys by name, side by side";
    mixStrip->showLaterDrums (false);
    EXPECT_TRUE (juce::Rectangle<int> (600, 540, 400, 25).contains (boundsIn (*editor, mixStrip->getKeyMapChoice())));
    EXPECT_TRUE (editor->isResizable());

    auto* tamborixEditor = dynamic_cast<TamborixAudioProcessorEditor*> (editor.get());
    for (const auto& s : strips)
    {
        SCOPED_TRACE (s.heading);
        auto* strip = stripNamed (*editor, s.componentName);
        ASSERT_NE (strip, nullptr);
        tamborixEditor->showPage (Page::sounds);
        EXPECT_EQ (strip->isVisible(), s.page == Page::sounds || s.drum < 0) << "the global strip is on both drums' pages";
        tamborixEditor->showPage (s.page);
        EXPECT_TRUE (strip->isVisible());
        EXPECT_EQ (strip->getBounds(), juce::Rectangle<int> (0, s.y, 1000, 100));

        auto* heading = &childOf<juce::Label> (*strip);
        EXPECT_EQ (heading->getText(), s.heading);
        EXPECT_EQ (boundsIn (*editor, *heading), juce::Rectangle<int> (0, s.y, 1000, 25));
        EXPECT_EQ (heading->findColour (juce::Label::textColourId), juce::Colours::white);
        EXPECT_EQ (heading->getFont().getHeight(), 22.0f);

        // 75 pixels a knob; a row too long for that before the trigger
        // button (at x 850) shares that room out.
        const auto knobs = knobsOf (*strip);
        ASSERT_EQ (knobs.size(), s.row.size());
        const auto w = std::min (75, 850 / (int) knobs.size());
        for (size_t i = 0; i < knobs.size(); ++i)
        {
            SCOPED_TRACE (s.row[i].label);
            EXPECT_TRUE (knobs[i]->isVisible());
            EXPECT_EQ (labelOf (*knobs[i]).getText(), s.row[i].label);
            EXPECT_EQ (boundsIn (*editor, *knobs[i]), juce::Rectangle<int> (w * (int) i, s.y + 25, w, 75));
            EXPECT_EQ (boundsIn (*editor, sliderOf (*knobs[i])), juce::Rectangle<int> (w * (int) i, s.y + 25, w, 50));
            EXPECT_EQ (boundsIn (*editor, labelOf (*knobs[i])), juce::Rectangle<int> (w * (int) i, s.y + 75, w, 25));
            EXPECT_EQ (sliderOf (*knobs[i]).getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
            EXPECT_EQ (sliderOf (*knobs[i]).getTextBoxWidth(), 0);
        }

        // The drums' tools and the kit's rolls are tested with the history.
        auto buttons = findAll<juce::TextButton> (*strip);
        buttons.erase (std::remove_if (buttons.begin(), buttons.end(), [] (auto* b)
                                       {
                                           return b->template findParentComponentOfClass<DrumTools>() != nullptr || b->template findParentComponentOfClass<RollControls>() != nullptr;
                                       }),
                       buttons.end());
        ASSERT_EQ (buttons.size(), s.buttons.size());
        for (size_t b = 0; b < buttons.size(); ++b)
        {
            EXPECT_EQ (buttons[b]->getButtonText(), s.buttons[b]);
            // One button in the trigger's place, the toms' three stacked there.
            EXPECT_EQ (boundsIn (*editor, *buttons[b]), buttons.size() == 1 ? juce::Rectangle<int> (850, s.y + 40, buttons[0]->getBestWidthForHeight (40), 40)
                                                                            : juce::Rectangle<int> (850, s.y + 27 + 24 * (int) b, 120, 22));
            EXPECT_GT (buttons[b]->getX(), knobs.back()->getRight());
        }
    }
    tamborixEditor->showPage (Page::sounds);
}

TEST (Editor, EveryParameterHasOneKnobBoundToItBothWays)
{
    auto processor = makeProcessor();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    auto& tree = processor->getApvts();

    std::set<juce::String> bound;
    for (const auto& s : strips)
    {
        const auto knobs = knobsOf (*stripNamed (*editor, s.componentName));
        for (size_t i = 0; i < knobs.size(); ++i)
        {
            const auto& expected = s.row[i];
            SCOPED_TRACE (testing::Message() << s.heading << " / " << expected.label);
            auto& slider = sliderOf (*knobs[i]);
            auto* parameter = tree.getParameter (expected.parameterId);

            // Turning the knob moves exactly its own parameter.
            const auto before = parameterValues (*processor);
            slider.setValue (slider.getMaximum(), juce::sendNotificationSync);
            auto after = parameterValues (*processor);
            EXPECT_FLOAT_EQ (after[expected.parameterId], 1.0f);
            after[expected.parameterId] = before.at (expected.parameterId);
            EXPECT_EQ (after, before) << "another parameter moved";

            // The host (or a restored state) moves the knob.
            parameter->setValueNotifyingHost (0.25f);
            EXPECT_FLOAT_EQ ((float) slider.getValue(), parameter->convertFrom0to1 (parameter->getValue()));
            EXPECT_FLOAT_EQ ((float) slider.getMinimum(), parameter->getNormalisableRange().start);
            EXPECT_FLOAT_EQ ((float) slider.getMaximum(), parameter->getNormalisableRange().end);

            parameter->setValueNotifyingHost (parameter->getDefaultValue());
            EXPECT_TRUE (bound.insert (expected.parameterId).second) << "two knobs for one parameter";
        }
    }

    // The mix strip's pan and velocity knobs, kick to cymbal (the later
    // four's in the first four's places).
    const char* mixIds[] = { "KICK_PAN", "KICK_VELOCITY", "SNARE_PAN", "SNARE_VELOCITY", "HIHAT_PAN", "HIHAT_VELOCITY", "WOOD_PAN", "WOOD_VELOCITY",
                             "CLAP_PAN", "CLAP_VELOCITY", "OPENHAT_PAN", "OPENHAT_VELOCITY", "TOM_PAN", "TOM_VELOCITY", "CYMBAL_PAN", "CYMBAL_VELOCITY" };
    auto mixKnobs = knobsOf (*stripNamed (*editor, "Mix"));
    std::stable_sort (mixKnobs.begin(), mixKnobs.end(), [] (auto* a, auto* b)
                      {
                          return a->isVisible() && ! b->isVisible();
                      });
    ASSERT_EQ (mixKnobs.size(), 16u);
    for (size_t i = 0; i < 16; ++i)
    {
        SCOPED_TRACE (mixIds[i]);
        auto* parameter = tree.getParameter (mixIds[i]);
        auto& slider = sliderOf (*mixKnobs[i]);
        slider.setValue (slider.getMaximum(), juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (tree.getRawParameterValue (mixIds[i])->load(), 1.0f);
        parameter->setValueNotifyingHost (0.75f);
        EXPECT_FLOAT_EQ ((float) slider.getValue(), parameter->convertFrom0to1 (0.75f));
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        EXPECT_TRUE (bound.insert (mixIds[i]).second) << "two knobs for one parameter";
    }
    // The sequencer's two are the pattern view's buttons, not knobs.
    EXPECT_EQ (bound.size(), ParameterHelpers::soundParametersOf (tree).size());
}

TEST (Editor, KnobsShowValuesSetWhileTheWindowWasClosed)
{
    auto processor = makeProcessor();
    setParameter (*processor, "WOOD_CUTOFF", 1200.0f);
    juce::MemoryBlock state;
    processor->getStateInformation (state);

    auto restored = makeProcessor();
    restored->setStateInformation (state.getData(), (int) state.getSize());
    std::unique_ptr<juce::AudioProcessorEditor> editor (restored->createEditor());

    const auto knobs = knobsOf (*stripNamed (*editor, "Wood"));
    EXPECT_FLOAT_EQ ((float) sliderOf (*knobs[4]).getValue(), 1200.0f);
}

TEST (Editor, TriggerButtonsPlayTheirDrumOnceWhenPressed)
{
    // Each press, hold, release and click, made on a button during a render,
    // must give exactly the render of one trigger call at the press (and a
    // second press, a second call).
    for (const auto& s : strips)
    {
        if (s.buttons.empty())
            continue;
        SCOPED_TRACE (s.heading);

        auto pressed = makeProcessor();
        std::unique_ptr<juce::AudioProcessorEditor> editor (pressed->createEditor());
        auto* strip = stripNamed (*editor, s.componentName);
        auto& button = *findAll<juce::TextButton> (*strip).front();
        auto& listener = dynamic_cast<juce::Button::Listener&> (*strip);

        const auto viaButton = render (*pressed, 48000.0, 512, 48000, {}, [&] (int start)
                                       {
                                           if (start == 5120 || start == 30720)
                                           {
                                               button.setState (juce::Button::buttonOver);
                                               button.setState (juce::Button::buttonDown); // press
                                               button.setState (juce::Button::buttonDown); // held: no change
                                           }
                                           if (start == 10240 || start == 35840)
                                           {
                                               button.setState (juce::Button::buttonOver); // release
                                               listener.buttonClicked (&button);           // the click JUCE reports
                                               button.setState (juce::Button::buttonNormal);
                                           }
                                       });

        auto called = makeProcessor();
        const auto viaCall = render (*called, 48000.0, 512, 48000, {}, [&] (int start)
                                     {
                                         if (start == 5120 || start == 30720)
                                             called->trigger (PlayerSetup::firstKeyOf ((size_t) s.drum), 1.0f);
                                     });

        EXPECT_GT (Measure::peak (viaButton[0]), 0.0);
        EXPECT_EQ (viaButton.channels, viaCall.channels);
    }
}

TEST (Editor, OpeningResizingAndClosingLeavesParametersAndSoundAlone)
{
    auto withEditor = makeProcessor();
    auto without = makeProcessor();
    setParameter (*withEditor, "KICK_DECAY", 0.4f);
    setParameter (*without, "KICK_DECAY", 0.4f);
    const auto before = parameterValues (*withEditor);

    for (int i = 0; i < 3; ++i)
        std::unique_ptr<juce::AudioProcessorEditor> (withEditor->createEditor());
    EXPECT_EQ (parameterValues (*withEditor), before);

    std::unique_ptr<juce::AudioProcessorEditor> open;
    const std::vector<Event> events { noteOn (1000, 36), noteOn (3000, 38), noteOn (9000, 42), noteOn (12000, 43) };
    const auto a = render (*withEditor, 48000.0, 512, 24000, events, [&] (int start)
                           {
                               if (start % 2048 == 0)
                                   open.reset (open == nullptr ? withEditor->createEditor() : nullptr);
                               else if (open != nullptr && start % 512 == 0)
                                   open->setSize (750 + (start % 1250), (750 + (start % 1250)) / 2);
                           });
    open.reset();
    const auto b = render (*without, 48000.0, 512, 24000, events);

    EXPECT_EQ (a.channels, b.channels);
    EXPECT_EQ (parameterValues (*withEditor), before);
}

TEST (Editor, DrawsGreyStripsWithWhiteHeadingsAndKnobNames)
{
    auto processor = makeProcessor();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    for (const auto page : { Page::sounds, Page::moreSounds })
    {
        dynamic_cast<TamborixAudioProcessorEditor&> (*editor).showPage (page);
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        ASSERT_EQ (image.getWidth(), 1000);
        ASSERT_EQ (image.getHeight(), 640);

        // Whiter than any knob colour: only text is drawn in white.
        auto whitePixelsIn = [&] (juce::Rectangle<int> area)
        {
            int count = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    count += image.getPixelAt (x, y).getBrightness() > 0.95f ? 1 : 0;
            return count;
        };

        for (const auto& s : strips)
        {
            if (s.page != page && s.drum >= 0)
                continue;
            SCOPED_TRACE (s.heading);
            EXPECT_EQ (image.getPixelAt (990, s.y + 60).getARGB(), 0xff808080u); // plain grey right of the knobs
            EXPECT_GT (whitePixelsIn ({ 400, s.y, 200, 25 }), 20);               // the centred heading
            EXPECT_GT (whitePixelsIn ({ 0, s.y + 75, 75, 25 }), 5);              // the first knob's name
        }
        EXPECT_GT (whitePixelsIn ({ 400, 540, 200, 25 }), 20); // the mix strip's heading
        EXPECT_GT (whitePixelsIn ({ 0, 615, 75, 25 }), 5);     // its first pan's name
    }
}

// Runs under a display only (ctest starts it on a virtual display, scripts/with-display.sh): a real window
// on the desktop, and real mouse events sent through its peer. A click whose
// press was never painted (no message loop runs here, as when a quick click
// falls within one frame) and a press dragged out of the button and back must
// each play the drum once.
TEST (EditorWindow, MouseOnATriggerButtonInARealWindowPlaysTheDrumOncePerPress)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display";

    auto pressed = makeProcessor();
    std::unique_ptr<juce::AudioProcessorEditor> editor (pressed->createEditor());
    RealWindow window (*editor);
    ASSERT_NE (editor->getPeer(), nullptr);
    const juce::Point<float> onKickTrigger (870.0f, 100.0f), elsewhere (500.0f, 520.0f);
    const auto left = juce::ModifierKeys::leftButtonModifier;

    const auto viaWindow = render (*pressed, 48000.0, 512, 48000, {}, [&] (int start)
                                   {
                                       if (start == 2048)
                                           window.mouse (onKickTrigger, left); // press
                                       if (start == 8192)
                                           window.mouse (onKickTrigger, juce::ModifierKeys()); // release, the press never painted
                                       if (start == 20480)
                                           window.mouse (onKickTrigger, left); // press again
                                       if (start == 25600)
                                           window.mouse (elsewhere, left); // dragged out of the button
                                       if (start == 30720)
                                           window.mouse (onKickTrigger, left); // and back in
                                       if (start == 35840)
                                           window.mouse (onKickTrigger, juce::ModifierKeys()); // released
                                   });

    auto called = makeProcessor();
    const auto viaCall = render (*called, 48000.0, 512, 48000, {}, [&] (int start)
                                 {
                                     if (start == 2048 || start == 20480)
                                         called->triggerKick (1.0f);
                                 });

    EXPECT_GT (Measure::peak (viaWindow[0]), 0.0);
    EXPECT_EQ (viaWindow.channels, viaCall.channels);
}

namespace
{
    // User kits come from a folder of the test's own while it lives.
    struct UserKitFolder
    {
        UserKitFolder() { folder.createDirectory(); }
        ~UserKitFolder() { home.getFile().deleteRecursively(); }

        juce::TemporaryFile home;
        ScopedDataHome dataHome { home.getFile() };
        juce::File folder = dataHome.userKitFolder();
    };

    KitSelector& kitSelectorOf (juce::Component& editor) { return *findAll<KitSelector> (editor).front(); }

} // namespace

TEST (Editor, KitMenuChoosesKitsMarksAChangedSoundAndSkipsBrokenKitFiles)
{
    UserKitFolder userKits;
    userKits.folder.getChildFile ("Mine.tamborixkit").replaceWithText ("<Parameters name=\"Mine\"><PARAM id=\"KICK_DECAY\" value=\"0.9\"/></Parameters>");
    userKits.folder.getChildFile ("broken.tamborixkit").replaceWithText ("<Parameters name=\"Broken\"><PARAM id=");
    userKits.folder.getChildFile ("foreign.tamborixkit").replaceWithText ("<Preset name=\"Foreign\"/>");
    userKits.folder.getChildFile ("empty.tamborixkit").create();

    auto processor = makeProcessor();
    auto& tree = processor->getApvts();
    const auto factoryKits = Kits::factoryKits (tree);
    auto editor = std::unique_ptr<juce::AudioProcessorEditor> (processor->createEditor());
    auto& selector = kitSelectorOf (*editor);
    auto& menu = *findAll<juce::ComboBox> (selector).front();

    // In the top bar, at its left.
    EXPECT_EQ (boundsIn (*editor, selector), juce::Rectangle<int> (10, 4, 400, 32));
    EXPECT_EQ (selector.getShownText(), "Default") << "a fresh instance holds the Default kit";
    selector.refresh();
    EXPECT_EQ (selector.getShownText(), "Default") << "and still does when the menu next looks at the processor";

    // The factory kits, then the one readable user kit.
    ASSERT_EQ (menu.getNumItems(), (int) factoryKits.size() + 1);
    for (size_t i = 0; i < factoryKits.size(); ++i)
        EXPECT_EQ (menu.getItemText ((int) i), factoryKits[i].name);
    EXPECT_EQ (menu.getItemText ((int) factoryKits.size()), "Mine");

    // Picking a kit from the menu sets all 42 parameters.
    const auto techno = std::find_if (factoryKits.begin(), factoryKits.end(), [] (const Kit& k)
                                      {
                                          return k.name == "Techno";
                                      });
    ASSERT_NE (techno, factoryKits.end());
    menu.setSelectedId ((int) (techno - factoryKits.begin()) + 1, juce::sendNotificationSync);
    for (auto* parameter : ParameterHelpers::soundParametersOf (tree))
        EXPECT_FLOAT_EQ (parameter->getValue(), parameter->convertTo0to1 (techno->values.at (parameter->paramID))) << parameter->paramID;
    selector.refresh(); // as its timer does
    EXPECT_EQ (selector.getShownText(), "Techno");

    // A knob moved: the sound is no longer the kit's.
    auto* globalStrip = stripNamed (*editor, "Global Effects");
    sliderOf (*knobsOf (*globalStrip)[3]).setValue (500.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (tree.getRawParameterValue ("GLOBAL_CUTOFF")->load(), 500.0f);
    selector.refresh(); // as its timer does
    EXPECT_EQ (selector.getShownText(), "Techno (modified)");

    // Picked again from the menu, the kit comes back whole.
    menu.setSelectedId ((int) (techno - factoryKits.begin()) + 1, juce::sendNotificationSync);
    EXPECT_TRUE (Kits::matches (*techno, tree));

    // Next and previous step through the menu, round its ends.
    buttonNamed (selector, ">").onClick();
    EXPECT_EQ (selector.getShownText(), (techno + 1)->name);
    EXPECT_TRUE (Kits::matches (*(techno + 1), tree));
    buttonNamed (selector, "<").onClick();
    buttonNamed (selector, "<").onClick();
    EXPECT_EQ (selector.getShownText(), (techno - 1)->name);
    for (auto kit = factoryKits.begin(); kit != techno; ++kit)
        buttonNamed (selector, "<").onClick();
    EXPECT_EQ (selector.getShownText(), "Mine") << "before the first kit, the last";
    buttonNamed (selector, ">").onClick();
    EXPECT_EQ (selector.getShownText(), "Default") << "after the last, the first";
    buttonNamed (selector, "<").onClick();

    // A reopened editor shows the kit this instance chose.
    editor.reset (processor->createEditor());
    EXPECT_EQ (kitSelectorOf (*editor).getShownText(), "Mine");
}

TEST (Editor, SavingAKitAsksForANameAndNeverReplacesOneUnasked)
{
    UserKitFolder userKits;
    auto processor = makeProcessor();
    auto& tree = processor->getApvts();
    auto editor = std::unique_ptr<juce::AudioProcessorEditor> (processor->createEditor());
    auto& selector = kitSelectorOf (*editor);
    auto& nameEditor = *findAll<juce::TextEditor> (selector).front();
    setParameter (*processor, "KICK_DECAY", 0.66f);

    buttonNamed (selector, "Save...").onClick();
    ASSERT_TRUE (nameEditor.isVisible());
    nameEditor.setText ("Night Kit");
    buttonNamed (selector, "Save").onClick();

    const auto file = userKits.folder.getChildFile ("Night Kit.tamborixkit");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_FALSE (nameEditor.isVisible());
    EXPECT_EQ (selector.getShownText(), "Night Kit");

    // The same name again: asked, and cancelled, the file stays as it was.
    const auto saved = file.loadFileAsString();
    setParameter (*processor, "KICK_DECAY", 0.11f);
    buttonNamed (selector, "Save...").onClick();
    EXPECT_EQ (nameEditor.getText(), "Night Kit") << "a user kit's name is offered";
    buttonNamed (selector, "Save").onClick();
    ASSERT_NO_THROW (buttonNamed (selector, "Replace"));
    buttonNamed (selector, "Cancel").onClick();
    EXPECT_EQ (file.loadFileAsString(), saved);

    // Asked, and confirmed, it is replaced.
    buttonNamed (selector, "Save...").onClick();
    buttonNamed (selector, "Save").onClick();
    buttonNamed (selector, "Replace").onClick();
    EXPECT_NE (file.loadFileAsString(), saved);

    // A name that cannot be a file is refused, and nothing is written.
    buttonNamed (selector, "Save...").onClick();
    nameEditor.setText ("..");
    buttonNamed (selector, "Save").onClick();
    ASSERT_NO_THROW (buttonNamed (selector, "Rename"));
    buttonNamed (selector, "Cancel").onClick();
    EXPECT_EQ (userKits.folder.getNumberOfChildFiles (juce::File::findFiles), 1);

    // A factory kit's name is refused too, whatever its case: the menu
    // would list two of it.
    buttonNamed (selector, "Save...").onClick();
    nameEditor.setText ("trap");
    buttonNamed (selector, "Save").onClick();
    ASSERT_NO_THROW (buttonNamed (selector, "Rename"));
    buttonNamed (selector, "Rename").onClick();
    EXPECT_TRUE (nameEditor.isVisible());
    buttonNamed (selector, "Cancel").onClick();
    EXPECT_EQ (userKits.folder.getNumberOfChildFiles (juce::File::findFiles), 1);

    // After reopening, the kit is in the menu and chosen.
    editor.reset (processor->createEditor());
    auto& menu = *findAll<juce::ComboBox> (kitSelectorOf (*editor)).front();
    EXPECT_EQ (menu.getItemText (menu.getNumItems() - 1), "Night Kit");
    EXPECT_EQ (kitSelectorOf (*editor).getShownText(), "Night Kit");
    EXPECT_FLOAT_EQ (tree.getRawParameterValue ("KICK_DECAY")->load(), 0.11f);
}

namespace
{
    // Every part of the window a test can place: strips, headings, knobs
    // with their knob and name, buttons, lights and the kit selector.
    std::vector<juce::Component*> placedParts (juce::Component& editor)
    {
        std::vector<juce::Component*> parts;
        for (auto* strip : findAll<KnobStrip> (editor))
        {
            parts.push_back (strip);
            for (auto* child : strip->getChildren())
            {
                parts.push_back (child);
                if (auto* knob = dynamic_cast<LabeledSlider*> (child))
                {
                    parts.push_back (&sliderOf (*knob));
                    parts.push_back (&labelOf (*knob));
                }
            }
        }
        return parts;
    }
} // namespace

TEST (Editor, ScalesAsAWholeAndEveryNameFits)
{
    auto processor = makeProcessor();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    ASSERT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1000, 640));

    std::vector<juce::Rectangle<int>> atDefault;
    for (auto* part : placedParts (*editor))
        atDefault.push_back (boundsIn (*editor, *part));

    for (const auto width : { 750, 2000, 1000 })
    {
        SCOPED_TRACE (width);
        editor->setSize (width, width * 16 / 25);
        ASSERT_EQ (editor->getHeight(), width * 16 / 25);
        const auto scale = (float) width / 1000.0f;
        const auto parts = placedParts (*editor);
        for (size_t i = 0; i < parts.size(); ++i)
        {
            const auto expected = atDefault[i].toFloat() * scale;
            const auto actual = boundsIn (*editor, *parts[i]).toFloat();
            EXPECT_NEAR (actual.getX(), expected.getX(), 1.0f) << parts[i]->getName();
            EXPECT_NEAR (actual.getY(), expected.getY(), 1.0f) << parts[i]->getName();
            EXPECT_NEAR (actual.getRight(), expected.getRight(), 1.0f) << parts[i]->getName();
            EXPECT_NEAR (actual.getBottom(), expected.getBottom(), 1.0f) << parts[i]->getName();
        }
    }

    // Resized as a host does, to a shape of its own, the window takes the
    // size within its limits and holds the layout scaled to fit, centred.
    editor->setBoundsConstrained ({ 0, 0, 3000, 700 });
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 2000, 700));
    const auto fitted = 700.0f / 640.0f;
    const auto first = boundsIn (*editor, *placedParts (*editor).front()).toFloat();
    const auto expectedFirst = atDefault.front().toFloat() * fitted + juce::Point<float> ((2000.0f - 1000.0f * fitted) * 0.5f, 0.0f);
    EXPECT_NEAR (first.getX(), expectedFirst.getX(), 1.0f);
    EXPECT_NEAR (first.getRight(), expectedFirst.getRight(), 1.0f);
    EXPECT_NEAR (first.getBottom(), expectedFirst.getBottom(), 1.0f);
    editor->setBoundsConstrained ({ 0, 0, 100, 50 });
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 750, 480));

    // Every name, and every heading, fits its label in the font it is drawn in.
    for (auto* label : findAll<juce::Label> (*editor))
    {
        // (A knob's own value box is hidden, and the kit menu draws its own text.)
        if (label->getText().isEmpty() || ! label->isVisible() || dynamic_cast<juce::Slider*> (label->getParentComponent()) != nullptr || label->findParentComponentOfClass<juce::ComboBox>() != nullptr)
            continue;
        SCOPED_TRACE (label->getText());
        // A label tall enough for two lines may wrap its text at a space:
        // then each line must fit, never squeezed.
        const auto font = label->getFont();
        const auto area = label->getBorderSize().subtractedFrom (label->getLocalBounds());
        EXPECT_LE (font.getHeight(), (float) area.getHeight());
        if (font.getStringWidthFloat (label->getText()) > (float) label->getWidth() - 2.0f && font.getHeight() * 2.0f <= (float) area.getHeight())
        {
            EXPECT_EQ (label->getMinimumHorizontalScale(), 1.0f) << "wrapped, not squeezed";
            for (const auto& word : juce::StringArray::fromTokens (label->getText(), " ", ""))
                EXPECT_LE (font.getStringWidthFloat (word), (float) area.getWidth()) << word;
        }
        else
        {
            EXPECT_LE (font.getStringWidthFloat (label->getText()), (float) label->getWidth() - 2.0f);
        }
    }
}

TEST (Editor, OpensAtTheSizeItsStateRemembers)
{
    auto processor = makeProcessor();
    juce::MemoryBlock untouched;
    processor->getStateInformation (untouched);
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        editor->setSize (1500, 960);
    }
    juce::MemoryBlock resized;
    processor->getStateInformation (resized);

    auto restored = makeProcessor();
    restored->setStateInformation (resized.getData(), (int) resized.getSize());
    std::unique_ptr<juce::AudioProcessorEditor> reopened (restored->createEditor());
    EXPECT_EQ (reopened->getBounds(), juce::Rectangle<int> (0, 0, 1500, 960));
    EXPECT_EQ (parameterValues (*restored), parameterValues (*processor));

    // A state from before the size was kept (none is written at the
    // default; its root holds only the later drums' keys, always written)
    // opens at 1000 x 640, and is byte for byte what it was.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (untouched.getData(), (int) untouched.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_FALSE (xml->hasAttribute ("editorWidth"));
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        EXPECT_TRUE (xml->getAttributeName (i).endsWith ("Key")) << xml->getAttributeName (i);
    auto old = makeProcessor();
    old->setStateInformation (untouched.getData(), (int) untouched.getSize());
    std::unique_ptr<juce::AudioProcessorEditor> oldEditor (old->createEditor());
    EXPECT_EQ (oldEditor->getBounds(), juce::Rectangle<int> (0, 0, 1000, 640));
    juce::MemoryBlock again;
    old->getStateInformation (again);
    EXPECT_EQ (again, untouched);
}

// Each drum's output choice is the processor's setup, both ways: choosing
// sets it (and so the state a host saves), and a state restored while the
// window is open shows at the next refresh.
TEST (Editor, OutputChoicesSetWhereEachDrumPlaysAndShowARestoredState)
{
    auto processor = makeProcessor();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    auto* tamborixEditor = dynamic_cast<TamborixAudioProcessorEditor*> (editor.get());
    auto* mix = dynamic_cast<MixComponent*> (stripNamed (*editor, "Mix"));
    ASSERT_NE (mix, nullptr);
    std::vector<juce::ComboBox*> choices;
    for (size_t drum = 0; drum < 4; ++drum)
        choices.push_back (&mix->getOutputChoice (drum));

    for (size_t drum = 0; drum < 4; ++drum)
    {
        SCOPED_TRACE (drum);
        choices[drum]->setSelectedId (MixComponent::ownOutputItem, juce::sendNotificationSync);
        EXPECT_EQ (processor->getSetup().getOutput (drum), PlayerSetup::Output::own);
        choices[drum]->setSelectedId (MixComponent::mixItem, juce::sendNotificationSync);
        EXPECT_EQ (processor->getSetup().getOutput (drum), PlayerSetup::Output::mix);
    }

    choices[2]->setSelectedId (MixComponent::ownOutputItem, juce::sendNotificationSync);
    juce::MemoryBlock hiHatOwn;
    processor->getStateInformation (hiHatOwn);
    choices[2]->setSelectedId (MixComponent::mixItem, juce::sendNotificationSync);

    processor->setStateInformation (hiHatOwn.getData(), (int) hiHatOwn.getSize());
    tamborixEditor->refreshLights();
    EXPECT_EQ (choices[2]->getText(), "Own output");
    EXPECT_EQ (choices[0]->getText(), "Mix");
}

// Keys in the window: a learn button waits for the next note played (and
// says so), which becomes the drum's key, shown as a note name on the strip
// and on the trigger button; the map choice sets every key and shows
// "Custom keys" once a key follows no map.
TEST (Editor, KeysAreLearnedFromANoteAndChosenByMap)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 256);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    auto* tamborixEditor = dynamic_cast<TamborixAudioProcessorEditor*> (editor.get());
    auto* mix = dynamic_cast<MixComponent*> (stripNamed (*editor, "Mix"));
    ASSERT_NE (mix, nullptr);

    EXPECT_EQ (mix->getKeyLabel (1).getText(), "D2 (38)");
    EXPECT_EQ (mix->getKeyMapChoice().getText(), "Tamborix keys");

    mix->getLearnButton (1).onClick(); // what a click calls (triggerClick would need a message loop)
    EXPECT_EQ (processor->getSetup().getLearningDrum(), 1);
    tamborixEditor->refreshLights();
    EXPECT_EQ (mix->getKeyLabel (1).getText(), "play...");
    EXPECT_TRUE (mix->getLearnButton (1).getToggleState());

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (2, 50, 0.9f), 5);
    processor->processBlock (buffer, midi);
    tamborixEditor->refreshLights();
    EXPECT_EQ (mix->getKeyLabel (1).getText(), "D3 (50)");
    EXPECT_FALSE (mix->getLearnButton (1).getToggleState());
    EXPECT_EQ (mix->getKeyMapChoice().getText(), "Custom keys");
    const auto triggers = findAll<juce::TextButton> (*stripNamed (*editor, "Snare"));
    ASSERT_FALSE (triggers.empty());
    EXPECT_EQ (triggers[0]->getButtonText(), "Trigger (D3)");

    mix->getKeyMapChoice().setSelectedId (MixComponent::generalMidiKeysItem, juce::sendNotificationSync);
    EXPECT_EQ (processor->getSetup().getKey (3), 76);
    EXPECT_EQ (processor->getSetup().getKey (1), 38);
    tamborixEditor->refreshLights();
    EXPECT_EQ (mix->getKeyLabel (3).getText(), "E5 (76)");
    EXPECT_EQ (mix->getKeyMapChoice().getText(), "General MIDI keys");
}

TEST (Editor, EachDrumsLightFlashesOnItsHitsAsBrightAsTheyAreLoudAndFades)
{
    auto processor = makeProcessor();
    processor->setRateAndBufferSizeDetails (48000.0, 512);
    processor->prepareToPlay (48000.0, 512);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    auto& window = dynamic_cast<TamborixAudioProcessorEditor&> (*editor);

    std::vector<HitLight*> lights;
    for (const auto* name : { "Kick", "Snare", "HiHat", "Wood" })
        lights.push_back (findAll<HitLight> (*stripNamed (*editor, name)).front());
    auto levels = [&]
    {
        window.refreshLights();
        std::vector<float> l;
        for (auto* light : lights)
            l.push_back (light->getLevel());
        return l;
    };
    juce::AudioBuffer<float> buffer (2, 512);
    auto play = [&] (int note, float velocity)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (10, note, velocity), 100);
        processor->processBlock (buffer, midi);
    };

    EXPECT_EQ (levels(), std::vector<float> (4, 0.0f));
    play (38, 0.5f);
    auto now = levels();
    EXPECT_NEAR (now[1], 0.5f, 1.0f / 127.0f) << "as loud as the hit (a MIDI velocity of 64)";
    EXPECT_EQ (now[0] + now[2] + now[3], 0.0f) << "only the snare's light";

    // It fades, and is dark within a second (30 refreshes).
    const auto lit = now[1];
    EXPECT_LT (levels()[1], lit);
    for (int i = 0; i < 30; ++i)
        now = levels();
    EXPECT_EQ (now[1], 0.0f);

    // A louder hit is brighter; a trigger button lights its drum too.
    play (42, 1.0f);
    EXPECT_GT (levels()[2], lit);
    auto& button = *findAll<juce::TextButton> (*stripNamed (*editor, "Wood")).front();
    button.setState (juce::Button::buttonDown);
    now = levels();
    EXPECT_FLOAT_EQ (now[3], 1.0f);
    EXPECT_EQ (now[0] + now[1], 0.0f);
    button.setState (juce::Button::buttonNormal);
}

// Under a display only, as the test above: a knob in a real window shows its
// value with its unit while the pointer is over it, its name again when the
// pointer leaves, and a double-click returns its parameter to the default.
TEST (EditorWindow, KnobShowsItsValueWhileHoveredAndADoubleClickRestoresTheDefault)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display";

    auto processor = makeProcessor();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    RealWindow window (*editor);
    editor->setSize (2000, 1280); // scaled: the kick's Decay knob's centre is at (374, 180)
    ASSERT_NE (editor->getPeer(), nullptr);

    auto& decay = *dynamic_cast<LabeledSlider*> (knobsOf (*stripNamed (*editor, "Kick"))[2]);
    setParameter (*processor, "KICK_DECAY", 0.6f);
    EXPECT_EQ (decay.getShownText(), "Decay");

    const juce::Point<float> onDecay (374.0f, 180.0f), elsewhere (1200.0f, 140.0f);
    window.mouse (onDecay, {});
    EXPECT_EQ (decay.getShownText(), "600 ms");
    window.mouse (elsewhere, {});
    EXPECT_EQ (decay.getShownText(), "Decay");

    const auto left = juce::ModifierKeys::leftButtonModifier;
    for (int click = 0; click < 2; ++click)
    {
        window.mouse (onDecay, left);
        window.mouse (onDecay, {});
    }
    EXPECT_FLOAT_EQ (processor->getApvts().getRawParameterValue ("KICK_DECAY")->load(), 0.25f);
    EXPECT_EQ (decay.getShownText(), "250 ms");

    // Screen readers get the knob's name and its value with the unit.
    auto* accessibility = decay.getSlider().getAccessibilityHandler();
    ASSERT_NE (accessibility, nullptr);
    EXPECT_EQ (accessibility->getTitle(), "Decay");
    ASSERT_NE (accessibility->getValueInterface(), nullptr);
    EXPECT_EQ (accessibility->getValueInterface()->getCurrentValueAsString(), "250 ms");
}
