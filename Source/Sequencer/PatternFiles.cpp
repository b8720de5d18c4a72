#include "Sequencer/PatternFiles.h"

#include "State/Kits.h"
#include "State/StateChecks.h"

namespace
{
    // A full bank of 64-step patterns is about 60 kB.
    constexpr juce::int64 largestBankFile = 1 << 20;
} // namespace

namespace PatternFiles
{
    juce::File userFolder() { return Kits::userKitFolder().getParentDirectory().getChildFile ("Patterns"); }

    std::variant<PatternBank, juce::String> read (const juce::File& file)
    {
        if (! file.existsAsFile())
            return "pattern file not found: " + file.getFullPathName();
        if (file.getSize() > largestBankFile)
            return "not a Tamborix pattern file (too large): " + file.getFullPathName();

        juce::MemoryBlock bytes;
        if (! file.loadFileAsData (bytes))
            return "cannot read " + file.getFullPathName();
        if (! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()))
            return "not a Tamborix pattern file: " + file.getFullPathName();

        // A file a person loads is taken only as it stands: one whose values
        // would have to be repaired is refused with what is wrong, and
        // nothing is changed.
        const auto xml = StateChecks::parseXml (bytes.toString());
        juce::StringArray problems;
        const auto bank = xml != nullptr ? PatternBank::fromXml (*xml, &problems) : std::nullopt;
        if (! bank)
            return "not a Tamborix pattern file: " + file.getFullPathName();
        if (! problems.isEmpty())
        {
            const auto shown = juce::jmin (3, problems.size());
            auto reasons = juce::StringArray (problems.begin(), shown).joinIntoString ("; ");
            if (problems.size() > shown)
                reasons << "; and " << (problems.size() - shown) << " more";
            return "not a Tamborix pattern file as it stands (" + reasons + "): " + file.getFullPathName();
        }
        return *bank;
    }

    juce::Result write (const PatternBank& bank, const juce::File& file)
    {
        if (! file.getParentDirectory().createDirectory())
            return juce::Result::fail ("cannot make the folder " + file.getParentDirectory().getFullPathName());

        juce::TemporaryFile temporary (file);
        if (! temporary.getFile().replaceWithText (bank.toXml()->toString()) || ! temporary.overwriteTargetFileWithTemporary())
            return juce::Result::fail ("cannot write " + file.getFullPathName());
        return juce::Result::ok();
    }
} // namespace PatternFiles
