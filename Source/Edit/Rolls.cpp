#include "Edit/Rolls.h"

#include "Util/FM/FMSignal.h"

namespace
{
    // The designed ranges, in the tree's order. Each starts from the span
    // the sixteen factory kits use (values a person chose by ear), widened
    // where a wider span still gave a drum of its kind and narrowed where
    // the ends of a knob's range make a drum that is no longer one: a kick
    // whose decay is a click, a snare tuned into a tom or drowned in its
    // room, a hi-hat without its noise, a wood block filtered dull. Echoes,
    // resonance and drive are held low enough that a roll rarely lifts the
    // mix above full scale; the global saturation is left out, as its dry
    // and wet add up to a louder mix (up to 2 dB at the middle).
    // `tamborix-render --roll-statistics` checks every range over a
    // thousand rolls: every rolled drum heard, the demo unclipped, rolls
    // apart from each other at "wild".
    const std::vector<Rolls::Range> designedRanges {
        { "KICK_DECAY", 0.12f, 0.6f },
        { "KICK_SHAPE", 1.4f, 2.5f },
        { "KICK_DRIVE", 1.0f, 5.0f },
        { "KICK_NOISE", 0.0f, 0.12f },
        { "KICK_NOTE", 25.0f, 36.0f },
        { "KICK_IMPACT", 0.01f, 0.3f },
        { "KICK_FM", 0.04f, 1.0f },
        { "SNARE_DECAY", 0.06f, 0.3f },
        { "SNARE_SHAPE", 1.0f, 2.2f },
        { "SNARE_DRIVE", 1.0f, 4.0f },
        { "SNARE_NOISE", 0.005f, 0.2f },
        { "SNARE_REVERB", 0.0f, 0.4f },
        { "SNARE_REVERB_SIZE", 0.2f, 0.8f },
        { "SNARE_GATE_THRESHOLD", -50.0f, -38.0f },
        { "SNARE_NOTE", 42.0f, 48.0f },
        { "SNARE_IMPACT", 0.002f, 0.25f },
        { "SNARE_FM", 0.2f, 1.0f },
        { "HIHAT_DECAY", 0.02f, 0.3f },
        { "HIHAT_SHAPE", 1.2f, 4.0f },
        { "HIHAT_DRIVE", 1.0f, 5.0f },
        { "HIHAT_NOISE", 0.5f, 1.0f },
        { "HIHAT_DELAY", 0.0f, 0.25f },
        { "HIHAT_DELAY_LEVEL", 0.0f, 0.15f },
        { "HIHAT_DELAY_FEEDBACK", 0.0f, 4.0f },
        { "WOOD_DECAY", 0.04f, 0.3f },
        { "WOOD_SHAPE", 1.0f, 2.0f },
        { "WOOD_CUTOFF", 2000.0f, 7500.0f },
        { "WOOD_FM_RATIO_M1", 2.5f, 15.5f },
        { "WOOD_FM_RATIO_M2", 0.5f, 7.5f },
        { "WOOD_REVERB", 0.0f, 0.6f },
        { "WOOD_REVERB_SIZE", 0.2f, 0.75f },
        { "WOOD_NOTE", 60.0f, 72.0f },
        { "GLOBAL_DELAY", 0.0f, 0.4f },
        { "GLOBAL_DELAY_LEVEL", 0.0f, 0.08f },
        { "GLOBAL_DELAY_FEEDBACK", 0.0f, 4.0f },
        { "GLOBAL_CUTOFF", 5000.0f, 20000.0f },
        { "GLOBAL_RES", 0.0f, 0.15f },
        { "KICK_LOW_CUT", 9.0f, 30.0f },
        { "WOOD_LOW_CUT", 15.0f, 30.0f },
        // The timbre settings: a kick's body anywhere from off to 60 Hz, a
        // start up to an octave above its note and a click up to half; a
        // snare's wires up to bright; a hat from dark to as bright as it
        // goes; a wood block from a click to its old 50 ms attack, lifted
        // up to a clave's range, with at least some of its body.
        { "KICK_BODY", 29.0f, 60.0f }, // 29: off
        { "KICK_START", 0.0f, 12.0f },
        { "KICK_CLICK", 0.0f, 0.5f },
        { "SNARE_TONE", 0.0f, 0.7f },
        { "HIHAT_TONE", 0.3f, 1.0f },
        { "WOOD_ATTACK", 0.0005f, 0.05f },
        { "WOOD_PITCH", 0.0f, 18.0f },
        { "WOOD_BODY", 0.3f, 1.0f },
        // The later drums: a clap of two to five hands in a small room, an
        // open hat that stays open, toms that stay toms (not a kick's low
        // boom nor a conga's high knock) and a cymbal of four partials or
        // more (two are a cowbell, another kind of drum).
        { "CLAP_BURSTS", 2.0f, 5.0f },
        { "CLAP_SPREAD", 0.004f, 0.018f },
        { "CLAP_BAND", 700.0f, 2200.0f },
        { "CLAP_TAIL", 0.04f, 0.3f },
        { "CLAP_ROOM", 0.0f, 0.6f },
        { "OPENHAT_DECAY", 0.3f, 0.9f },
        { "OPENHAT_SHAPE", 1.2f, 3.0f },
        { "OPENHAT_DRIVE", 1.0f, 4.0f },
        { "OPENHAT_NOISE", 0.5f, 1.0f },
        { "OPENHAT_DELAY", 0.0f, 0.25f },
        { "OPENHAT_DELAY_LEVEL", 0.0f, 0.15f },
        { "OPENHAT_DELAY_FEEDBACK", 0.0f, 4.0f },
        { "OPENHAT_TONE", 0.3f, 1.0f },
        { "TOM_PITCH", 90.0f, 180.0f },
        { "TOM_SPREAD", 1.25f, 1.7f },
        { "TOM_DECAY", 0.07f, 0.35f },
        { "TOM_BEND", 0.0f, 0.8f },
        { "TOM_NOISE", 0.0f, 0.4f },
        { "CYMBAL_PARTIALS", 4.0f, 6.0f },
        { "CYMBAL_TUNE", 0.8f, 1.4f },
        { "CYMBAL_DECAY", 0.2f, 2.5f },
        { "CYMBAL_TONE", 0.2f, 1.0f },
    };

