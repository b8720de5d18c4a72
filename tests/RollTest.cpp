// Guards the new sounds a person makes in a click: a drum taken from another
// kit or pasted from another instance changes that drum alone (its sound,
// level, pan and velocity) and refuses text that is not a drum of its kind;
// a roll stays in its designed ranges, moves little at a small amount,
// never touches a level, a pan, a velocity amount or a locked drum, repeats
// for a seed, and "Again" draws anew from where the last roll started.
#include <gtest/gtest.h>

#include <set>

#include "Edit/DrumSettings.h"
#include "RenderHelpers.h"
#include "RollStatistics.h"
#include "State/StateChecks.h"

using namespace RenderHelpers;

namespace
{
    std::map<juce::String, float> normalisedValues (TamborixAudioProcessor& processor)
    {
        std::map<juce::String, float> values;
        for (auto* p : SoundSlots::parametersOf (processor.getApvts()))
            values[p->getParameterID()] = p->getValue();
        return values;
    }

    Kit factoryKit (TamborixAudioProcessor& processor, const juce::String& name)
    {
        for (auto& kit : Kits::factoryKits (processor.getApvts()))
            if (kit.name == name)
                return kit;
        throw std::runtime_error (("no kit " + name).toStdString());
    }

    // A drum's level, pan or velocity amount, or the global saturation
    // (whose dry and wet add up to a louder mix): the person's balance.
    bool isBalance (const juce::String& id)
    {
        return (id.endsWith ("_LEVEL") && ! id.contains ("DELAY")) || id.endsWith ("_PAN") || id.endsWith ("_VELOCITY");
    }

    // How far one interval of the parameter's range reaches, normalised,
    // around a normalised value (a skewed range's steps differ in size).
    float stepAt (juce::RangedAudioParameter& parameter, float normalised)
    {
        const auto& range = parameter.getNormalisableRange();
        const auto v = range.convertFrom0to1 (normalised);
        return std::max (std::abs (range.convertTo0to1 (juce::jlimit (range.start, range.end, v + range.interval)) - normalised),
                         std::abs (range.convertTo0to1 (juce::jlimit (range.start, range.end, v - range.interval)) - normalised));
    }

    // The IDs whose values differ between two snapshots.
    std::set<juce::String> changed (const std::map<juce::String, float>& a, const std::map<juce::String, float>& b)
    {
        std::set<juce::String> ids;
        for (const auto& [id, value] : a)
            if (b.at (id) != value)
                ids.insert (id);
        return ids;
    }
} // namespace

// Each drum, the eight, from each of three kits into a fourth: exactly that
// drum's parameters take the kit's values, nothing else moves (the open
// hat's never the hi-hat's), and it is one step that undo takes back whole.
TEST (DrumSettings, ADrumFromAnotherKitChangesThatDrumAloneInOneStep)
{
    for (const auto* into : { "Dry Funk", "Default" })
        for (const auto* from : { "Techno", "Woodshop", "Dub Echoes" })
            for (size_t drum = 0; drum < PlayerSetup::numDrums; ++drum)
            {
                SCOPED_TRACE (juce::String (from) + " " + PlayerSetup::drumNames[drum] + " into " + into);
                auto processor = makeProcessor();
                auto& tree = processor->getApvts();
                Kits::apply (factoryKit (*processor, into), tree);
                const auto before = normalisedValues (*processor);
                const auto kit = factoryKit (*processor, from);

                DrumSettings::takeFromKit (drum, kit, tree, processor->getHistory());
                const auto after = normalisedValues (*processor);

                const auto ids = DrumSettings::idsOf (drum, tree);
                for (const auto& [id, value] : after)
                {
                    auto* parameter = tree.getParameter (id);
                    if (ids.contains (id))
                        EXPECT_FLOAT_EQ (value, parameter->convertTo0to1 (kit.values.at (id))) << id;
                    else
                        EXPECT_EQ (value, before.at (id)) << id;
                }
                // Sound, level, pan and velocity amount all belong to the drum.
                for (const auto* part : { "_LEVEL", "_PAN", "_VELOCITY" })
                    EXPECT_TRUE (ids.contains (DrumSettings::prefixOf (drum) + juce::String (part).substring (1))) << part;

                EXPECT_EQ (processor->getHistory().getNumUndoable(), changed (before, after).empty() ? 0 : 1);
                EXPECT_EQ (processor->getHistory().getUndoName(), changed (before, after).empty() ? juce::String() : DrumSettings::displayName (drum) + " from " + from);
                processor->getHistory().undo();
                EXPECT_EQ (normalisedValues (*processor), before);
            }
}

