#include "Pack.h"

#include "ClipCount.h"

#include "OutputFiles.h"
#include "QuietConsole.h"
#include "Renderer.h"
#include "SamplerKits.h"
#include "SoundFont.h"
#include "State/Kits.h"
#include "Util/ParameterText.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
    // The drums by key slot (kick to cymbal, the toms three), as the
    // sampler kits name them; each plays on the key the job gives it
    // (Renderer::setupOf), or Tamborix's where the job gives none (a later
    // drum in a state from before it).
    constexpr auto& drums = SamplerKits::instruments;

    // A drum's name in the pack's texts: "hi-hat", "low tom".
    juce::String textName (const SamplerKits::Instrument& drum) { return juce::String (drum.name).toLowerCase(); }

    // A one-shot is rendered until every voice and the global chain sleep,
    // or until it has stayed below -90 dBFS for longer than any echo or room
    // can stay quiet and sound again (a reverb whose hum keeps it awake), and
    // never longer than a minute.
    constexpr double quietSecondsThatEnd = 2.5, longestSeconds = 60.0;

    PlayerSetup::Keys packKeysOf (PlayerSetup::Keys keys)
    {
        for (size_t slot = 0; slot < keys.size(); ++slot)
            if (keys[slot] == PlayerSetup::noKey)
                keys[slot] = PlayerSetup::tamborixKeys[slot];
        return keys;
    }

    // A drum's first one-shot: every layer of a drum carries its key and
    // its choke group.
    const Pack::OneShot* firstShotOf (const std::vector<Pack::OneShot>& shots, const char* drum)
    {
        const auto first = std::find_if (shots.begin(), shots.end(), [&] (const Pack::OneShot& s)
                                         {
                                             return s.drum == drum;
                                         });
        return first != shots.end() ? &*first : nullptr;
    }

    juce::AudioBuffer<float> renderOneShot (const RenderJob& job, size_t slot, int note, int velocity)
    {
        auto made = Renderer::makeProcessor (job);
        auto& processor = *std::get<std::unique_ptr<TamborixAudioProcessor>> (made);
        processor.getSetup().setKey (slot, note);
        processor.setRateAndBufferSizeDetails (job.sampleRate, job.blockSize);
        processor.prepareToPlay (job.sampleRate, job.blockSize);

        juce::AudioBuffer<float> block (job.channels, job.blockSize);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), 0);

        std::vector<std::vector<float>> rendered ((size_t) job.channels);
        juce::int64 quiet = 0;
        const auto quietThatEnds = (juce::int64) (quietSecondsThatEnd * job.sampleRate);
        const auto longest = (juce::int64) (longestSeconds * job.sampleRate);

        for (juce::int64 done = 0; done < longest;)
        {
            processor.processBlock (block, midi);
            midi.clear();

            for (int i = 0; i < job.blockSize; ++i)
            {
                bool loud = false;
                for (int channel = 0; channel < job.channels; ++channel)
                {
                    rendered[(size_t) channel].push_back (block.getSample (channel, i));
                    loud = loud || std::abs (block.getSample (channel, i)) >= Pack::endLevel;
                }
                quiet = loud ? 0 : quiet + 1;
            }
            done += job.blockSize;

            if (! processor.getActivity().anythingAwake() || quiet >= quietThatEnds)
                break;
        }

        processor.releaseResources();
        {
            QuietConsole silence;
            std::get<std::unique_ptr<TamborixAudioProcessor>> (made).reset();
        }

        // Trimmed where it falls below -90 dBFS for good, then faded to zero
        // over 10 ms.
        const auto length = (int) rendered[0].size();
        int end = 0;
        for (int i = length; --i >= 0 && end == 0;)
            for (const auto& channel : rendered)
                if (std::abs (channel[(size_t) i]) >= Pack::endLevel)
                    end = i + 1;

        const auto fade = (int) std::lround (Pack::fadeSeconds * job.sampleRate);
        juce::AudioBuffer<float> shot (job.channels, end + fade);
        shot.clear();
        for (int channel = 0; channel < job.channels; ++channel)
        {
            const auto available = std::min (end + fade, length);
            shot.copyFrom (channel, 0, rendered[(size_t) channel].data(), available);
            for (int i = 0; i < fade && end + i < available; ++i)
                shot.setSample (channel, end + i, shot.getSample (channel, end + i) * (float) (fade - 1 - i) / (float) fade);
        }
        return shot;
    }

    // The file in a pack that lists the pack's files, so that a later export
    // with --force replaces exactly those.
    const juce::String listingName (".tamborix-pack");

    // The pack's name: the kit's, as a file name, or "tamborix".
    juce::String baseName (const RenderJob& job)
    {
        const auto slug = Kits::slugOf (job.kitName);
        return slug.isEmpty() ? juce::String ("tamborix") : slug;
    }

    // A 24-bit WAV file's bytes.
    juce::MemoryBlock wavBytes (const juce::AudioBuffer<float>& audio, double sampleRate)
    {
        auto stream = std::make_unique<juce::MemoryOutputStream>();
        auto& bytes = *stream;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 24, {}, 0));
        if (writer == nullptr)
            return {};
        stream.release(); // the writer owns it now
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        writer->flush();
        return bytes.getMemoryBlock();
    }

    // What Hydrogen and DrumGizmo show of the kit.
    SamplerKits::Info kitInfo (const RenderJob& job)
    {
        return {
            job.kitName.isNotEmpty() ? "Tamborix " + job.kitName : juce::String ("Tamborix"),
            "Tamborix",
            "CC0-1.0: one-shots rendered by Tamborix, free for any use",
            job.kitDescription.isNotEmpty() ? job.kitDescription : juce::String ("Drums rendered by Tamborix."),
        };
    }

    // The Hydrogen kit's folder (and archive) name: the kit's name.
    juce::String hydrogenFolder (const RenderJob& job) { return "hydrogen/" + juce::File::createLegalFileName (kitInfo (job).name); }

    juce::String readme (const std::vector<Pack::OneShot>& shots, const RenderJob& job)
    {
        const auto velocities = Pack::layerVelocities (job.layers);
        const auto ranges = Pack::velocityRanges (velocities);
        juce::String text;
        text << "Tamborix sample pack\n\n";
        text << "Kit:          " << (job.kitName.isNotEmpty() ? job.kitName : juce::String ("none (the default settings)")) << "\n";
        if (job.stateToLoad != juce::File())
            text << "State:        " << job.stateToLoad.getFileName() << " (loaded before the kit)\n";
        if (! job.takes.empty())
        {
            juce::StringArray takes;
            for (const auto& [drum, kit] : job.takes)
                takes.add (juce::String (PlayerSetup::drumNames[drum]) + " from " + kit);
            text << "Drums:        " << takes.joinIntoString (", ") << "\n";
        }
        if (! job.rolls.empty())
        {
            juce::StringArray rolls;
            for (const auto scope : job.rolls)
                rolls.add (Rolls::nameOf (scope));
            text << "Rolled:       " << rolls.joinIntoString (", ") << (job.rollAmount ? ", amount " + juce::String (*job.rollAmount) : juce::String()) << "\n";
        }
        juce::StringArray settings;
        for (const auto& [id, value] : job.settings)
            settings.add (id + "=" + juce::String (value));
        text << "Settings:     " << (settings.isEmpty() ? juce::String ("none beyond the kit") : settings.joinIntoString (", ")) << "\n";
        text << "Seed:         " << (job.seed ? juce::String (*job.seed) : juce::String ("none (noise differs from one export to the next)")) << "\n";
        text << "Format:       " << juce::String (job.sampleRate, 0) << " Hz, " << (job.channels == 1 ? "mono" : "stereo") << ", 24-bit WAV\n";
        text << "Layers:       ";
        for (size_t i = 0; i < velocities.size(); ++i)
            text << (i > 0 ? ", " : "") << "velocity " << velocities[i] << " (plays " << ranges[i].first << "-" << ranges[i].second << ")";
        auto keys = PlayerSetup::tamborixKeys;
        for (size_t d = 0; d < std::size (drums); ++d)
            if (const auto* shot = firstShotOf (shots, drums[d].drum))
                keys[d] = shot->note;
        text << "\nNotes:        ";
        for (size_t d = 0; d < std::size (drums); ++d)
            text << (d > 0 ? ", " : "") << textName (drums[d]) << " " << keys[d] << " (" << ParameterText::noteName (keys[d]) << ")";
        const auto map = PlayerSetup::mapOf (keys);
        const auto gm = map == PlayerSetup::KeyMap::generalMidi;
        const auto own = map == PlayerSetup::KeyMap::tamborix;
        text << (gm    ? ": General MIDI's drum keys\n\n"
                 : own ? ": Tamborix's own keys (General MIDI puts the wood block on 76;\n              export with --keys gm for that map)\n\n"
                       : ": the keys chosen for this export\n\n");

        text << "Each drum was rendered alone through the whole plug-in, its global echo,\n"
                "filter and saturation included. A one-shot starts on its first sample and\n"
                "ends 10 ms after it falls below -90 dBFS for good, faded to silence.\n\n";
        for (const auto& note : Pack::notes (job))
            text << "Note: " << note << "\n\n";

        const auto name = baseName (job);
        const auto hydrogen = hydrogenFolder (job);
        text << "The one-shots in four formats, and how to load each:\n\n"
                "  SFZ: open "
             << name << ".sfz in an SFZ player (sfizz, LinuxSampler, MuseScore 3's Zerberus, ...).\n"
             << "    Each layer plays as rendered, to its end.\n\n"
                "  SoundFont 2: load "
             << name << ".sf2 in a SoundFont player and play it on MIDI\n"
             << "    channel 10 (bank 128, preset 0). SoundFont has no true one-shot: after\n"
                "    the note-off a player lets the sound go on but fades it by about 1 dB a\n"
                "    second, so a long tail under a short note ends a little early.\n\n"
                "  Hydrogen: import "
             << hydrogen << ".h2drumkit (Drumkits > Import, or\n"
             << "    h2cli --install FILE); " << hydrogen << "/ is the same kit unpacked.\n"
             << "    Each instrument's MIDI note is the drum's note above; Hydrogen plays an\n"
                "    instrument by it when its MIDI preferences use output notes as input.\n\n"
                "  DrumGizmo: load drumgizmo/drumkit.xml as the kit and drumgizmo/midimap.xml\n"
                "    as the MIDI map. The kit plays the WAV files of this folder: keep the\n"
                "    pack together.\n\n";

        text << "Files:\n";
        for (const auto& shot : shots)
            text << "  " << shot.fileName() << "\n";
        text << "  " << name << ".sfz   an SFZ instrument of the one-shots (one-shot loop mode)\n";
        text << "  " << name << ".sf2   a SoundFont 2 drum kit (bank 128, preset 0: MIDI channel 10)\n";
        text << "  " << hydrogen << "/   a Hydrogen drumkit (drumkit.xml and the WAV files)\n";
        text << "  " << hydrogen << ".h2drumkit   the same, for Hydrogen's import\n";
        text << "  drumgizmo/   a DrumGizmo kit (drumkit.xml, an instrument file per drum, midimap.xml)\n";
        return text;
    }
} // namespace

