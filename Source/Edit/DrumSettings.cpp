/*
 * Carries one drum's settings between the live parameters, a kit and clipboard text. Every route
 * goes through a map from parameter ID to a value in the parameter's own units: inKit(), current()
 * and fromText() build such maps, and apply() writes one into the tree. The index of a drum picks
 * its ID prefix, and the prefix picks its parameters, so no list of IDs is kept per drum.
 * takeFromKit() and paste() wrap apply() in a history step, while a direct call of apply() records
 * nothing.
 */
#include "Edit/DrumSettings.h"

#include "Edit/SoundSlots.h"
#include "State/PlayerSetup.h"
#include "State/StateChecks.h"

namespace
{
    // The ID prefix of each drum's parameters, kick to cymbal.
    constexpr const char* prefixes[PlayerSetup::numDrums] = { "KICK_", "SNARE_", "HIHAT_", "WOOD_", "CLAP_", "OPENHAT_", "TOM_", "CYMBAL_" };
    // In the same order as the prefixes above; both are read with the same index, unchecked, so a
    // drum must be below numDrums.
    constexpr const char* displayNames[PlayerSetup::numDrums] = { "Kick", "Snare", "Hi-Hat", "Wood Block", "Clap", "Open Hat", "Toms", "Cymbal" };

    // The attribute that names the drum in clipboard text.
    constexpr const char* drumAttribute = "drum";

    // Clipboard text larger than this is no drum (one is about 1 kB).
    constexpr int largestText = 1 << 16;

    // No prefix is the beginning of another ("OPENHAT_" does not start with "HIHAT_"), so a
    // parameter belongs to at most one drum. A new prefix must keep that true.
    std::vector<juce::RangedAudioParameter*> parametersOfDrum (size_t drum, juce::AudioProcessorValueTreeState& tree)
    {
        std::vector<juce::RangedAudioParameter*> found;
        for (auto* parameter : SoundSlots::parametersOf (tree))
            if (parameter->getParameterID().startsWith (prefixes[drum]))
                found.push_back (parameter);
        return found;
    }

    // Maps the host's 0..1 position to the parameter's range: on a linear range of 0 to 30, 0.5
    // becomes 15.
    float ownUnits (const juce::RangedAudioParameter& parameter, float normalised) { return parameter.convertFrom0to1 (normalised); }
} // namespace

namespace DrumSettings
{
    juce::StringArray idsOf (size_t drum, juce::AudioProcessorValueTreeState& tree)
    {
        juce::StringArray ids;
        for (auto* parameter : parametersOfDrum (drum, tree))
            ids.add (parameter->getParameterID());
        return ids;
    }

    // The result has an entry for each of the drum's parameters, with the default standing in
    // where the kit has none. Applying it therefore leaves no setting of the previous sound
    // behind.
    Values inKit (size_t drum, const Kit& kit, juce::AudioProcessorValueTreeState& tree)
    {
        Values values;
        for (auto* parameter : parametersOfDrum (drum, tree))
        {
            const auto found = kit.values.find (parameter->getParameterID());
            values[parameter->getParameterID()] = found != kit.values.end() ? found->second : ownUnits (*parameter, parameter->getDefaultValue());
        }
        return values;
    }

    Values current (size_t drum, juce::AudioProcessorValueTreeState& tree)
    {
        Values values;
        for (auto* parameter : parametersOfDrum (drum, tree))
            values[parameter->getParameterID()] = ownUnits (*parameter, parameter->getValue());
        return values;
    }

    // Parameters missing from the map are left alone, and IDs the tree lacks are ignored, because
    // the loop runs over the tree and not over the map.
    void apply (const Values& values, juce::AudioProcessorValueTreeState& tree)
    {
        for (auto* parameter : SoundSlots::parametersOf (tree))
        {
            // A NaN has to stop here: it equals nothing, so the comparison below would let it
            // through to the host.
            const auto value = values.find (parameter->getParameterID());
            if (value == values.end() || ! std::isfinite (value->second))
                continue;

            // Compared as normalised values, the form the host gets, so a parameter already in
            // place opens no gesture.
            const auto normalised = parameter->convertTo0to1 (value->second);
            if (parameter->getValue() == normalised)
                continue;
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (normalised);
            parameter->endChangeGesture();
        }
    }

