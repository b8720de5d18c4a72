#include "Renderer.h"

#include "OutputFiles.h"

#include "Edit/DrumSettings.h"
#include "Midi.h"
#include "MidiOut/PatternMidi.h"
#include "QuietConsole.h"
#include "Sequencer/PatternFiles.h"
#include "State/Kits.h"

namespace
{
    juce::RangedAudioParameter* findParameter (TamborixAudioProcessor& processor, const juce::String& id)
    {
        return processor.getApvts().getParameter (id);
    }

    juce::String validIds (TamborixAudioProcessor& processor)
    {
        juce::StringArray ids;
        for (auto* p : processor.getParameters())
            ids.add (dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID());
        return ids.joinIntoString (", ");
    }

    juce::String formatValue (float value) { return juce::String (value, 5).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."); }

    // The kit of that name: the same name, or else the same but for case.
    std::optional<Kit> findKit (TamborixAudioProcessor& processor, const juce::String& name)
    {
        const auto kits = Kits::allKits (processor.getApvts());
        for (auto exact : { true, false })
            for (const auto& kit : kits)
                if (exact ? kit.name == name : kit.name.equalsIgnoreCase (name))
                    return kit;
        return {};
    }

    // Why a --set value cannot be applied (an unknown ID, a value out of
    // range, a fraction for a whole-number parameter), or empty.
    juce::String settingError (TamborixAudioProcessor& processor, const juce::String& id, float value)
    {
        auto* parameter = findParameter (processor, id);
        if (parameter == nullptr)
            return "unknown parameter ID " + id + "; valid IDs: " + validIds (processor);

        const auto& range = parameter->getNormalisableRange();
        if (! (value >= range.start && value <= range.end))
            return "value " + formatValue (value) + " for " + id + " is outside its range " + formatValue (range.start) + " to " + formatValue (range.end);
        if (dynamic_cast<juce::AudioParameterInt*> (parameter) != nullptr && value != std::floor (value))
            return id + " takes a whole number, not " + formatValue (value);
        return {};
    }

    // The chance of the command line's roll number index: from the job's
    // seed where it has one (each roll its own), else new each run.
    juce::int64 rollSeed (std::optional<juce::int64> seed, size_t index)
    {
        if (! seed)
            return juce::Random::getSystemRandom().nextInt64();
        return *seed * 1000003 + (juce::int64) index;
    }

    juce::String applyState (TamborixAudioProcessor& processor, const juce::File& file)
    {
        juce::MemoryBlock block;
        if (! file.existsAsFile() || ! file.loadFileAsData (block))
            return "state file not found: " + file.getFullPathName();

        auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        if (xml == nullptr || ! xml->hasTagName ("Parameters"))
            return "not a Tamborix state file: " + file.getFullPathName();

        processor.setStateInformation (block.getData(), (int) block.getSize());
        return {};
    }
} // namespace

namespace Renderer
{
    JobSetup setupOf (const RenderJob& job)
    {
        QuietConsole quiet;
        auto made = makeProcessor (job);
        JobSetup setup { PlayerSetup::tamborixKeys, PlayerSetup::defaultChokeGroups };
        if (auto* processor = std::get_if<std::unique_ptr<TamborixAudioProcessor>> (&made))
        {
            setup.keys = (*processor)->getSetup().getKeys();
            for (size_t drum = 0; drum < setup.chokeGroups.size(); ++drum)
                setup.chokeGroups[drum] = (*processor)->getSetup().getChokeGroup (drum);
        }
        return setup;
    }

    std::vector<TimedEvent> onKeys (std::vector<TimedEvent> events, const PlayerSetup::Keys& keys)
    {
        // A drum without a key keeps Tamborix's (which plays nothing there).
        for (auto& e : events)
            for (size_t slot = 0; slot < keys.size(); ++slot)
                if (e.message.isNoteOnOrOff() && e.message.getNoteNumber() == PlayerSetup::tamborixKeys[slot])
                {
                    if (keys[slot] != PlayerSetup::noKey)
                        e.message.setNoteNumber (keys[slot]);
                    break;
                }
        return events;
    }