// The clipboard's text carries a drum from one instance to another whole;
// text that is not a drum of the same kind is refused with a reason and
// changes nothing, however it is broken.
TEST (DrumSettings, CopyAndPasteCarryADrumBetweenInstancesAndRefuseEverythingElse)
{
    auto source = makeProcessor (1);
    auto target = makeProcessor (2);
    Kits::apply (factoryKit (*source, "Techno"), source->getApvts());
    Kits::apply (factoryKit (*target, "Soft Room"), target->getApvts());
    setParameter (*source, "SNARE_PAN", -0.4f);
    setParameter (*source, "SNARE_VELOCITY", 0.65f);

    const auto text = DrumSettings::toText (1, source->getApvts());
    const auto before = normalisedValues (*target);
    EXPECT_EQ (DrumSettings::paste (1, text, target->getApvts(), target->getHistory()), "");
    const auto sourceValues = normalisedValues (*source);
    const auto after = normalisedValues (*target);
    for (const auto& [id, value] : after)
        EXPECT_EQ (value, id.startsWith ("SNARE_") ? sourceValues.at (id) : before.at (id)) << id;
    EXPECT_EQ (target->getHistory().getUndoName(), "paste Snare");

    // A later drum the same way: the open hat, not the hi-hat.
    setParameter (*source, "OPENHAT_DECAY", 0.77f);
    const auto beforeHat = normalisedValues (*target);
    EXPECT_EQ (DrumSettings::paste (5, DrumSettings::toText (5, source->getApvts()), target->getApvts(), target->getHistory()), "");
    const auto afterHat = normalisedValues (*target);
    const auto sourceNow = normalisedValues (*source);
    for (const auto& [id, value] : afterHat)
        EXPECT_EQ (value, id.startsWith ("OPENHAT_") ? sourceNow.at (id) : beforeHat.at (id)) << id;
    EXPECT_EQ (target->getHistory().getUndoName(), "paste Open Hat");

    const auto kickText = DrumSettings::toText (0, source->getApvts());
    const auto kitText = Kits::toText ("Mine", {}, source->getApvts());
    const std::vector<std::pair<juce::String, juce::String>> refused {
        { "", "the clipboard holds no Tamborix drum" },
        { "some words from an e-mail", "the clipboard holds no Tamborix drum" },
        { kickText, "the clipboard holds a kick, not a snare" },
        { kitText, "the clipboard holds no Tamborix drum" },
        { "<Parameters drum=\"snare\"/>", "the clipboard holds no snare settings" },
        { "<Parameters drum=\"snare\"><PARAM id=\"KICK_DECAY\" value=\"0.5\"/></Parameters>", "the clipboard holds no snare settings" },
        { "<Parameters drum=\"cowbell\"><PARAM id=\"SNARE_DECAY\" value=\"0.2\"/></Parameters>", "the clipboard holds no Tamborix drum" },
        { "<parameters drum=\"snare\"><PARAM id=\"SNARE_DECAY\" value=\"0.2\"/></parameters>", "the clipboard holds no Tamborix drum" },
        { "<Parameters drum=\"snare\"><PARAM id=\"SNARE_DECAY\" value=\"0.2\"", "the clipboard holds no Tamborix drum" },
        { "<1a drum=\"snare\">", "the clipboard holds no Tamborix drum" },
        { text.replace ("Parameters", "Parameters x=\"" + juce::String::repeatedString ("y", 70000) + "\""), "the clipboard holds no Tamborix drum" },
    };
    for (const auto& [clipboard, reason] : refused)
    {
        SCOPED_TRACE (clipboard.substring (0, 80));
        const auto steps = target->getHistory().getNumUndoable();
        const auto now = normalisedValues (*target);
        EXPECT_EQ (DrumSettings::paste (1, clipboard, target->getApvts(), target->getHistory()), reason);
        EXPECT_EQ (normalisedValues (*target), now);
        EXPECT_EQ (target->getHistory().getNumUndoable(), steps);
    }

    // A drum from a version without some settings takes their defaults; a
    // value that is not a number becomes its default, one out of range is
    // held at the range's end.
    const auto partial = DrumSettings::fromText ("<Parameters drum=\"kick\"><PARAM id=\"KICK_DECAY\" value=\"nan\"/>"
                                                 "<PARAM id=\"KICK_DRIVE\" value=\"99\"/><PARAM id=\"KICK_NOTE\" value=\"30\"/></Parameters>",
                                                 0, target->getApvts());
    ASSERT_TRUE (std::holds_alternative<DrumSettings::Values> (partial));
    const auto& values = std::get<DrumSettings::Values> (partial);
    EXPECT_FLOAT_EQ (values.at ("KICK_DECAY"), 0.25f);
    EXPECT_FLOAT_EQ (values.at ("KICK_NOTE"), 30.0f);
    EXPECT_FLOAT_EQ (values.at ("KICK_LOW_CUT"), 9.0f);
    DrumSettings::apply (values, target->getApvts());
    EXPECT_FLOAT_EQ (target->getApvts().getParameter ("KICK_DRIVE")->convertFrom0to1 (target->getApvts().getParameter ("KICK_DRIVE")->getValue()), 10.0f);
}

