/*
 * Polls a voice's hit counter and turns each change into a brightness that decays by a fixed
 * factor per refresh; paint only draws the level last stored.
 */
#include "Components/HitLight.h"

namespace
{
    // Per refresh at 30 Hz: down to a fifth in about a quarter of a second,
    // and dark below a fiftieth.
    constexpr float fade = 0.8f, dark = 0.02f;
} // namespace

HitLight::HitLight (const DrumVoice::HitSignal& hitSignal)
    : signal (hitSignal)
    , seen (hitSignal.count.load (std::memory_order_acquire))
{
    setInterceptsMouseClicks (false, false);
    setTitle ("Hit light");
}

void HitLight::refresh()
{
    const auto count = signal.count.load (std::memory_order_acquire);
    auto next = level * fade;
    // Several hits between two refreshes make one flash.
    if (count != seen)
    {
        seen = count;
        next = juce::jlimit (0.0f, 1.0f, signal.velocity.load (std::memory_order_relaxed));
    }
    // From full level the 18th fade gives 0.018, which counts as dark and ends the repaints.
    if (next < dark)
        next = 0.0f;

    if (next != level)
    {
        level = next;
        repaint();
    }
}

void HitLight::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (juce::Colours::darkgrey);
    g.fillEllipse (area);
    if (level > 0.0f)
    {
        g.setColour (juce::Colours::yellow.withAlpha (0.25f + 0.75f * level));
        g.fillEllipse (area);
    }
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.drawEllipse (area, 1.0f);
}
