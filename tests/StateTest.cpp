// Guards the saved state: what a host stores must restore every parameter in a
// new instance, and no block a host or a damaged project hands back may crash,
// change parameters, or put a non-finite value behind a getter.
#include <gtest/gtest.h>

#include "ExpectedParameters.h"
#include "PluginProcessor.h"

namespace
{
    // Values are read in the parameter's own units and keyed by ID, so two processors can be
    // compared whatever the order of their parameters. The cast result is used unchecked: each
    // parameter has to be a ranged one.
    std::map<juce::String, float> valuesOf (juce::AudioProcessor& processor)
    {
        std::map<juce::String, float> values;
        for (auto* p : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            values[ranged->getParameterID()] = ranged->convertFrom0to1 (ranged->getValue());
        }
        return values;
    }

    // Takes the value in the parameter's own units and converts it, as the host call expects 0 to
    // 1. The ID must exist, because the pointer isn't checked.
    void set (TamborixAudioProcessor& processor, const char* id, float value)
    {
        auto* parameter = processor.getApvts().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // Reads the atomic that the parameter tree keeps for audio code, not the parameter object that
    // valuesOf asks. An unknown ID would dereference null.
    float get (TamborixAudioProcessor& processor, const char* id)
    {
        return processor.getApvts().getRawParameterValue (id)->load();
    }

    // The text must parse, since the result is dereferenced at once; malformed text has to go
    // through blockFromText.
    juce::MemoryBlock blockFromXml (const juce::String& xmlText)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
        return block;
    }

    // A state block holding the text as it stands, parsed by nobody on the way.
    juce::MemoryBlock blockFromText (const juce::String& text)
    {
        // The layout is the magic number, the length in bytes, the text and a zero byte, with both
        // integers little-endian. The length leaves out the zero, so a text of 100 bytes makes a
        // block of 109.
        juce::MemoryOutputStream out;
        const auto utf8 = text.toRawUTF8();
        const auto length = std::strlen (utf8);
        out.writeInt (0x21324356);
        out.writeInt ((int) length);
        out.write (utf8, length + 1);
        return out.getMemoryBlock();
    }

    // Overwrites four bytes in place, so offset + 4 must lie within the block: copyFrom doesn't
    // enlarge it.
    void writeLittleEndian (juce::MemoryBlock& block, size_t offset, juce::uint32 value)
    {
        const auto bytes = juce::ByteOrder::swapIfBigEndian (value);
        block.copyFrom (&bytes, (int) offset, sizeof (bytes));
    }

    // A processor whose parameters are all away from their defaults, so that
    // "unchanged" cannot be confused with "reset".
    void moveEveryParameter (TamborixAudioProcessor& processor)
    {
        // The shift is made in the 0 to 1 range and wraps round: a default of 0.25 becomes 0.62,
        // and 0.8 becomes 0.17.
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (std::fmod (p->getDefaultValue() + 0.37f, 1.0f));
    }
} // namespace

TEST (State, RoundTripRestoresEveryParameterInANewInstance)
{
    TamborixAudioProcessor source;
    moveEveryParameter (source);
    // These two get known values after the general shift, so the getters below can be checked
    // against plain numbers as well as against the source.
    set (source, "KICK_LEVEL", 0.2f);
    set (source, "WOOD_NOTE", 67.0f);

    juce::MemoryBlock block;
    source.getStateInformation (block);

    // The new instance starts at the defaults, which the source has left, so equal values can only
    // have come from the block.
    TamborixAudioProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (valuesOf (restored), valuesOf (source));
    // The level passes through the 0 to 1 range and back, hence the small tolerance; the note is a
    // whole number and must match exactly.
    EXPECT_NEAR (KickParameters (restored.getApvts()).getLevel(), 0.2f, 1.0e-6f);
    EXPECT_EQ (WoodParameters (restored.getApvts()).getNote(), 67);
}