namespace Pack
{
    std::vector<int> layerVelocities (int layers)
    {
        switch (layers)
        {
            case 1:
                return { 127 };
            case 2:
                return { 127, 64 };
            case 3:
                return { 127, 90, 50 };
            case 4:
                return { 127, 100, 70, 40 };
            case 5:
                return { 127, 100, 75, 50, 25 };
            case 6:
                return { 127, 105, 85, 65, 45, 25 };
            case 7:
                return { 127, 110, 90, 75, 60, 40, 20 };
            default:
                return { 127, 110, 95, 80, 65, 50, 35, 20 };
        }
    }

    std::vector<std::pair<int, int>> velocityRanges (const std::vector<int>& velocities)
    {
        // Each boundary lies halfway between two neighbouring layers.
        std::vector<std::pair<int, int>> ranges;
        for (size_t i = 0; i < velocities.size(); ++i)
        {
            const auto high = i == 0 ? 127 : ranges.back().first - 1;
            const auto low = i + 1 == velocities.size() ? 0 : (velocities[i] + velocities[i + 1]) / 2 + 1;
            ranges.emplace_back (low, high);
        }
        return ranges;
    }

    std::vector<OneShot> render (const RenderJob& job, const std::function<void (double)>& progress)
    {
        const auto setup = Renderer::setupOf (job);
        const auto& groups = setup.chokeGroups;
        const auto velocities = layerVelocities (job.layers);
        const auto ranges = velocityRanges (velocities);
        const auto keys = packKeysOf (setup.keys);
        std::vector<OneShot> shots;
        for (size_t d = 0; d < std::size (drums); ++d)
            for (size_t layer = 0; layer < velocities.size(); ++layer)
            {
                shots.push_back ({ drums[d].drum, keys[d], velocities[layer], ranges[layer], groups[PlayerSetup::drumOfKey (d)], renderOneShot (job, d, keys[d], velocities[layer]) });
                if (progress)
                    progress ((double) shots.size() / (double) (std::size (drums) * velocities.size()));
            }
        return shots;
    }

