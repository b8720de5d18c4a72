#include "Components/MixComponent.h"

#include "Components/PanelLayout.h"

namespace
{
    constexpr const char* drumTitles[] = { "Kick", "Snare", "Hi-Hat", "Wood Block" };
    constexpr const char* panIds[] = { "KICK_PAN", "SNARE_PAN", "HIHAT_PAN", "WOOD_PAN" };
    constexpr int groupWidth = 250;
} // namespace

MixComponent::MixComponent (TamborixAudioProcessor& audioProcessor, juce::AudioProcessorValueTreeState& apvts)
    : processor (audioProcessor)
    , titleLabel ("Mix", "Mix")
{
    for (size_t i = 0; i < drums.size(); ++i)
    {
        auto drum = std::make_unique<Drum>();
        drum->name.setText (drumTitles[i], juce::dontSendNotification);
        drum->name.setColour (juce::Label::textColourId, juce::Colours::white);
        drum->name.setFont (juce::Font (15.0f, juce::Font::plain));
        addAndMakeVisible (drum->name);

        drum->pan = std::make_unique<LabeledSlider> ("Pan", apvts, panIds[i]);
        addAndMakeVisible (*drum->pan);

        drum->output = std::make_unique<juce::ComboBox> (juce::String (drumTitles[i]) + " Output");
        drum->output->setTitle (juce::String (drumTitles[i]) + " output");
        drum->output->addItem ("Mix", mixItem);
        drum->output->addItem ("Own output", ownOutputItem);
        drum->output->onChange = [this, i]
        {
            const auto own = drums[i]->output->getSelectedId() == ownOutputItem;
            processor.getSetup().setOutput (i, own ? PlayerSetup::Output::own : PlayerSetup::Output::mix);
        };
        addAndMakeVisible (*drum->output);
        drums[i] = std::move (drum);
    }

    PanelLayout::styleHeading (titleLabel);
    addAndMakeVisible (titleLabel);
    refresh();
}

MixComponent::~MixComponent() = default;

void MixComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::grey);
}

void MixComponent::resized()
{
    titleLabel.setBounds (0, 0, 1000, 25);
    for (size_t i = 0; i < drums.size(); ++i)
    {
        const auto x = (int) i * groupWidth;
        drums[i]->pan->setBounds (x, 25, 75, 75);
        drums[i]->name.setBounds (x + 80, 28, 150, 22);
        drums[i]->output->setBounds (x + 80, 52, 150, 28);
    }
}

void MixComponent::refresh()
{
    for (size_t i = 0; i < drums.size(); ++i)
    {
        const auto id = processor.getSetup().getOutput (i) == PlayerSetup::Output::own ? ownOutputItem : mixItem;
        if (drums[i]->output->getSelectedId() != id)
            drums[i]->output->setSelectedId (id, juce::dontSendNotification);
    }
}