    // The drum (0 to 7) a setting belongs to, or -1 for the global effects.
    int drumOf (const juce::String& id)
    {
        for (size_t drum = 0; drum < PlayerSetup::numDrums; ++drum)
            if (DrumSettings::prefixOf (drum) == id.upToFirstOccurrenceOf ("_", true, false))
                return (int) drum;
        return -1;
    }

    bool inScope (const juce::String& id, Rolls::Scope scope)
    {
        return scope == Rolls::Scope::kit || drumOf (id) == static_cast<int> (scope) - 1;
    }
} // namespace

juce::String Rolls::nameOf (Scope scope)
{
    return scope == Scope::kit ? juce::String ("kit") : juce::String (PlayerSetup::drumNames[static_cast<size_t> (scope) - 1]);
}

std::optional<Rolls::Scope> Rolls::scopeNamed (const juce::String& name)
{
    for (auto scope : allScopes)
        if (nameOf (scope) == name)
            return scope;
    return {};
}

const std::vector<Rolls::Range>& Rolls::ranges() { return designedRanges; }

juce::StringArray Rolls::idsOf (Scope scope)
{
    juce::StringArray ids;
    for (const auto& range : designedRanges)
        if (inScope (range.id, scope))
            ids.add (range.id);
    return ids;
}

juce::String Rolls::stepName (Scope scope)
{
    return scope == Scope::kit ? juce::String ("roll kit") : "roll " + DrumSettings::displayName (static_cast<size_t> (scope) - 1);
}

