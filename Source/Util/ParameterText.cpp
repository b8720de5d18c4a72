/*
 * Turns parameter values into text and typed text back into values, steered by a unit picked from
 * the parameter's ID. toText scales the value for display and takes its decimals from the step
 * size; fromText undoes that scaling, with notes and pans sent to parsers of their own and the
 * other units read through leadingNumber. Text that cannot be read gives no value, and a value
 * that can be read is returned without a check against the parameter's range. No state is kept
 * between calls.
 */
#include "Util/ParameterText.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace
{
    // Decimals that show a step of this size.
    int decimalsFor (double step)
    {
        // A step of 0.5 gives about 0.3, rounded up to 1 decimal; a step of 5 gives a negative
        // number, held at 0. Without the small subtraction 0.01f would get 3 decimals instead of
        // 2. The first test keeps zero and negative steps away from log10.
        return step <= 0.0 ? 3 : juce::jmax (0, (int) std::ceil (-std::log10 (step) - 1.0e-6)); // steps are floats: 0.01f is a hair under 0.01
    }

    juce::String number (double value, int decimals)
    {
        return decimals == 0 ? juce::String (juce::roundToInt (value)) : juce::String (value, decimals);
    }

    // The number at the start of the text, and what follows it.
    std::optional<std::pair<double, juce::String>> leadingNumber (const juce::String& text)
    {
        const auto trimmed = text.trim(); // kept alive while its characters are read
        auto start = trimmed.getCharPointer();
        auto end = start;
        const auto value = juce::CharacterFunctions::readDoubleValue (end);
        if (end == start || ! std::isfinite (value))
            return {};
        // Lower case here lets callers compare with one spelling: "7.5 kHz" gives 7.5 and "khz".
        return std::make_pair (value, juce::String (end).trim().toLowerCase());
    }

    constexpr const char* noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    // "A1", "C#2", "Db2" as a MIDI note (middle C is C4), a bare number, or
    // a pitch ("55 Hz", "2 kHz", "2k") as the nearest note.
    std::optional<float> noteFromText (const juce::String& text)
    {
        // Drops the pitch that toText adds, so "A1 (55.0 Hz)" is read as "A1".
        auto name = text.trim().upToFirstOccurrenceOf ("(", false, false).trim();
        if (const auto n = leadingNumber (name); n && n->second.isEmpty())
            return (float) n->first;
        if (const auto n = leadingNumber (name); n && n->first > 0.0 && (n->second == "hz" || n->second == "khz" || n->second == "k"))
        {
            const auto hz = n->first * (n->second == "hz" ? 1.0 : 1000.0);
            // 55 Hz lies three octaves below 440 Hz: 69 - 36 = 33, which is A1. Only positive
            // pitches get here, so log2 is defined.
            return (float) std::round (69.0 + 12.0 * std::log2 (hz / 440.0));
        }

        const auto letter = name.substring (0, 1).toUpperCase();
        // Octaves start at C, so A and B have the highest offsets although they come first in the
        // alphabet.
        const int semitones[] = { 9, 11, 0, 2, 4, 5, 7 }; // A to G
        if (letter.isEmpty() || letter[0] < 'A' || letter[0] > 'G')
            return {};
        auto pitch = semitones[letter[0] - 'A'];
        name = name.substring (1);
        if (name.startsWithChar ('#'))
        {
            ++pitch;
            name = name.substring (1);
        }
        else if (name.startsWithChar ('b'))
        {
            // The letter is already taken off, so "bb2" is B flat and "b2" a plain B. The pitch
            // may leave 0 to 11: "Cb4" has -1 here and ends as 60 - 1 = 59, the B below.
            --pitch;
            name = name.substring (1);
        }
        // The octave is required: "A" alone gives nothing.
        if (! name.containsOnly ("-0123456789") || name.isEmpty())
            return {};
        // Octave -1 starts at note 0, hence the + 1: "C#2" is 3 * 12 + 1 = 37.
        return (float) ((name.getIntValue() + 1) * 12 + pitch);
    }

    // "L 40", "R 100", "C" (or "L40", "r 5"), or a bare number from -100
    // (left) to 100 (right).
    std::optional<float> panFromText (const juce::String& text)
    {
        const auto trimmed = text.trim().toUpperCase();
        if (trimmed == "C")
            return 0.0f;
        const auto hasSide = trimmed.startsWithChar ('L') || trimmed.startsWithChar ('R');
        const auto side = trimmed.startsWithChar ('L') ? -1.0 : 1.0;
        const auto n = leadingNumber (hasSide ? trimmed.substring (1) : trimmed);
        // The letter already gives the side, so "L -40" is refused instead of landing on the
        // right.
        if (! n || n->second.isNotEmpty() || (hasSide && n->first < 0.0))
            return {};
        // "L 40" gives -0.4 and a bare "40" gives 0.4; "150" gives 1.5, as nothing is clamped
        // here.
        return (float) (side * n->first / 100.0);
    }
} // namespace

