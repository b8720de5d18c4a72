#include "Sequencer/Pattern.h"

namespace
{
    constexpr const char* stepSizeNames[] = { "1/8", "1/8T", "1/16", "1/16T", "1/32" };
    constexpr const char* drumNames[Pattern::numDrums] = { "kick", "snare", "hihat", "wood", "clap", "openhat", "tom", "cymbal" };

    // A factory groove: its step size, swing and rows (kick to cymbal; a
    // later drum's row may be left out), one character a step: '.' off, '1'
    // to '9' on at that many ninths of full velocity, 'a' to 'i' the same at
    // a 50 % chance; on the toms' row 'L', 'M' and 'H' the low, mid and high
    // tom at seven ninths. The first four rows are as they always were: a
    // session from before plays them as it did, and the later drums' rows
    // only where it has given those drums keys.
    struct Groove
    {
        StepSize size;
        int swing;
        const char* rows[Pattern::numDrums];
    };

    // clang-format off
    const Groove grooves[PatternBank::numPatterns] = {
        // 1 Four on the floor (House): claps on the backbeat, the last off-beat opened, a crash to start
        { StepSize::sixteenth, 50, { "9...9...9...9...", "....8.......8...", "..7...7...7...7.", "..............5.", "....7.......7...", "..............6.", "................", "7..............." } },
        // 2 Backbeat, a crash to start
        { StepSize::sixteenth, 50, { "9.....7.9.......", "....9.......9...", "7.5.7.5.7.5.7.5.", "................", "................", "................", "................", "7..............." } },
        // 3 Breakbeat, two bars, the hat opened before the turn
        { StepSize::sixteenth, 50, { "9.9.......99....9.9.......9.....", "....9..5.5..9..5....9..5.5..9..5", "7.7.7.7.7.7.7.7.7.7.7.7.7.7.7.7.", "................................", "................................", "..........................6.....", "................................", "8..............................." } },
        // 4 Half-time: the snare on the third beat, a clap with it
        { StepSize::sixteenth, 50, { "9......7..9.....", "........9.......", "7.5.7.5.7.5.7.5.", "...........4....", "........7.......", "................", "................", "................" } },
        // 5 Trap: 1/32 hats with rolls, a clap with the snare
        { StepSize::thirtySecond, 50, { "9...........7.......9...........", "................9...............", "7...5...7...5...7...5...75757575", "................................", "................8...............", "................................", "................................", "................................" } },
        // 6 Dub: one drop, a soft crash with it and toms into the next bar
        { StepSize::sixteenth, 50, { "........9.......", "........7.......", "..6...6...6...6.", "......4.......4.", "................", "................", "............H.L.", "........5......." } },
        // 7 Techno: claps, the last off-beat opened
        { StepSize::sixteenth, 50, { "9...9...9...9...", "....6.......6...", "..8...8...8...8.", ".3.3.3.3.3.3.3.3", "....6.......6...", "..............7.", "................", "................" } },
        // 8 Boom bap, swung, an open hat at the bar's end
        { StepSize::sixteenth, 58, { "9.....7...9.....", "....9.......9...", "7.7.7.7.7.7.7.7.", "...............4", "................", "..............5.", "................", "................" } },
        // 9 Funk: open hats that the next closed hat cuts
        { StepSize::sixteenth, 54, { "9..7..9...7..9..", "....9..4.4..9..4", "7575757575757575", "................", "................", "......6.......6.", "................", "................" } },
        // 10 Electro: claps, a cowbell, toms to end the bar
        { StepSize::sixteenth, 50, { "9.....9...9.....", "....9.......9...", "6666666666666666", "..5.......5.....", "....8.......8...", "................", "..........M...H.", "...5......5....." } },
        // 11 Shuffle: eighth-note triplets, a bar of twelve, a crash to start
        { StepSize::eighthTriplet, 50, { "9.....9.....", "...9.....9..", "7.57.57.57.5", "............", "............", "............", "............", "6..........." } },
        // 12 Breakbeat, chopped, the hat opened at the bar's end
        { StepSize::sixteenth, 52, { "9.....9...9..9..", "....9.a.....9.a.", "7.7.7a7.7.7.7a7.", "................", "................", "..............6.", "................", "8..............." } },
        // 13 Minimal: clicks around a plain kick, one open hat
        { StepSize::sixteenth, 50, { "9...9...9...9...", "................", "..5...5...5...5.", ".4..4..4.4..4..4", "................", "..............4.", "................", "................" } },
        // 14 Glitch: 1/32 with chance, a stray clap and a tumble of toms
        { StepSize::thirtySecond, 50, { "9.......a.......9...a...........", "........9.a.a...........9.aaaa..", "7.a.7.a.7.a.7.a.7.a.7.a.7.a.7.a.", "...a.......a.......a.......a....", "......a.........................", "................................", "....................H.M.L.......", "................................" } },
        // 15 Soft: sixteenth triplets, brushed, a ride on the beats
        { StepSize::sixteenthTriplet, 50, { "7.....7.....7.....7.....", "......6...........6.....", "4.34.34.34.34.34.34.34.3", "........................", "........................", "........................", "........................", "4.....4.....4.....4....." } },
        // 16 Woodshop: three against four, toms walking down and up
        { StepSize::sixteenth, 50, { "9.......9.......", "................", "5...5...5...5...", "7..7..7..7..7..7", "................", "................", "L.....M.....H...", "................" } },
    };
    // clang-format on

