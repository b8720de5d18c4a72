#include "SoundFont.h"

namespace
{
    // Generator numbers of the SoundFont 2.04 specification.
    enum Generator : juce::uint16
    {
        pan = 17,
        releaseVolEnv = 38,
        instrument = 41,
        keyRange = 43,
        velRange = 44,
        sampleID = 53,
        sampleModes = 54,
        exclusiveClass = 57,
        overridingRootKey = 58,
    };

    // The default modulators that follow note-on velocity: to attenuation
    // (concave, negative) and to the filter cutoff (linear, negative). A
    // zone's modulator with the same sources and destination replaces a
    // default one; with amount 0 it switches it off.
    // FluidSynth's velocity-to-filter default also has velocity, as a
    // switch, for its amount source; both forms are switched off.
    struct Modulator
    {
        juce::uint16 source, destination;
        juce::int16 amount;
        juce::uint16 amountSource;
    };
    constexpr Modulator velocityCurvesOff[] = { { 0x0502, 48, 0, 0 }, { 0x0102, 8, 0, 0 }, { 0x0102, 8, 0, 0x0C02 } };

    // The longest release SF2 allows (100 s, in timecents): after a note-off
    // a one-shot fades by only 1 dB a second, and ends with its sample.
    constexpr juce::uint16 longestRelease = 8000;

    // Sample types of the "shdr" records.
    constexpr juce::uint16 monoSample = 1, rightSample = 2, leftSample = 4;

    // Every sample is followed by this many zero points.
    constexpr int guardPoints = 46;

    // A fixed-length, zero-padded name field, its last byte always zero.
    void writeName (juce::MemoryOutputStream& out, const juce::String& name, int length)
    {
        const auto bytes = SoundFont::fitName (name, length - 1).toStdString();
        out.write (bytes.data(), bytes.size());
        for (auto i = bytes.size(); i < (size_t) length; ++i)
            out.writeByte (0);
    }

    void writeChunk (juce::MemoryOutputStream& out, const char* id, const juce::MemoryBlock& data)
    {
        out.write (id, 4);
        out.writeInt ((int) data.getSize());
        out.write (data.getData(), data.getSize());
        if (data.getSize() % 2 != 0)
            out.writeByte (0);
    }

    // A LIST chunk of the given type holding the chunks already written in body.
    void writeList (juce::MemoryOutputStream& out, const char* type, const juce::MemoryOutputStream& body)
    {
        out.write ("LIST", 4);
        out.writeInt ((int) body.getDataSize() + 4);
        out.write (type, 4);
        out.write (body.getData(), body.getDataSize());
    }

    juce::MemoryBlock zeroTerminated (const juce::String& text)
    {
        juce::MemoryBlock block (text.toRawUTF8(), text.getNumBytesAsUTF8());
        block.append ("\0\0", block.getSize() % 2 == 0 ? 2 : 1); // terminated, even length
        return block;
    }

    struct Generators
    {
        juce::MemoryOutputStream out;
        int count = 0;

        void add (Generator generator, juce::uint16 amount)
        {
            out.writeShort ((short) generator);
            out.writeShort ((short) amount);
            ++count;
        }

        void addRange (Generator generator, int low, int high) { add (generator, (juce::uint16) (juce::jlimit (0, 127, low) | (juce::jlimit (0, 127, high) << 8))); }
    };
} // namespace

namespace SoundFont
{
    juce::String fitName (const juce::String& name, int bytes)
    {
        const auto trimmed = name.trim();
        if ((int) trimmed.getNumBytesAsUTF8() <= bytes)
            return trimmed;

        // Whole words while they fit; a first word too long for the field
        // is cut between two characters, never inside one.
        juce::String fitted;
        for (const auto& word : juce::StringArray::fromTokens (trimmed, " ", {}))
        {
            if (word.isEmpty())
                continue;
            const auto longer = fitted.isEmpty() ? word : fitted + " " + word;
            if ((int) longer.getNumBytesAsUTF8() > bytes)
                break;
            fitted = longer;
        }
        if (fitted.isNotEmpty())
            return fitted;
        for (auto at = trimmed.getCharPointer(); ! at.isEmpty() && (int) (fitted + juce::String::charToString (*at)).getNumBytesAsUTF8() <= bytes; ++at)
            fitted += juce::String::charToString (*at);
        return fitted;
    }