// Over many seeds and every scope: a roll keeps every value inside its
// parameter's designed range at amount 1 and reaches near both ends of it;
// at 0.2 it moves no setting more than a fifth of the way across; it never
// touches a level, pan, velocity amount or (in a kit roll) a locked drum,
// nor the global saturation; the same seed gives the same values.
TEST (Rolls, StayInTheirRangesMoveLittleWhenSubtleAndLeaveBalanceAndLocksAlone)
{
    auto processor = makeProcessor();
    auto& tree = processor->getApvts();
    auto& rolls = processor->getRolls();
    const auto kits = Kits::factoryKits (tree);

    std::map<juce::String, std::pair<float, float>> reached; // lowest and highest normalised position in the range
    for (const auto scope : Rolls::allScopes)
        for (const auto amount : { 1.0f, 0.2f })
            for (int seed = 0; seed < 120; ++seed)
            {
                SCOPED_TRACE (Rolls::nameOf (scope) + " amount " + juce::String (amount) + " seed " + juce::String (seed));
                Kits::apply (kits[(size_t) seed % kits.size()], tree);
                rolls.setAmount (amount);
                rolls.setLocked (1, scope == Rolls::Scope::kit && seed % 2 == 0);
                const auto before = normalisedValues (*processor);
                rolls.roll (scope, seed);
                const auto after = normalisedValues (*processor);
                const auto ids = Rolls::idsOf (scope);

                for (const auto& id : changed (before, after))
                {
                    EXPECT_TRUE (ids.contains (id)) << id << " is not the roll's";
                    EXPECT_FALSE (isBalance (id)) << id;
                    EXPECT_FALSE (rolls.isLocked (1) && id.startsWith ("SNARE_")) << id << " of the locked snare";
                }
                EXPECT_FALSE (changed (before, after).empty());

                for (const auto& range : Rolls::ranges())
                {
                    if (! ids.contains (range.id) || (rolls.isLocked (1) && juce::String (range.id).startsWith ("SNARE_")))
                        continue;
                    auto* parameter = tree.getParameter (range.id);
                    const auto low = parameter->convertTo0to1 (range.low), high = parameter->convertTo0to1 (range.high);
                    const auto value = after.at (range.id);
                    const auto step = stepAt (*parameter, value);
                    if (amount == 1.0f)
                    {
                        EXPECT_GE (value, low - step) << range.id;
                        EXPECT_LE (value, high + step) << range.id;
                        auto& [lowest, highest] = reached.try_emplace (range.id, 1.0f, 0.0f).first->second;
                        lowest = std::min (lowest, (value - low) / (high - low));
                        highest = std::max (highest, (value - low) / (high - low));
                    }
                    else
                    {
                        const auto furthest = std::max (std::abs (before.at (range.id) - low), std::abs (before.at (range.id) - high));
                        EXPECT_LE (std::abs (value - before.at (range.id)), 0.2f * furthest + step + 1.0e-4f) << range.id;
                    }
                }
            }

    // Over the rolls at 1, every setting went near both ends of its range.
    ASSERT_EQ (reached.size(), Rolls::ranges().size());
    for (const auto& [id, span] : reached)
    {
        EXPECT_LT (span.first, 0.1f) << id;
        EXPECT_GT (span.second, 0.9f) << id;
    }
    for (const auto& range : Rolls::ranges())
        EXPECT_NE (juce::String (range.id), "GLOBAL_SATURATION_LEVEL");

    // The same seed, the same values; another seed, others.
    const auto from = DrumSettings::current (0, tree);
    const Rolls::Locks none {};
    EXPECT_EQ (Rolls::rolled (tree, from, Rolls::Scope::kick, 0.7f, none, 42), Rolls::rolled (tree, from, Rolls::Scope::kick, 0.7f, none, 42));
    EXPECT_NE (Rolls::rolled (tree, from, Rolls::Scope::kick, 0.7f, none, 42), Rolls::rolled (tree, from, Rolls::Scope::kick, 0.7f, none, 43));
    // A lock changes nothing but the locked drum.
    auto unlocked = Rolls::rolled (tree, {}, Rolls::Scope::kit, 1.0f, none, 9);
    auto locked = Rolls::rolled (tree, {}, Rolls::Scope::kit, 1.0f, { false, true, false, false }, 9);
    for (const auto& [id, value] : locked)
        EXPECT_EQ (value, unlocked.at (id)) << id;
    EXPECT_EQ (locked.size() + (size_t) Rolls::idsOf (Rolls::Scope::snare).size(), unlocked.size());
}

