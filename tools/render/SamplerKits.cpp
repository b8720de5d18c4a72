#include "SamplerKits.h"

#include <archive.h>
#include <archive_entry.h>

namespace
{
    // The one-shots of a drum, loudest first (the order Pack::render gives).
    std::vector<const Pack::OneShot*> layersOf (const std::vector<Pack::OneShot>& shots, const char* drum)
    {
        std::vector<const Pack::OneShot*> layers;
        for (const auto& shot : shots)
            if (shot.drum == drum)
                layers.push_back (&shot);
        return layers;
    }

    void addText (juce::XmlElement& parent, const char* tag, const juce::String& text)
    {
        parent.createNewChildElement (tag)->addTextElement (text);
    }

    juce::String number (double value) { return juce::String (value, 6).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."); }

    juce::String documentOf (const juce::XmlElement& root)
    {
        juce::XmlElement::TextFormat format;
        format.newLineChars = "\n";
        format.lineWrapLength = 1000;
        return root.toString (format);
    }

    la_ssize_t appendToBlock (struct archive*, void* block, const void* data, size_t size)
    {
        static_cast<juce::MemoryOutputStream*> (block)->write (data, size);
        return (la_ssize_t) size;
    }
} // namespace

namespace SamplerKits
{
    std::pair<double, double> hydrogenRange (std::pair<int, int> velocities)
    {
        const auto low = velocities.first == 0 ? 0.0 : (velocities.first - 0.5) / 127.0;
        const auto high = velocities.second == 127 ? 1.0 : (velocities.second + 0.5) / 127.0;
        return { low, high };
    }

    juce::String hydrogenDrumkit (const std::vector<Pack::OneShot>& shots, const Info& info)
    {
        juce::XmlElement kit ("drumkit_info");
        kit.setAttribute ("xmlns", "http://www.hydrogen-music.org/drumkit");
        addText (kit, "name", info.name);
        addText (kit, "author", info.author);
        addText (kit, "info", info.description);
        addText (kit, "license", info.licence);
        addText (kit, "image", {});
        addText (kit, "imageLicense", {});
        auto* component = kit.createNewChildElement ("componentList")->createNewChildElement ("drumkitComponent");
        addText (*component, "id", "0");
        addText (*component, "name", "Main");
        addText (*component, "volume", "1");

        auto* list = kit.createNewChildElement ("instrumentList");
        int id = 0;
        for (const auto& instrument : instruments)
        {
            const auto layers = layersOf (shots, instrument.drum);
            if (layers.empty())
                continue;

            // Every sound setting neutral: each layer plays as rendered, to
            // its end, whatever the note's velocity or length.
            auto* drum = list->createNewChildElement ("instrument");
            const std::pair<const char*, juce::String> settings[] = {
                { "id", juce::String (id++) },
                { "name", instrument.name },
                { "volume", "1" },
                { "isMuted", "false" },
                { "isSoloed", "false" },
                { "pan", "0" },
                { "pitchOffset", "0" },
                { "randomPitchFactor", "0" },
                { "gain", "1" },
                { "applyVelocity", "false" },
                { "filterActive", "false" },
                { "filterCutoff", "1" },
                { "filterResonance", "0" },
                { "Attack", "0" },
                { "Decay", "0" },
                { "Sustain", "1" },
                { "Release", "1000" },
                { "muteGroup", "-1" },
                { "midiOutChannel", "-1" },
                { "midiOutNote", juce::String (layers.front()->note) },
                { "isStopNote", "false" },
                { "sampleSelectionAlgo", "VELOCITY" },
                { "isHihat", "-1" },
                { "lower_cc", "0" },
                { "higher_cc", "127" },
                { "FX1Level", "0" },
                { "FX2Level", "0" },
                { "FX3Level", "0" },
                { "FX4Level", "0" },
            };
            for (const auto& [tag, value] : settings)
                addText (*drum, tag, value);

            auto* layerList = drum->createNewChildElement ("instrumentComponent");
            addText (*layerList, "component_id", "0");
            addText (*layerList, "gain", "1");
            // Softest first, as Hydrogen lists them.
            for (auto it = layers.rbegin(); it != layers.rend(); ++it)
            {
                const auto [low, high] = hydrogenRange ((*it)->plays);
                auto* layer = layerList->createNewChildElement ("layer");
                addText (*layer, "filename", (*it)->fileName());
                addText (*layer, "min", number (low));
                addText (*layer, "max", number (high));
                addText (*layer, "gain", "1");
                addText (*layer, "pitch", "0");
            }
        }
        return documentOf (kit);
    }

    std::variant<juce::MemoryBlock, juce::String> tarGz (const std::vector<Entry>& entries)
    {
        juce::MemoryOutputStream out;
        std::unique_ptr<struct archive, int (*) (struct archive*)> writer (archive_write_new(), archive_write_free);
        if (writer == nullptr)
            return juce::String ("cannot start an archive");

        auto failed = [&]
        {
            return juce::String ("cannot archive the kit: ") + archive_error_string (writer.get());
        };
        if (archive_write_add_filter_gzip (writer.get()) != ARCHIVE_OK || archive_write_set_format_pax_restricted (writer.get()) != ARCHIVE_OK || archive_write_open (writer.get(), &out, nullptr, appendToBlock, nullptr) != ARCHIVE_OK)
            return failed();

        const auto now = (time_t) (juce::Time::currentTimeMillis() / 1000);
        for (const auto& file : entries)
        {
            std::unique_ptr<struct archive_entry, void (*) (struct archive_entry*)> entry (archive_entry_new(), archive_entry_free);
            archive_entry_set_pathname (entry.get(), file.path.toRawUTF8());
            archive_entry_set_filetype (entry.get(), file.data != nullptr ? AE_IFREG : AE_IFDIR);
            archive_entry_set_perm (entry.get(), file.data != nullptr ? 0644 : 0755);
            archive_entry_set_size (entry.get(), file.data != nullptr ? (la_int64_t) file.data->getSize() : 0);
            archive_entry_set_mtime (entry.get(), now, 0);
            if (archive_write_header (writer.get(), entry.get()) != ARCHIVE_OK)
                return failed();
            if (file.data != nullptr && archive_write_data (writer.get(), file.data->getData(), file.data->getSize()) != (la_ssize_t) file.data->getSize())
                return failed();
        }
        if (archive_write_close (writer.get()) != ARCHIVE_OK)
            return failed();
        return out.getMemoryBlock();
    }