    Pattern patternOf (const Groove& groove)
    {
        Pattern pattern;
        pattern.stepSize = groove.size;
        pattern.swing = groove.swing;
        pattern.length = (int) std::strlen (groove.rows[0]);
        for (int drum = 0; drum < Pattern::numDrums; ++drum)
        {
            if (groove.rows[drum] == nullptr)
                continue;
            jassert ((int) std::strlen (groove.rows[drum]) == pattern.length);
            for (int k = 0; k < pattern.length; ++k)
            {
                const auto c = groove.rows[drum][k];
                auto& step = pattern.rows[(size_t) drum][(size_t) k];
                if (c >= '1' && c <= '9')
                    step = { true, (int) std::lround ((c - '0') * 127.0 / 9.0), 100 };
                else if (c >= 'a' && c <= 'i')
                    step = { true, (int) std::lround ((c - 'a' + 1) * 127.0 / 9.0), 50 };
                else if (const auto tom = PatternStep::tomOfLetter (c); drum == Pattern::tomRow && tom)
                {
                    step = { true, (int) std::lround (7 * 127.0 / 9.0), 100 };
                    step.tom = *tom;
                }
            }
        }
        return pattern;
    }

    // "100", "100@30", "100r3" (rolled 3 times), "100@30r3f" (fading).
    juce::String textOf (const PatternStep& step)
    {
        if (! step.on)
            return ".";
        return juce::String (step.velocity) + (step.chance < 100 ? "@" + juce::String (step.chance) : juce::String()) + (step.roll > 1 ? "r" + juce::String (step.roll) + (step.fading ? "f" : "") : juce::String());
    }

    // A toms' step: the one above, then its tom ("L", "H"; the mid none).
    juce::String textOf (const PatternStep& step, int drum)
    {
        const auto text = textOf (step);
        if (drum != Pattern::tomRow || ! step.on || step.tom == PatternStep::midTom)
            return text;
        return text + juce::String::charToString (PatternStep::tomLetter (step.tom));
    }

    // A whole number in text, held within low and high; nothing if it is not one.
    std::optional<int> wholeNumber (const juce::String& text, int low, int high)
    {
        const auto t = text.trim();
        if (t.isEmpty() || ! t.containsOnly ("0123456789") || t.length() > 6)
            return {};
        return juce::jlimit (low, high, t.getIntValue());
    }

    PatternStep stepFrom (juce::String token)
    {
        if (token == ".")
            return {};
        // A low or high tom's letter at the end (the mid tom's is never written).
        auto tom = PatternStep::tomOfLetter (token.getLastCharacter()).value_or (PatternStep::midTom);
        if (tom != PatternStep::midTom)
            token = token.dropLastCharacters (1);
        const auto played = token.upToFirstOccurrenceOf ("r", false, false);
        const auto velocity = wholeNumber (played.upToFirstOccurrenceOf ("@", false, false), 1, 127);
        if (! velocity)
            return {};
        PatternStep step { true, *velocity, 100 };
        if (played.containsChar ('@'))
            step.chance = wholeNumber (played.fromFirstOccurrenceOf ("@", false, false), 1, 100).value_or (100);
        if (token.containsChar ('r'))
        {
            auto roll = token.fromFirstOccurrenceOf ("r", false, false);
            step.fading = roll.endsWithChar ('f');
            step.roll = wholeNumber (step.fading ? roll.dropLastCharacters (1) : roll, 1, PatternStep::maxRoll).value_or (1);
            step.fading = step.fading && step.roll > 1;
        }
        step.tom = tom;
        return step;
    }
} // namespace

