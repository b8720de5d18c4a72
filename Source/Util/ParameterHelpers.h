#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Util/ParameterText.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// Building blocks for the parameter groups: one row of a group's table, and
// the lookup its getters do. Every group lists its rows in host order.
namespace ParameterHelpers
{
    using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

    // The parameters that make the sound (the drums', the global effects',
    // the pans and velocity amounts): what a kit, A or B hold. The
    // sequencer's (their IDs start with "PATTERN") play the sound and are no
    // part of it.
    inline bool isSoundParameter (const juce::String& id) { return ! id.startsWith ("PATTERN"); }

    // Those of the tree, in host order.
    inline std::vector<juce::RangedAudioParameter*> soundParametersOf (juce::AudioProcessorValueTreeState& tree)
    {
        std::vector<juce::RangedAudioParameter*> found;
        for (auto* parameter : tree.processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && isSoundParameter (ranged->getParameterID()))
                found.push_back (ranged);
        return found;
    }

    struct Row
    {
        const char* id;
        const char* name;
        bool isInt;
        float min;
        float max;
        float step;         // the range's interval; int rows move in steps of 1
        float skew;         // 1 is linear; below 1 gives the low end more travel
        float defaultValue; // in the parameter's own units
    };

    // Every ParameterID carries version hint 1. A skew of 1 builds the range
    // without one; others get the skew with symmetric skew off. The value
    // reads as text with its unit (see ParameterText); text that cannot be
    // read gives the default.
    inline std::unique_ptr<juce::RangedAudioParameter> makeParameter (const Row& row)
    {
        const juce::ParameterID id { row.id, 1 };
        const auto unit = ParameterText::unitOf (row.id);
        const auto step = row.step;
        const auto fallback = row.defaultValue;

        if (row.isInt)
            return std::make_unique<juce::AudioParameterInt> (id, row.name,
                                                              static_cast<int> (row.min),
                                                              static_cast<int> (row.max),
                                                              static_cast<int> (row.defaultValue),
                                                              juce::AudioParameterIntAttributes()
                                                                  .withStringFromValueFunction ([unit] (int value, int)
                                                                                                {
                                                                                                    return ParameterText::toText (unit, static_cast<float> (value), 1.0f);
                                                                                                })
                                                                  .withValueFromStringFunction ([unit, fallback] (const juce::String& text)
                                                                                                {
                                                                                                    return juce::roundToInt (ParameterText::fromText (unit, text).value_or (fallback));
                                                                                                }));

        auto range = row.skew == 1.0f ? juce::NormalisableRange<float> (row.min, row.max, row.step)
                                      : juce::NormalisableRange<float> (row.min, row.max, row.step, row.skew, false);
        return std::make_unique<juce::AudioParameterFloat> (id, row.name, range, row.defaultValue,
                                                            juce::AudioParameterFloatAttributes()
                                                                .withStringFromValueFunction ([unit, step] (float value, int)
                                                                                              {
                                                                                                  return ParameterText::toText (unit, value, step);
                                                                                              })
                                                                .withValueFromStringFunction ([unit, fallback] (const juce::String& text)
                                                                                              {
                                                                                                  return ParameterText::fromText (unit, text).value_or (fallback);
                                                                                              }));
    }

    template <typename Rows>
    ParameterList makeParameters (const Rows& rows)
    {
        ParameterList list;
        list.reserve (std::size (rows));

        for (const auto& row : rows)
            list.push_back (makeParameter (row));

        return list;
    }

    // The atomic values of a group's parameters, looked up by ID once, when the
    // group is built; reading one is then a single atomic load, safe on the
    // audio thread. Indexed in the order of the group's rows.
    template <size_t size>
    class Values
    {
    public:
        Values (juce::AudioProcessorValueTreeState& tree, const Row (&rows)[size])
        {
            for (size_t i = 0; i < size; ++i)
            {
                values[i] = tree.getRawParameterValue (rows[i].id);
                jassert (values[i] != nullptr);
            }
        }

        template <typename Index>
        float operator[] (Index index) const noexcept
        {
            return values[static_cast<size_t> (index)]->load();
        }

        // Int parameters always hold whole numbers, so truncation is exact.
        template <typename Index>
        int getInt (Index index) const noexcept
        {
            return static_cast<int> ((*this)[index]);
        }

    private:
        std::array<std::atomic<float>*, size> values {};
    };
} // namespace ParameterHelpers