TEST (State, BlockIsBinaryXmlWithOneParamPerParameter)
{
    TamborixAudioProcessor processor;
    set (processor, "SNARE_NOTE", 41.0f);

    juce::MemoryBlock block;
    processor.getStateInformation (block);

    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    // Nine bytes are the two integers and the final zero. The assertion stops the test here if
    // there is no text, as the reads and the unsigned subtraction of 9 below rely on it.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // The text starts after the 8 header bytes and ends before the zero.
    const juce::String text (juce::CharPointer_UTF8 ((const char*) bytes + 8), block.getSize() - 9);
    EXPECT_FALSE (text.containsChar ('\n'));

    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Parameters");
    // A missing or an extra child fails here, so a parameter added to the processor must be added
    // to expectedParameters too.
    EXPECT_EQ (xml->getNumChildElements(), (int) std::size (expectedParameters));

    auto* snareNote = xml->getChildByAttribute ("id", "SNARE_NOTE");
    ASSERT_NE (snareNote, nullptr);
    EXPECT_EQ (snareNote->getTagName(), "PARAM");
    EXPECT_DOUBLE_EQ (snareNote->getDoubleAttribute ("value"), 41.0);
}

TEST (State, UnusableBlocksAreIgnored)
{
    TamborixAudioProcessor reference;
    moveEveryParameter (reference);
    const auto before = valuesOf (reference);

    // This block serves twice: damaged copies of it become cases, and the whole one brings each
    // processor to a known state before a case is tried.
    juce::MemoryBlock valid;
    reference.getStateInformation (valid);

    struct Case
    {
        juce::String name;
        juce::MemoryBlock block;
    };
    std::vector<Case> cases;

    cases.push_back ({ "empty", {} });
    // Eight bytes hold the magic number and the length but nothing of the text.
    cases.push_back ({ "shorter than 9 bytes", juce::MemoryBlock (valid.getData(), 8) });
    cases.push_back ({ "only the header and the zero byte", juce::MemoryBlock (valid.getData(), 9) });
    // The length field still gives the full size, so it promises about twice what is there.
    cases.push_back ({ "truncated", juce::MemoryBlock (valid.getData(), valid.getSize() / 2) });

    juce::MemoryBlock noMagic (valid);
    // Flipping bits in the first byte turns 0x56 into 0x03; the rest of the block stays valid, so
    // only the check of the magic number can refuse it.
    static_cast<char*> (noMagic.getData())[0] ^= 0x55;
    cases.push_back ({ "without the magic number", noMagic });

    const juce::String plainXml = "<Parameters><PARAM id=\"KICK_LEVEL\" value=\"0.1\"/></Parameters>";
    cases.push_back ({ "plain XML without the wrapper", juce::MemoryBlock (plainXml.toRawUTF8(), plainXml.getNumBytesAsUTF8()) });
    // Wrapper and XML are both well formed here, so the refusal has to come from the root tag's
    // name.
    cases.push_back ({ "another root tag", blockFromXml ("<Other><PARAM id=\"KICK_LEVEL\" value=\"0.1\"/></Other>") });

    juce::MemoryBlock hugeLength (valid);
    // This is the largest positive 32-bit length, so a reader that took it at its word would run
    // far past the block.
    writeLittleEndian (hugeLength, 4, 0x7fffffffu);
    static_cast<char*> (hugeLength.getData())[12] = '#'; // breaks the XML text too
    cases.push_back ({ "a length past the end and broken XML", hugeLength });

    // Found by the state fuzzer: XML whose bytes are not UTF-8, which JUCE's
    // parser reads past the end of.
    juce::MemoryOutputStream found;
    juce::Base64::convertFromBase64 (found, "VkMyIWgAAAA8UGFyYW1ldGVycz48UEFSQU0gaWQ9IktJQ0tfREVDQVkiIHZhbHVlPSI4Ii8+//////////////88UEFSQU0gaWQ9Ikh"
                                            "JSPb29vb29vb29vb29vb29vb29vb29vb29vb29vb29vb29vb29vb29vb29vb29vb29vb29vb29vb29vb29vb29kFUX0RFTEFZX0ZFRURB"
                                            "UkFNIGlkPSJISUhBVF9ERUxBWV9GRUVEQkFDSyIgdmFsdWVCQUNLIiB2YWx1ZT0iLTQiLz48L1BhcmFtZXRlcnM+AA==");
    cases.push_back ({ "XML that is not UTF-8", found.getMemoryBlock() });

    // The fixed seed yields the same 64 blocks on every run, so the number in a failing case's
    // name is enough to find it again.
    juce::Random random (1234);
    for (int i = 0; i < 64; ++i)
    {
        // The upper end of the range is excluded, so sizes run from 1 to 599 bytes.
        juce::MemoryBlock noise ((size_t) random.nextInt ({ 1, 600 }));
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        // Half the blocks would otherwise stop at the first check; with the magic number in place,
        // the random length and text behind it are reached. The size condition keeps the write
        // inside the block.
        if (i % 2 == 0 && noise.getSize() >= 8)
            writeLittleEndian (noise, 0, 0x21324356u); // the magic number, then noise
        cases.push_back ({ "random bytes " + juce::String (i), noise });
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TamborixAudioProcessor processor;
        // Each case gets a new processor, moved off its defaults first. Had it stayed at them, a
        // bad block that reset everything would look as if it had been ignored. The assertion
        // confirms this starting point.
        processor.setStateInformation (valid.getData(), (int) valid.getSize());
        ASSERT_EQ (valuesOf (processor), before);

        processor.setStateInformation (c.block.getData(), (int) c.block.getSize());
        EXPECT_EQ (valuesOf (processor), before);
    }

    // Null data with a size of zero or more, and a negative size with real data: there is nothing
    // to compare, the calls just have to return.
    TamborixAudioProcessor processor;
    processor.setStateInformation (nullptr, 0);
    processor.setStateInformation (nullptr, 100);
    processor.setStateInformation (valid.getData(), -5);
}

