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
                { "muteGroup", layers.front()->chokeGroup > 0 ? juce::String (layers.front()->chokeGroup) : juce::String ("-1") },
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

    std::vector<double> drumGizmoPlaces (const std::vector<std::pair<int, int>>& ranges)
    {
        const auto n = ranges.size();
        if (n <= 1)
            return std::vector<double> (n, 1.0);

        // Each boundary is halfway between the last velocity of one range
        // and the first of the next; the places then follow from the first:
        // q[i + 1] = 2 b[i] - q[i]. The first is searched for the widest
        // smallest gap with every place within 0 to 1.
        std::vector<double> boundaries;
        for (size_t i = 0; i + 1 < n; ++i)
            boundaries.push_back (((double) ranges[i].second + 0.5) / 127.0);

        auto placesFrom = [&] (double first)
        {
            std::vector<double> q { first };
            for (const auto b : boundaries)
                q.push_back (2.0 * b - q.back());
            return q;
        };
        std::vector<double> best;
        double bestGap = 0.0;
        constexpr int steps = 20000;
        for (int step = 0; step <= steps; ++step)
        {
            const auto q = placesFrom (boundaries.front() * step / steps);
            if (q.back() > 1.0)
                continue;
            auto gap = 1.0;
            for (size_t i = 0; i + 1 < q.size(); ++i)
                gap = std::min (gap, q[i + 1] - q[i]);
            if (gap > bestGap)
            {
                bestGap = gap;
                best = q;
            }
        }
        if (! best.empty())
            return best;

        // Ranges no line can hold (none the pack makes): each layer at its
        // own range's middle.
        for (const auto& [low, high] : ranges)
            best.push_back ((low + high) / 254.0);
        return best;
    }

    std::vector<DrumGizmoSample> drumGizmoSamples (const std::vector<Pack::OneShot>& shots, double sampleRate)
    {
        constexpr int copiesPerLayer = 4;
        std::vector<DrumGizmoSample> samples;
        for (const auto& instrument : instruments)
        {
            // The drum's layers, softest first.
            std::vector<size_t> layers;
            for (size_t i = 0; i < shots.size(); ++i)
                if (shots[i].drum == instrument.drum)
                    layers.push_back (i);
            if (layers.empty())
                continue;
            std::sort (layers.begin(), layers.end(), [&] (size_t a, size_t b)
                       {
                           return shots[a].velocity < shots[b].velocity;
                       });

            std::vector<std::pair<int, int>> ranges;
            for (const auto i : layers)
                ranges.push_back (shots[i].plays);
            const auto places = drumGizmoPlaces (ranges);

            // The loudest layer's attack gives the scale.
            const auto& loudest = shots[layers.back()].audio;
            const auto length = std::min ((int) std::lround (0.02 * sampleRate), loudest.getNumSamples());
            double sum = 0.0;
            for (int channel = 0; channel < loudest.getNumChannels(); ++channel)
                for (int n = 0; n < length; ++n)
                    sum += (double) loudest.getSample (channel, n) * loudest.getSample (channel, n);
            auto scale = length > 0 ? sum / (double) (length * loudest.getNumChannels()) : 0.0;
            if (! (scale > 1.0e-9))
                scale = 1.0e-9;

            // A place on the line as a power: 0 is a thousandth of the
            // scale (a sample of no power may be measured anew), 1 the scale.
            auto powerAt = [scale] (double place)
            {
                return scale * (1.0e-3 + (1.0 - 1.0e-3) * place);
            };
            auto nameOf = [&] (size_t shot)
            {
                return shots[shot].fileName().upToLastOccurrenceOf (".", false, false);
            };
            // Loudest first, as a reader expects; the line's ends last.
            for (size_t k = layers.size(); k-- > 0;)
                for (int copy = 0; copy < copiesPerLayer; ++copy)
                    samples.push_back ({ layers[k], nameOf (layers[k]) + (copy == 0 ? juce::String() : "_" + juce::String (copy + 1)), powerAt (places[k]) });
            if (layers.size() > 1)
            {
                samples.push_back ({ layers.back(), nameOf (layers.back()) + "_top", powerAt (1.0) });
                samples.push_back ({ layers.front(), nameOf (layers.front()) + "_bottom", powerAt (0.0) });
            }
        }
        return samples;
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
            // DrumGizmo's choke: a hit stops the other instruments of its group.
            if (const auto layers = layersOf (shots, instrument.drum); layers.front()->chokeGroup > 0)
                element->setAttribute ("group", "choke" + juce::String (layers.front()->chokeGroup));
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

    juce::String drumGizmoInstrument (const std::vector<Pack::OneShot>& shots, const std::vector<DrumGizmoSample>& samplesToWrite, const Instrument& instrument, const juce::String& sampleFolder)
    {
        juce::XmlElement element ("instrument");
        element.setAttribute ("version", "2.0");
        element.setAttribute ("name", instrument.name);
        auto* samples = element.createNewChildElement ("samples");
        for (const auto& entry : samplesToWrite)
        {
            const auto& shot = shots[entry.shot];
            if (shot.drum != instrument.drum)
                continue;
            auto* sample = samples->createNewChildElement ("sample");
            sample->setAttribute ("name", entry.name);
            sample->setAttribute ("power", juce::String (entry.power, 12));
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
