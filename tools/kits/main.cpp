// tamborix-kit-presets: the factory kits as the hosts' own presets, made
// from the kits compiled into the plug-in (there is no second copy of one):
//
//   tamborix-kit-presets --lv2 BUNDLE.lv2 --vst3 FOLDER
//
// LV2: a preset bundle (manifest.ttl and one .ttl per kit) whose presets
// apply to the plug-in's URI and hold the kit's whole state block, base64,
// in the state property JUCE's LV2 wrapper restores. VST3: one .vstpreset
// per kit, written by the VST3 SDK's preset-file code. Each state block is
// the one the plug-in itself saves with the kit chosen, marked as a kit
// preset: a host that loads it changes the live sound alone.
#include "PluginProcessor.h"
#include "ProgramInfo.h"
#include "QuietConsole.h"
#include "State/Kits.h"
#include "Vst3PresetFile.h"

#include <iostream>

namespace
{
    struct KitPreset
    {
        Kit kit;
        juce::MemoryBlock state;
    };

    std::vector<KitPreset> factoryPresets()
    {
        QuietConsole quiet;
        std::vector<KitPreset> presets;
        TamborixAudioProcessor processor;
        for (auto& kit : Kits::factoryKits (processor.getApvts()))
        {
            presets.push_back ({ kit, {} });
            processor.getKitPresetInformation (kit, presets.back().state);
        }
        return presets;
    }

    juce::String turtleString (const juce::String& text)
    {
        return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
    }

    const juce::String pluginUri (JucePlugin_LV2URI);
    juce::String presetUri (const Kit& kit) { return pluginUri + "/kits/" + Kits::slugOf (kit.name); }

    const char* prefixes = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                           "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                           "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n";

    bool writeText (const juce::File& file, const juce::String& text)
    {
        if (file.replaceWithText (text, false, false, "\n"))
            return true;
        std::cerr << "tamborix-kit-presets: cannot write " << file.getFullPathName() << "\n";
        return false;
    }

    bool writeLv2 (const std::vector<KitPreset>& presets, const juce::File& bundle)
    {
        bundle.deleteRecursively();
        if (! bundle.createDirectory())
        {
            std::cerr << "tamborix-kit-presets: cannot make " << bundle.getFullPathName() << "\n";
            return false;
        }

        // The state property, described so a validator knows it (JUCE's
        // wrapper reads it; its value is JUCE's base64 of the state block).
        juce::String manifest (prefixes);
        manifest << "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n\n"
                 << "<" << pluginUri << ":StateString>\n"
                 << "    a rdf:Property ;\n"
                 << "    rdfs:label \"Tamborix state\" ;\n"
                 << "    rdfs:comment \"The plug-in's whole state block, base64 as JUCE writes it.\" .\n\n";
        for (const auto& [kit, state] : presets)
        {
            const auto ttl = Kits::slugOf (kit.name) + ".ttl";
            manifest << "<" << presetUri (kit) << ">\n"
                     << "    a pset:Preset ;\n"
                     << "    lv2:appliesTo <" << pluginUri << "> ;\n"
                     << "    rdfs:seeAlso <" << ttl << "> .\n\n";

            juce::String preset (prefixes);
            preset << "<" << presetUri (kit) << ">\n"
                   << "    a pset:Preset ;\n"
                   << "    lv2:appliesTo <" << pluginUri << "> ;\n"
                   << "    rdfs:label " << turtleString (kit.name) << " ;\n"
                   << "    rdfs:comment " << turtleString (kit.description) << " ;\n"
                   << "    state:state [\n"
                   << "        <" << pluginUri << ":StateString> " << turtleString (state.toBase64Encoding()) << "\n"
                   << "    ] .\n";
            if (! writeText (bundle.getChildFile (ttl), preset))
                return false;
        }
        return writeText (bundle.getChildFile ("manifest.ttl"), manifest);
    }

    bool writeVst3 (const std::vector<KitPreset>& presets, const juce::File& folder)
    {
        if (! folder.createDirectory())
        {
            std::cerr << "tamborix-kit-presets: cannot make " << folder.getFullPathName() << "\n";
            return false;
        }

        // The class of JUCE's VST3 component for this plug-in.
        const std::uint32_t componentClass[4] = { 0xABCDEF01, 0x9182FAEB, JucePlugin_ManufacturerCode, JucePlugin_PluginCode };
        for (const auto& [kit, state] : presets)
        {
            const auto file = folder.getChildFile (kit.name + ".vstpreset");
            if (! writeVst3Preset (file.getFullPathName().toStdString(), componentClass, state.getData(), state.getSize()))
            {
                std::cerr << "tamborix-kit-presets: cannot write " << file.getFullPathName() << "\n";
                return false;
            }
        }
        return true;
    }
} // namespace

int main (int argc, char** argv)
{
    const char* usage = "usage: tamborix-kit-presets [--lv2 BUNDLE.lv2] [--vst3 FOLDER]\n"
                        "Writes the factory kits as an LV2 preset bundle and as VST3 preset files.\n";
    if (const auto answered = answerHelpOrVersion (argc, argv, "tamborix-kit-presets", usage))
        return *answered;

    juce::ScopedJuceInitialiser_GUI juce;

    juce::File lv2, vst3;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]);
        const auto path = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[i + 1]));
        if (option == "--lv2")
            lv2 = path;
        else if (option == "--vst3")
            vst3 = path;
        else
            lv2 = vst3 = juce::File(); // unknown: the usage below
    }
    if (argc < 3 || argc % 2 == 0 || (lv2 == juce::File() && vst3 == juce::File()))
    {
        std::cerr << usage;
        return 2;
    }

    const auto presets = factoryPresets();
    if (lv2 != juce::File() && ! writeLv2 (presets, lv2))
        return 1;
    if (vst3 != juce::File() && ! writeVst3 (presets, vst3))
        return 1;
    return 0;
}
