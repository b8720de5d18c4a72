#pragma once

#include <juce_core/juce_core.h>

#include <lilv/lilv.h>

// A lilv world that has read the folder the built LV2 and its kits' bundle
// lie in, as an LV2 host reads its LV2_PATH.
struct Lv2World
{
    Lv2World()
    {
        auto* path = lilv_new_string (world, juce::File (TAMBORIX_LV2_PATH).getParentDirectory().getFullPathName().toRawUTF8());
        lilv_world_set_option (world, LILV_OPTION_LV2_PATH, path);
        lilv_node_free (path);
        lilv_world_load_all (world);
    }
    ~Lv2World() { lilv_world_free (world); }

    // The object of (subject, predicate), as text; empty when there is none.
    juce::String get (const LilvNode* subject, const char* predicate)
    {
        auto* p = lilv_new_uri (world, predicate);
        auto* value = lilv_world_get (world, subject, p, nullptr);
        lilv_node_free (p);
        const auto text = value != nullptr ? juce::String::fromUTF8 (lilv_node_as_string (value)) : juce::String();
        lilv_node_free (value);
        return text;
    }

    LilvWorld* world = lilv_world_new();

    JUCE_DECLARE_NON_COPYABLE (Lv2World)
};
