#pragma once

#include "Edit/DrumSettings.h"
#include "Edit/EditHistory.h"

#include <array>
#include <optional>

// New sounds by chance: a roll moves every setting of a drum, or of the
// whole kit (the eight drums and the global effects), towards a point drawn
// at random in that setting's designed range. The amount (0, "subtle", to 1,
// "wild") is how far it goes: a little from where each setting is at a small
// amount (a mutation of the sound), anywhere in the range at 1.
//
// The ranges are designed per setting so that every roll is a usable drum of
// its kind (see Rolls.cpp). Levels, pans and velocity amounts are never
// rolled: the balance is the person's. A kit roll leaves a locked drum alone.
//
// Every draw comes from the seed a roll is given, in the tree's order of the
// settings, so a seeded roll gives the same sound in the window and in the
// renderer; the window rolls with a fresh seed each time.
//
// The amount and the locks are the person's settings, kept in the saved
// state beside the parameters (each only when not its default); they belong
// to neither sound of A/B.
class Rolls
{
public:
    enum class Scope
    {
        kit,
        kick,
        snare,
        hiHat,
        wood,
        clap,
        openHat,
        tom,
        cymbal
    };

    static constexpr Scope scopeOfDrum (size_t drum) { return static_cast<Scope> (drum + 1); }
    static constexpr std::array<Scope, 1 + PlayerSetup::numDrums> allScopes { Scope::kit, Scope::kick, Scope::snare, Scope::hiHat, Scope::wood,
                                                                              Scope::clap, Scope::openHat, Scope::tom, Scope::cymbal };

    // The scope's name on the command line and in the state ("kit", or a
    // drum's short name: "kick" to "cymbal"), and back; nothing for another
    // name.
    static juce::String nameOf (Scope scope);
    static std::optional<Scope> scopeNamed (const juce::String& name);

    // Where a roll at full amount may put a setting, in its own units.
    struct Range
    {
        const char* id;
        float low, high;
    };

    // Every setting a roll moves, in the tree's order.
    static const std::vector<Range>& ranges();

    // The IDs a roll of the scope moves (a kit roll: a locked drum's too,
    // which it leaves as they are).
    static juce::StringArray idsOf (Scope scope);

    using Locks = std::array<bool, PlayerSetup::numDrums>;

    // The rolled values of the scope's settings, from the values they start
    // at (own units; a setting missing there starts at its default). Pure:
    // the same arguments give the same values.
    static DrumSettings::Values rolled (juce::AudioProcessorValueTreeState& tree, const DrumSettings::Values& from,
                                        Scope scope, float amount, const Locks& locks, juce::int64 seed);

    Rolls (juce::AudioProcessorValueTreeState& tree, EditHistory& history);

    // The amount, 0 to 1, and the drums' locks: any thread.
    static constexpr float defaultAmount = 0.5f;
    void setAmount (float amount);
    float getAmount() const;
    void setLocked (size_t drum, bool locked);
    bool isLocked (size_t drum) const;
    Locks getLocks() const;

    // Rolls the live sound with the amount and locks as they are: one step
    // of the history. Message thread.
    void roll (Scope scope, juce::int64 seed);

    // The last roll again, with another seed and today's amount: from the
    // sound it started from while its result is still untouched (another
    // draw in its place), else from the sound as it is. False when nothing
    // has been rolled yet.
    bool rollAgain (juce::int64 seed);
    std::optional<Scope> getLastScope() const { return last ? std::optional<Scope> (last->scope) : std::nullopt; }

    // The step's name in the history: "roll kit", "roll Snare".
    static juce::String stepName (Scope scope);

    // The state's root properties that keep the amount and the locks.
    static constexpr const char* amountProperty = "rollAmount";
    static constexpr const char* locksProperty = "rollLocks";
    void writeTo (juce::ValueTree& state) const;
    void readFrom (const juce::ValueTree& state);

private:
    DrumSettings::Values currentOf (Scope scope) const;
    void rollFrom (Scope scope, const DrumSettings::Values& from, juce::int64 seed, const juce::String& name);

    juce::AudioProcessorValueTreeState& tree;
    EditHistory& history;
    std::atomic<float> amount { defaultAmount };
    std::array<std::atomic<bool>, PlayerSetup::numDrums> locked {};

    // The last roll (message thread): where it started and what it made.
    struct LastRoll
    {
        Scope scope;
        DrumSettings::Values start, result;
    };
    std::optional<LastRoll> last;

    JUCE_DECLARE_NON_COPYABLE (Rolls)
};
