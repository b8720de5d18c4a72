#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// Two whole sounds to compare, A and B: every parameter of the tree (the
// drums', the global effects', the pans and the velocity amounts). One is
// live in the parameters; the other waits here, as normalised values in the
// tree's order. The player's setup (routing, keys) belongs to neither.
//
// Until a person first switches or copies, the two are one sound: B follows
// every edit of A, and the first switch to B starts it as a copy of A (so a
// session that never used A/B keeps its states as they were).
//
// Kept in the saved state: the live one's letter as a root attribute when it
// is B, and the waiting sound as a child element beside the parameters, in
// their own format, written only when it differs from the live one. A state
// without one gets B equal to A.
//
// Message thread, or wherever the host saves and restores state; never the
// audio thread (which reads the parameters alone).
class SoundSlots
{
public:
    enum class Slot
    {
        a,
        b
    };

    explicit SoundSlots (juce::AudioProcessorValueTreeState& tree);

    Slot getLive() const;

    // The waiting sound, normalised, in the order of the tree's parameters
    // (the live one's values while the two are one).
    std::vector<float> getWaiting() const;

    // False while the two sounds are one (see above).
    bool isSeparate() const;

    // Puts the waiting sound into the parameters (one host gesture for each
    // that changes) and keeps the live one waiting in its place. Nothing
    // when that slot is live already.
    void switchTo (Slot slot);

    // The waiting sound becomes a copy of the live one.
    void copyLiveToWaiting();

    bool waitingDiffers() const;

    // The kit each sound came from, as the kit menu names it (a factory
    // kit's name or a user kit's file; empty for none): it travels with
    // its sound through switches and copies, and is kept in the state
    // beside it.
    void setLiveKit (const juce::String& key);
    juce::String getLiveKit() const;
    juce::String getWaitingKit() const;

    // For the history, which puts back what a step changed: the live
    // letter alone; whether the sounds are separate (made so, the waiting
    // one starts as a copy of the live one); one waiting value.
    void setLive (Slot slot);
    void setSeparate (bool shouldBeSeparate);
    void setWaiting (size_t parameterIndex, float normalisedValue);

    // The child element's tag and the root's attribute in a state.
    static constexpr const char* waitingTag = "OtherSound";
    static constexpr const char* liveAttribute = "liveSound";
    static constexpr const char* kitAttribute = "kit";

    // Writes the live letter and the waiting sound into a state's root,
    // removing them where they say nothing (A live, B equal to it).
    void writeTo (juce::XmlElement& root) const;

    // Reads them back from a restored state: its root (already checked, its
    // parameters being the live sound) and the waiting sound, checked as a
    // state is, if it holds one. Values missing from the waiting sound take
    // their defaults, as a state's do.
    void readFrom (const juce::XmlElement& root, const juce::XmlElement* waiting);

    static juce::String letterOf (Slot slot) { return slot == Slot::a ? "A" : "B"; }

    // The parameters a sound holds: every one of the tree but the
    // sequencer's, in its order.
    static std::vector<juce::RangedAudioParameter*> parametersOf (juce::AudioProcessorValueTreeState& tree);

private:
    std::vector<float> liveValues() const;
    std::vector<float> valuesIn (const juce::XmlElement& sound) const;

    std::vector<juce::RangedAudioParameter*> parameters;

    // The host may save or restore on a thread of its own while the window
    // switches; neither is the audio thread.
    mutable juce::CriticalSection lock;
    Slot live = Slot::a;
    bool separate = false;
    std::vector<float> waiting; // while separate
    juce::String liveKit, waitingKit;

    JUCE_DECLARE_NON_COPYABLE (SoundSlots)
};