// "Again" draws anew from where the last roll started while its result is
// untouched, and from the sound as it is once a knob has moved; each roll
// is one step of the history.
TEST (Rolls, AgainDrawsAnewFromWhereTheLastRollStarted)
{
    auto processor = makeProcessor();
    auto& tree = processor->getApvts();
    auto& rolls = processor->getRolls();
    auto& history = processor->getHistory();
    rolls.setAmount (0.2f);

    EXPECT_FALSE (rolls.rollAgain (1));
    const auto start = DrumSettings::current (2, tree);
    rolls.roll (Rolls::Scope::hiHat, 10);
    EXPECT_EQ (history.getUndoName(), "roll Hi-Hat");
    ASSERT_TRUE (rolls.rollAgain (11));
    EXPECT_EQ (history.getUndoName(), "roll Hi-Hat again");
    EXPECT_EQ (history.getNumUndoable(), 2);

    // The same as a roll of seed 11 from the start.
    auto expected = Rolls::rolled (tree, start, Rolls::Scope::hiHat, 0.2f, {}, 11);
    for (const auto& [id, value] : expected)
        EXPECT_FLOAT_EQ (DrumSettings::current (2, tree).at (id), value) << id;

    // Once a knob has moved, again starts from the sound as it is.
    setParameter (*processor, "HIHAT_DECAY", 0.3f);
    const auto touched = DrumSettings::current (2, tree);
    rolls.rollAgain (12);
    expected = Rolls::rolled (tree, touched, Rolls::Scope::hiHat, 0.2f, {}, 12);
    for (const auto& [id, value] : expected)
        EXPECT_FLOAT_EQ (DrumSettings::current (2, tree).at (id), value) << id;

    // Undo walks back through the rolls to the start.
    history.undo();
    history.undo();
    history.undo();
    EXPECT_FLOAT_EQ (DrumSettings::current (2, tree).at ("HIHAT_SHAPE"), start.at ("HIHAT_SHAPE"));
}