namespace ParameterText
{
    juce::String noteName (int note)
    {
        // The double remainder keeps the index within the table for a negative note too. Note 36
        // gives index 0 and octave 36 / 12 - 1, so "C2".
        return juce::String (noteNames[((note % 12) + 12) % 12]) + juce::String (note / 12 - 1);
    }

    // The first match wins, and an ID that matches nothing is a percentage, which is how
    // KICK_VELOCITY gets its unit. A new parameter in any other unit needs a rule here, or its
    // value is shown times 100.
    Unit unitOf (const juce::String& id)
    {
        if (id == "KICK_BODY")
            return Unit::rest;
        if (id == "KICK_START" || id == "WOOD_PITCH")
            return Unit::semitones;
        if (id.endsWith ("_DECAY") || id.endsWith ("_IMPACT") || id.endsWith ("_ATTACK") || id == "HIHAT_DELAY" || id == "OPENHAT_DELAY" || id == "GLOBAL_DELAY" || id == "CLAP_SPREAD" || id == "CLAP_TAIL")
            return Unit::time;
        if (id.endsWith ("_CUTOFF") || id == "CLAP_BAND" || id == "TOM_PITCH")
            return Unit::frequency;
        if (id == "TOM_SPREAD" || id == "CYMBAL_TUNE")
            return Unit::multiple;
        if (id == "CLAP_BURSTS" || id == "CYMBAL_PARTIALS")
            return Unit::plain;
        if (id.endsWith ("_NOTE"))
            return Unit::note;
        if (id.endsWith ("_THRESHOLD"))
            return Unit::decibels;
        if (id.endsWith ("_DRIVE") || id.contains ("_RATIO_"))
            return Unit::multiple;
        if (id.endsWith ("_FEEDBACK"))
            return Unit::stages;
        if (id.endsWith ("_SHAPE"))
            return Unit::plain;
        if (id.endsWith ("_PAN"))
            return Unit::pan;
        if (id.endsWith ("_LOW_CUT"))
            return Unit::lowCut;
        return Unit::percent;
    }

    juce::String toText (Unit unit, float value, float step)
    {
        switch (unit)
        {
            // With a step of 0.001, 0.9996 already counts as 1 s and reads "1.000 s", not "1000
            // ms". The step is scaled along with the value, so 0.25 reads "250 ms" without
            // decimals.
            case Unit::time:
                // (A value a step's hair under 1 s, or 1 kHz, reads in the larger unit.)
                return value + step * 0.5f < 1.0f ? number (value * 1000.0, decimalsFor (step * 1000.0)) + " ms"
                                                  : number (value, decimalsFor (step)) + " s";
            case Unit::frequency:
                // At a step of 10, 7500 is shown in steps of 0.01 kHz, so "7.50 kHz".
                return value + step * 0.5f < 1000.0f ? number (value, decimalsFor (step)) + " Hz"
                                                     : number (value / 1000.0, decimalsFor (step / 1000.0)) + " kHz";
            case Unit::note:
            {
                const auto note = juce::roundToInt (value);
                return noteName (note) + " (" + juce::String (juce::MidiMessage::getMidiNoteInHertz (note), 1) + " Hz)";
            }
            case Unit::decibels:
                return number (value, decimalsFor (step)) + " dB";
            case Unit::percent:
                return number (value * 100.0, decimalsFor (step * 100.0)) + " %";
            case Unit::multiple:
                return "x" + number (value, decimalsFor (step));
            case Unit::stages:
                return juce::String (juce::roundToInt (value)) + (juce::roundToInt (value) == 1 ? " stage" : " stages");
            case Unit::pan:
            {
                // The side is chosen after rounding, so 0.004 reads "C" and not "R 0"; -0.4 reads
                // "L 40".
                const auto percent = juce::roundToInt (value * 100.0f);
                return percent == 0 ? juce::String ("C") : juce::String (percent < 0 ? "L " : "R ") + juce::String (std::abs (percent));
            }
            case Unit::lowCut:
                // The same limit as LowCut::frequencyOf (offValue + 0.5). Change both together, or
                // the text says "Off" while a frequency is still passed on.
                return value < 9.5f ? juce::String ("Off") : number (value, decimalsFor (step)) + " Hz";
            case Unit::rest:
                return value < 29.75f ? juce::String ("Off") : number (value, decimalsFor (step)) + " Hz";
            case Unit::semitones:
                return "+" + number (value, decimalsFor (step)) + " st";
            case Unit::plain:
            default:
                return number (value, decimalsFor (step));
        }
    }