    std::variant<std::unique_ptr<TamborixAudioProcessor>, juce::String> makeProcessor (const RenderJob& job)
    {
        std::unique_ptr<TamborixAudioProcessor> processor;
        {
            QuietConsole quiet;
            if (job.seed)
                FMSignal::seedNewSignals (*job.seed);
            processor = std::make_unique<TamborixAudioProcessor>();
            FMSignal::unseedNewSignals();
        }

        if (job.stateToLoad != juce::File())
            if (auto error = applyState (*processor, job.stateToLoad); error.isNotEmpty())
                return error;

        // The state's other sound, if asked for, as the plug-in's A/B puts it in.
        if (job.sound)
            processor->getSounds().switchTo (*job.sound);

        // The keys: the state's, then the map, then each --key.
        if (job.keyMap)
            processor->getSetup().useKeyMap (*job.keyMap);
        for (size_t slot = 0; slot < job.keys.size(); ++slot)
            if (job.keys[slot])
                processor->getSetup().setKey (slot, *job.keys[slot]);

        for (size_t drum = 0; drum < job.routes.size(); ++drum)
            if (job.routes[drum])
                processor->getSetup().setOutput (drum, *job.routes[drum]);

        // Only stems have the drums' own outputs. A plain render has the
        // main output alone, as a host with the drums' buses off: a drum set
        // to its own output plays in the mix there (see routedDrumsInMix).
        const auto withStems = job.stemsFolder != juce::File();
        auto layout = processor->getBusesLayout();
        layout.getChannelSet (false, 0) = juce::AudioChannelSet::canonicalChannelSet (job.channels);
        for (size_t drum = 0; drum < job.routes.size(); ++drum)
            layout.getChannelSet (false, TamborixAudioProcessor::busOfDrum (drum)) = withStems ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
        if (! processor->setBusesLayout (layout))
            return juce::String ("unsupported channel count: ") + juce::String (job.channels);
        processor->setDrumsCopiedToOwnBuses (job.stemsFolder != juce::File());

        if (job.kitName.isNotEmpty())
        {
            const auto kit = findKit (*processor, job.kitName);
            if (! kit)
                return "unknown kit " + job.kitName;
            Kits::apply (*kit, processor->getApvts());
        }

        for (const auto& [drum, kitName] : job.takes)
        {
            const auto kit = findKit (*processor, kitName);
            if (! kit)
                return "unknown kit " + kitName + " (--take " + PlayerSetup::drumNames[drum] + ")";
            DrumSettings::apply (DrumSettings::inKit (drum, *kit, processor->getApvts()), processor->getApvts());
        }

        // Each roll as the window's Roll button makes it, its chance drawn
        // from the job's seed and its place on the command line.
        if (job.rollAmount)
            processor->getRolls().setAmount (*job.rollAmount);
        for (size_t i = 0; i < job.rolls.size(); ++i)
            processor->getRolls().roll (job.rolls[i], rollSeed (job.seed, i));

        if (job.patternsFile != juce::File())
        {
            auto read = PatternFiles::read (job.patternsFile);
            if (auto* message = std::get_if<juce::String> (&read))
                return *message;
            processor->getSequencer().getPatterns().set (std::get<PatternBank> (read));
        }
        if (job.tempo)
            processor->getSequencer().setTempo (*job.tempo);
        if (job.humanise)
        {
            auto bank = processor->getSequencer().getPatterns().get();
            for (auto& pattern : bank.patterns)
                std::tie (pattern.humaniseTime, pattern.humaniseVelocity) = *job.humanise;
            processor->getSequencer().getPatterns().set (bank);
        }
        // The pattern rendered is the state's chosen one, so a state saved
        // with the render plays it too.
        if (job.pattern)
            if (auto* chosen = processor->getApvts().getParameter (SequencerParameters::patternId))
                chosen->setValueNotifyingHost (chosen->convertTo0to1 ((float) (*job.pattern + 1)));

        for (const auto& [id, value] : job.settings)
        {
            if (auto error = settingError (*processor, id, value); error.isNotEmpty())
                return error;

            auto* parameter = findParameter (*processor, id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        return processor;
    }

    juce::StringArray routedDrumsInMix (const RenderJob& job, TamborixAudioProcessor& processor)
    {
        static constexpr const char* names[] = { "kick", "snare", "hi-hat", "wood block" };
        juce::StringArray drums;
        if (job.stemsFolder == juce::File())
            for (size_t drum = 0; drum < PlayerSetup::numDrums; ++drum)
                if (processor.getSetup().getOutput (drum) == PlayerSetup::Output::own)
                    drums.add (names[drum]);
        return drums;
    }

    juce::String checkSettings (const RenderJob& job)
    {
        QuietConsole quiet;
        TamborixAudioProcessor processor;

        for (const auto& [id, value] : job.settings)
            if (auto error = settingError (processor, id, value); error.isNotEmpty())
                return error;
        return {};
    }

    // The samples the music itself takes: a pattern's bars exactly (a loop
    // of two bars at 120 BPM and 48 kHz is 192,000 samples), else up to and
    // with the last event.
    static juce::int64 musicLength (const std::vector<TimedEvent>& events, const RenderJob& job)
    {
        if (job.musicEnd)
            return std::max<juce::int64> (1, *job.musicEnd);
        return (events.empty() ? juce::int64 (0) : events.back().sample) + 1;
    }

    juce::int64 longestLength (const std::vector<TimedEvent>& events, const RenderJob& job)
    {
        const auto music = musicLength (events, job);
        const auto tail = job.tailSeconds.value_or (RenderLimits::maxAutoTailSeconds);
        const auto length = music + static_cast<juce::int64> (std::llround (tail * job.sampleRate));
        if (job.tailSeconds)
            return length;

        // The automatic tail stops at the job's limit.
        const auto limit = static_cast<juce::int64> (job.maxLengthSeconds * job.sampleRate);
        return std::max (music, std::min (length, limit));
    }

    juce::String checkLength (const std::vector<TimedEvent>& events, const RenderJob& job)
    {
        const auto length = job.tailSeconds ? longestLength (events, job) : musicLength (events, job);
        const auto seconds = (double) length / job.sampleRate;
        if (seconds <= job.maxLengthSeconds)
            return {};

        auto clock = [] (double s)
        {
            const auto whole = (juce::int64) std::ceil (s);
            return juce::String (whole / 3600) + ":" + juce::String ((whole / 60) % 60).paddedLeft ('0', 2) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
        };
        return "the render would last " + clock (seconds) + ", longer than the limit of " + clock (job.maxLengthSeconds) + " (--max-length SECONDS changes it)";
    }

    juce::int64 renderBlocks (TamborixAudioProcessor& processor, const std::vector<TimedEvent>& events, const RenderJob& job,
                              const std::function<bool (const juce::AudioBuffer<float>&)>& take,
                              const std::function<void (double)>& progress,
                              const std::function<bool (const DrumBlocks&)>& takeDrums)
    {
        const auto music = musicLength (events, job);
        const auto length = longestLength (events, job);

        processor.setRateAndBufferSizeDetails (job.sampleRate, job.blockSize);
        processor.prepareToPlay (job.sampleRate, job.blockSize);

        // Every bus's channels: the main bus first, then each drum's.
        const auto totalChannels = processor.getTotalNumOutputChannels();
        juce::AudioBuffer<float> block (totalChannels, job.blockSize);
        juce::MidiBuffer midi;
        size_t next = 0;
        juce::int64 done = 0;

        while (done < length)
        {
            const auto count = static_cast<int> (std::min<juce::int64> (job.blockSize, length - done));
            block.setSize (totalChannels, count, false, false, true);
            midi.clear();

            for (; next < events.size() && events[next].sample < done + count; ++next)
                midi.addEvent (events[next].message, static_cast<int> (std::max<juce::int64> (0, events[next].sample - done)));

            processor.processBlock (block, midi);
            const juce::AudioBuffer<float> main (block.getArrayOfWritePointers(), job.channels, count);
            if (! take (main))
                return -1;
            if (takeDrums)
            {
                // The first job.channels channels of each drum's bus.
                DrumBlocks drums;
                for (size_t drum = 0; drum < drums.size(); ++drum)
                {
                    const auto bus = TamborixAudioProcessor::busOfDrum (drum);
                    const auto on = processor.getBus (false, bus) != nullptr && processor.getBus (false, bus)->isEnabled();
                    const auto first = on ? processor.getChannelIndexInProcessBlockBuffer (false, bus, 0) : 0;
                    drums[drum].setDataToReferTo (block.getArrayOfWritePointers() + first, on ? job.channels : 0, count);
                }
                if (! takeDrums (drums))
                    return -1;
            }
            done += count;

            if (! job.tailSeconds && done >= music && ! processor.getActivity().anythingAwake())
                break;

            if (progress && (done / job.blockSize) % 64 == 0)
                progress (static_cast<double> (done) / static_cast<double> (length));
        }

        processor.releaseResources();
        if (progress)
            progress (1.0);
        return done;
    }

    juce::AudioBuffer<float> render (TamborixAudioProcessor& processor, const std::vector<TimedEvent>& events,
                                     const RenderJob& job, const std::function<void (double)>& progress)
    {
        std::vector<std::vector<float>> channels ((size_t) job.channels);
        renderBlocks (
            processor, events, job, [&] (const juce::AudioBuffer<float>& block)
            {
                for (int channel = 0; channel < job.channels; ++channel)
                    channels[(size_t) channel].insert (channels[(size_t) channel].end(), block.getReadPointer (channel),
                                                       block.getReadPointer (channel) + block.getNumSamples());
                return true;
            },
            progress);

        juce::AudioBuffer<float> out (job.channels, static_cast<int> (channels[0].size()));
        for (int channel = 0; channel < job.channels; ++channel)
            out.copyFrom (channel, 0, channels[(size_t) channel].data(), out.getNumSamples());
        return out;
    }

    WavStream::WavStream (const juce::File& file, const RenderJob& job, const juce::File& shownAs)
        : target (shownAs)
        , written (file)
        , isFloat (job.floatOutput)
    {
        auto fileStream = std::make_unique<juce::FileOutputStream> (file);
        if (fileStream->failedToOpen())
        {
            problem = OutputFiles::writeFailure (file, target, fileStream.get());
            return;
        }

        juce::WavAudioFormat wav;
        writer.reset (wav.createWriterFor (fileStream.get(), job.sampleRate, static_cast<unsigned int> (job.channels),
                                           job.floatOutput ? 32 : 24, {}, 0));
        if (writer == nullptr)
            problem = "cannot write a WAV file with these settings";
        else
            stream = fileStream.release(); // the writer owns it now
    }

    bool WavStream::write (const juce::AudioBuffer<float>& block)
    {
        if (! isFloat)
            clips.add (block);
        if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples()))
        {
            if (problem.isEmpty())
                problem = OutputFiles::writeFailure (written, target, stream);
            return false;
        }
        return true;
    }