    juce::MemoryBlock write (const juce::String& presetName, const std::vector<Zone>& zones, double sampleRate)
    {
        // Sample data: the upper 16 bits of each 24-bit point in smpl, the
        // low 8 bits in sm24; one header per channel of each zone.
        juce::MemoryOutputStream smpl, sm24, shdr;
        int samples = 0, points = 0;

        for (const auto& zone : zones)
        {
            const auto channels = zone.audio->getNumChannels();
            jassert (channels == 1 || channels == 2);
            const auto length = zone.audio->getNumSamples();

            for (int channel = 0; channel < channels; ++channel)
            {
                const auto start = points;
                for (int i = 0; i < length; ++i)
                {
                    const auto point = (int) std::lround (juce::jlimit (-1.0f, 1.0f, zone.audio->getSample (channel, i)) * 8388607.0f);
                    smpl.writeShort ((short) (point >> 8));
                    sm24.writeByte ((char) (point & 0xff));
                }
                for (int i = 0; i < guardPoints; ++i)
                {
                    smpl.writeShort (0);
                    sm24.writeByte (0);
                }
                points += length + guardPoints;

                const auto stereo = channels == 2;
                writeName (shdr, zone.name + (stereo ? (channel == 0 ? "L" : "R") : ""), 20);
                shdr.writeInt (start);
                shdr.writeInt (start + length);
                shdr.writeInt (start); // no loop is played; the points only need to lie in the sample
                shdr.writeInt (start + length);
                shdr.writeInt ((int) std::lround (sampleRate));
                shdr.writeByte ((char) zone.key);
                shdr.writeByte (0);
                shdr.writeShort ((short) (stereo ? (channel == 0 ? samples + 1 : samples - 1) : 0));
                shdr.writeShort ((short) (stereo ? (channel == 0 ? leftSample : rightSample) : monoSample));
                ++samples;
            }
        }
        writeName (shdr, "EOS", 20);
        for (int i = 0; i < 26; ++i)
            shdr.writeByte (0);

        // The instrument: a zone per sample, in the order the samples were
        // written. Key and velocity ranges come first, the sample last.
        Generators igen;
        juce::MemoryOutputStream ibag, imod;
        int bags = 0, modulators = 0, sample = 0;
        for (const auto& zone : zones)
            for (int channel = 0; channel < zone.audio->getNumChannels(); ++channel)
            {
                ibag.writeShort ((short) igen.count);
                ibag.writeShort ((short) modulators);
                ++bags;

                igen.addRange (keyRange, zone.key, zone.key);
                igen.addRange (velRange, zone.lowVelocity, zone.highVelocity);
                if (zone.audio->getNumChannels() == 2)
                    igen.add (pan, (juce::uint16) (short) (channel == 0 ? -500 : 500));
                igen.add (releaseVolEnv, longestRelease);
                igen.add (sampleModes, 0);
                if (zone.exclusiveClass > 0)
                    igen.add (exclusiveClass, (juce::uint16) zone.exclusiveClass);
                igen.add (overridingRootKey, (juce::uint16) zone.key);
                igen.add (sampleID, (juce::uint16) sample++);

                for (const auto& modulator : velocityCurvesOff)
                {
                    imod.writeShort ((short) modulator.source);
                    imod.writeShort ((short) modulator.destination);
                    imod.writeShort (modulator.amount);
                    imod.writeShort ((short) modulator.amountSource);
                    imod.writeShort (0);
                    ++modulators;
                }
            }
        ibag.writeShort ((short) igen.count);
        ibag.writeShort ((short) modulators);
        igen.out.writeInt (0);
        for (int i = 0; i < 10; ++i)
            imod.writeByte (0);

        juce::MemoryOutputStream inst;
        writeName (inst, presetName, 20);
        inst.writeShort (0);
        writeName (inst, "EOI", 20);
        inst.writeShort ((short) bags);

        // The preset: one zone, the instrument, on bank 128 (percussion).
        juce::MemoryOutputStream phdr, pbag, pmod, pgen;
        writeName (phdr, presetName, 20);
        phdr.writeShort (0);   // preset
        phdr.writeShort (128); // bank
        phdr.writeShort (0);   // first zone
        phdr.writeInt (0);
        phdr.writeInt (0);
        phdr.writeInt (0);
        writeName (phdr, "EOP", 20);
        phdr.writeShort (0);
        phdr.writeShort (0);
        phdr.writeShort (1);
        phdr.writeInt (0);
        phdr.writeInt (0);
        phdr.writeInt (0);
        pbag.writeShort (0);
        pbag.writeShort (0);
        pbag.writeShort (1);
        pbag.writeShort (0);
        Generators presetGenerators;
        presetGenerators.add (instrument, 0);
        presetGenerators.out.writeInt (0);
        for (int i = 0; i < 10; ++i)
            pmod.writeByte (0);

        // The file.
        juce::MemoryOutputStream info, sdta, pdta;
        juce::MemoryOutputStream version;
        version.writeShort (2);
        version.writeShort (4);
        writeChunk (info, "ifil", version.getMemoryBlock());
        writeChunk (info, "isng", zeroTerminated ("EMU8000"));
        writeChunk (info, "INAM", zeroTerminated (presetName));
        writeChunk (info, "ISFT", zeroTerminated ("tamborix-render"));

        writeChunk (sdta, "smpl", smpl.getMemoryBlock());
        writeChunk (sdta, "sm24", sm24.getMemoryBlock());

        writeChunk (pdta, "phdr", phdr.getMemoryBlock());
        writeChunk (pdta, "pbag", pbag.getMemoryBlock());
        writeChunk (pdta, "pmod", pmod.getMemoryBlock());
        writeChunk (pdta, "pgen", presetGenerators.out.getMemoryBlock());
        writeChunk (pdta, "inst", inst.getMemoryBlock());
        writeChunk (pdta, "ibag", ibag.getMemoryBlock());
        writeChunk (pdta, "imod", imod.getMemoryBlock());
        writeChunk (pdta, "igen", igen.out.getMemoryBlock());
        writeChunk (pdta, "shdr", shdr.getMemoryBlock());

        juce::MemoryOutputStream body;
        writeList (body, "INFO", info);
        writeList (body, "sdta", sdta);
        writeList (body, "pdta", pdta);

        juce::MemoryOutputStream file;
        file.write ("RIFF", 4);
        file.writeInt ((int) body.getDataSize() + 4);
        file.write ("sfbk", 4);
        file.write (body.getData(), body.getDataSize());
        return file.getMemoryBlock();
    }
} // namespace SoundFont
