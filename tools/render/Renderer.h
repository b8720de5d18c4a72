#pragma once

#include "RenderJob.h"
#include "State/Kits.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include "ClipCount.h"
#include <array>
#include <functional>

#include <variant>

// The render itself, through the processor exactly as a host drives it:
// prepareToPlay, then processBlock in blocks of the job's size, each with the
// MIDI events that fall in it at their sample positions.
namespace Renderer
{
    // A processor with the job's seed, saved state, kit and --set values
    // applied, in that order, or an error message naming what is wrong.
    std::variant<std::unique_ptr<TamborixAudioProcessor>, juce::String> makeProcessor (const RenderJob& job);

    // What the job's player's setup holds: the keys its drums answer, by key
    // slot (the state's, then --keys, then each --key), and each drum's choke
    // group (0: none), kick to cymbal (the state's).
    struct JobSetup
    {
        PlayerSetup::Keys keys;
        std::array<int, PlayerSetup::numDrums> chokeGroups;
    };
    JobSetup setupOf (const RenderJob& job);

    // Events written for the default keys (the demo groove), moved onto
    // these keys.
    std::vector<TimedEvent> onKeys (std::vector<TimedEvent> events, const PlayerSetup::Keys& keys);

    // The drums (by name: "kick", "hi-hat") set to their own outputs, by
    // --route or the state, that play in the mix because the render has no
    // drum outputs (no --stems). Empty with --stems.
    juce::StringArray routedDrumsInMix (const RenderJob& job, TamborixAudioProcessor& processor);

    // Why the job's --set values cannot be applied (an unknown ID, a value
    // out of range, a fraction for a whole-number parameter), or empty.
    juce::String checkSettings (const RenderJob& job);

    // The most samples a render of these events can take: with a fixed tail
    // exactly its length, otherwise the last event and the longest automatic
    // tail.
    juce::int64 longestLength (const std::vector<TimedEvent>& events, const RenderJob& job);

    // Why the render would be longer than the job allows, or empty.
    juce::String checkLength (const std::vector<TimedEvent>& events, const RenderJob& job);

    // Renders the events and then the job's tail, block by block, handing
    // each block to take, which returns false to stop the render (a write
    // failed). Without a fixed tail, the render ends with the first block
    // after the last event in which every voice and the global chain have
    // fallen asleep, or at the longest automatic tail. progress (0..1) is
    // called now and then when given. Returns the samples rendered, or -1
    // when take stopped it.
    // With takeDrums (a processor whose drums' buses are on, as makeProcessor
    // makes it for stems), each block of the drums' own buses follows, with
    // the job's channels.
    using DrumBlocks = std::array<juce::AudioBuffer<float>, PlayerSetup::numDrums>;
    juce::int64 renderBlocks (TamborixAudioProcessor& processor, const std::vector<TimedEvent>& events, const RenderJob& job,
                              const std::function<bool (const juce::AudioBuffer<float>&)>& take,
                              const std::function<void (double)>& progress = {},
                              const std::function<bool (const DrumBlocks&)>& takeDrums = {});

    // The same, into one buffer in memory: for short renders.
    juce::AudioBuffer<float> render (TamborixAudioProcessor& processor, const std::vector<TimedEvent>& events,
                                     const RenderJob& job, const std::function<void (double)>& progress = {});

    // A WAV file (24-bit, or 32-bit float, as the job says) written as the
    // render goes, so memory stays flat however long the song.
    class WavStream
    {
    public:
        // Opens file for writing; error() says why when it cannot. Messages
        // name shownAs: the file the user asked for, where file is a
        // temporary one beside it.
        WavStream (const juce::File& file, const RenderJob& job, const juce::File& shownAs);

        bool write (const juce::AudioBuffer<float>& block);
        juce::String finish(); // flushes and closes; an error message, or empty
        juce::String error() const { return problem; }

        // What a 24-bit file clipped, with a word on --float; empty when
        // nothing was (and always for a float file).
        juce::String clippingNote() const;

    private:
        juce::File target, written;
        bool isFloat = false;
        ClipCount clips;
        juce::FileOutputStream* stream = nullptr; // owned by the writer
        std::unique_ptr<juce::AudioFormatWriter> writer;
        juce::String problem;
    };

    // Writes the processor's state block into file; messages name shownAs.
    // Returns an error message, or empty.
    juce::String saveState (TamborixAudioProcessor& processor, const juce::File& file, const juce::File& shownAs);

    // One line per parameter: ID, name, range and default, in host order.
    juce::String parameterListing();

    // One line per kit, factory kits then user kits: its name, a tab, its
    // description.
    juce::String kitListing();

    // Each factory kit's drums, kick to cymbal (the toms by the mid tom),
    // each hit alone at full velocity and rendered for a second in mono,
    // with the job's rate and seed.
    std::vector<std::pair<juce::String, std::array<juce::AudioBuffer<float>, PlayerSetup::numDrums>>> renderKitHits (const RenderJob& job);

    // The notes of the job's pattern (--pattern, --bars, --tempo, from the
    // bank of --patterns or the state), as a MIDI file and as the render's
    // events, or an error message.
    std::variant<std::pair<juce::MidiFile, std::vector<TimedEvent>>, juce::String> patternNotes (const RenderJob& job);

    // The kit of this name (the same name, or the same but for case), if
    // there is one: its own name and description.
    std::optional<Kit> kitNamed (const juce::String& name);
} // namespace Renderer
