#include "State/StateChecks.h"

namespace
{
    // True when the text is one number, finite, and nothing else.
    bool isFiniteNumber (const juce::String& text)
    {
        auto start = text.getCharPointer().findEndOfWhitespace();
        auto end = start;
        const auto value = juce::CharacterFunctions::readDoubleValue (end);

        return end != start && end.findEndOfWhitespace().isEmpty() && std::isfinite (value);
    }

    // JUCE's XML parser takes any run of letters, digits and "_-:." for a tag
    // or attribute name, then asserts that it is a valid XML name (found by
    // fuzzing: "<1a>", "<a -b='1'>", non-ASCII names). A JUCE-written state
    // only holds ASCII names, so a block with any other name in a tag is
    // unusable and is ignored before it reaches the parser.
    bool isNameStart (juce::juce_wchar c) { return juce::CharacterFunctions::isLetter (c) ? c < 128 : (c == '_' || c == ':'); }
    bool isNameBody (juce::juce_wchar c) { return c < 128 && (isNameStart (c) || juce::CharacterFunctions::isDigit (c) || c == '-' || c == '.'); }
    bool isParsersNameChar (juce::juce_wchar c) { return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.'; }

    bool namesInTagsAreValid (juce::String::CharPointerType text)
    {
        // Reads the name at text (as JUCE's parser would); false if it is not a valid one.
        auto readName = [] (juce::String::CharPointerType& t)
        {
            const auto start = t;
            while (! t.isEmpty() && isParsersNameChar (*t))
                ++t;
            if (t == start)
                return true; // no name: JUCE's parser reports an error and makes nothing
            auto c = start;
            if (! isNameStart (*c))
                return false;
            for (++c; c != t; ++c)
                if (! isNameBody (*c))
                    return false;
            return true;
        };

        while (! text.isEmpty())
        {
            if (*text++ != '<')
                continue;

            text = text.findEndOfWhitespace();
            if (text.isEmpty() || *text == '/' || *text == '?' || *text == '!')
                continue;
            if (! readName (text))
                return false;

            // The attributes, up to the end of the tag.
            for (;;)
            {
                text = text.findEndOfWhitespace();
                if (text.isEmpty() || *text == '>' || *text == '/' || ! isParsersNameChar (*text))
                    break;
                if (! readName (text))
                    return false;
                text = text.findEndOfWhitespace();
                if (*text != '=')
                    break;
                ++text;
                text = text.findEndOfWhitespace();
                const auto quote = *text;
                if (quote != '"' && quote != '\'')
                    break;
                ++text;
                while (! text.isEmpty() && *text != quote)
                    ++text;
                if (! text.isEmpty())
                    ++text;
            }
        }
        return true;
    }

    // JUCE's restore lets "nan" through into a parameter, and from there into
    // the audio. A saved value that is not a finite number is replaced by the
    // parameter's default; every other saved value is kept.
    // A state holds PARAM elements and nothing else. Anything else under its
    // root is dropped before the parameter tree reads it: text (which JUCE's
    // parser makes of some broken attributes, and which a value tree cannot
    // hold), and elements of other names, "param" among them (the tree would
    // read it by its id, past the check for non-finite values).
    void keepOnlyParams (juce::XmlElement& state)
    {
        for (auto* child = state.getFirstChildElement(); child != nullptr;)
        {
            auto* next = child->getNextElement();
            if (child->getTagName() != "PARAM") // text elements have no name
                state.removeChildElement (child, true);
            child = next;
        }

        for (auto* param : state.getChildIterator())
            param->deleteAllChildElements();
    }

    void replaceUnusableValues (juce::XmlElement& state, juce::AudioProcessorValueTreeState& tree)
    {
        for (auto* param : state.getChildIterator())
        {
            auto* parameter = tree.getParameter (param->getStringAttribute ("id"));

            if (parameter != nullptr && param->hasAttribute ("value") && ! isFiniteNumber (param->getStringAttribute ("value")))
                param->setAttribute ("value", parameter->convertFrom0to1 (parameter->getDefaultValue()));
        }
    }

    // The text's root element when the text is usable XML and the root is
    // named exactly as the tree's state (JUCE's hasTagName ignores case,
    // and asserts when that is what made it match; found by fuzzing).
    std::unique_ptr<juce::XmlElement> parseState (const juce::String& text, juce::AudioProcessorValueTreeState& tree)
    {
        if (! namesInTagsAreValid (text.getCharPointer()))
            return {};

        auto xml = juce::parseXML (text);
        if (xml == nullptr || xml->getTagName() != tree.state.getType().toString())
            return {};
        return xml;
    }
} // namespace

namespace StateChecks
{
    std::optional<juce::String> textOfStateBlock (const void* data, int sizeInBytes)
    {
        // The layout copyXmlToBinary writes: a magic number, the text's
        // length, the text.
        constexpr juce::uint32 magicXmlNumber = 0x21324356;
        if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
            return {};

        const auto* bytes = static_cast<const char*> (data);
        const auto declaredLength = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));
        if (declaredLength <= 0)
            return {};

        const auto length = std::min (sizeInBytes - 8, declaredLength);
        if (! juce::CharPointer_UTF8::isValidString (bytes + 8, length))
            return {};

        return juce::String::fromUTF8 (bytes + 8, length);
    }

    std::unique_ptr<juce::XmlElement> readParameters (const juce::String& text, juce::AudioProcessorValueTreeState& tree)
    {
        auto xml = parseState (text, tree);
        if (xml == nullptr)
            return {};

        keepOnlyParams (*xml);
        replaceUnusableValues (*xml, tree);
        return xml;
    }

    std::unique_ptr<juce::XmlElement> readChildSound (const juce::String& text, const juce::String& tag, juce::AudioProcessorValueTreeState& tree)
    {
        auto sound = readChild (text, tag, tree);
        if (sound != nullptr)
        {
            keepOnlyParams (*sound);
            replaceUnusableValues (*sound, tree);
        }
        return sound;
    }

    std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text)
    {
        if (! namesInTagsAreValid (text.getCharPointer()))
            return {};
        return juce::parseXML (text);
    }

    std::unique_ptr<juce::XmlElement> readChild (const juce::String& text, const juce::String& tag, juce::AudioProcessorValueTreeState& tree)
    {
        auto xml = parseState (text, tree);
        if (xml == nullptr)
            return {};

        for (auto* child : xml->getChildIterator())
            if (child->getTagName() == tag)
                return std::make_unique<juce::XmlElement> (*child);
        return {};
    }
} // namespace StateChecks
