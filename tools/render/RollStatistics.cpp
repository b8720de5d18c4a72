#include "RollStatistics.h"

#include "Midi.h"
#include "QuietConsole.h"
#include "Renderer.h"

#include <iomanip>

namespace RollStatistics
{
    namespace
    {
        constexpr double rate = 48000.0;
        constexpr int fftOrder = 15; // 32768 samples: 0.68 s of the hit
        constexpr float hitVelocity = 100.0f / 127.0f;

        double decibels (double gain) { return 20.0 * std::log10 (std::max (gain, 1.0e-12)); }

        bool allFinite (const juce::AudioBuffer<float>& buffer)
        {
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        return false;
            return true;
        }

        struct Hit
        {
            double peak = 0.0, centroid = 0.0;
            std::vector<double> bands; // dB
        };

        Hit measureHit (const juce::AudioBuffer<float>& audio)
        {
            Hit hit;
            hit.peak = audio.getMagnitude (0, audio.getNumSamples());

            const auto size = 1 << fftOrder;
            std::vector<float> data ((size_t) size * 2, 0.0f);
            for (int i = 0; i < std::min (size, audio.getNumSamples()); ++i)
                data[(size_t) i] = audio.getSample (0, i);
            juce::dsp::FFT (fftOrder).performFrequencyOnlyForwardTransform (data.data());

            const auto binHz = rate / size;
            double weighted = 0.0, total = 0.0;
            for (int bin = 1; bin < size / 2; ++bin)
            {
                const auto power = (double) data[(size_t) bin] * data[(size_t) bin];
                weighted += power * bin * binHz;
                total += power;
            }
            hit.centroid = total > 0.0 ? weighted / total : 0.0;

            for (auto centre = 31.5; centre < 17000.0; centre *= std::pow (2.0, 1.0 / 3.0))
            {
                double energy = 0.0;
                const auto low = (int) std::ceil (centre * std::pow (2.0, -1.0 / 6.0) / binHz);
                const auto high = (int) std::floor (centre * std::pow (2.0, 1.0 / 6.0) / binHz);
                for (int bin = std::max (1, low); bin <= std::min (high, size / 2 - 1); ++bin)
                    energy += (double) data[(size_t) bin] * data[(size_t) bin];
                hit.bands.push_back (10.0 * std::log10 (energy + 1.0e-9));
            }
            return hit;
        }

        std::vector<size_t> drumsOf (Rolls::Scope scope)
        {
            if (scope == Rolls::Scope::kit)
                return { 0, 1, 2, 3, 4, 5, 6, 7 };
            return { static_cast<size_t> (scope) - 1 };
        }

        RenderJob jobFor (const juce::String& kit)
        {
            RenderJob job;
            job.sampleRate = rate;
            job.kitName = kit;
            return job;
        }

        // The hits of the drums, one at a time, on a processor set up as the job says.
        std::vector<Hit> hitsOf (const RenderJob& job, const std::vector<size_t>& drumsToHit)
        {
            auto hitJob = job;
            hitJob.channels = 1;
            hitJob.tailSeconds = 1.0;
            std::vector<Hit> hits;
            for (auto drum : drumsToHit)
            {
                auto made = Renderer::makeProcessor (hitJob);
                auto& processor = *std::get<std::unique_ptr<TamborixAudioProcessor>> (made);
                hits.push_back (measureHit (Renderer::render (processor, { { 0, juce::MidiMessage::noteOn (1, processor.getSetup().getKey (PlayerSetup::firstKeyOf (drum)), hitVelocity) } }, hitJob)));
            }
            return hits;
        }

        double distance (const std::vector<Hit>& a, const std::vector<Hit>& b)
        {
            double sum = 0.0;
            size_t count = 0;
            for (size_t d = 0; d < a.size(); ++d)
                for (size_t band = 0; band < a[d].bands.size(); ++band)
                {
                    const auto difference = a[d].bands[band] - b[d].bands[band];
                    sum += difference * difference;
                    ++count;
                }
            return std::sqrt (sum / (double) std::max<size_t> (1, count));
        }

        double percentile (std::vector<double> values, double p)
        {
            if (values.empty())
                return 0.0;
            std::sort (values.begin(), values.end());
            return values[(size_t) std::llround (p * (double) (values.size() - 1))];
        }
    } // namespace

