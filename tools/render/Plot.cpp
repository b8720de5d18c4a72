/*
 * Draws audio as pictures and encodes them as PNG: a render with its hits, a grid of kits, and a
 * grid of a pack's one-shots. The three drawing functions in Plot each build an image and return
 * it, and writePng turns such an image into bytes for OutputFiles. They share drawWaveform and the
 * drumStyles table, whose order matters because kit columns and pack rows look their names and
 * colours up by position. The spectrum views run from 30 Hz to 20 kHz, or to half the sample rate
 * when that is lower, on a log axis whose labels must use the same formula as the drawing.
 */
#include "Plot.h"

#include "OutputFiles.h"

#include <juce_dsp/juce_dsp.h>

namespace
{
    constexpr int width = 1400, height = 760;
    constexpr int left = 90, right = 20, laneTop = 26, laneHeight = 14, top = laneTop + 4 * laneHeight + 8;
    // With top at 90 the spectrogram ends at 90 + 220 + 40 + 330 = 680, which leaves 80 of the 760
    // pixels for the time axis below it.
    constexpr int waveHeight = 220, gap = 40, spectrumHeight = 330;

    const juce::Colour background (0xff1e1e22), axis (0xffb0b0b0);

    // The note number decides which events draw() marks in this drum's lane; name and colour serve
    // the other pictures too.
    struct DrumStyle
    {
        int note;
        const char* name;
        juce::Colour colour;
    };

    // Order is part of the meaning: kitColumnStyles holds indices into this table and drawPack
    // takes its row number as one. Moving or inserting an entry means updating both the indices
    // and the order in which shots are passed.
    const DrumStyle drumStyles[] = {
        { 36, "kick", juce::Colour (0xffff6b4a) },
        { 38, "snare", juce::Colour (0xfff2c14e) },
        { 42, "hi-hat", juce::Colour (0xff5ec8e5) },
        { 43, "wood block", juce::Colour (0xff9be564) },
        { 39, "clap", juce::Colour (0xffe58ad8) },
        { 46, "open hat", juce::Colour (0xff4a8bff) },
        { 45, "low tom", juce::Colour (0xffd98a4a) },
        { 47, "mid tom", juce::Colour (0xffd98a4a) },
        { 50, "high tom", juce::Colour (0xffd98a4a) },
        { 49, "cymbal", juce::Colour (0xffc9c9c9) },
    };

    // The kits' picture's columns, kick to cymbal: each drum's style (the
    // toms' the mid tom's, whose hit the column shows).
    constexpr size_t kitColumnStyles[] = { 0, 1, 2, 3, 4, 5, 7, 9 };

    // Dark blue through red to yellow-white, for 0..1.
    juce::Colour heat (float level)
    {
        // Levels outside 0 to 1 take the end colours. Both halves of the scale meet in the same
        // red at 0.5, so there is no visible seam; 0.25 lies midway between blue and red.
        level = juce::jlimit (0.0f, 1.0f, level);
        if (level < 0.5f)
            return juce::Colour (0xff10102a).interpolatedWith (juce::Colour (0xffc0302a), level * 2.0f);
        return juce::Colour (0xffc0302a).interpolatedWith (juce::Colour (0xfffff2b0), (level - 0.5f) * 2.0f);
    }

    // Draws one vertical line per pixel column, from the lowest to the highest sample of all
    // channels in that column's slice, so short peaks survive however long the audio is.
    void drawWaveform (juce::Graphics& g, const juce::AudioBuffer<float>& audio, juce::Rectangle<int> area)
    {
        g.setColour (axis.withAlpha (0.3f));
        g.drawHorizontalLine (area.getCentreY(), (float) area.getX(), (float) area.getRight());

        const auto samples = audio.getNumSamples();
        g.setColour (juce::Colour (0xff8fd3ff));

        for (int x = 0; x < area.getWidth(); ++x)
        {
            // The product needs 64 bits: a minute at 48 kHz is 2,880,000 samples, and times 1289
            // that is beyond the range of int.
            const auto from = (int) ((juce::int64) samples * x / area.getWidth());
            // With fewer samples than pixels a slice could be empty, so it gets at least one
            // sample: for 645 samples over 1290 pixels, column 0 would run from 0 to 0 and becomes
            // 0 to 1.
            const auto to = std::max (from + 1, (int) ((juce::int64) samples * (x + 1) / area.getWidth()));
            // Starting both at zero makes every column touch the centre line, even where the whole
            // slice lies on one side of it.
            float low = 0.0f, high = 0.0f;

            for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            {
                // The limit matters for an empty buffer, where from is 0 and to is 1: the length
                // becomes 0 instead of reading past the end.
                const auto range = juce::FloatVectorOperations::findMinAndMax (audio.getReadPointer (channel, from), std::min (to, samples) - from);
                low = std::min (low, range.getStart());
                high = std::max (high, range.getEnd());
            }

            const auto y = [&] (float v)
            {
                // Pixel rows count downwards, so positive samples are subtracted from the centre.
                // Samples beyond full scale stop at the edge of the area.
                return (float) area.getCentreY() - juce::jlimit (-1.0f, 1.0f, v) * (float) area.getHeight() * 0.5f;
            };
            // The extra pixel keeps silence visible as a thin line, where high and low are equal.
            g.drawVerticalLine (area.getX() + x, y (high), y (low) + 1.0f);
        }
    }

