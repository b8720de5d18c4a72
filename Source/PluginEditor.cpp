#include "PluginEditor.h"

namespace
{
    constexpr int stripHeight = 100;
    constexpr int lightsPerSecond = 30;
} // namespace

TamborixAudioProcessorEditor::TamborixAudioProcessorEditor (TamborixAudioProcessor& p)
    : AudioProcessorEditor (&p)
    , audioProcessor (p)
    , topBar (p)
    , kickComponent (p, p.getApvts())
    , snareComponent (p, p.getApvts())
    , hiHatComponent (p, p.getApvts())
    , woodComponent (p, p.getApvts())
    , globalEffectsComponent (p, p.getApvts())
    , mixComponent (p, p.getApvts())
    , patternView (p)
{
    // Read before the limits are set: setting them resizes the window.
    const auto width = p.getEditorWidth();

    addAndMakeVisible (topBar);
    addAndMakeVisible (kickComponent);
    addAndMakeVisible (snareComponent);
    addAndMakeVisible (hiHatComponent);
    addAndMakeVisible (woodComponent);
    addAndMakeVisible (globalEffectsComponent);
    addAndMakeVisible (mixComponent);
    addChildComponent (patternView);
    topBar.onPageChosen = [this] (bool patterns)
    {
        showPatterns (patterns);
    };
    showPatterns (p.getEditorShowsPatterns());

    setResizable (true, true);
    setResizeLimits (TamborixAudioProcessor::smallestEditorWidth, heightForWidth (TamborixAudioProcessor::smallestEditorWidth),
                     TamborixAudioProcessor::largestEditorWidth, heightForWidth (TamborixAudioProcessor::largestEditorWidth));
    getConstrainer()->setFixedAspectRatio ((double) layoutWidth / (double) layoutHeight);
    setSize (width, heightForWidth (width));

    // Ctrl+Z and its kin reach the window once it has the keyboard.
    setWantsKeyboardFocus (true);

    startTimerHz (lightsPerSecond);
}

TamborixAudioProcessorEditor::~TamborixAudioProcessorEditor() = default;

void TamborixAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::grey);
}

// The strips keep their 1000 x 100 layout; one scale takes them to the
// window's size, text and all.
void TamborixAudioProcessorEditor::resized()
{
    const auto scale = (float) getWidth() / (float) layoutWidth;
    topBar.setBounds (0, 0, layoutWidth, TopBar::height);
    topBar.setTransform (juce::AffineTransform::scale (scale));
    int y = TopBar::height;
    for (auto* strip : std::initializer_list<juce::Component*> { &kickComponent, &snareComponent, &hiHatComponent, &woodComponent, &globalEffectsComponent, &mixComponent })
    {
        strip->setBounds (0, y, layoutWidth, stripHeight);
        strip->setTransform (juce::AffineTransform::scale (scale));
        y += stripHeight;
    }
    patternView.setBounds (0, TopBar::height, layoutWidth, 5 * stripHeight);
    patternView.setTransform (juce::AffineTransform::scale (scale));

    audioProcessor.setEditorWidth (getWidth());
}

void TamborixAudioProcessorEditor::refreshLights()
{
    for (auto* strip : std::initializer_list<KnobStrip*> { &kickComponent, &snareComponent, &hiHatComponent, &woodComponent })
    {
        strip->getHitLight()->refresh();
        strip->refreshKey();
    }
    mixComponent.refresh();
    if (patternView.isVisible())
        patternView.refresh();
    globalEffectsComponent.getRollControls().refresh();
    topBar.refresh();
}

bool TamborixAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    const auto command = juce::ModifierKeys::commandModifier;
    const auto isKey = [&] (int code, int modifiers)
    {
        return key == juce::KeyPress (code, modifiers, 0) || key == juce::KeyPress (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code), modifiers, 0);
    };

    if (isKey ('z', command))
        audioProcessor.getHistory().undo();
    else if (isKey ('z', command | juce::ModifierKeys::shiftModifier) || isKey ('y', command))
        audioProcessor.getHistory().redo();
    else
        return false;

    topBar.refresh();
    return true;
}

void TamborixAudioProcessorEditor::showPatterns (bool patterns)
{
    for (auto* strip : std::initializer_list<juce::Component*> { &kickComponent, &snareComponent, &hiHatComponent, &woodComponent, &globalEffectsComponent })
        strip->setVisible (! patterns);
    patternView.setVisible (patterns);
    topBar.showPage (patterns);
    audioProcessor.setEditorShowsPatterns (patterns);
    if (patterns)
        patternView.refresh();
}

int TamborixAudioProcessorEditor::largestWidthOnScreen() const
{
    const auto* display = isOnDesktop() || getParentComponent() != nullptr
                              ? juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds())
                              : nullptr;
    if (display == nullptr)
        return TamborixAudioProcessor::largestEditorWidth;

    const auto area = display->userArea;
    return juce::jlimit (TamborixAudioProcessor::smallestEditorWidth, TamborixAudioProcessor::largestEditorWidth,
                         std::min (area.getWidth(), area.getHeight() * layoutWidth / layoutHeight));
}

// Dragged beyond the screen, the window's corner would go out of reach.
void TamborixAudioProcessorEditor::limitToScreen()
{
    const auto largest = largestWidthOnScreen();
    if (auto* limits = getConstrainer(); limits != nullptr && limits->getMaximumWidth() != largest)
        setResizeLimits (TamborixAudioProcessor::smallestEditorWidth, heightForWidth (TamborixAudioProcessor::smallestEditorWidth),
                         largest, heightForWidth (largest));
}

void TamborixAudioProcessorEditor::parentHierarchyChanged()
{
    AudioProcessorEditor::parentHierarchyChanged();
    limitToScreen();
}

void TamborixAudioProcessorEditor::timerCallback() { refreshLights(); }