    Row measure (Rolls::Scope scope, float amount, int rolls, bool withDemo)
    {
        QuietConsole silence;
        std::vector<Kit> kits;
        {
            TamborixAudioProcessor lister;
            kits = Kits::factoryKits (lister.getApvts());
        }

        const auto drums = drumsOf (scope);
        std::vector<std::vector<Hit>> starts;
        for (const auto& kit : kits)
            starts.push_back (hitsOf (jobFor (kit.name), drums));

        Row row;
        row.scope = scope;
        row.amount = amount;
        row.rolls = rolls;
        row.quietestHitDb = 1000.0;
        row.loudestDemoDb = -1000.0;
        row.lowestCentroid.fill (1.0e9);
        row.highestCentroid.fill (0.0);
        row.quietestDb.fill (1000.0);

        std::vector<std::vector<Hit>> rolled;
        std::vector<double> fromStart, pairs;
        for (int i = 0; i < rolls; ++i)
        {
            const auto start = (size_t) i % kits.size();
            auto job = jobFor (kits[start].name);
            job.seed = i;
            job.rolls = { scope };
            job.rollAmount = amount;

            auto finite = true;
            if (withDemo)
            {
                auto made = Renderer::makeProcessor (job);
                auto& processor = *std::get<std::unique_ptr<TamborixAudioProcessor>> (made);
                // The second demo (all eight drums) and two seconds after its
                // last hit: its echoes and rooms.
                auto demoJob = job;
                demoJob.tailSeconds = 2.0;
                const auto demo = Renderer::render (processor, Renderer::onKeys (Midi::fullKitGroove (rate), Renderer::setupOf (job).keys), demoJob);
                finite = allFinite (demo);
                const auto demoPeak = decibels (demo.getMagnitude (0, demo.getNumSamples()));
                row.loudestDemoDb = std::max (row.loudestDemoDb, demoPeak);
                row.clipped += demoPeak > 0.0 ? 1 : 0;
            }

            auto hits = hitsOf (job, drums);
            auto anyQuiet = false;
            for (size_t k = 0; k < hits.size(); ++k)
            {
                const auto peak = decibels (hits[k].peak);
                finite = finite && std::isfinite (hits[k].peak);
                anyQuiet = anyQuiet || peak <= -30.0;
                row.quietestHitDb = std::min (row.quietestHitDb, peak);
                row.lowestCentroid[drums[k]] = std::min (row.lowestCentroid[drums[k]], hits[k].centroid);
                row.highestCentroid[drums[k]] = std::max (row.highestCentroid[drums[k]], hits[k].centroid);
                row.quietestDb[drums[k]] = std::min (row.quietestDb[drums[k]], peak);
            }
            row.notFinite += finite ? 0 : 1;
            row.inaudible += anyQuiet ? 1 : 0;

            fromStart.push_back (distance (hits, starts[start]));
            rolled.push_back (std::move (hits));
            if (i >= (int) kits.size())
                pairs.push_back (distance (rolled[(size_t) i], rolled[(size_t) i - kits.size()]));
        }

        row.pairMedian = percentile (pairs, 0.5);
        row.pairFifth = percentile (pairs, 0.05);
        row.startMedian = percentile (fromStart, 0.5);
        row.startFifth = percentile (fromStart, 0.05);
        return row;
    }

    void run (std::ostream& out, int rolls, const std::vector<Rolls::Scope>& scopes, std::optional<float> amount)
    {
        out << "Rolls: " << rolls << " per scope and amount, roll i from factory kit i mod 16 with seed i, 48 kHz\n"
            << "hit: each rolled drum alone at velocity 100; distance: RMS of third-octave band levels, dB\n\n";
        out << std::left << std::setw (8) << "scope" << std::setw (8) << "amount" << std::right
            << std::setw (11) << "not finite" << std::setw (11) << "inaudible" << std::setw (12) << "quietest dB"
            << std::setw (12) << "demo > 0 dB" << std::setw (12) << "loudest dB" << std::setw (14) << "pairs median"
            << std::setw (10) << "pairs 5%" << std::setw (14) << "start median" << std::setw (10) << "start 5%"
            << "   centroid Hz (lowest-highest), quietest hit dBFS\n";
        out << std::fixed;
        const auto amounts = amount ? std::vector<float> { *amount } : std::vector<float> { 1.0f, 0.2f };
        const auto allScopes = scopes.empty() ? std::vector<Rolls::Scope> (Rolls::allScopes.begin(), Rolls::allScopes.end()) : scopes;
        for (auto a : amounts)
            for (auto scope : allScopes)
            {
                const auto row = measure (scope, a, rolls);
                out << std::left << std::setw (8) << Rolls::nameOf (scope).toStdString() << std::setw (8) << std::setprecision (1) << a << std::right
                    << std::setw (11) << row.notFinite << std::setw (11) << row.inaudible << std::setw (12) << row.quietestHitDb
                    << std::setw (11) << std::setprecision (1) << 100.0 * row.clipped / row.rolls << "%" << std::setw (12) << row.loudestDemoDb
                    << std::setw (14) << row.pairMedian << std::setw (10) << row.pairFifth
                    << std::setw (14) << row.startMedian << std::setw (10) << row.startFifth << "  ";
                for (size_t d = 0; d < PlayerSetup::numDrums; ++d)
                    if (row.highestCentroid[d] > 0.0)
                        out << " " << PlayerSetup::drumNames[d] << " " << std::setprecision (0) << row.lowestCentroid[d] << "-" << row.highestCentroid[d]
                            << " (" << std::setprecision (1) << row.quietestDb[d] << ")";
                out << "\n"
                    << std::flush;
            }
    }
} // namespace RollStatistics
