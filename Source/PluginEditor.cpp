#include "PluginEditor.h"

namespace
{
    constexpr int layoutWidth = 1000, stripHeight = 100, stripCount = 6;
    constexpr int lightsPerSecond = 30;
} // namespace

TamborixAudioProcessorEditor::TamborixAudioProcessorEditor (TamborixAudioProcessor& p)
    : AudioProcessorEditor (&p)
    , audioProcessor (p)
    , kickComponent (p, p.getApvts())
    , snareComponent (p, p.getApvts())
    , hiHatComponent (p, p.getApvts())
    , woodComponent (p, p.getApvts())
    , globalEffectsComponent (p, p.getApvts())
    , mixComponent (p, p.getApvts())
{
    // Read before the limits are set: setting them resizes the window.
    const auto width = p.getEditorWidth();

    addAndMakeVisible (kickComponent);
    addAndMakeVisible (snareComponent);
    addAndMakeVisible (hiHatComponent);
    addAndMakeVisible (woodComponent);
    addAndMakeVisible (globalEffectsComponent);
    addAndMakeVisible (mixComponent);

    setResizable (true, true);
    setResizeLimits (TamborixAudioProcessor::smallestEditorWidth, heightForWidth (TamborixAudioProcessor::smallestEditorWidth),
                     TamborixAudioProcessor::largestEditorWidth, heightForWidth (TamborixAudioProcessor::largestEditorWidth));
    getConstrainer()->setFixedAspectRatio ((double) layoutWidth / (double) (stripCount * stripHeight));
    setSize (width, heightForWidth (width));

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
    int y = 0;
    for (auto* strip : std::initializer_list<juce::Component*> { &kickComponent, &snareComponent, &hiHatComponent, &woodComponent, &globalEffectsComponent, &mixComponent })
    {
        strip->setBounds (0, y, layoutWidth, stripHeight);
        strip->setTransform (juce::AffineTransform::scale (scale));
        y += stripHeight;
    }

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
}

void TamborixAudioProcessorEditor::timerCallback() { refreshLights(); }
