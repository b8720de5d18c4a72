#include "PluginEditor.h"

TamborixAudioProcessorEditor::TamborixAudioProcessorEditor (TamborixAudioProcessor& audioProcessor)
    : AudioProcessorEditor (&audioProcessor)
    , kickComponent (audioProcessor, audioProcessor.getApvts())
    , snareComponent (audioProcessor, audioProcessor.getApvts())
    , hiHatComponent (audioProcessor, audioProcessor.getApvts())
    , woodComponent (audioProcessor, audioProcessor.getApvts())
    , globalEffectsComponent (audioProcessor, audioProcessor.getApvts())
{
    setSize (1000, 500);

    addAndMakeVisible (kickComponent);
    addAndMakeVisible (snareComponent);
    addAndMakeVisible (hiHatComponent);
    addAndMakeVisible (woodComponent);
    addAndMakeVisible (globalEffectsComponent);
}

TamborixAudioProcessorEditor::~TamborixAudioProcessorEditor() = default;

void TamborixAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::grey);
}

// Fixed strips: they do not follow the window's actual size.
void TamborixAudioProcessorEditor::resized()
{
    kickComponent.setBounds (0, 0, 1000, 100);
    snareComponent.setBounds (0, 100, 1000, 100);
    hiHatComponent.setBounds (0, 200, 1000, 100);
    woodComponent.setBounds (0, 300, 1000, 100);
    globalEffectsComponent.setBounds (0, 400, 1000, 100);
}
