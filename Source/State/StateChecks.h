#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// The checks every saved sound passes before it reaches the parameter tree:
// a host's state block and a kit file alike. JUCE's XML parser and value
// trees assert on, or let through, input a host or a file can hold (all found
// by fuzzing); what these functions return is safe to hand to them.
// Message thread, or wherever the host restores state.
namespace StateChecks
{
    // The XML text of a binary state block as copyXmlToBinary writes it, or
    // nothing when there is none or it is not valid UTF-8 (JUCE's parser reads
    // past the end of text that is not).
    std::optional<juce::String> textOfStateBlock (const void* data, int sizeInBytes);

    // The saved parameters in the text: its root element, named exactly as
    // the tree's state, holding its PARAM elements and nothing else, each
    // value that is not a finite number replaced by the parameter's default.
    // The root's attributes are kept. Null when the text is unusable.
    std::unique_ptr<juce::XmlElement> readParameters (const juce::String& text, juce::AudioProcessorValueTreeState& tree);

    // A second sound kept in the same text beside the parameters: the
    // root's first child element of that tag, checked as readParameters
    // checks the root (its PARAM elements and nothing else, values that are
    // not finite numbers made defaults). Null when there is none or the
    // text is unusable.
    std::unique_ptr<juce::XmlElement> readChildSound (const juce::String& text, const juce::String& tag, juce::AudioProcessorValueTreeState& tree);

    // Any XML text, parsed only when the names in its tags are such as
    // JUCE's parser takes without asserting; null otherwise, or when it is
    // not XML.
    std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text);

    // Another element kept in the same text beside the parameters (not a
    // sound): the root's first child element of that tag, as it stands,
    // its reader to check each value. Null when there is none or the text
    // is unusable.
    std::unique_ptr<juce::XmlElement> readChild (const juce::String& text, const juce::String& tag, juce::AudioProcessorValueTreeState& tree);
} // namespace StateChecks