    juce::String sfz (const std::vector<OneShot>& shots, const RenderJob& job)
    {
        juce::String text;
        text << "// Tamborix sample pack" << (job.kitName.isNotEmpty() ? ": kit " + job.kitName : juce::String()) << ". See README.txt.\n"
             << "// Each layer plays as it was rendered (amp_veltrack=0); one-shots play to their end.\n\n"
             << "<global>\nloop_mode=one_shot\namp_veltrack=0\n";

        for (const auto& drum : drums)
        {
            // Its key and its choke group, as its one-shots carry them: a
            // note of the group stops every sound of it (its own before, as
            // the plug-in's drum takes over its hit).
            const auto* first = firstShotOf (shots, drum.drum);
            if (first == nullptr)
                continue;
            text << "\n// " << textName (drum) << "\n<group>\nkey=" << first->note << "\n";
            if (first->chokeGroup > 0)
                text << "group=" << first->chokeGroup << "\noff_by=" << first->chokeGroup << "\noff_mode=fast\n";
            for (const auto& shot : shots)
                if (shot.drum == drum.drum)
                    text << "<region> sample=" << shot.fileName() << " lovel=" << shot.plays.first << " hivel=" << shot.plays.second << "\n";
        }
        return text;
    }

    std::vector<juce::String> fileNames (const RenderJob& job)
    {
        std::vector<juce::String> names, wavs;
        for (const auto& drum : drums)
            for (const auto velocity : layerVelocities (job.layers))
                wavs.push_back (OneShot { drum.drum, 0, velocity, {}, {}, {} }.fileName());
        names = wavs;
        names.push_back (baseName (job) + ".sfz");
        names.push_back (baseName (job) + ".sf2");
        names.push_back ("README.txt");
        names.push_back (listingName);

        const auto hydrogen = hydrogenFolder (job);
        names.push_back (hydrogen + "/drumkit.xml");
        for (const auto& wav : wavs)
            names.push_back (hydrogen + "/" + wav);
        names.push_back (hydrogen + ".h2drumkit");

        names.push_back ("drumgizmo/drumkit.xml");
        names.push_back ("drumgizmo/midimap.xml");
        for (const auto& instrument : SamplerKits::instruments)
            names.push_back ("drumgizmo/" + juce::String (instrument.drum) + ".xml");
        return names;
    }