    // Computes one 1024-sample transform per pixel column, centred on the column's time. The
    // windows therefore overlap in short audio and skip samples in long audio.
    void drawSpectrogram (juce::Graphics& g, const juce::AudioBuffer<float>& audio, juce::Rectangle<int> area, double sampleRate)
    {
        constexpr int order = 10, size = 1 << order;
        juce::dsp::FFT fft (order);
        juce::dsp::WindowingFunction<float> window (size, juce::dsp::WindowingFunction<float>::hann);
        // The transform works in place and needs room for twice its size, though only the first
        // half of the bins is read afterwards.
        std::vector<float> frame (2 * size);

        const auto samples = audio.getNumSamples();
        const auto maxHz = std::min (20000.0, sampleRate / 2.0);
        juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);

        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto centre = (int) ((juce::int64) samples * x / area.getWidth());
            // The previous column's transform left its magnitudes here, and samples are added
            // below, so the frame must be zero again first.
            std::fill (frame.begin(), frame.end(), 0.0f);
            for (int i = 0; i < size; ++i)
            {
                const auto index = centre - size / 2 + i;
                // Positions outside the audio stay zero: in the first column the window begins 512
                // samples before the start. Channels are averaged into one.
                if (index >= 0 && index < samples)
                    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
                        frame[(size_t) i] += audio.getSample (channel, index) / (float) audio.getNumChannels();
            }
            window.multiplyWithWindowingTable (frame.data(), size);
            fft.performFrequencyOnlyForwardTransform (frame.data());

