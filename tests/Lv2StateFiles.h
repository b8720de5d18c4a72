#pragma once

#include <juce_core/juce_core.h>

// A plug-in state in the files an LV2 host reads it from: a folder holding
// manifest.ttl, which names fileName, and fileName, which holds the state
// block (base64, in the property JUCE's wrapper restores) under subject.
// A preset bundle ("<urn:...>", with a label for the host's preset menu)
// and the state folder jalv loads ("<>", no label) are both such folders.
inline bool writeLv2State (const juce::File& folder, const juce::String& fileName, const juce::String& subject,
                           const juce::String& label, const juce::MemoryBlock& state)
{
    const juce::String uri (TAMBORIX_LV2_URI);
    const juce::String prefixes = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                  "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n";
    const auto named = subject == "<>" ? "<" + fileName + ">" : subject;
    const auto labelled = label.isNotEmpty() ? " rdfs:label \"" + label + "\" ;" : juce::String();
    return folder.createDirectory() && folder.getChildFile ("manifest.ttl").replaceWithText (prefixes + named + " a pset:Preset ; lv2:appliesTo <" + uri + "> ; rdfs:seeAlso <" + fileName + "> .\n") && folder.getChildFile (fileName).replaceWithText (prefixes + subject + " a pset:Preset ; lv2:appliesTo <" + uri + "> ;" + labelled + "\n" + "    state:state [ <" + uri + ":StateString> \"" + state.toBase64Encoding() + "\" ] .\n");
}