juce::int64 Pattern::stepTicks() const
{
    // A multiple of 50, so that a whole percent of swing is a whole tick.
    switch (stepSize)
    {
        case StepSize::eighth:
            return 600;
        case StepSize::eighthTriplet:
            return 400;
        case StepSize::sixteenth:
            return 300;
        case StepSize::sixteenthTriplet:
            return 200;
        case StepSize::thirtySecond:
            return 150;
    }
    return 300;
}

bool Pattern::operator== (const Pattern& other) const
{
    return length == other.length && stepSize == other.stepSize && swing == other.swing && next == other.next && humaniseTime == other.humaniseTime && humaniseVelocity == other.humaniseVelocity && rows == other.rows;
}

juce::String Pattern::nameOf (StepSize size) { return stepSizeNames[(size_t) size]; }

std::optional<StepSize> Pattern::stepSizeNamed (const juce::String& name)
{
    for (size_t i = 0; i < std::size (stepSizeNames); ++i)
        if (name == stepSizeNames[i])
            return static_cast<StepSize> (i);
    return {};
}

int PatternBank::nextOf (int index) const
{
    const auto next = patterns[(size_t) index].next;
    return next >= 0 && next < numPatterns ? next : index;
}

const PatternBank& PatternBank::factory()
{
    static const PatternBank bank = []
    {
        PatternBank b;
        for (size_t i = 0; i < b.patterns.size(); ++i)
            b.patterns[i] = patternOf (grooves[i]);
        return b;
    }();
    return bank;
}

std::unique_ptr<juce::XmlElement> PatternBank::toXml() const
{
    auto bank = std::make_unique<juce::XmlElement> (tag);
    for (int i = 0; i < numPatterns; ++i)
    {
        const auto& pattern = patterns[(size_t) i];
        if (pattern == Pattern {})
            continue;

        auto* element = bank->createNewChildElement ("Pattern");
        element->setAttribute ("number", i + 1);
        element->setAttribute ("length", pattern.length);
        element->setAttribute ("step", Pattern::nameOf (pattern.stepSize));
        element->setAttribute ("swing", pattern.swing);
        element->setAttribute ("next", nextOf (i) + 1);
        if (pattern.humaniseTime > 0)
            element->setAttribute ("humaniseTime", pattern.humaniseTime);
        if (pattern.humaniseVelocity > 0)
            element->setAttribute ("humaniseVelocity", pattern.humaniseVelocity);
        // Steps beyond the length are kept too (a pattern made longer again
        // has them back), up to the last one that is on.
        auto written = pattern.length;
        for (const auto& steps : pattern.rows)
            for (int k = written; k < Pattern::maxSteps; ++k)
                if (steps[(size_t) k].on)
                    written = k + 1;

        for (int drum = 0; drum < Pattern::numDrums; ++drum)
        {
            const auto& row = pattern.rows[(size_t) drum];
            if (drum >= Pattern::firstRows && std::none_of (row.begin(), row.begin() + written, [] (const PatternStep& step)
                                                            {
                                                                return step.on;
                                                            }))
                continue;
            juce::StringArray steps;
            for (int k = 0; k < written; ++k)
                steps.add (textOf (row[(size_t) k], drum));
            auto* rowElement = element->createNewChildElement ("Row");
            rowElement->setAttribute ("drum", drumNames[drum]);
            rowElement->setAttribute ("steps", steps.joinIntoString (" "));
        }
    }

    // An empty bank still names a pattern: a file that names none is no bank.
    if (bank->getNumChildElements() == 0)
    {
        auto* element = bank->createNewChildElement ("Pattern");
        element->setAttribute ("number", 1);
    }
    return bank;
}