    std::optional<float> fromText (Unit unit, const juce::String& text)
    {
        if (unit == Unit::note)
            return noteFromText (text);
        if (unit == Unit::pan)
            return panFromText (text);
        if ((unit == Unit::lowCut || unit == Unit::rest) && text.trim().equalsIgnoreCase ("off"))
            return 0.0f; // below the range: its lowest value, off
        // Takes the plus sign off and starts over, so toText's "+12.0 st" comes back as 12.
        if (unit == Unit::semitones && text.trim().startsWithChar ('+'))
            return fromText (unit, text.trim().substring (1));

        auto trimmed = text.trim();
        // The sign in front has to go first, because leadingNumber expects the number at the
        // start: "x2.5" becomes "2.5".
        if (unit == Unit::multiple && (trimmed.startsWithIgnoreCase ("x") || trimmed.startsWith (juce::CharPointer_UTF8 ("\xc3\x97"))))
            trimmed = trimmed.fromFirstOccurrenceOf (trimmed.substring (0, 1), false, false);

        const auto parsed = leadingNumber (trimmed);
        if (! parsed)
            return {};
        const auto [value, rest] = *parsed;

        switch (unit)
        {
            case Unit::time:
                if (rest == "ms")
                    return (float) (value / 1000.0);
                if (rest.isEmpty() || rest == "s")
                    return (float) value;
                // An unknown unit such as "min" gives nothing rather than a guess in seconds;
                // ParameterHelpers::makeParameter then uses the default.
                return {};
            case Unit::frequency:
            case Unit::lowCut:
            case Unit::rest:
                if (rest == "khz")
                    return (float) (value * 1000.0);
                if (rest.isEmpty() || rest == "hz")
                    return (float) value;
                return {};
            case Unit::decibels:
                return rest.isEmpty() || rest == "db" ? std::optional<float> ((float) value) : std::nullopt;
            case Unit::percent:
                // A bare number is a percentage too: "30" and "30 %" both give 0.3, while "0.3"
                // gives 0.003.
                return rest.isEmpty() || rest == "%" ? std::optional<float> ((float) (value / 100.0)) : std::nullopt;
            case Unit::stages:
                return rest.isEmpty() || rest == "stage" || rest == "stages" ? std::optional<float> ((float) value) : std::nullopt;
            case Unit::semitones:
                return rest.isEmpty() || rest == "st" || rest == "semitones" ? std::optional<float> ((float) value) : std::nullopt;
            case Unit::multiple:
            case Unit::plain:
            case Unit::note:
            case Unit::pan:
            default:
                return rest.isEmpty() ? std::optional<float> ((float) value) : std::nullopt;
        }
    }

    std::optional<float> fromText (Unit unit, const juce::String& text, const juce::String& shown)
    {
        // Only times and frequencies change their unit with their value.
        const auto typed = text.trim();
        // A shown note ends in "Hz)" with its bracket, which matches none of the units below, so a
        // bare "40" typed over "A1 (55.0 Hz)" stays note 40 and does not become 40 Hz.
        const auto shownUnit = shown.fromLastOccurrenceOf (" ", false, false);
        const auto bare = leadingNumber (typed);
        // "300" typed over "250 ms" is parsed as "300 ms" and gives 0.3; without the unit it would
        // be 300 seconds. Text typed with its own unit skips this and keeps it.
        if (bare && bare->second.isEmpty() && (shownUnit == "ms" || shownUnit == "s" || shownUnit == "Hz" || shownUnit == "kHz"))
            return fromText (unit, typed + " " + shownUnit);
        return fromText (unit, typed);
    }
} // namespace ParameterText