// The amount and the locks are kept in the state, written only when set; an
// old state has neither, and garbage in them reads as the defaults.
TEST (Rolls, AmountAndLocksSurviveTheStateAndAnOldStateHasNone)
{
    auto processor = makeProcessor();
    juce::MemoryBlock plain;
    processor->getStateInformation (plain);
    const auto plainText = StateChecks::textOfStateBlock (plain.getData(), (int) plain.getSize()).value_or ("");
    EXPECT_TRUE (plainText.contains ("KICK_DECAY"));
    EXPECT_FALSE (plainText.contains (Rolls::amountProperty));
    EXPECT_FALSE (plainText.contains (Rolls::locksProperty));

    processor->getRolls().setAmount (0.8f);
    processor->getRolls().setLocked (1, true);
    processor->getRolls().setLocked (3, true);
    juce::MemoryBlock state;
    processor->getStateInformation (state);

    auto restored = makeProcessor();
    restored->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FLOAT_EQ (restored->getRolls().getAmount(), 0.8f);
    EXPECT_EQ (restored->getRolls().getLocks(), (Rolls::Locks { false, true, false, true }));

    restored->setStateInformation (plain.getData(), (int) plain.getSize());
    EXPECT_FLOAT_EQ (restored->getRolls().getAmount(), Rolls::defaultAmount);
    EXPECT_EQ (restored->getRolls().getLocks(), (Rolls::Locks {}));

    for (const auto* amount : { "nan", "7", "-1", "soft" })
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        xml->setAttribute (Rolls::amountProperty, amount);
        xml->setAttribute (Rolls::locksProperty, "snare snare drums");
        juce::MemoryBlock broken;
        juce::AudioProcessor::copyXmlToBinary (*xml, broken);
        restored->setStateInformation (broken.getData(), (int) broken.getSize());
        const auto read = restored->getRolls().getAmount();
        EXPECT_TRUE (read >= 0.0f && read <= 1.0f) << amount;
        EXPECT_EQ (restored->getRolls().getLocks(), (Rolls::Locks { false, true, false, false }));
    }
}

// The designed ranges on the renderer's real path, for a few rolls per
// scope (the full thousand is `tamborix-render --roll-statistics 1000`):
// finite, every rolled drum audible, rolls apart from each other and, at a
// small amount, nearer their start.
TEST (Rolls, RolledDrumsAreAudibleFiniteAndApart)
{
    for (size_t drum = 0; drum < PlayerSetup::numDrums; ++drum)
    {
        const auto scope = Rolls::scopeOfDrum (drum);
        SCOPED_TRACE (Rolls::nameOf (scope));
        const auto wild = RollStatistics::measure (scope, 1.0f, 24, false);
        const auto subtle = RollStatistics::measure (scope, 0.2f, 24, false);
        for (const auto& row : { wild, subtle })
        {
            EXPECT_EQ (row.notFinite, 0);
            EXPECT_EQ (row.inaudible, 0);
            EXPECT_GT (row.quietestHitDb, -30.0);
        }
        EXPECT_GT (wild.pairFifth, 1.0);
        EXPECT_LT (subtle.startMedian, wild.startMedian);
    }
}
