#pragma once

#include "Components/ClapComponent.h"
#include "Components/CymbalComponent.h"
#include "Components/GlobalEffectsComponent.h"
#include "Components/HiHatComponent.h"
#include "Components/KickComponent.h"
#include "Components/MixComponent.h"
#include "Components/OpenHatComponent.h"
#include "Components/PatternView.h"
#include "Components/SnareComponent.h"
#include "Components/TomComponent.h"
#include "Components/TopBar.h"
#include "Components/WoodComponent.h"
#include "PluginProcessor.h"

// The plug-in window: the top bar (kits, the page shown, undo and redo, A/B),
// then six 1000 x 100 strips, top to bottom kick, snare, hi-hat, wood block,
// global effects and the mix (each drum's pan and output); on the second
// drums' page, the clap, open hat, toms and cymbal take the first four
// strips' places and the mix shows theirs; on the patterns' page, the
// pattern view takes the place of the first five. Laid out at
// 1000 x 640
// and scaled as a whole with the window, which a person resizes at 25:16
// from 750 x 480 to 2000 x 1280, and never beyond the screen it is on; a
// size of another shape that a host gives it holds the layout scaled to
// fit and centred. The
// processor keeps the width for the next time the window opens and in its
// saved state. Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo, and Space plays and
// stops the patterns, while the window
// has the keyboard. A timer reads the drums' hit lights, the mix strip's
// outputs and the history. Message thread only; every value it shows lives
// in the processor.
class TamborixAudioProcessorEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit TamborixAudioProcessorEditor (TamborixAudioProcessor& processor);
    ~TamborixAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void parentHierarchyChanged() override;

    // The lights read their hits, the trigger buttons their drums' keys and
    // the mix strip the drums' outputs and keys (the timer calls it 30 times
    // a second; tests, which run no message loop, call it themselves).
    void refreshLights();

    // The layout's size, which the window scales.
    static constexpr int layoutWidth = 1000, layoutHeight = TopBar::height + 600;

    // The window's height for a width: 16/25 of it.
    static int heightForWidth (int width) { return width * layoutHeight / layoutWidth; }

    // The largest width that fits the screen the window is on (the largest
    // there is when it is on none).
    int largestWidthOnScreen() const;

    TopBar& getTopBar() noexcept { return topBar; }
    PatternView& getPatternView() noexcept { return patternView; }

    // Shows a page: the first drums', the later drums', or the patterns'.
    using Page = TamborixAudioProcessor::EditorPage;
    void showPage (Page page);

private:
    void timerCallback() override;
    void limitToScreen();

    // Keeps 25:16 while a person drags the window's corner; a size a host
    // gives (its frame) is only held within the limits.
    struct LayoutConstrainer : juce::ComponentBoundsConstrainer
    {
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous, const juce::Rectangle<int>& limits,
                          bool top, bool left, bool bottom, bool right) override;
    };

    TamborixAudioProcessor& audioProcessor;
    LayoutConstrainer constrainer;
    juce::TooltipWindow tooltips { this, 700 };
    TopBar topBar;
    KickComponent kickComponent;
    SnareComponent snareComponent;
    HiHatComponent hiHatComponent;
    WoodComponent woodComponent;
    ClapComponent clapComponent;
    OpenHatComponent openHatComponent;
    TomComponent tomComponent;
    CymbalComponent cymbalComponent;

    // The drums' strips, kick to cymbal: the first four on the first page,
    // the later four on the second.
    std::array<KnobStrip*, PlayerSetup::numDrums> drumStrips;
    GlobalEffectsComponent globalEffectsComponent;
    MixComponent mixComponent;
    PatternView patternView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TamborixAudioProcessorEditor)
};