            // Frequency on a log axis from 30 Hz up, level in dB from -90 to 0.
            for (int y = 0; y < area.getHeight(); ++y)
            {
                // The top row is maxHz and the bottom row 30 Hz, with equal steps in pitch between
                // them; halfway between 30 Hz and 20 kHz lies about 775 Hz.
                const auto hz = 30.0 * std::pow (maxHz / 30.0, 1.0 - (double) y / (area.getHeight() - 1));
                // Bin 0, the constant offset, is never shown. At 48 kHz a bin is 46.875 Hz wide,
                // so 30 Hz rounds to bin 1 and several low rows share a bin.
                const auto bin = juce::jlimit (1, size / 2 - 1, (int) std::lround (hz * size / sampleRate));
                const auto decibels = juce::Decibels::gainToDecibels (frame[(size_t) bin] / (size / 4.0f), -90.0f);
                // Maps -90 dB to 0 and 0 dB to 1, so -45 dB comes out as the middle red; louder
                // bins are limited by heat().
                image.setPixelAt (x, y, heat ((decibels + 90.0f) / 90.0f));
            }
        }

        g.drawImageAt (image, area.getX(), area.getY());

        g.setColour (axis);
        g.setFont (12.0f);
        for (double hz : { 100.0, 1000.0, 10000.0 })
        {
            // A low sample rate cuts the axis short: at 16 kHz it ends at 8 kHz, so the 10 kHz
            // label is left out.
            if (hz > maxHz)
                continue;
            // The inverse of the row formula above; change both together. In a 330-pixel area
            // reaching 20 kHz, 1 kHz lands on row 152.
            const auto y = area.getY() + (int) std::lround ((1.0 - std::log (hz / 30.0) / std::log (maxHz / 30.0)) * (area.getHeight() - 1));
            g.drawText (hz >= 1000.0 ? juce::String ((int) (hz / 1000.0)) + "k" : juce::String ((int) hz), 5, y - 7, left - 10, 14, juce::Justification::centredRight);
            g.drawHorizontalLine (y, (float) area.getX() - 4.0f, (float) area.getX());
        }
        g.drawText ("Hz", 5, area.getY() - 18, left - 10, 14, juce::Justification::centredRight);
    }

    // The hit's spectrum (first 2^14 samples, Hann window) as a filled curve
    // on a log axis from 30 Hz to 20 kHz, from -80 dB to the peak bin.
    void drawSpectrum (juce::Graphics& g, const juce::AudioBuffer<float>& audio, juce::Rectangle<int> area, double sampleRate, juce::Colour colour)
    {
        constexpr int order = 14, size = 1 << order;
        juce::dsp::FFT fft (order);
        juce::dsp::WindowingFunction<float> window (size, juce::dsp::WindowingFunction<float>::hann);
        std::vector<float> frame (2 * size, 0.0f);
        // Reads channel 0 only. A hit shorter than 16384 samples leaves the rest of the frame
        // zero.
        for (int i = 0; i < std::min (size, audio.getNumSamples()); ++i)
            frame[(size_t) i] = audio.getSample (0, i);
        window.multiplyWithWindowingTable (frame.data(), size);
        fft.performFrequencyOnlyForwardTransform (frame.data());

        // The floor keeps the division by peak defined for silence, whose curve then lies flat on
        // the bottom line at -80 dB.
        const auto peak = std::max (1.0e-9f, *std::max_element (frame.begin(), frame.begin() + size / 2));
        const auto maxHz = std::min (20000.0, sampleRate / 2.0);
        juce::Path curve;
        curve.startNewSubPath ((float) area.getX(), (float) area.getBottom());
        for (int x = 0; x < area.getWidth(); ++x)
        {
            // The loudest bin under the pixel, so narrow peaks stay visible.
            const auto hzAt = [&] (int px)
            {
                return 30.0 * std::pow (maxHz / 30.0, (double) px / area.getWidth());
            };
            const auto from = juce::jlimit (1, size / 2 - 1, (int) (hzAt (x) * size / sampleRate));
            // The end is at least one past the start, so max_element never gets an empty range.
            // For a 202-pixel cell at 48 kHz the first pixel covers just bin 10, while the last
            // covers bins 6610 to 6826.
            const auto to = juce::jlimit (from + 1, size / 2, (int) (hzAt (x + 1) * size / sampleRate) + 1);
            const auto level = *std::max_element (frame.begin() + from, frame.begin() + to);
            const auto decibels = juce::Decibels::gainToDecibels (level / peak, -80.0f);
            // The peak touches the top of the area, -40 dB falls halfway and -80 dB on the bottom.
            curve.lineTo ((float) (area.getX() + x), (float) area.getBottom() - (decibels + 80.0f) / 80.0f * (float) area.getHeight());
        }
        // Going down to the bottom right corner before closing makes the fill cover the area under
        // the curve.
        curve.lineTo ((float) area.getRight(), (float) area.getBottom());
        curve.closeSubPath();
        g.setColour (colour.withAlpha (0.35f));
        g.fillPath (curve);
        g.setColour (colour);
        g.strokePath (curve, juce::PathStrokeType (1.0f));
    }
} // namespace

