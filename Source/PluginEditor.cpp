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
    , clapComponent (p, p.getApvts())
    , openHatComponent (p, p.getApvts())
    , tomComponent (p, p.getApvts())
    , cymbalComponent (p, p.getApvts())
    , drumStrips { &kickComponent, &snareComponent, &hiHatComponent, &woodComponent, &clapComponent, &openHatComponent, &tomComponent, &cymbalComponent }
    , globalEffectsComponent (p, p.getApvts())
    , mixComponent (p, p.getApvts())
    , patternView (p)
{
    // Read before the limits are set: setting them resizes the window.
    const auto width = p.getEditorWidth();

    addAndMakeVisible (topBar);
    for (auto* strip : drumStrips)
        addChildComponent (strip);
    addAndMakeVisible (globalEffectsComponent);
    addAndMakeVisible (mixComponent);
    addChildComponent (patternView);
    topBar.onPageChosen = [this] (Page page)
    {
        showPage (page);
    };
    showPage (p.getEditorPage());

    setConstrainer (&constrainer);
    setResizable (true, true);
    constrainer.setSizeLimits (TamborixAudioProcessor::smallestEditorWidth, heightForWidth (TamborixAudioProcessor::smallestEditorWidth),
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
// window's size, text and all. A host may give the window a shape of its
// own (jalv sizes it to its own frame): the whole layout is then scaled to
// fit and centred, nothing cut off.
void TamborixAudioProcessorEditor::resized()
{
    const auto scale = std::min ((float) getWidth() / (float) layoutWidth, (float) getHeight() / (float) layoutHeight);
    const auto place = juce::AffineTransform::scale (scale).translated (((float) getWidth() - (float) layoutWidth * scale) * 0.5f,
                                                                        ((float) getHeight() - (float) layoutHeight * scale) * 0.5f);
    topBar.setBounds (0, 0, layoutWidth, TopBar::height);
    topBar.setTransform (place);
    // A drum's strip in its row of its page: the later four in the first
    // four's places.
    for (size_t drum = 0; drum < drumStrips.size(); ++drum)
    {
        drumStrips[drum]->setBounds (0, TopBar::height + (int) (drum % PlayerSetup::numFirstDrums) * stripHeight, layoutWidth, stripHeight);
        drumStrips[drum]->setTransform (place);
    }
    int y = TopBar::height + (int) PlayerSetup::numFirstDrums * stripHeight;
    for (auto* strip : std::initializer_list<juce::Component*> { &globalEffectsComponent, &mixComponent })
    {
        strip->setBounds (0, y, layoutWidth, stripHeight);
        strip->setTransform (place);
        y += stripHeight;
    }
    patternView.setBounds (0, TopBar::height, layoutWidth, 5 * stripHeight);
    patternView.setTransform (place);

    audioProcessor.setEditorWidth (juce::roundToInt ((float) layoutWidth * scale));
}

void TamborixAudioProcessorEditor::LayoutConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                                                   const juce::Rectangle<int>& limits, bool top, bool left, bool bottom, bool right)
{
    // JUCE's wrappers pass a host's size on as if an edge were dragged, so
    // a person's drag is told apart by the button held down on our window.
    const auto ratio = getFixedAspectRatio();
    if (! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        setFixedAspectRatio (0.0);
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, top, left, bottom, right);
    setFixedAspectRatio (ratio);
}

void TamborixAudioProcessorEditor::refreshLights()
{
    for (auto* strip : drumStrips)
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
    else if (key == juce::KeyPress (juce::KeyPress::spaceKey))
        patternView.playOrStop(); // on either page, as a drum machine's Play key
    else
        return false;

    topBar.refresh();
    return true;
}

void TamborixAudioProcessorEditor::showPage (Page page)
{
    const auto patterns = page == Page::patterns;
    for (size_t drum = 0; drum < drumStrips.size(); ++drum)
        drumStrips[drum]->setVisible (page == (drum < PlayerSetup::numFirstDrums ? Page::sounds : Page::moreSounds));
    globalEffectsComponent.setVisible (! patterns);
    patternView.setVisible (patterns);
    // The mix follows the drums' page; on the patterns' page it keeps the
    // drums it showed.
    if (! patterns)
        mixComponent.showLaterDrums (page == Page::moreSounds);
    topBar.showPage (page);
    audioProcessor.setEditorPage (page);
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
    {
        constrainer.setSizeLimits (TamborixAudioProcessor::smallestEditorWidth, heightForWidth (TamborixAudioProcessor::smallestEditorWidth),
                                   largest, heightForWidth (largest));
        constrainer.checkComponentBounds (this);
    }
}

void TamborixAudioProcessorEditor::parentHierarchyChanged()
{
    AudioProcessorEditor::parentHierarchyChanged();
    limitToScreen();
}

void TamborixAudioProcessorEditor::timerCallback() { refreshLights(); }