DrumSettings::Values Rolls::rolled (juce::AudioProcessorValueTreeState& tree, const DrumSettings::Values& from,
                                    Scope scope, float amount, const Locks& locks, juce::int64 seed)
{
    const auto a = juce::jlimit (0.0f, 1.0f, std::isfinite (amount) ? amount : defaultAmount);
    juce::Random chance (FMSignal::spreadSeed (seed));
    DrumSettings::Values values;
    for (const auto& range : designedRanges)
    {
        if (! inScope (range.id, scope))
            continue;

        // Drawn for a locked drum too, so a lock changes nothing else a
        // seed gives.
        const auto where = chance.nextFloat();
        const auto drum = drumOf (range.id);
        if (scope == Scope::kit && drum >= 0 && locks[(size_t) drum])
            continue;

        // Normalised, where the knob's own skew spreads the range as the
        // ear does.
        auto* parameter = tree.getParameter (range.id);
        const auto start = from.count (range.id) != 0 ? from.at (range.id) : parameter->convertFrom0to1 (parameter->getDefaultValue());
        const auto startNormalised = parameter->convertTo0to1 (start);
        const auto low = parameter->convertTo0to1 (range.low), high = parameter->convertTo0to1 (range.high);
        const auto target = low + where * (high - low);
        values[range.id] = parameter->convertFrom0to1 (startNormalised + a * (target - startNormalised));
    }
    return values;
}

Rolls::Rolls (juce::AudioProcessorValueTreeState& parameterTree, EditHistory& editHistory)
    : tree (parameterTree)
    , history (editHistory)
{
}

void Rolls::setAmount (float newAmount) { amount = std::isfinite (newAmount) ? juce::jlimit (0.0f, 1.0f, newAmount) : defaultAmount; }
float Rolls::getAmount() const { return amount; }
void Rolls::setLocked (size_t drum, bool isLockedNow) { locked[drum] = isLockedNow; }
bool Rolls::isLocked (size_t drum) const { return locked[drum]; }

Rolls::Locks Rolls::getLocks() const
{
    Locks locks {};
    for (size_t drum = 0; drum < locks.size(); ++drum)
        locks[drum] = locked[drum];
    return locks;
}

DrumSettings::Values Rolls::currentOf (Scope scope) const
{
    DrumSettings::Values values;
    for (const auto& id : idsOf (scope))
    {
        auto* parameter = tree.getParameter (id);
        values[id] = parameter->convertFrom0to1 (parameter->getValue());
    }
    return values;
}

void Rolls::roll (Scope scope, juce::int64 seed) { rollFrom (scope, currentOf (scope), seed, stepName (scope)); }

bool Rolls::rollAgain (juce::int64 seed)
{
    if (! last)
        return false;

    // Untouched since (no knob, undo or kit has moved it): the new draw
    // takes the old one's place.
    const auto untouched = currentOf (last->scope) == last->result;
    rollFrom (last->scope, untouched ? last->start : currentOf (last->scope), seed, stepName (last->scope) + " again");
    return true;
}

void Rolls::rollFrom (Scope scope, const DrumSettings::Values& from, juce::int64 seed, const juce::String& name)
{
    const auto values = rolled (tree, from, scope, amount, getLocks(), seed);
    const auto ids = idsOf (scope);
    history.record (name, EditHistory::Scope { { ids.begin(), ids.end() }, false, false }, [&]
                    {
                        DrumSettings::apply (values, tree);
                    });
    last = LastRoll { scope, from, currentOf (scope) };
}

void Rolls::writeTo (juce::ValueTree& state) const
{
    if (amount != defaultAmount)
        state.setProperty (amountProperty, amount.load(), nullptr);
    else
        state.removeProperty (amountProperty, nullptr);

    juce::StringArray names;
    for (size_t drum = 0; drum < PlayerSetup::numDrums; ++drum)
        if (locked[drum])
            names.add (PlayerSetup::drumNames[drum]);
    if (! names.isEmpty())
        state.setProperty (locksProperty, names.joinIntoString (" "), nullptr);
    else
        state.removeProperty (locksProperty, nullptr);
}

void Rolls::readFrom (const juce::ValueTree& state)
{
    const auto amountText = state.getProperty (amountProperty).toString();
    const auto isNumber = amountText.isNotEmpty() && amountText.containsOnly ("0123456789.eE+-");
    setAmount (isNumber ? amountText.getFloatValue() : defaultAmount);

    const auto names = juce::StringArray::fromTokens (state.getProperty (locksProperty).toString(), " ", "");
    for (size_t drum = 0; drum < PlayerSetup::numDrums; ++drum)
        locked[drum] = names.contains (PlayerSetup::drumNames[drum]);
}
