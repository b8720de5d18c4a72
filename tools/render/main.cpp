// tamborix-render: MIDI in, WAV out, through the Tamborix processor exactly as
// a host drives it. See Options.cpp for the command line.
#include "Benchmark.h"
#include "Midi.h"
#include "Options.h"
#include "Pack.h"
#include "Plot.h"
#include "QuietConsole.h"
#include "Renderer.h"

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

    // Every one-shot of the job's sound into a pack folder, and with --plot
    // a sheet of their waveforms.
    int exportPack (const RenderJob& job)
    {
        if (auto error = Pack::checkFolder (job); error.isNotEmpty())
            return fail (error);
        if (job.plotFile != juce::File() && ! (job.plotFile.getParentDirectory().isDirectory() && job.plotFile.getParentDirectory().hasWriteAccess()))
            return fail ("cannot write " + job.plotFile.getFullPathName() + ": its folder does not exist or is not writable");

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
        if (auto error = Pack::write (shots, job); error.isNotEmpty())
            return fail (error);
        std::cout << job.packFolder.getFullPathName() << "\n";

        if (job.plotFile != juce::File())
        {
            std::vector<std::pair<juce::String, const juce::AudioBuffer<float>*>> sheet;
            for (const auto& shot : shots)
                sheet.emplace_back (shot.fileName(), &shot.audio);
            if (auto error = Plot::writePng (Plot::drawPack (sheet, Pack::layerVelocities (job.layers).size(), job.sampleRate), job.plotFile); error.isNotEmpty())
                return fail (error);
            std::cout << job.plotFile.getFullPathName() << "\n";
        }
        return 0;
    }

    int run (const RenderJob& job)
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
            if (! (job.kitsPlotFile.getParentDirectory().isDirectory() && job.kitsPlotFile.getParentDirectory().hasWriteAccess()))
                return fail ("cannot write " + job.kitsPlotFile.getFullPathName() + ": its folder does not exist or is not writable");

            std::vector<Plot::KitHits> kits;
            for (auto& [name, hits] : Renderer::renderKitHits (job))
                kits.push_back ({ name, std::move (hits) });
            if (auto error = Plot::writePng (Plot::drawKits (kits, job.sampleRate), job.kitsPlotFile); error.isNotEmpty())
                return fail (error);
            std::cout << job.kitsPlotFile.getFullPathName() << "\n";
            return 0;
        }

        if (job.kitName.isNotEmpty() && ! Renderer::hasKit (job.kitName))
        {
            std::cerr << "tamborix-render: unknown kit " << job.kitName << "; the kits are:\n"
                      << Renderer::kitListing();
            return 2;
        }

        if (job.packFolder != juce::File())
            return exportPack (job);

        if (job.benchmark)
        {
            Benchmark::run (std::cout);
            return 0;
        }

        // Every file the render will write goes to a folder that can take
        // it, or nothing is rendered.
        for (const auto& file : { job.outputFile, job.plotFile, job.stateToSave })
            if (file != juce::File() && ! (file.getParentDirectory().isDirectory() && file.getParentDirectory().hasWriteAccess()))
                return fail ("cannot write " + file.getFullPathName() + ": its folder does not exist or is not writable");

        std::vector<TimedEvent> events;
        if (job.midiFile == juce::File())
            events = Midi::demoGroove (job.sampleRate);
        else
        {
            auto read = Midi::readFile (job.midiFile, job.sampleRate);
            if (auto* message = std::get_if<juce::String> (&read))
                return fail (*message);
            events = std::move (std::get<std::vector<TimedEvent>> (read));
        }

        auto made = Renderer::makeProcessor (job);
        if (auto* message = std::get_if<juce::String> (&made))
            return fail (*message);
        auto processor = std::move (std::get<std::unique_ptr<TamborixAudioProcessor>> (made));

        const auto lastEvent = events.empty() ? 0.0 : (double) events.back().sample / job.sampleRate;
        ProgressBar progress (! job.quiet && lastEvent + job.tailSeconds > 10.0);
        const auto audio = Renderer::render (*processor, events, job, [&] (double f)
                                             {
                                                 progress (f);
                                             });

        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                if (! std::isfinite (audio.getSample (channel, i)))
                    return fail ("the render produced a sample that is not a finite number");

        if (auto error = Renderer::writeWav (audio, job); error.isNotEmpty())
            return fail (error);
        std::cout << job.outputFile.getFullPathName() << "\n";

        if (job.plotFile != juce::File())
        {
            if (auto error = Plot::writePng (Plot::draw (audio, events, job.sampleRate), job.plotFile); error.isNotEmpty())
                return fail (error);
            std::cout << job.plotFile.getFullPathName() << "\n";
        }

        if (job.stateToSave != juce::File())
        {
            if (auto error = Renderer::saveState (*processor, job.stateToSave); error.isNotEmpty())
                return fail (error);
            std::cout << job.stateToSave.getFullPathName() << "\n";
        }

        QuietConsole quiet;
        processor.reset();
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
    if (auto* message = std::get_if<juce::String> (&parsed))
    {
        fail (*message);
        std::cerr << "(tamborix-render --help for the options)\n";
        return 2;
    }

    return run (std::get<RenderJob> (parsed));
}
