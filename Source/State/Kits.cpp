#include "State/Kits.h"

#include "State/StateChecks.h"
#include "Util/ParameterHelpers.h"

#include <TamborixKitData.h>

namespace
{
    // Larger files are not kits (a kit is about 3 kB); they are not read.
    constexpr juce::int64 largestKitFile = 1 << 20;

    // The parameter's value once it holds v (ranges snap and clamp), 0..1.
    float normalised (const juce::RangedAudioParameter& parameter, float v) { return parameter.convertTo0to1 (v); }
} // namespace

namespace Kits
{
    juce::File userKitFolder()
    {
#if JUCE_LINUX || JUCE_BSD
        // The XDG base directories: a relative XDG_DATA_HOME is to be ignored.
        const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
        const auto base = juce::File::isAbsolutePath (dataHome)
                              ? juce::File (dataHome)
                              : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
#else
        const auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
#endif
        return base.getChildFile ("Tamborix").getChildFile ("Kits");
    }

    std::optional<Kit> fromText (const juce::String& text, const juce::String& fallbackName,
                                 juce::AudioProcessorValueTreeState& tree)
    {
        const auto xml = StateChecks::readParameters (text, tree);
        if (xml == nullptr)
            return {};

        Kit kit;
        kit.name = xml->getStringAttribute ("name").trim();
        if (kit.name.isEmpty())
            kit.name = fallbackName;
        kit.description = xml->getStringAttribute ("description").trim();

        for (auto* parameter : ParameterHelpers::soundParametersOf (tree))
            kit.values[parameter->paramID] = parameter->convertFrom0to1 (parameter->getDefaultValue());

        // readParameters has replaced every value that is not a finite number.
        for (const auto* param : xml->getChildIterator())
        {
            const auto id = param->getStringAttribute ("id");
            if (kit.values.count (id) != 0 && param->hasAttribute ("value"))
                kit.values[id] = static_cast<float> (param->getDoubleAttribute ("value"));
        }

        return kit;
    }

    std::vector<Kit> factoryKits (juce::AudioProcessorValueTreeState& tree)
    {
        // The files' names start with their place in the menu.
        std::vector<std::pair<juce::String, const char*>> resources;
        for (int i = 0; i < TamborixKitData::namedResourceListSize; ++i)
            resources.emplace_back (TamborixKitData::originalFilenames[i], TamborixKitData::namedResourceList[i]);
        std::sort (resources.begin(), resources.end());

        std::vector<Kit> kits;
        for (const auto& [fileName, resourceName] : resources)
        {
            int size = 0;
            const auto* data = TamborixKitData::getNamedResource (resourceName, size);
            if (auto kit = fromText (juce::String::fromUTF8 (data, size), fileName, tree))
                kits.push_back (std::move (*kit));
            else
                jassertfalse; // a factory kit that does not read is a build error
        }
        return kits;
    }

    std::vector<Kit> userKits (juce::AudioProcessorValueTreeState& tree, const juce::File& folder)
    {
        std::vector<Kit> kits;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, juce::String ("*") + fileSuffix, juce::File::findFiles))
        {
            const auto file = entry.getFile();
            if (file.getFileName().startsWithChar ('.') || file.getSize() > largestKitFile)
                continue;

            juce::MemoryBlock bytes;
            if (! file.loadFileAsData (bytes) || ! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (bytes.getData()), static_cast<int> (bytes.getSize())))
                continue;

            if (auto kit = fromText (bytes.toString(), file.getFileNameWithoutExtension(), tree))
            {
                kit->file = file;
                kits.push_back (std::move (*kit));
            }
        }

        std::sort (kits.begin(), kits.end(), [] (const Kit& a, const Kit& b)
                   {
                       return a.name.compareNatural (b.name) < 0;
                   });
        return kits;
    }

    std::vector<Kit> allKits (juce::AudioProcessorValueTreeState& tree)
    {
        auto kits = factoryKits (tree);
        for (auto& kit : userKits (tree))
            kits.push_back (std::move (kit));
        return kits;
    }

    void apply (const Kit& kit, juce::AudioProcessorValueTreeState& tree)
    {
        for (auto* parameter : ParameterHelpers::soundParametersOf (tree))
        {
            const auto value = kit.values.find (parameter->paramID);
            if (value == kit.values.end())
                continue;

            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (normalised (*parameter, value->second));
            parameter->endChangeGesture();
        }
    }

    bool matches (const Kit& kit, juce::AudioProcessorValueTreeState& tree)
    {
        for (auto* parameter : ParameterHelpers::soundParametersOf (tree))
        {
            const auto value = kit.values.find (parameter->paramID);
            if (value == kit.values.end() || std::abs (parameter->getValue() - normalised (*parameter, value->second)) > 1.0e-6f)
                return false;
        }
        return true;
    }

    juce::String toText (const juce::String& name, const juce::String& description,
                         juce::AudioProcessorValueTreeState& tree)
    {
        auto xml = tree.copyState().createXml();
        if (xml == nullptr)
            return {};

        // The name and description go first, where a reader looks.
        xml->removeAttribute ("name");
        xml->removeAttribute ("description");
        juce::XmlElement kit (xml->getTagName());
        kit.setAttribute ("name", name);
        if (description.isNotEmpty())
            kit.setAttribute ("description", description);
        for (int i = 0; i < xml->getNumAttributes(); ++i)
            kit.setAttribute (xml->getAttributeName (i), xml->getAttributeValue (i));
        for (auto* child : xml->getChildIterator())
            if (ParameterHelpers::isSoundParameter (child->getStringAttribute ("id")))
                kit.addChildElement (new juce::XmlElement (*child));

        return kit.toString();
    }

    juce::String fileNameFor (const juce::String& name)
    {
        static const juce::String refused ("/\\:*?\"<>|");

        juce::String safe;
        for (const auto c : name.trim())
            safe << ((c < 32 || c == 127 || refused.containsChar (c)) ? juce::String ("-") : juce::String::charToString (c));

        safe = safe.trimCharactersAtStart (". ").substring (0, 64).trim();
        return safe.isEmpty() ? juce::String() : safe + fileSuffix;
    }

    juce::String slugOf (const juce::String& name)
    {
        juce::String slug;
        for (const auto c : name.toLowerCase())
            slug << (juce::CharacterFunctions::isLetterOrDigit (c) && c < 128 ? juce::String::charToString (c) : juce::String ("-"));
        return slug.trimCharactersAtStart ("-").trimCharactersAtEnd ("-");
    }

    juce::Result save (const juce::String& name, juce::AudioProcessorValueTreeState& tree,
                       bool replaceExisting, const juce::File& folder)
    {
        const auto fileName = fileNameFor (name);
        if (fileName.isEmpty())
            return juce::Result::fail ("\"" + name + "\" cannot be a kit's name");

        if (! folder.createDirectory())
            return juce::Result::fail ("cannot make the folder " + folder.getFullPathName());

        const auto file = folder.getChildFile (fileName);
        if (file.exists() && ! replaceExisting)
            return juce::Result::fail ("a kit file " + file.getFileName() + " exists");

        juce::TemporaryFile temporary (file);
        if (! temporary.getFile().replaceWithText (toText (name.trim(), {}, tree)) || ! temporary.overwriteTargetFileWithTemporary())
            return juce::Result::fail ("cannot write " + file.getFullPathName());

        return juce::Result::ok();
    }
} // namespace Kits
