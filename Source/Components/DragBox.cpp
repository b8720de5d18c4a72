/*
 * Turns drags, wheel turns and clicks on a linear bar slider into value changes, in place of the
 * slider's own left-button and wheel handling. A press only notes where it began; movement past a
 * threshold opens a drag gesture, and a release without one opens the text box. Values always go
 * through setValue with a synchronous notification, so listeners hear of them before the handler
 * returns.
 */
#include "Components/DragBox.h"

namespace
{
    constexpr int dragThreshold = 2;            // pixels before a press becomes a drag
    constexpr double notchDelta = 50.0 / 256.0; // one wheel notch, as JUCE reports it on every platform's mice
} // namespace

DragBox::DragBox (Steps dragSteps, const juce::String& valuePrefix, const juce::String& valueSuffix)
    : PanelLayout::TypableSlider (juce::Slider::LinearBar, juce::Slider::TextBoxLeft)
    , steps (dragSteps)
    , prefix (valuePrefix)
    , suffix (valueSuffix)
{
    setScrollWheelEnabled (true);
}

std::optional<double> DragBox::numberIn (const juce::String& text, const juce::String& prefix, const juce::String& suffix)
{
    // With prefix "Swing " and suffix " %", "Swing 62 %" becomes "62 %", then "62". Both are
    // compared trimmed and without regard to case, so "swing62%" reads the same.
    auto number = text.trim();
    if (prefix.trim().isNotEmpty() && number.startsWithIgnoreCase (prefix.trim()))
        number = number.substring (prefix.trim().length()).trim();
    if (suffix.trim().isNotEmpty() && number.endsWithIgnoreCase (suffix.trim()))
        number = number.dropLastCharacters (suffix.trim().length()).trim();
    if (number.isEmpty() || ! number.containsOnly ("0123456789.+-") || ! number.containsAnyOf ("0123456789"))
        return std::nullopt;
    const auto value = number.getDoubleValue();
    return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
}

double DragBox::getValueFromText (const juce::String& text)
{
    // Text without a number gives back the current value, so a refused entry changes nothing.
    return numberIn (text, prefix, suffix).value_or (getValue());
}

juce::String DragBox::getTextFromValue (double value)
{
    const auto places = getNumDecimalPlacesToDisplay();
    // With no decimals to show, the value is rounded to a whole number first: 61.6 reads 62.
    return prefix + (places > 0 ? juce::String (value, places) : juce::String (juce::roundToInt (value))) + suffix;
}

void DragBox::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    if (e.mods.isPopupMenu())
    {
        PanelLayout::TypableSlider::mouseDown (e);
        return;
    }
    lastPosition = e.position;
    unsnapped = getValue();
    drag.reset();
}

void DragBox::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled() || e.mods.isPopupMenu())
        return;
    if (drag == nullptr)
    {
        if (e.getDistanceFromDragStart() < dragThreshold)
            return;
        drag = std::make_unique<ScopedDragNotification> (*this);
    }
    // Right and up both raise it; Shift may come and go within a drag.
    const auto pixels = (double) ((e.position.x - lastPosition.x) - (e.position.y - lastPosition.y));
    lastPosition = e.position;
    // The running value keeps fractions that snapping would drop: at 0.25 a pixel and an interval
    // of 1, slow moves add up instead of being rounded away one by one. Clamping it lets a drag
    // past the end respond at once when it turns back.
    unsnapped = juce::jlimit (getMinimum(), getMaximum(), unsnapped + pixels * (e.mods.isShiftDown() ? steps.finePerPixel : steps.perPixel));
    setValue (snapValue (unsnapped, juce::Slider::absoluteDrag), juce::sendNotificationSync);
}

void DragBox::mouseUp (const juce::MouseEvent& e)
{
    if (! isEnabled() || e.mods.isPopupMenu())
        return;
    if (drag != nullptr)
        drag.reset(); // the drag's end
    else
        showTextBox();
}

void DragBox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A held button may have a drag gesture open, and the wheel must not start a second one inside
    // it.
    if (! isEnabled() || e.mods.isAnyMouseButtonDown())
        return;
    const auto delta = (std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY) * (wheel.isReversed ? -1.0f : 1.0f);
    // A notch of a wheel that clicks moves it one step (a faster flick
    // reports more at once); a smooth wheel's small deltas add up to notches.
    double whole = 0.0;
    if (wheel.isSmooth)
    {
        wheelNotches += (double) delta / notchDelta;
        // Two smooth deltas of 0.1 make about 1.02 notches: one step is taken and 0.02 stays for
        // the next event.
        whole = std::trunc (wheelNotches);
        wheelNotches -= whole;
    }
    else if (delta != 0.0f)
    {
        // At least one step, however small the delta: 0.05 gives 1, 0.39 gives 2.
        whole = std::max (1.0, std::round (std::abs ((double) delta) / notchDelta)) * (delta > 0.0f ? 1.0 : -1.0);
    }
    if (whole == 0.0)
        return;
    // Passing false keeps what was being typed, so the step below starts from that value.
    hideTextBox (false);
    const ScopedDragNotification turn (*this);
    const auto step = e.mods.isShiftDown() ? steps.fineWheelStep : steps.wheelStep;
    setValue (snapValue (juce::jlimit (getMinimum(), getMaximum(), getValue() + whole * step), juce::Slider::notDragging), juce::sendNotificationSync);
}