namespace Plot
{
    // Lays the kits out as rows and the drums as columns, each cell holding a waveform over a
    // spectrum.
    juce::Image drawKits (const std::vector<KitHits>& kits, double sampleRate)
    {
        constexpr int nameWidth = 130, headerHeight = 40, cellWidth = 210, cellHeight = 76, pad = 4;
        constexpr auto columns = (int) std::size (kitColumnStyles);
        const auto imageWidth = nameWidth + columns * cellWidth + right;
        // The 30 pixels below the last row hold the frequency labels.
        const auto imageHeight = headerHeight + (int) kits.size() * cellHeight + 30;
        juce::Image image (juce::Image::RGB, imageWidth, imageHeight, true);
        juce::Graphics g (image);
        g.fillAll (background);

        g.setColour (axis);
        g.setFont (13.0f);
        g.drawText ("Tamborix kits: each drum hit alone, its first second drawn to its own peak (above), and its spectrum from 30 Hz to 20 kHz (below)",
                    nameWidth, 4, columns * cellWidth, 16, juce::Justification::centredLeft);
        for (size_t d = 0; d < std::size (kitColumnStyles); ++d)
        {
            const auto& style = drumStyles[kitColumnStyles[d]];
            g.setColour (style.colour);
            g.drawText (style.name, nameWidth + (int) d * cellWidth, 20, cellWidth, 16, juce::Justification::centred);
        }

        for (size_t k = 0; k < kits.size(); ++k)
        {
            const auto y = headerHeight + (int) k * cellHeight;
            g.setColour (axis);
            g.setFont (14.0f);
            g.drawText (kits[k].name, 5, y, nameWidth - 10, cellHeight, juce::Justification::centredRight);

            // Hits are matched to columns by position, so they must come in the order of
            // kitColumnStyles and number no more than its eight entries.
            for (size_t d = 0; d < kits[k].hits.size(); ++d)
            {
                const juce::Rectangle<int> cell (nameWidth + (int) d * cellWidth + pad, y + pad, cellWidth - 2 * pad, cellHeight - 2 * pad);
                auto area = cell;
                // The 68-pixel cell splits into 33 for the waveform, a gap of 2 and 33 for the
                // spectrum.
                const auto wave = area.removeFromTop (area.getHeight() / 2 - 1);
                area.removeFromTop (2);
                // Each waveform to its own peak: the picture compares shapes.
                auto scaled = kits[k].hits[d];
                // A silent hit keeps its gain, since dividing by a zero peak has no meaning. A
                // peak of 0.5 is raised by 1.9 to 0.95, just inside the edge.
                if (const auto peak = scaled.getMagnitude (0, scaled.getNumSamples()); peak > 0.0f)
                    scaled.applyGain (0.95f / peak);
                drawWaveform (g, scaled, wave);
                drawSpectrum (g, kits[k].hits[d], area, sampleRate, drumStyles[kitColumnStyles[d]].colour);
                g.setColour (axis.withAlpha (0.4f));
                g.drawRect (cell.expanded (1));
            }
        }

        // The spectrum's axis, once, under the last row.
        g.setColour (axis);
        g.setFont (11.0f);
        const auto maxHz = std::min (20000.0, sampleRate / 2.0);
        for (size_t d = 0; d < std::size (kitColumnStyles); ++d)
            for (double hz : { 100.0, 1000.0, 10000.0 })
            {
                // Follows the frequency scale of drawSpectrum over the same inner cell width, so
                // labels sit under their frequencies: at a 20 kHz limit, 1 kHz is 109 pixels in.
                const auto x = nameWidth + (int) d * cellWidth + pad + (int) std::lround (std::log (hz / 30.0) / std::log (maxHz / 30.0) * (cellWidth - 2 * pad));
                g.drawText (hz >= 1000.0 ? juce::String ((int) (hz / 1000.0)) + " kHz" : juce::String ((int) hz) + " Hz", x - 30, imageHeight - 26, 60, 14, juce::Justification::centred);
            }
        return image;
    }

    // The waveform, spectrogram and hit marks share one left edge and width, so a moment in time
    // has the same x in all of them.
    juce::Image draw (const juce::AudioBuffer<float>& audio, const std::vector<TimedEvent>& events, double sampleRate)
    {
        juce::Image image (juce::Image::RGB, width, height, true);
        juce::Graphics g (image);
        g.fillAll (background);

        const juce::Rectangle<int> wave (left, top, width - left - right, waveHeight);
        const juce::Rectangle<int> spectrum (left, top + waveHeight + gap, width - left - right, spectrumHeight);
        const auto seconds = audio.getNumSamples() / sampleRate;

        drawWaveform (g, audio, wave);
        drawSpectrogram (g, audio, spectrum, sampleRate);

        // The hits: one lane per drum above the waveform, a mark per hit
        // (longer for louder), and a faint line down through the waveform.
        g.setFont (12.0f);
        for (size_t lane = 0; lane < std::size (drumStyles); ++lane)
        {
            const auto& style = drumStyles[lane];
            const auto y = laneTop + (int) lane * laneHeight;
            g.setColour (style.colour);
            g.drawText (style.name, 5, y, left - 10, laneHeight, juce::Justification::centredRight);

            for (const auto& event : events)
            {
                // A note-on of velocity 0 counts as a note-off here and gets no mark, and neither
                // does a note missing from drumStyles.
                if (! event.message.isNoteOn() || event.message.getNoteNumber() != style.note)
                    continue;
                // Places the hit by its fraction of the length: sample 24000 of 96000 is a quarter
                // of the way across, at 90 + 322.5.
                const auto x = (float) wave.getX() + (float) ((double) event.sample / sampleRate / seconds) * (float) wave.getWidth();
                // The mark is 11 pixels tall at full velocity and about 3 at the softest, centred
                // in its 14-pixel lane.
                const auto mark = 3.0f + 8.0f * event.message.getFloatVelocity();
                g.setColour (style.colour);
                g.fillRect (x - 1.0f, (float) y + ((float) laneHeight - mark) / 2.0f, 3.0f, mark);
                g.setColour (style.colour.withAlpha (0.25f));
                g.drawVerticalLine ((int) x, (float) wave.getY(), (float) wave.getBottom());
            }
        }

        // Time axis under the spectrogram, a tick per second (or per tenth).
        g.setColour (axis);
        g.setFont (12.0f);
        const auto step = seconds > 2.0 ? 1.0 : 0.1;
        // Adding 0.1 again and again gathers rounding error: the third step gives slightly more
        // than 0.3, so without the margin a 0.3 s picture would lose its last tick.
        for (double t = 0.0; t <= seconds + 1.0e-9; t += step)
        {
            const auto x = spectrum.getX() + (int) std::lround (t / seconds * spectrum.getWidth());
            g.drawVerticalLine (x, (float) spectrum.getBottom(), (float) spectrum.getBottom() + 5.0f);
            g.drawText (juce::String (t, step < 1.0 ? 1 : 0) + " s", x - 30, spectrum.getBottom() + 6, 60, 14, juce::Justification::centred);
        }

        g.drawText ("Tamborix render, " + juce::String (sampleRate / 1000.0, 1) + " kHz", left, 5, 400, 14, juce::Justification::centredLeft);
        g.drawRect (wave.expanded (1));
        g.drawRect (spectrum.expanded (1));
        return image;
    }

