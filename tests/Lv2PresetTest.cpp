// Guards the LV2 preset bundle as an LV2 host reads it, through lilv itself:
// every factory kit must be a preset of the plug-in, with the kit's name as
// its label and, in the state property JUCE's wrapper restores, exactly the
// kit preset's state block the plug-in makes for that kit; and no preset
// but the kits (no second "Default" that does nothing).
#include <gtest/gtest.h>

#include "Lv2World.h"
#include "RenderHelpers.h"
#include "State/Kits.h"

#include <lilv/lilv.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>

TEST (Lv2Presets, EveryKitIsAPresetHoldingTheKitsStateBlock)
{
    Lv2World lv2;
    auto* uri = lilv_new_uri (lv2.world, TAMBORIX_LV2_URI);
    const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (lv2.world), uri);
    ASSERT_NE (plugin, nullptr);

    // Each preset's label and state, as lilv reads them.
    std::map<juce::String, juce::String> states;
    std::map<juce::String, int> labels;
    auto* presetClass = lilv_new_uri (lv2.world, LV2_PRESETS__Preset);
    auto* presets = lilv_plugin_get_related (plugin, presetClass);
    LILV_FOREACH (nodes, i, presets)
    {
        const auto* preset = lilv_nodes_get (presets, i);
        lilv_world_load_resource (lv2.world, preset);
        auto* statePredicate = lilv_new_uri (lv2.world, LV2_STATE__state);
        auto* state = lilv_world_get (lv2.world, preset, statePredicate, nullptr);
        lilv_node_free (statePredicate);
        ++labels[lv2.get (preset, LILV_NS_RDFS "label")];
        if (const auto text = state != nullptr ? lv2.get (state, TAMBORIX_LV2_URI ":StateString") : juce::String(); text.isNotEmpty())
            states[lv2.get (preset, LILV_NS_RDFS "label")] = text;
        lilv_node_free (state);
    }
    lilv_nodes_free (presets);
    lilv_node_free (presetClass);
    lilv_node_free (uri);

    auto processor = RenderHelpers::makeProcessor();
    auto& tree = processor->getApvts();
    EXPECT_EQ (labels.size(), Kits::factoryKits (tree).size());
    for (const auto& kit : Kits::factoryKits (tree))
    {
        SCOPED_TRACE (kit.name);
        ASSERT_EQ (states.count (kit.name), 1u);
        EXPECT_EQ (labels[kit.name], 1);

        juce::MemoryBlock expected, read;
        processor->getKitPresetInformation (kit, expected);
        ASSERT_TRUE (read.fromBase64Encoding (states[kit.name]));
        EXPECT_EQ (read, expected);

        // And a fresh instance restored from it holds the kit.
        auto restored = RenderHelpers::makeProcessor();
        restored->setStateInformation (read.getData(), (int) read.getSize());
        EXPECT_TRUE (Kits::matches (kit, restored->getApvts()));
    }
}