    juce::String soundFontName (const RenderJob& job)
    {
        // The format gives a name 20 bytes, its last a zero: "Tamborix" and
        // the kit's name if they fit, else the kit's name, else as many of
        // its words as fit.
        const auto whole = job.kitName.isNotEmpty() ? "Tamborix " + job.kitName : juce::String ("Tamborix");
        return SoundFont::fitName (SoundFont::fitName (whole, 19) == whole ? whole : job.kitName, 19);
    }

    juce::StringArray notes (const RenderJob& job)
    {
        juce::StringArray lines;
        if (job.sampleRate > 48000.0)
            lines.add ("the pack is at " + juce::String (job.sampleRate, 0) + " Hz; many SoundFont players, and Hydrogen and DrumGizmo when they run at 44.1 or 48 kHz, resample it as they play (--rate 48000 gives a pack at their rate)");
        return lines;
    }

    std::vector<juce::String> earlierPack (const juce::File& folder)
    {
        // A name from a listing counts only as a plain file inside the
        // folder, reached through real folders (no symbolic link, no "." or
        // ".."): a listing can never reach outside it.
        std::vector<juce::String> names;
        auto add = [&] (const juce::String& name)
        {
            const auto trimmed = name.trim();
            juce::StringArray parts;
            parts.addTokens (trimmed, "/", {});
            if (trimmed.isEmpty() || trimmed.containsChar ('\\') || parts.contains ("") || parts.contains (".") || parts.contains (".."))
                return;
            auto at = folder;
            for (int i = 0; i < parts.size(); ++i)
            {
                at = at.getChildFile (parts[i]);
                if (at.isSymbolicLink() || (i + 1 < parts.size() ? ! at.isDirectory() : ! at.existsAsFile()))
                    return;
            }
            if (std::find (names.begin(), names.end(), trimmed) == names.end())
                names.push_back (trimmed);
        };

        juce::StringArray lines;
        if (const auto listing = folder.getChildFile (listingName); listing.existsAsFile())
        {
            lines.addLines (listing.loadFileAsString());
            for (const auto& line : lines)
                add (line);
            add (listingName);
            return names;
        }

        // Packs from before the listing name their files in their README.
        const auto readmeFile = folder.getChildFile ("README.txt");
        lines.addLines (readmeFile.loadFileAsString());
        if (! lines[0].startsWith ("Tamborix sample pack"))
            return names;
        for (int i = lines.indexOf ("Files:") + 1; i > 0 && i < lines.size() && lines[i].startsWith ("  "); ++i)
            add (lines[i].trim().upToFirstOccurrenceOf (" ", false, false));
        add ("README.txt");
        return names;
    }

