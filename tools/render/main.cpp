// tamborix-render: MIDI in, WAV out, through the Tamborix processor exactly as
// a host drives it. See Options.cpp for the command line.
#include "Benchmark.h"
#include "Midi.h"
#include "Options.h"
#include "OutputFiles.h"
#include "Pack.h"
#include "Plot.h"
#include "QuietConsole.h"
#include "Renderer.h"
#include "RollStatistics.h"

#include <unistd.h>

namespace
{
    int fail (const juce::String& message)
    {
        std::cerr << "tamborix-render: " << message << "\n";
        return 1;
    }

    // A bar on standard error, only when it is a terminal and the render is long.
    struct ProgressBar
    {
        explicit ProgressBar (bool wanted)
            : enabled (wanted && isatty (STDERR_FILENO))
        {
        }

        void operator() (double fraction)
        {
            if (! enabled)
                return;
            const auto filled = (int) std::lround (fraction * 40.0);
            std::cerr << "\rrendering [" << std::string ((size_t) filled, '#') << std::string ((size_t) (40 - filled), ' ')
                      << "] " << (int) std::lround (fraction * 100.0) << "%" << (fraction >= 1.0 ? "\n" : "") << std::flush;
        }

        bool enabled;
    };

    // A folder this run made: removed again, with nothing in it, unless the
    // run keeps it.
    class MadeFolder
    {
    public:
        explicit MadeFolder (const juce::File& made)
            : folder (made)
        {
        }
        ~MadeFolder()
        {
            if (! kept && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
                folder.deleteFile();
        }
        void keep() { kept = true; }

    private:
        juce::File folder;
        bool kept = false;
    };

    // The inputs a run reads: the MIDI file and the state.
    std::vector<OutputFiles::Named> inputsOf (const RenderJob& job)
    {
        std::vector<OutputFiles::Named> inputs;
        if (job.midiFile != juce::File())
            inputs.push_back ({ "the MIDI file", job.midiFile });
        if (job.stateToLoad != juce::File())
            inputs.push_back ({ "the state file (--state)", job.stateToLoad });
        if (job.patternsFile != juce::File())
            inputs.push_back ({ "the pattern file (--patterns)", job.patternsFile });
        return inputs;
    }

    // Every one-shot of the job's sound into a pack folder, and with --plot
    // a sheet of their waveforms.
    int exportPack (const RenderJob& job)
    {
        if (auto error = Pack::checkFolder (job); error.isNotEmpty())
            return fail (error);

        // The pack's own files and the picture: none may be an input, nor
        // each other.
        std::vector<OutputFiles::Named> outputs;
        for (const auto& name : Pack::fileNames (job))
            outputs.push_back ({ "the pack's " + name, job.packFolder.getChildFile (name) });
        if (job.plotFile != juce::File())
        {
            outputs.push_back ({ "the picture (--plot)", job.plotFile });
            if (OutputFiles::sameFile (job.plotFile, job.packFolder))
                return fail ("cannot write the picture (--plot) " + job.plotFile.getFullPathName() + ": it is the pack's folder");
        }
        if (auto error = OutputFiles::checkClashes (outputs, inputsOf (job)); error.isNotEmpty())
            return fail (error);
        if (job.plotFile != juce::File())
            if (auto error = OutputFiles::checkPaths ({ outputs.back() }, {}); error.isNotEmpty())
                return fail (error);

        // The settings, the state and the kit are checked once before
        // anything is rendered.
        if (auto made = Renderer::makeProcessor (job); auto* message = std::get_if<juce::String> (&made))
            return fail (*message);
        else
        {
            QuietConsole quiet;
            std::get<std::unique_ptr<TamborixAudioProcessor>> (made).reset();
        }

        ProgressBar progress (! job.quiet);
        const auto shots = Pack::render (job, [&] (double f)
                                         {
                                             progress (f);
                                         });

        OutputFiles files;
        if (job.plotFile != juce::File())
        {
            std::vector<std::pair<juce::String, const juce::AudioBuffer<float>*>> sheet;
            for (const auto& shot : shots)
                sheet.emplace_back (shot.fileName(), &shot.audio);
            if (auto error = Plot::writePng (Plot::drawPack (sheet, Pack::layerVelocities (job.layers).size(), job.sampleRate), files.temporaryFor (job.plotFile), job.plotFile); error.isNotEmpty())
                return fail (error);
        }

        juce::StringArray clipped;
        if (auto error = Pack::write (shots, job, clipped); error.isNotEmpty())
            return fail (error);
        if (auto error = files.commit(); error.isNotEmpty())
            return fail (error);

        std::cout << job.packFolder.getFullPathName() << "\n";
        if (job.plotFile != juce::File())
            std::cout << job.plotFile.getFullPathName() << "\n";
        for (const auto& note : Pack::notes (job))
            std::cerr << "tamborix-render: note: " << note << "\n";
        for (const auto& note : clipped)
            std::cerr << "tamborix-render: note: " << note << "\n";
        return 0;
    }