    juce::String toText (size_t drum, juce::AudioProcessorValueTreeState& tree)
    {
        juce::XmlElement root (tree.state.getType().toString());
        root.setAttribute (drumAttribute, PlayerSetup::drumNames[drum]);
        for (auto* parameter : parametersOfDrum (drum, tree))
        {
            auto* param = root.createNewChildElement ("PARAM");
            param->setAttribute ("id", parameter->getParameterID());
            param->setAttribute ("value", ownUnits (*parameter, parameter->getValue()));
        }
        return root.toString();
    }

    // The checks run from cheap to specific: length before parsing, then the drum attribute, then
    // which drum it names. Snare text offered to the kick gives "the clipboard holds a snare, not
    // a kick".
    std::variant<Values, juce::String> fromText (const juce::String& text, size_t drum, juce::AudioProcessorValueTreeState& tree)
    {
        const auto notADrum = juce::String ("the clipboard holds no Tamborix drum");
        if (text.length() > largestText)
            return notADrum;

        const auto xml = StateChecks::readParameters (text, tree);
        if (xml == nullptr || ! xml->hasAttribute (drumAttribute))
            return notADrum;

        const auto kind = PlayerSetup::drumIndex (xml->getStringAttribute (drumAttribute));
        if (kind < 0)
            return notADrum;
        if ((size_t) kind != drum)
            return "the clipboard holds a " + displayName ((size_t) kind).toLowerCase() + ", not a " + displayName (drum).toLowerCase();

        auto values = inKit (drum, Kit {}, tree); // the defaults
        auto found = 0;
        for (const auto* param : xml->getChildIterator())
        {
            const auto id = param->getStringAttribute ("id");
            // Looked up with count() first, since values[id] would insert an unknown ID, and
            // apply() could then change another drum's parameter.
            if (values.count (id) != 0 && param->hasAttribute ("value"))
            {
                values[id] = static_cast<float> (param->getDoubleAttribute ("value"));
                ++found;
            }
        }
        // Without this, text with no usable setting would reset the whole drum to its defaults.
        if (found == 0)
            return "the clipboard holds no " + displayName (drum).toLowerCase() + " settings";
        return values;
    }

    namespace
    {
        EditHistory::Scope scopeOf (size_t drum, juce::AudioProcessorValueTreeState& tree)
        {
            const auto ids = idsOf (drum, tree);
            return { { ids.begin(), ids.end() }, false, false };
        }
    } // namespace

    void takeFromKit (size_t drum, const Kit& kit, juce::AudioProcessorValueTreeState& tree, EditHistory& history)
    {
        // Read before the step opens. The lambda may capture by reference because record() runs it
        // before returning.
        const auto values = inKit (drum, kit, tree);
        history.record (displayName (drum) + " from " + kit.name, scopeOf (drum, tree), [&]
                        {
                            apply (values, tree);
                        });
    }

    juce::String paste (size_t drum, const juce::String& text, juce::AudioProcessorValueTreeState& tree, EditHistory& history)
    {
        const auto read = fromText (text, drum, tree);
        // A refusal returns before the history is touched, so it neither adds a step nor clears
        // what can be redone.
        if (const auto* refusal = std::get_if<juce::String> (&read))
            return *refusal;

        history.record ("paste " + displayName (drum), scopeOf (drum, tree), [&]
                        {
                            apply (std::get<Values> (read), tree);
                        });
        return {};
    }

    juce::String prefixOf (size_t drum) { return prefixes[drum]; }
    juce::String displayName (size_t drum) { return displayNames[drum]; }
} // namespace DrumSettings