    juce::String checkFolder (const RenderJob& job)
    {
        const auto& folder = job.packFolder;
        if (folder.existsAsFile())
            return "cannot write the pack into " + folder.getFullPathName() + ": it is a file";
        if (folder.isDirectory())
        {
            if (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles) > 0 && ! job.forcePack)
                return folder.getFullPathName() + " is not empty (--force replaces an earlier pack there)";
            if (! folder.hasWriteAccess())
                return "cannot write the pack into " + folder.getFullPathName() + ": the folder is not writable";
            return {};
        }
        const auto parent = folder.getParentDirectory();
        if (! parent.isDirectory())
            return "cannot write the pack into " + folder.getFullPathName() + ": its folder " + parent.getFullPathName() + " does not exist";
        if (! parent.hasWriteAccess())
            return "cannot write the pack into " + folder.getFullPathName() + ": its folder " + parent.getFullPathName() + " is not writable";
        return {};
    }

    juce::String write (const std::vector<OneShot>& shots, const RenderJob& job, juce::StringArray& clipped)
    {
        const auto& folder = job.packFolder;
        if (auto error = checkFolder (job); error.isNotEmpty())
            return error;

        // Everything goes into a fresh hidden folder first: inside the pack's
        // folder when it exists (its parent may be read-only), else beside it.
        const auto partialHome = folder.isDirectory() ? folder : folder.getParentDirectory();
        const auto partial = partialHome.getNonexistentChildFile (".tamborix-pack-partial", {}, false);
        if (! partial.createDirectory())
            return "cannot write the pack into " + folder.getFullPathName() + ": cannot make a folder in " + partialHome.getFullPathName();

        auto fail = [&] (const juce::String& message)
        {
            partial.deleteRecursively();
            return message;
        };

        // Each file is written into the hidden folder; a message names the
        // file where the user will look for it, and the system's reason.
        auto put = [&] (const juce::String& name, const void* data, size_t size)
        {
            const auto file = partial.getChildFile (name);
            if (! file.getParentDirectory().createDirectory())
                return "cannot write " + folder.getChildFile (name).getFullPathName() + ": cannot make its folder";
            return OutputFiles::writeData (file, data, size, folder.getChildFile (name));
        };
        auto putText = [&] (const juce::String& name, const juce::String& text)
        {
            const auto bytes = text.toStdString();
            return put (name, bytes.data(), bytes.size());
        };

        std::vector<juce::MemoryBlock> wavs;
        for (const auto& shot : shots)
        {
            ClipCount clips;
            clips.add (shot.audio);
            if (const auto note = clips.note (shot.fileName()); note.isNotEmpty())
                clipped.add (note + "; a lower level for this drum keeps it within full scale");
            wavs.push_back (wavBytes (shot.audio, job.sampleRate));
            if (wavs.back().isEmpty())
                return fail ("cannot write a WAV file with these settings");
            if (auto error = put (shot.fileName(), wavs.back().getData(), wavs.back().getSize()); error.isNotEmpty())
                return fail (error);
        }

        std::vector<SoundFont::Zone> zones;
        for (const auto& shot : shots)
            zones.push_back ({ shot.fileName().upToLastOccurrenceOf (".", false, false), &shot.audio, shot.note, shot.plays.first, shot.plays.second, shot.chokeGroup });
        const auto soundFont = SoundFont::write (soundFontName (job), zones, job.sampleRate);

        const auto name = baseName (job);
        juce::StringArray listing;
        for (const auto& file : fileNames (job))
            listing.add (file);
        for (const auto& error : { putText (name + ".sfz", sfz (shots, job)),
                                   put (name + ".sf2", soundFont.getData(), soundFont.getSize()),
                                   putText ("README.txt", readme (shots, job)),
                                   putText (listingName, listing.joinIntoString ("\n") + "\n") })
            if (error.isNotEmpty())
                return fail (error);

        // Hydrogen's kit is a folder of its own, with copies of the WAV
        // files, and the same folder archived for its import.
        const auto info = kitInfo (job);
        const auto hydrogen = hydrogenFolder (job);
        const auto hydrogenName = hydrogen.fromFirstOccurrenceOf ("/", false, false);
        const auto drumkitText = SamplerKits::hydrogenDrumkit (shots, info);
        const juce::MemoryBlock drumkit (drumkitText.toRawUTF8(), drumkitText.getNumBytesAsUTF8());
        std::vector<SamplerKits::Entry> entries { { hydrogenName + "/", nullptr }, { hydrogenName + "/drumkit.xml", &drumkit } };
        if (auto error = put (hydrogen + "/drumkit.xml", drumkit.getData(), drumkit.getSize()); error.isNotEmpty())
            return fail (error);
        for (size_t i = 0; i < shots.size(); ++i)
        {
            entries.push_back ({ hydrogenName + "/" + shots[i].fileName(), &wavs[i] });
            if (auto error = put (hydrogen + "/" + shots[i].fileName(), wavs[i].getData(), wavs[i].getSize()); error.isNotEmpty())
                return fail (error);
        }
        auto archive = SamplerKits::tarGz (entries);
        if (auto* error = std::get_if<juce::String> (&archive))
            return fail ("cannot write " + folder.getChildFile (hydrogen + ".h2drumkit").getFullPathName() + ": " + *error);
        const auto& archived = std::get<juce::MemoryBlock> (archive);
        if (auto error = put (hydrogen + ".h2drumkit", archived.getData(), archived.getSize()); error.isNotEmpty())
            return fail (error);

        // DrumGizmo's kit refers to the pack's own WAV files.
        if (auto error = putText ("drumgizmo/drumkit.xml", SamplerKits::drumGizmoKit (shots, info, job.sampleRate)); error.isNotEmpty())
            return fail (error);
        if (auto error = putText ("drumgizmo/midimap.xml", SamplerKits::drumGizmoMidimap (shots)); error.isNotEmpty())
            return fail (error);
        const auto samples = SamplerKits::drumGizmoSamples (shots, job.sampleRate);
        for (const auto& instrument : SamplerKits::instruments)
            if (auto error = putText ("drumgizmo/" + juce::String (instrument.drum) + ".xml", SamplerKits::drumGizmoInstrument (shots, samples, instrument, "../")); error.isNotEmpty())
                return fail (error);

        // Then into place: the whole folder at once, or, into an existing
        // folder, the earlier pack's files out and the new ones in.
        if (! folder.exists())
        {
            if (! partial.moveFileTo (folder))
                return fail ("cannot move the pack to " + folder.getFullPathName());
            return {};
        }

        const auto earlier = earlierPack (folder);
        for (const auto& old : earlier)
            if (! folder.getChildFile (old).deleteFile())
                return fail ("cannot replace " + folder.getChildFile (old).getFullPathName());

        // The folders the earlier pack's files leave empty go too, deepest
        // first.
        std::vector<juce::File> emptied;
        for (const auto& old : earlier)
            for (auto at = folder.getChildFile (old).getParentDirectory(); at.isAChildOf (folder); at = at.getParentDirectory())
                emptied.push_back (at);
        std::sort (emptied.begin(), emptied.end(), [] (const auto& a, const auto& b)
                   {
                       return a.getFullPathName().length() > b.getFullPathName().length();
                   });
        for (const auto& at : emptied)
            if (at.isDirectory() && at.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
                at.deleteFile();

        for (const auto& file : partial.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        {
            const auto relative = file.getRelativePathFrom (partial);
            const auto target = folder.getChildFile (relative);
            if (! target.getParentDirectory().createDirectory() || ! file.moveFileTo (target))
                return fail ("cannot move " + relative + " into " + folder.getFullPathName());
        }
        partial.deleteRecursively();
        return {};
    }
} // namespace Pack