    juce::String WavStream::clippingNote() const
    {
        const auto note = clips.note (target.getFileName());
        return note.isEmpty() ? note : note + "; --float writes them as they are";
    }

    juce::String WavStream::finish()
    {
        // The writer's flush writes the final header; the stream's, the rest.
        if (writer != nullptr && problem.isEmpty() && (! writer->flush() || (stream->flush(), stream->getStatus().failed())))
            problem = OutputFiles::writeFailure (written, target, stream);
        writer.reset();
        stream = nullptr;
        return problem;
    }

    juce::String saveState (TamborixAudioProcessor& processor, const juce::File& file, const juce::File& shownAs)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return OutputFiles::writeData (file, block.getData(), block.getSize(), shownAs);
    }

    juce::String parameterListing()
    {
        QuietConsole quiet;
        TamborixAudioProcessor processor;
        juce::String listing;

        for (auto* p : processor.getParameters())
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
            const auto& range = parameter->getNormalisableRange();
            listing << parameter->getParameterID().paddedRight (' ', 25)
                    << parameter->getName (100).paddedRight (' ', 25)
                    << formatValue (range.start) << " to " << formatValue (range.end)
                    << ", default " << formatValue (parameter->convertFrom0to1 (parameter->getDefaultValue())) << "\n";
        }
        return listing;
    }

    juce::String kitListing()
    {
        QuietConsole quiet;
        TamborixAudioProcessor processor;
        juce::String listing;
        for (const auto& kit : Kits::allKits (processor.getApvts()))
            listing << kit.name << "\t" << kit.description << "\n";
        return listing;
    }

    std::variant<std::pair<juce::MidiFile, std::vector<TimedEvent>>, juce::String> patternNotes (const RenderJob& job)
    {
        QuietConsole quiet;
        auto made = makeProcessor (job);
        if (auto* message = std::get_if<juce::String> (&made))
            return *message;
        auto& processor = *std::get<std::unique_ptr<TamborixAudioProcessor>> (made);

        auto file = PatternMidi::midiFileOf (processor.getSequencer().getPatterns().get(), job.pattern.value_or (0), job.bars,
                                             processor.getSequencer().getTempo(), processor.getSetup().getKeys(), job.seed);
        auto events = Midi::eventsOf (file, job.sampleRate);
        return std::make_pair (std::move (file), std::move (events));
    }

    std::optional<Kit> kitNamed (const juce::String& name)
    {
        QuietConsole quiet;
        TamborixAudioProcessor processor;
        return findKit (processor, name);
    }

    std::vector<std::pair<juce::String, std::array<juce::AudioBuffer<float>, PlayerSetup::numDrums>>> renderKitHits (const RenderJob& job)
    {
        std::vector<std::pair<juce::String, std::array<juce::AudioBuffer<float>, PlayerSetup::numDrums>>> kits;
        auto hitJob = job;
        hitJob.channels = 1;
        hitJob.tailSeconds = 1.0;
        hitJob.kitName = {};
        hitJob.settings = {};
        hitJob.stateToLoad = juce::File();

        QuietConsole quiet;
        TamborixAudioProcessor lister;
        for (const auto& kit : Kits::factoryKits (lister.getApvts()))
        {
            kits.emplace_back (kit.name, std::array<juce::AudioBuffer<float>, PlayerSetup::numDrums> {});
            for (size_t d = 0; d < PlayerSetup::numDrums; ++d)
            {
                auto made = makeProcessor (hitJob);
                auto& processor = *std::get<std::unique_ptr<TamborixAudioProcessor>> (made);
                Kits::apply (kit, processor.getApvts());
                // The toms by the mid tom.
                const auto slot = PlayerSetup::firstKeyOf (d) + (PlayerSetup::keyCountOf (d) > 1 ? 1 : 0);
                kits.back().second[d] = render (processor, { { 0, juce::MidiMessage::noteOn (1, processor.getSetup().getKey (slot), 1.0f) } }, hitJob);
            }
        }
        return kits;
    }
} // namespace Renderer