TEST (State, ValuesThatAreNotFiniteNumbersTakeTheirDefaultAndTheRestIsRestored)
{
    TamborixAudioProcessor processor;
    moveEveryParameter (processor);

    // The values cover the spellings of not-a-number and infinity, a number too large for a
    // double, a word, an empty text and a number with a letter behind it. The last two are good,
    // one of them with spaces around it, and must load.
    auto block = blockFromXml ("<Parameters>"
                               "<PARAM id=\"KICK_LEVEL\" value=\"nan\"/>"
                               "<PARAM id=\"SNARE_DECAY\" value=\"inf\"/>"
                               "<PARAM id=\"HIHAT_NOISE\" value=\"-inf\"/>"
                               "<PARAM id=\"WOOD_CUTOFF\" value=\"1e999\"/>"
                               "<PARAM id=\"GLOBAL_RES\" value=\"loud\"/>"
                               "<PARAM id=\"KICK_NOTE\" value=\"\"/>"
                               "<PARAM id=\"SNARE_FM\" value=\"0.5x\"/>"
                               "<PARAM id=\"KICK_DECAY\" value=\"0.75\"/>"
                               "<PARAM id=\"WOOD_NOTE\" value=\" 70 \"/>"
                               "</Parameters>");
    processor.setStateInformation (block.getData(), (int) block.getSize());

    // Every parameter was moved before loading, so 0.5 for the kick's level means that the default
    // was put in; left alone, it would read 0.87.
    EXPECT_FLOAT_EQ (get (processor, "KICK_LEVEL"), 0.5f);
    EXPECT_FLOAT_EQ (get (processor, "SNARE_DECAY"), 0.25f);
    EXPECT_FLOAT_EQ (get (processor, "HIHAT_NOISE"), 0.8f);
    EXPECT_FLOAT_EQ (get (processor, "WOOD_CUTOFF"), 7500.0f);
    EXPECT_FLOAT_EQ (get (processor, "GLOBAL_RES"), 0.0f);
    EXPECT_FLOAT_EQ (get (processor, "KICK_NOTE"), 33.0f);
    EXPECT_FLOAT_EQ (get (processor, "SNARE_FM"), 0.5f);
    EXPECT_FLOAT_EQ (get (processor, "KICK_DECAY"), 0.75f);
    EXPECT_FLOAT_EQ (get (processor, "WOOD_NOTE"), 70.0f);

    // Goes over all the parameters, including those the block doesn't mention, and reads the raw
    // values that audio code would see.
    for (const auto& entry : valuesOf (processor))
        EXPECT_TRUE (std::isfinite (get (processor, entry.first.toRawUTF8()))) << entry.first;
}

