/*
 * Swaps two sets of normalised parameter values, the live one held by the parameters themselves
 * and the other in the waiting vector, matched index for index. The live set is never stored here:
 * liveValues reads it afresh whenever a switch, copy, comparison or save needs it. The separate
 * flag decides whether the waiting vector counts; while it is false, the live values stand in for
 * it. The letter, the flag, the waiting values and both kit keys sit behind one lock, and writeTo
 * and readFrom carry them through the XML state.
 */
#include "Edit/SoundSlots.h"

#include "Util/ParameterHelpers.h"

std::vector<juce::RangedAudioParameter*> SoundSlots::parametersOf (juce::AudioProcessorValueTreeState& tree)
{
    return ParameterHelpers::soundParametersOf (tree);
}

namespace
{
    void setWithGesture (juce::RangedAudioParameter& parameter, float normalised)
    {
        // Equal values make no gesture, so switching between sounds that differ in two settings
        // shows the host two changes, not one for each parameter.
        if (parameter.getValue() == normalised)
            return;
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (normalised);
        parameter.endChangeGesture();
    }
} // namespace

SoundSlots::SoundSlots (juce::AudioProcessorValueTreeState& parameterTree)
    : parameters (parametersOf (parameterTree))
{
}

std::vector<float> SoundSlots::liveValues() const
{
    std::vector<float> values;
    values.reserve (parameters.size());
    for (auto* p : parameters)
        values.push_back (p->getValue());
    return values;
}

SoundSlots::Slot SoundSlots::getLive() const
{
    const juce::ScopedLock sl (lock);
    return live;
}

std::vector<float> SoundSlots::getWaiting() const
{
    {
        // Checked in a scope of its own, so the lock is free again before the parameters are read.
        // While the sounds are one, the vector may be empty or out of date, and is not used.
        const juce::ScopedLock sl (lock);
        if (separate)
            return waiting;
    }
    return liveValues();
}

bool SoundSlots::isSeparate() const
{
    const juce::ScopedLock sl (lock);
    return separate;
}

void SoundSlots::switchTo (Slot slot)
{
    std::vector<float> incoming;
    {
        const juce::ScopedLock sl (lock);
        if (slot == live)
            return;
        // Must be taken before waiting is overwritten, or the sound to bring in would be lost. On
        // a first switch it is the live sound itself, so only the letter moves.
        incoming = separate ? waiting : liveValues();
        waiting = liveValues();
        std::swap (liveKit, waitingKit);
        separate = true;
        live = slot;
    }

    // Outside the lock: a host may answer a gesture by asking for the state.
    for (size_t i = 0; i < parameters.size(); ++i)
        setWithGesture (*parameters[i], incoming[i]);
}

void SoundSlots::copyLiveToWaiting()
{
    auto values = liveValues();
    const juce::ScopedLock sl (lock);
    waiting = std::move (values);
    waitingKit = liveKit;
    separate = true;
}

bool SoundSlots::waitingDiffers() const
{
    const auto values = liveValues();
    const juce::ScopedLock sl (lock);
    return separate && values != waiting;
}

void SoundSlots::setLiveKit (const juce::String& key)
{
    const juce::ScopedLock sl (lock);
    liveKit = key;
    // While the two are one, the waiting key follows the live one, as the values do.
    if (! separate)
        waitingKit = key;
}

juce::String SoundSlots::getLiveKit() const
{
    const juce::ScopedLock sl (lock);
    return liveKit;
}

juce::String SoundSlots::getWaitingKit() const
{
    const juce::ScopedLock sl (lock);
    return waitingKit;
}

void SoundSlots::setLive (Slot slot)
{
    const juce::ScopedLock sl (lock);
    live = slot;
}

void SoundSlots::setSeparate (bool shouldBeSeparate)
{
    auto values = liveValues();
    const juce::ScopedLock sl (lock);
    // Only the change from one sound to two takes the copy; asking again while separate keeps the
    // waiting values that are there.
    if (shouldBeSeparate && ! separate)
    {
        waiting = std::move (values);
        waitingKit = liveKit;
    }
    separate = shouldBeSeparate;
}

void SoundSlots::setWaiting (size_t parameterIndex, float normalisedValue)
{
    const juce::ScopedLock sl (lock);
    // Ignored while the two are one, since the vector then means nothing, and for an index past
    // its end.
    if (separate && parameterIndex < waiting.size())
        waiting[parameterIndex] = juce::jlimit (0.0f, 1.0f, normalisedValue);
}

void SoundSlots::writeTo (juce::XmlElement& root) const
{
    const auto values = liveValues();
    const juce::ScopedLock sl (lock);

    if (live == Slot::b)
        root.setAttribute (liveAttribute, letterOf (live));
    else
        root.removeAttribute (liveAttribute);

    while (auto* old = root.getChildByName (waitingTag))
        root.removeChildElement (old, true);

    if (liveKit.isNotEmpty())
        root.setAttribute (kitAttribute, liveKit);
    else
        root.removeAttribute (kitAttribute);

    // The kit keys count too: two sounds with equal values but different kits are still written,
    // or the waiting kit would be lost.
    if (! separate || (values == waiting && waitingKit == liveKit))
        return;

    // The same PARAM elements as the live sound's, in the parameters' own
    // units, so the state reads the same way whichever sound is live.
    auto* sound = root.createNewChildElement (waitingTag);
    if (waitingKit.isNotEmpty())
        sound->setAttribute (kitAttribute, waitingKit);
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        auto* param = sound->createNewChildElement ("PARAM");
        param->setAttribute ("id", parameters[i]->getParameterID());
        param->setAttribute ("value", parameters[i]->convertFrom0to1 (waiting[i]));
    }
}

std::vector<float> SoundSlots::valuesIn (const juce::XmlElement& sound) const
{
    std::vector<float> values;
    values.reserve (parameters.size());
    for (auto* p : parameters)
    {
        // Stays as it is when no PARAM element has both this ID and a value; the first that has
        // both wins.
        auto value = p->getDefaultValue();
        for (auto* param : sound.getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == p->getParameterID() && param->hasAttribute ("value"))
            {
                // As the parameter would hold it: snapped to its steps.
                const auto typed = juce::jlimit (0.0f, 1.0f, p->convertTo0to1 ((float) param->getDoubleAttribute ("value")));
                // In a 0 to 10 range with steps of 1, a stored 3.4 becomes 0.3, not 0.34.
                // waitingDiffers and writeTo compare floats exactly, so an unsnapped value would
                // count as a difference.
                value = p->convertTo0to1 (p->convertFrom0to1 (typed));
                break;
            }
        values.push_back (value);
    }
    return values;
}

void SoundSlots::readFrom (const juce::XmlElement& root, const juce::XmlElement* waitingSound)
{
    // Without a waiting sound, the two are one.
    auto values = waitingSound != nullptr ? valuesIn (*waitingSound) : std::vector<float>();
    const juce::ScopedLock sl (lock);
    // Anything but the letter of B, a missing attribute included, makes A live.
    live = root.getStringAttribute (liveAttribute) == letterOf (Slot::b) ? Slot::b : Slot::a;
    separate = waitingSound != nullptr;
    waiting = std::move (values);
    liveKit = root.getStringAttribute (kitAttribute);
    waitingKit = waitingSound != nullptr ? waitingSound->getStringAttribute (kitAttribute) : liveKit;
}
