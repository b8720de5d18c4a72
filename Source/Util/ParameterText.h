#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// How a parameter's value reads as text, with its unit, and how typed text
// reads back: what hosts show in their generic views and automation lanes,
// and what the editor's knobs show. The unit follows from the parameter's ID.
namespace ParameterText
{
    enum class Unit
    {
        time,      // seconds: "250 ms", "1.00 s"
        frequency, // hertz: "750 Hz", "7.50 kHz"
        note,      // MIDI note: "A1 (55.0 Hz)"
        decibels,  // "-40.0 dB"
        percent,   // a 0..1 amount: "30 %"
        multiple,  // a gain or frequency ratio: "x2", "x5.0"
        stages,    // a whole count: "1 stage", "3 stages"
        plain,     // a bare number: an exponent, "2.0"
        pan,       // -1 (left) to 1 (right): "L 40", "C", "R 100"
        lowCut,    // hertz, or off below 10: "Off", "18 Hz"
        rest,      // hertz, or off below 30 (the kick's body): "Off", "55.0 Hz"
        semitones  // a lift in semitones: "+12.0 st"
    };

    Unit unitOf (const juce::String& parameterId);

    // A MIDI note's name, middle C being C4: "C2" for 36, "F#1" for 30.
    juce::String noteName (int note);

    // The value, in the parameter's own units, as text with enough digits
    // to tell neighbouring steps apart.
    juce::String toText (Unit unit, float value, float step);

    // The value typed as text: with its unit or a neighbouring one ("0.25 s"
    // or "250 ms"; "7.5 kHz" or "7500 Hz"), or a bare number in the unit the
    // text shows. Nothing when it cannot be read.
    std::optional<float> fromText (Unit unit, const juce::String& text);

    // The same, where the value's text now is shown: a bare number is read
    // in the unit shown ("300" where "250 ms" shows is 300 ms, "7.5" where
    // "7.50 kHz" shows is 7.5 kHz).
    std::optional<float> fromText (Unit unit, const juce::String& text, const juce::String& shown);
} // namespace ParameterText