    std::vector<double> drumGizmoPowers (const std::vector<Pack::OneShot>& shots, double sampleRate)
    {
        const auto attack = (int) std::lround (0.02 * sampleRate);
        std::vector<double> powers;
        for (size_t i = 0; i < shots.size(); ++i)
        {
            const auto& audio = shots[i].audio;
            const auto length = std::min (attack, audio.getNumSamples());
            double sum = 0.0;
            for (int channel = 0; channel < audio.getNumChannels(); ++channel)
                for (int n = 0; n < length; ++n)
                    sum += (double) audio.getSample (channel, n) * audio.getSample (channel, n);
            auto power = length > 0 ? sum / (double) (length * audio.getNumChannels()) : 0.0;

            // Strictly below the drum's louder layer.
            if (i > 0 && shots[i - 1].drum == shots[i].drum && power >= 0.99 * powers.back())
                power = 0.99 * powers.back();
            powers.push_back (power);
        }
        return powers;
    }

    juce::String drumGizmoKit (const std::vector<Pack::OneShot>& shots, const Info& info, double sampleRate)
    {
        const auto channels = shots.empty() ? 2 : shots.front().audio.getNumChannels();
        const juce::StringArray channelNames = channels == 1 ? juce::StringArray { "Mono" } : juce::StringArray { "Left", "Right" };

        juce::XmlElement kit ("drumkit");
        kit.setAttribute ("version", "2.0");
        kit.setAttribute ("samplerate", juce::String ((int) std::lround (sampleRate)));
        auto* metadata = kit.createNewChildElement ("metadata");
        addText (*metadata, "version", "1.0.0");
        addText (*metadata, "title", info.name);
        addText (*metadata, "description", info.description);
        addText (*metadata, "license", info.licence);
        addText (*metadata, "notes", "One-shots rendered by Tamborix, a layer per velocity; see the pack's README.txt.");
        addText (*metadata, "author", info.author);
        addText (*metadata, "email", "developers@tamborix.org");
        addText (*metadata, "website", "https://tamborix.org");

        auto* channelList = kit.createNewChildElement ("channels");
        for (const auto& name : channelNames)
            channelList->createNewChildElement ("channel")->setAttribute ("name", name);

        auto* instrumentList = kit.createNewChildElement ("instruments");
        for (const auto& instrument : instruments)
        {
            if (layersOf (shots, instrument.drum).empty())
                continue;
            auto* element = instrumentList->createNewChildElement ("instrument");
            element->setAttribute ("name", instrument.name);
            element->setAttribute ("file", juce::String (instrument.drum) + ".xml");
            for (const auto& name : channelNames)
            {
                auto* map = element->createNewChildElement ("channelmap");
                map->setAttribute ("in", name);
                map->setAttribute ("out", name);
                map->setAttribute ("main", "true");
            }
        }
        return documentOf (kit);
    }

    juce::String drumGizmoInstrument (const std::vector<Pack::OneShot>& shots, const std::vector<double>& powers, const Instrument& instrument, const juce::String& sampleFolder)
    {
        juce::XmlElement element ("instrument");
        element.setAttribute ("version", "2.0");
        element.setAttribute ("name", instrument.name);
        auto* samples = element.createNewChildElement ("samples");
        for (size_t i = 0; i < shots.size(); ++i)
        {
            const auto& shot = shots[i];
            if (shot.drum != instrument.drum)
                continue;
            auto* sample = samples->createNewChildElement ("sample");
            sample->setAttribute ("name", shot.fileName().upToLastOccurrenceOf (".", false, false));
            sample->setAttribute ("power", juce::String (powers[i], 9));
            const auto channels = shot.audio.getNumChannels();
            for (int channel = 0; channel < channels; ++channel)
            {
                auto* file = sample->createNewChildElement ("audiofile");
                file->setAttribute ("channel", channels == 1 ? "Mono" : (channel == 0 ? "Left" : "Right"));
                file->setAttribute ("file", sampleFolder + shot.fileName());
                file->setAttribute ("filechannel", channel + 1);
            }
        }
        return documentOf (element);
    }

    juce::String drumGizmoMidimap (const std::vector<Pack::OneShot>& shots)
    {
        juce::XmlElement map ("midimap");
        for (const auto& instrument : instruments)
            if (const auto layers = layersOf (shots, instrument.drum); ! layers.empty())
            {
                auto* entry = map.createNewChildElement ("map");
                entry->setAttribute ("note", layers.front()->note);
                entry->setAttribute ("instr", instrument.name);
            }
        return documentOf (map);
    }
} // namespace SamplerKits