    int run (RenderJob job)
    {
        if (job.listParameters)
        {
            std::cout << Renderer::parameterListing();
            return 0;
        }

        if (job.listKits)
        {
            std::cout << Renderer::kitListing();
            return 0;
        }

        if (job.kitsPlotFile != juce::File())
        {
            if (auto error = OutputFiles::checkPaths ({ { "the picture (--plot-kits)", job.kitsPlotFile } }, {}); error.isNotEmpty())
                return fail (error);

            std::vector<Plot::KitHits> kits;
            for (auto& [name, hits] : Renderer::renderKitHits (job))
                kits.push_back ({ name, std::move (hits) });

            OutputFiles files;
            if (auto error = Plot::writePng (Plot::drawKits (kits, job.sampleRate), files.temporaryFor (job.kitsPlotFile), job.kitsPlotFile); error.isNotEmpty())
                return fail (error);
            if (auto error = files.commit(); error.isNotEmpty())
                return fail (error);
            std::cout << job.kitsPlotFile.getFullPathName() << "\n";
            return 0;
        }

        if (job.kitName.isNotEmpty())
        {
            const auto kit = Renderer::kitNamed (job.kitName);
            if (! kit)
            {
                std::cerr << "tamborix-render: unknown kit " << job.kitName << "; the kits are:\n"
                          << Renderer::kitListing();
                return 2;
            }
            // From here on the kit goes by its own name, however it was typed.
            job.kitName = kit->name;
            job.kitDescription = kit->description;
        }

        for (const auto& take : job.takes)
            if (! Renderer::kitNamed (take.second))
            {
                std::cerr << "tamborix-render: unknown kit " << take.second << " (--take " << PlayerSetup::drumNames[take.first] << "); the kits are:\n"
                          << Renderer::kitListing();
                return 2;
            }

        if (auto error = Renderer::checkSettings (job); error.isNotEmpty())
        {
            fail (error);
            return 2;
        }

        if (job.packFolder != juce::File())
            return exportPack (job);

        if (job.benchmark)
        {
            Benchmark::run (std::cout);
            return 0;
        }

        if (job.rollStatistics > 0)
        {
            RollStatistics::run (std::cout, job.rollStatistics, job.rolls, job.rollAmount);
            return 0;
        }

        // Every file the render will write goes to a folder that can take
        // it, replaces no input and no other output, or nothing is rendered.
        // Stems go into their folder, made if it is not there yet (its
        // parent must be); a run that fails removes it again.
        std::unique_ptr<MadeFolder> stemsFolder;
        if (job.stemsFolder != juce::File())
        {
            if (! job.stemsFolder.isDirectory())
            {
                if (job.stemsFolder.exists())
                    return fail ("cannot write the stems into " + job.stemsFolder.getFullPathName() + ": it is a file, not a folder");
                if (! job.stemsFolder.getParentDirectory().isDirectory())
                    return fail ("cannot write the stems into " + job.stemsFolder.getFullPathName() + ": its folder " + job.stemsFolder.getParentDirectory().getFullPathName() + " does not exist");
                if (! job.stemsFolder.createDirectory())
                    return fail ("cannot make the folder " + job.stemsFolder.getFullPathName());
                stemsFolder = std::make_unique<MadeFolder> (job.stemsFolder);
            }
        }

        std::vector<OutputFiles::Named> outputs;
        if (job.stemsFolder == juce::File())
            outputs.push_back ({ "the WAV file (-o)", job.outputFile });
        else
        {
            outputs.push_back ({ "the mix (--stems)", job.stemsFolder.getChildFile ("mix.wav") });
            for (const auto* drum : PlayerSetup::drumNames)
                outputs.push_back ({ "the stem (--stems)", job.stemsFolder.getChildFile (juce::String (drum) + ".wav") });
        }
        if (job.plotFile != juce::File())
            outputs.push_back ({ "the picture (--plot)", job.plotFile });
        if (job.stateToSave != juce::File())
            outputs.push_back ({ "the state file (--save-state)", job.stateToSave });
        if (job.midiToExport != juce::File())
            outputs.push_back ({ "the MIDI file (--export-midi)", job.midiToExport });
        if (auto error = OutputFiles::checkPaths (outputs, inputsOf (job)); error.isNotEmpty())
            return fail (error);

        std::vector<TimedEvent> events;
        std::optional<juce::MidiFile> patternFile;
        if (job.pattern)
        {
            auto notes = Renderer::patternNotes (job);
            if (auto* message = std::get_if<juce::String> (&notes))
                return fail (*message);
            auto& [file, patternEvents] = std::get<std::pair<juce::MidiFile, std::vector<TimedEvent>>> (notes);
            job.musicEnd = Midi::endOf (file, job.sampleRate);
            patternFile = std::move (file);
            events = std::move (patternEvents);
        }
        else if (job.midiFile == juce::File())
            events = Renderer::onKeys (job.demo == 2 ? Midi::fullKitGroove (job.sampleRate) : Midi::demoGroove (job.sampleRate), Renderer::setupOf (job).keys);
        else
        {
            auto read = Midi::readFile (job.midiFile, job.sampleRate);
            if (auto* message = std::get_if<juce::String> (&read))
                return fail (*message);
            events = std::move (std::get<std::vector<TimedEvent>> (read));
        }

        if (auto error = Renderer::checkLength (events, job); error.isNotEmpty())
            return fail (error);
        const auto longest = (double) Renderer::longestLength (events, job) / job.sampleRate;
        if (job.plotFile != juce::File() && longest > RenderLimits::maxPlotSeconds)
            return fail ("--plot draws renders of up to " + juce::String (RenderLimits::maxPlotSeconds / 60.0) + " minutes; this one may last " + juce::String (longest / 60.0, 1) + " minutes");

        auto made = Renderer::makeProcessor (job);
        if (auto* message = std::get_if<juce::String> (&made))
            return fail (*message);
        auto processor = std::move (std::get<std::unique_ptr<TamborixAudioProcessor>> (made));

        // A routed drum is not lost: it plays in the mix, and the person
        // hears why once.
        if (auto inMix = Renderer::routedDrumsInMix (job, *processor); ! inMix.isEmpty())
        {
            for (auto& drum : inMix)
                drum = "the " + drum;
            const auto last = inMix.strings.removeAndReturn (inMix.size() - 1);
            const auto named = inMix.isEmpty() ? last : inMix.joinIntoString (", ") + " and " + last;
            std::cerr << "tamborix-render: note: " << named << (inMix.isEmpty() ? " is" : " are")
                      << " set to play on " << (inMix.isEmpty() ? "its own output" : "their own outputs") << ", which a render to one file does not have: "
                      << (inMix.isEmpty() ? "it plays" : "they play") << " in the mix (--stems writes each drum's own output)\n";
        }

        struct QuietEnd // however the run ends, the processor goes quietly
        {
            std::unique_ptr<TamborixAudioProcessor>& processor;
            ~QuietEnd()
            {
                QuietConsole quiet;
                processor.reset();
            }
        } quietEnd { processor };

        // The WAV is written as the render goes; only a picture needs the
        // whole render in memory (and its length is limited above).
        // The mix, then each drum's stem when there are stems.
        OutputFiles files;
        std::vector<std::unique_ptr<Renderer::WavStream>> wavs;
        for (size_t i = 0; i < (job.stemsFolder == juce::File() ? 1 : outputs.size()); ++i)
        {
            wavs.push_back (std::make_unique<Renderer::WavStream> (files.temporaryFor (outputs[i].file), job, outputs[i].file));
            if (wavs.back()->error().isNotEmpty())
                return fail (wavs.back()->error());
        }
        auto& wav = *wavs.front();

        std::vector<std::vector<float>> kept ((size_t) (job.plotFile != juce::File() ? job.channels : 0));
        bool finite = true;
        ProgressBar progress (! job.quiet && longest > 10.0);
        const auto rendered = Renderer::renderBlocks (
            *processor, events, job, [&] (const juce::AudioBuffer<float>& block)
            {
                for (int channel = 0; channel < block.getNumChannels(); ++channel)
                {
                    const auto* samples = block.getReadPointer (channel);
                    for (int i = 0; i < block.getNumSamples(); ++i)
                        finite = finite && std::isfinite (samples[i]);
                    if (! kept.empty())
                        kept[(size_t) channel].insert (kept[(size_t) channel].end(), samples, samples + block.getNumSamples());
                }
                return finite && wav.write (block);
            },
            [&] (double f)
            {
                progress (f);
            },
            job.stemsFolder == juce::File() ? std::function<bool (const Renderer::DrumBlocks&)>() : [&] (const Renderer::DrumBlocks& stems)
                {
                    for (size_t drum = 0; drum < stems.size(); ++drum)
                        if (! wavs[drum + 1]->write (stems[drum]))
                            return false;
                    return true;
                });

        if (! finite)
            return fail ("the render produced a sample that is not a finite number");
        // The first file that failed says why (a stem's as well as the mix's).
        juce::String problem;
        for (auto& stream : wavs)
            if (auto error = stream->finish(); problem.isEmpty())
                problem = error;
        if (problem.isEmpty() && rendered < 0)
            problem = "the render stopped before its end";
        if (problem.isNotEmpty())
            return fail (problem);

        if (job.plotFile != juce::File())
        {
            juce::AudioBuffer<float> audio (job.channels, (int) kept[0].size());
            for (int channel = 0; channel < job.channels; ++channel)
                audio.copyFrom (channel, 0, kept[(size_t) channel].data(), audio.getNumSamples());
            kept.clear();
            if (auto error = Plot::writePng (Plot::draw (audio, events, job.sampleRate), files.temporaryFor (job.plotFile), job.plotFile); error.isNotEmpty())
                return fail (error);
        }

        if (job.stateToSave != juce::File())
            if (auto error = Renderer::saveState (*processor, files.temporaryFor (job.stateToSave), job.stateToSave); error.isNotEmpty())
                return fail (error);

        if (patternFile && job.midiToExport != juce::File())
        {
            const auto temporary = files.temporaryFor (job.midiToExport);
            juce::FileOutputStream out (temporary);
            if (! out.openedOk() || ! patternFile->writeTo (out, 1) || (out.flush(), out.getStatus().failed()))
                return fail (OutputFiles::writeFailure (temporary, job.midiToExport, &out));
        }

        if (auto error = files.commit(); error.isNotEmpty())
            return fail (error);
        if (stemsFolder != nullptr)
            stemsFolder->keep();

        for (const auto& output : outputs)
            std::cout << output.file.getFullPathName() << "\n";
        for (const auto& stream : wavs)
            if (const auto note = stream->clippingNote(); note.isNotEmpty())
                std::cerr << "tamborix-render: note: " << note << "\n";
        return 0;
    }
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce; // fonts and images for --plot

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = Options::parse (arguments);
    if (std::holds_alternative<Options::Help> (parsed))
    {
        std::cout << Options::usage();
        return 0;
    }
    if (std::holds_alternative<Options::Version> (parsed))
    {
        std::cout << "tamborix-render " << TAMBORIX_VERSION << "\n";
        return 0;
    }
    if (auto* message = std::get_if<juce::String> (&parsed))
    {
        fail (*message);
        std::cerr << "(tamborix-render --help for the options)\n";
        return 2;
    }

    return run (std::get<RenderJob> (parsed));
}