std::optional<PatternBank> PatternBank::fromXml (const juce::XmlElement& element, juce::StringArray* problems)
{
    if (element.getTagName() != tag)
        return {};

    // A value that is given but is not one, or lies outside its range, is
    // repaired (held at its end, or left empty); a reader that asks is told.
    const auto note = [problems] (const juce::String& problem)
    {
        if (problems != nullptr)
            problems->addIfNotAlreadyThere (problem);
    };
    const auto number = [&] (const juce::XmlElement& e, const char* attribute, int low, int high, const juce::String& what) -> std::optional<int>
    {
        const auto text = e.getStringAttribute (attribute);
        if (! e.hasAttribute (attribute))
            return {};
        const auto value = wholeNumber (text, low, high);
        if (! value || text.trim().getIntValue() != *value)
            note (what + " \"" + text + "\" is not from " + juce::String (low) + " to " + juce::String (high));
        return value;
    };

    PatternBank bank;
    std::array<bool, numPatterns> seen {};
    for (const auto* child : element.getChildWithTagNameIterator ("Pattern"))
    {
        const auto patternNumber = number (*child, "number", 1, numPatterns, "a pattern number");
        if (! patternNumber || child->getStringAttribute ("number").trim().getIntValue() != *patternNumber)
        {
            if (! child->hasAttribute ("number"))
                note ("a pattern has no number");
            continue;
        }
        const auto here = "pattern " + juce::String (*patternNumber);
        if (seen[(size_t) *patternNumber - 1])
            note (here + " is there twice");
        seen[(size_t) *patternNumber - 1] = true;

        Pattern pattern;
        pattern.length = number (*child, "length", 1, Pattern::maxSteps, here + "'s length").value_or (16);
        const auto stepText = child->getStringAttribute ("step");
        pattern.stepSize = Pattern::stepSizeNamed (stepText).value_or (StepSize::sixteenth);
        if (child->hasAttribute ("step") && ! Pattern::stepSizeNamed (stepText))
            note (here + "'s step \"" + stepText + "\" is no step size");
        pattern.swing = number (*child, "swing", Pattern::minSwing, Pattern::maxSwing, here + "'s swing").value_or (Pattern::minSwing);
        const auto next = number (*child, "next", 1, numPatterns, here + "'s next pattern").value_or (*patternNumber);
        pattern.next = next == *patternNumber ? -1 : next - 1;
        pattern.humaniseTime = number (*child, "humaniseTime", 0, Pattern::maxHumaniseTime, here + "'s humaniseTime (ms)").value_or (0);
        pattern.humaniseVelocity = number (*child, "humaniseVelocity", 0, Pattern::maxHumaniseVelocity, here + "'s humaniseVelocity (%)").value_or (0);

        for (const auto* row : child->getChildWithTagNameIterator ("Row"))
        {
            const auto drumName = row->getStringAttribute ("drum");
            int drum = 0;
            while (drum < Pattern::numDrums && drumName != drumNames[drum])
                ++drum;
            if (drum == Pattern::numDrums)
            {
                note (here + " has a row of no drum Tamborix plays (\"" + drumName + "\")");
                continue;
            }
            const auto tokens = juce::StringArray::fromTokens (row->getStringAttribute ("steps"), " ", "");
            if (tokens.size() > Pattern::maxSteps)
                note (here + "'s " + drumName + " row has more than " + juce::String (Pattern::maxSteps) + " steps");
            for (int k = 0; k < std::min (tokens.size(), Pattern::maxSteps); ++k)
            {
                auto step = stepFrom (tokens[k]);
                if (drum != Pattern::tomRow)
                    step.tom = PatternStep::midTom;
                const auto plain = textOf (step);
                const auto isStep = tokens[k] == "." || tokens[k] == textOf (step, drum) || tokens[k] == plain + "@100" || (drum == Pattern::tomRow && tokens[k] == textOf (step, drum).replace (plain, plain + "@100"));
                if (! isStep)
                    note (here + "'s " + drumName + " step " + juce::String (k + 1) + " \"" + tokens[k] + "\" is no step (velocity 1 to 127, chance 1 to 100, roll 2 to 4, fading or not" + (drum == Pattern::tomRow ? ", L or H for the low or high tom: \"100@30r3fL\")" : ": \"100@30r3f\")"));
                pattern.rows[(size_t) drum][(size_t) k] = step;
            }
        }
        bank.patterns[(size_t) *patternNumber - 1] = pattern;
    }
    if (std::none_of (seen.begin(), seen.end(), [] (bool b)
                      {
                          return b;
                      }))
        note ("it holds no pattern");
    return bank;
}