    // Fills the grid row by row, so shots must be grouped by drum with the same number of layers
    // each, and layers must not be zero. The buffers are only read, through pointers that must
    // stay valid during the call.
    juce::Image drawPack (const std::vector<std::pair<juce::String, const juce::AudioBuffer<float>*>>& shots, size_t layers, double sampleRate)
    {
        constexpr int nameWidth = 100, headerHeight = 30, cellWidth = 320, cellHeight = 120, pad = 6;
        // Rounds up so that a partly filled row still gets space: 10 shots in 4 layers need 3
        // rows.
        const auto rows = (shots.size() + layers - 1) / layers;
        const auto imageWidth = nameWidth + (int) layers * cellWidth + right;
        const auto imageHeight = headerHeight + (int) rows * cellHeight + 24;
        juce::Image image (juce::Image::RGB, imageWidth, imageHeight, true);
        juce::Graphics g (image);
        g.fillAll (background);

        // One time axis for all: the longest one-shot fills a cell.
        int longest = 1;
        for (const auto& shot : shots)
            longest = std::max (longest, shot.second->getNumSamples());
        const auto seconds = longest / sampleRate;

        g.setColour (axis);
        g.setFont (13.0f);
        g.drawText ("Tamborix sample pack: each one-shot as written, on one time axis of " + juce::String (seconds, 2) + " s",
                    nameWidth, 6, (int) layers * cellWidth, 16, juce::Justification::centredLeft);

        for (size_t i = 0; i < shots.size(); ++i)
        {
            const auto row = (int) (i / layers), column = (int) (i % layers);
            const juce::Rectangle<int> cell (nameWidth + column * cellWidth + pad, headerHeight + row * cellHeight + pad + 14,
                                             cellWidth - 2 * pad, cellHeight - 2 * pad - 14);
            if (column == 0)
            {
                // The row number picks the drum's style, so drums must arrive in the order of
                // drumStyles; an eleventh row would start again at the first entry.
                g.setColour (drumStyles[(size_t) row % std::size (drumStyles)].colour);
                g.setFont (14.0f);
                g.drawText (drumStyles[(size_t) row % std::size (drumStyles)].name, 5, cell.getY(), nameWidth - 10, cell.getHeight(), juce::Justification::centredRight);
            }

            const auto& audio = *shots[i].second;
            // A shot half as long as the longest takes 154 of the cell's 308 pixels, and a tiny
            // one still takes one. This local width hides the picture-wide constant of the same
            // name.
            const auto width = std::max (1, (int) std::lround ((double) audio.getNumSamples() / longest * cell.getWidth()));
            drawWaveform (g, audio, cell.withWidth (width));
            g.setColour (axis.withAlpha (0.4f));
            // Frames the whole cell rather than the drawn part, so the empty space shows how much
            // shorter the shot is.
            g.drawRect (cell.expanded (1));
            g.setColour (axis);
            g.setFont (12.0f);
            g.drawText (shots[i].first, cell.getX(), cell.getY() - 15, cell.getWidth(), 14, juce::Justification::centredLeft);
        }
        return image;
    }

    // Returns an error message, or whatever OutputFiles::writeData returns. shownAs is the path
    // that messages name, which may differ from the file being written.
    juce::String writePng (const juce::Image& image, const juce::File& file, const juce::File& shownAs)
    {
        // Encoding into memory first means that a failed encoding ends before the file is touched.
        juce::MemoryOutputStream png;
        if (! juce::PNGImageFormat().writeImageToStream (image, png))
            return "cannot write " + shownAs.getFullPathName() + ": cannot encode the picture";
        return OutputFiles::writeData (file, png.getData(), png.getDataSize(), shownAs);
    }
} // namespace Plot