TEST (State, ValuesOutsideTheirRangeAreClamped)
{
    TamborixAudioProcessor processor;

    // Each value is finite but beyond one end of its range, two above and two below, and must land
    // on that end: 7 becomes 1, -300 becomes -50, 100 becomes 72 and -4 becomes 0.
    auto block = blockFromXml ("<Parameters>"
                               "<PARAM id=\"KICK_DECAY\" value=\"7\"/>"
                               "<PARAM id=\"SNARE_GATE_THRESHOLD\" value=\"-300\"/>"
                               "<PARAM id=\"WOOD_NOTE\" value=\"100\"/>"
                               "<PARAM id=\"HIHAT_DELAY_FEEDBACK\" value=\"-4\"/>"
                               "</Parameters>");
    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_FLOAT_EQ (KickParameters (processor.getApvts()).getDecay(), 1.0f);
    EXPECT_FLOAT_EQ (SnareParameters (processor.getApvts()).getNoiseGateThreshold(), -50.0f);
    EXPECT_EQ (WoodParameters (processor.getApvts()).getNote(), 72);
    EXPECT_EQ (HiHatParameters (processor.getApvts()).getDelayFeedback(), 0);
}

TEST (State, TextBetweenElementsIsDroppedAndTheRestRestored)
{
    // A broken attribute that JUCE's parser turns into text (found by the
    // state fuzzer); the parameters around it still load.
    TamborixAudioProcessor processor;
    // The damage sits in the first element and the stray text between the other two, so the parser
    // must get past both to reach WOOD_NOTE.
    auto block = blockFromXml ("<Parameters><PARAM id=\"KICK_LEVEL\"le =vua\"nan\"/>"
                               "<PARAM id=\"KICK_DECAY\" value=\"0.7\"/>stray text"
                               "<PARAM id=\"WOOD_NOTE\" value=\"65\"/></Parameters>");
    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_FLOAT_EQ (KickParameters (processor.getApvts()).getDecay(), 0.7f);
    EXPECT_EQ (WoodParameters (processor.getApvts()).getNote(), 65);
    // The damaged element has no usable value, so the level ends at 0.5, the value it also had
    // before loading.
    EXPECT_FLOAT_EQ (KickParameters (processor.getApvts()).getLevel(), 0.5f);
}

TEST (State, NamesThatAreNotXmlNamesOrDifferOnlyInCaseAreNotRead)
{
    // JUCE's parser accepts such names and then asserts, and its tag
    // comparison ignores case and asserts when that made it match (both
    // found by fuzzing). Such blocks or elements are not read: the
    // parameters keep their values.
    for (const char* xml : { "<Parameters><1PARAM id=\"KICK_DECAY\" value=\"0.7\"/></Parameters>",
                             "<Parameters>< .x/><PARAM id=\"KICK_DECAY\" value=\"0.7\"/></Parameters>",
                             "<Parameters><PARAM -id=\"KICK_DECAY\" value=\"0.7\"/></Parameters>",
                             "<Parameters><PARAM id=\"KICK_DECAY\" v\u00e4lue=\"0.7\"/></Parameters>",
                             "<parameters><PARAM id=\"KICK_DECAY\" value=\"0.7\"/></parameters>",
                             "<Parameters><param id=\"KICK_DECAY\" value=\"0.7\"/></Parameters>" })
    {
        SCOPED_TRACE (xml);
        TamborixAudioProcessor processor;
        // The text goes in unparsed, because blockFromXml would run it through JUCE's parser first
        // and wouldn't store it as written.
        auto block = blockFromText (juce::String::fromUTF8 (xml));
        processor.setStateInformation (block.getData(), (int) block.getSize());
        // 0.25 is the default of a new processor; 0.7 would mean that the element had been read in
        // spite of its name.
        EXPECT_FLOAT_EQ (KickParameters (processor.getApvts()).getDecay(), 0.25f);
    }

    // Names that are XML names still load.
    TamborixAudioProcessor processor;
    // The counterpart to the cases above: an XML declaration, line breaks, a comment, single
    // quotes and spaces around the equals sign are all allowed, so a check of names must not
    // refuse them.
    auto block = blockFromText ("<?xml version=\"1.0\"?>\n<Parameters>\n  <!-- kept -->\n  <PARAM id='KICK_DECAY' value = \"0.7\" />\n</Parameters>");
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (KickParameters (processor.getApvts()).getDecay(), 0.7f);
}
