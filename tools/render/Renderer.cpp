#include "Renderer.h"

#include "QuietConsole.h"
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

        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (job.channels));
        if (! processor->setBusesLayout (layout))
            return juce::String ("unsupported channel count: ") + juce::String (job.channels);

        if (job.stateToLoad != juce::File())
            if (auto error = applyState (*processor, job.stateToLoad); error.isNotEmpty())
                return error;

        if (job.kitName.isNotEmpty())
        {
            const auto kit = findKit (*processor, job.kitName);
            if (! kit)
                return "unknown kit " + job.kitName;
            Kits::apply (*kit, processor->getApvts());
        }

        for (const auto& [id, value] : job.settings)
        {
            auto* parameter = findParameter (*processor, id);
            if (parameter == nullptr)
                return "unknown parameter ID " + id + "; valid IDs: " + validIds (*processor);

            const auto& range = parameter->getNormalisableRange();
            if (! (value >= range.start && value <= range.end))
                return "value " + formatValue (value) + " for " + id + " is outside its range " + formatValue (range.start) + " to " + formatValue (range.end);

            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        return processor;
    }

    juce::AudioBuffer<float> render (TamborixAudioProcessor& processor, const std::vector<TimedEvent>& events,
                                     const RenderJob& job, const std::function<void (double)>& progress)
    {
        const auto lastEvent = events.empty() ? juce::int64 (0) : events.back().sample;
        const auto length = lastEvent + static_cast<juce::int64> (std::llround (job.tailSeconds * job.sampleRate)) + 1;

        processor.setRateAndBufferSizeDetails (job.sampleRate, job.blockSize);
        processor.prepareToPlay (job.sampleRate, job.blockSize);

        juce::AudioBuffer<float> out (job.channels, static_cast<int> (length));
        juce::AudioBuffer<float> block (job.channels, job.blockSize);
        juce::MidiBuffer midi;
        size_t next = 0;

        for (juce::int64 start = 0; start < length; start += job.blockSize)
        {
            const auto count = static_cast<int> (std::min<juce::int64> (job.blockSize, length - start));
            block.setSize (job.channels, count, false, false, true);
            midi.clear();

            for (; next < events.size() && events[next].sample < start + count; ++next)
                midi.addEvent (events[next].message, static_cast<int> (std::max<juce::int64> (0, events[next].sample - start)));

            processor.processBlock (block, midi);

            for (int channel = 0; channel < job.channels; ++channel)
                out.copyFrom (channel, static_cast<int> (start), block, channel, 0, count);

            if (progress && (start / job.blockSize) % 64 == 0)
                progress (static_cast<double> (start) / static_cast<double> (length));
        }

        processor.releaseResources();
        if (progress)
            progress (1.0);
        return out;
    }

    juce::String writeWav (const juce::AudioBuffer<float>& audio, const RenderJob& job)
    {
        juce::TemporaryFile temporary (job.outputFile);
        {
            auto stream = temporary.getFile().createOutputStream();
            if (stream == nullptr)
                return "cannot write " + job.outputFile.getFullPathName();

            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (stream.get(), job.sampleRate, static_cast<unsigned int> (job.channels),
                                     job.floatOutput ? 32 : 24, {}, 0));
            if (writer == nullptr)
                return "cannot write a WAV file with these settings";
            stream.release(); // the writer owns it now

            if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
                return "cannot write " + job.outputFile.getFullPathName();
        }

        if (! temporary.overwriteTargetFileWithTemporary())
            return "cannot write " + job.outputFile.getFullPathName();

        return {};
    }

    juce::String saveState (TamborixAudioProcessor& processor, const juce::File& file)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);

        juce::TemporaryFile temporary (file);
        if (! temporary.getFile().replaceWithData (block.getData(), block.getSize()) || ! temporary.overwriteTargetFileWithTemporary())
            return "cannot write " + file.getFullPathName();

        return {};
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

    bool hasKit (const juce::String& name)
    {
        QuietConsole quiet;
        TamborixAudioProcessor processor;
        return findKit (processor, name).has_value();
    }

    std::vector<std::pair<juce::String, std::array<juce::AudioBuffer<float>, 4>>> renderKitHits (const RenderJob& job)
    {
        std::vector<std::pair<juce::String, std::array<juce::AudioBuffer<float>, 4>>> kits;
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
            kits.emplace_back (kit.name, std::array<juce::AudioBuffer<float>, 4> {});
            const int notes[] = { TamborixAudioProcessor::kickNote, TamborixAudioProcessor::snareNote,
                                  TamborixAudioProcessor::hiHatNote, TamborixAudioProcessor::woodNote };
            for (size_t d = 0; d < 4; ++d)
            {
                auto made = makeProcessor (hitJob);
                auto& processor = *std::get<std::unique_ptr<TamborixAudioProcessor>> (made);
                Kits::apply (kit, processor.getApvts());
                kits.back().second[d] = render (processor, { { 0, juce::MidiMessage::noteOn (1, notes[d], 1.0f) } }, hitJob);
            }
        }
        return kits;
    }
} // namespace Renderer
