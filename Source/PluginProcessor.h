#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "Drums/Clap.h"
#include "Drums/Cymbal.h"
#include "Drums/HiHat.h"
#include "Drums/Kick.h"
#include "Drums/OpenHat.h"
#include "Drums/Snare.h"
#include "Drums/Tom.h"
#include "Drums/Wood.h"
#include "Edit/EditHistory.h"
#include "Edit/Rolls.h"
#include "Edit/SoundSlots.h"
#include "Sequencer/StepSequencer.h"
#include "State/Kits.h"
#include "State/PlayerSetup.h"
#include "Util/GlobalEffects.h"
#include "Util/MixParameters.h"
#include "Util/OutputConnections.h"

// The one sound of every drum synthesiser: it applies to every note and every
// channel, so each synthesiser hands every note to its only voice, and the
// voice decides whether the note is its own.
class SynthSound : public juce::SynthesiserSound
{
public:
    ~SynthSound() override = default;
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

// A synthesiser of one drum voice. A note that finds the voice busy takes it
// (the voice decides what the note means to it); JUCE's own stealing comes to
// the same voice but builds a list of candidates on the heap for every such
// note, on the audio thread.
class DrumSynthesiser : public juce::Synthesiser
{
public:
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* sound, int midiChannel, int midiNoteNumber) const override
    {
        if (voices.size() == 1 && voices.getUnchecked (0)->canPlaySound (sound))
            return voices.getUnchecked (0);
        return juce::Synthesiser::findVoiceToSteal (sound, midiChannel, midiNoteNumber);
    }

    // Runs a change to the voice under the synthesiser's lock, between blocks.
    template <typename Change>
    void withLock (Change&& change)
    {
        const juce::ScopedLock sl (lock);
        change();
    }
};

// The plug-in as the host sees it: eight drums (the toms three voices, each
// drum voice a synthesiser of its own) rendered into one buffer, the global
// effects over the sum, and the parameter tree as state. Output buses: the
// main "Output" (mono or stereo) and, off by default, a stereo bus per drum
// ("Kick", "Snare", "Hi-Hat", "Wood Block", then "Clap", "Open Hat", "Toms",
// "Cymbal"). A drum whose setup says "own output" and whose bus the host has
// enabled plays there, panned, without the global effects, which act on the
// mix alone. A hit fades the other drums of its choke group where it falls.
class TamborixAudioProcessor : public juce::AudioProcessor, public OutputConnections
{
public:
    TamborixAudioProcessor();
    ~TamborixAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Which output channels the host connected (LV2 hosts may leave a
    // drum's bus unconnected; every channel counts as connected until a host
    // says otherwise). A drum set to its own output plays in the mix while
    // no channel of its bus is connected. Audio thread, before a block.
    void setOutputConnected (int channel, bool connected) noexcept override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParams();
    juce::AudioProcessorValueTreeState& getApvts() { return apvts; }

    // Where each drum plays, kept in the saved state (see PlayerSetup).
    PlayerSetup& getSetup() noexcept { return setup; }

    // The two sounds to compare, A and B, kept in the saved state; and what
    // a person did in the window, to undo (not saved; a restored state
    // starts it anew). Message thread.
    SoundSlots& getSounds() noexcept { return sounds; }
    EditHistory& getHistory() noexcept { return history; }

    // Rolls of the live sound, with the person's amount and locks (kept in
    // the saved state).
    Rolls& getRolls() noexcept { return rolls; }

    // The patterns, their player and the internal clock (see StepSequencer).
    StepSequencer& getSequencer() noexcept { return sequencer; }

    static constexpr size_t numDrums = PlayerSetup::numDrums;

    // The output bus of a drum (kick to cymbal): 1 to 8.
    static int busOfDrum (size_t drum) noexcept { return (int) drum + 1; }

    // For the renderer's stems: every drum also plays, with the main bus's
    // channel count, on its own bus when that bus is enabled, while the mix
    // stays as it is (a drum set to its own output still leaves it). Call
    // before rendering.
    void setDrumsCopiedToOwnBuses (bool shouldCopy) noexcept { drumsCopiedToOwnBuses = shouldCopy; }

    // Start a drum at once, without MIDI (the editor's trigger buttons; message
    // thread), on its key slot (PlayerSetup), even one without a key; it
    // fades the other drums of its choke group. Each waits on its
    // synthesiser's own lock while a block renders.
    void trigger (size_t keySlot, float velocity);
    void triggerKick (float velocity) { trigger (0, velocity); }
    void triggerSnare (float velocity) { trigger (1, velocity); }
    void triggerHiHat (float velocity) { trigger (2, velocity); }
    void triggerWood (float velocity) { trigger (3, velocity); }

    // What has run so far, for tests and the benchmark (audio thread, or
    // while no block renders): how many stretches of audio the drums' chains
    // and the global chain have processed, and which of them are awake. Only
    // awake stages cost anything.
    struct Activity
    {
        juce::uint64 chainRuns = 0;
        std::array<bool, numDrums> voicesActive {}; // as the synthesisers see them, kick to cymbal (the toms: any of the three)
        std::array<bool, numDrums> voicesAwake {};
        bool globalEffectsAwake = false;

        bool anythingAwake() const { return globalEffectsAwake || std::find (voicesAwake.begin(), voicesAwake.end(), true) != voicesAwake.end(); }
    };
    Activity getActivity() const;

    // Tests compare renders with sleep against renders without (on by
    // default). Call before rendering.
    void setSleepEnabled (bool shouldSleep);

    // Each drum's hits, kick to cymbal (the toms' three together), for the
    // editor's lights.
    const DrumVoice::HitSignal& getHitSignal (size_t drum) const { return hitSignals[drum]; }

    // The editor's width, 750 to 2000 (its height is 3/5 of it), kept in
    // the state as a property of its root that is no parameter; a state
    // without one opens at 1000. Message thread.
    static constexpr int defaultEditorWidth = 1000, smallestEditorWidth = 750, largestEditorWidth = 2000;
    void setEditorWidth (int width) { editorWidth = juce::jlimit (smallestEditorWidth, largestEditorWidth, width); }
    int getEditorWidth() const { return editorWidth; }

    // The editor's pages: the first four drums' sounds, the later four's,
    // and the patterns. The page shown is remembered so a reopened window
    // shows the page it closed on. Not part of the state.
    enum class EditorPage
    {
        sounds,
        moreSounds,
        patterns
    };
    void setEditorPage (EditorPage page) { editorPage = page; }
    EditorPage getEditorPage() const { return editorPage; }

    // The kit the live sound came from (a factory kit's name or a user
    // kit's file), as the editor or a host's preset chose it, so the kit
    // menu names it; kept with its sound in the saved state (see
    // SoundSlots).
    void setChosenKit (const juce::String& key) { sounds.setLiveKit (key); }
    juce::String getChosenKit() const { return sounds.getLiveKit(); }

    // A kit as a host's preset (LV2 preset, .vstpreset): this instance's
    // state with the kit chosen, marked so that a host that loads it
    // changes the live sound alone. Message thread.
    void getKitPresetInformation (const Kit& kit, juce::MemoryBlock& destData);

    // The MIDI notes that play the drums by default, on any channel (the
    // player's setup may give them other keys).
    static constexpr int kickNote = PlayerSetup::tamborixKeys[0];
    static constexpr int snareNote = PlayerSetup::tamborixKeys[1];
    static constexpr int hiHatNote = PlayerSetup::tamborixKeys[2];
    static constexpr int woodNote = PlayerSetup::tamborixKeys[3];

private:
    // Renders one block no larger than the prepared spec: the drums, then
    // the global effects over their sum.
    void renderSlice (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    // Where, in the block about to render, each voice is faded by a hit of
    // another drum of its choke group (the block's note-ons, in order).
    void findChokes (const juce::MidiBuffer& midi, int numSamples) noexcept;
    juce::uint64 countVoiceChainRuns() const noexcept;

    // The channels of an output bus within the process buffer, none when the
    // bus is off; refers to the buffer's own channels (no allocation).
    juce::AudioBuffer<float> busChannels (juce::AudioBuffer<float>& buffer, int bus) const noexcept;

    // True unless the host said that no channel of the bus is connected.
    bool busConnected (int bus) const noexcept;

    // A synthesiser and its one voice for each key slot (PlayerSetup): kick
    // to cymbal, the three toms in place of one.
    static constexpr size_t numVoices = PlayerSetup::numKeys;
    std::array<DrumSynthesiser, numVoices> synths;
    std::array<DrumVoice*, numVoices> voices {};

    juce::AudioProcessorValueTreeState apvts;
    KickParameters kickParameters;
    SnareParameters snareParameters;
    HiHatParameters hiHatParameters;
    WoodParameters woodParameters;
    ClapParameters clapParameters;
    OpenHatParameters openHatParameters;
    TomParameters tomParameters;
    CymbalParameters cymbalParameters;
    GlobalEffectsParameters globalEffectsParameters;
    GlobalEffects globalEffects;
    MixParameters mixParameters;
    PlayerSetup setup;
    SoundSlots sounds { apvts };
    StepSequencer sequencer { apvts };
    EditHistory history { apvts, setup, sounds, sequencer };
    Rolls rolls { apvts, history };
    bool drumsCopiedToOwnBuses = false;
    std::array<bool, 2 + 2 * numDrums> outputConnected;

    // The block's chokes for each voice: the samples at which a fade starts,
    // in order (a voice's fade may start, be cancelled by its own hit, and
    // start again). No allocation.
    static constexpr int maxChokesPerBlock = 32;
    std::array<std::array<int, maxChokesPerBlock>, numVoices> chokes {};
    std::array<int, numVoices> chokeCounts {};

    // What the last prepareToPlay set up (audio thread). Until then
    // processBlock outputs silence; a larger block, or more channels, than
    // prepared for is rendered in slices the stages were prepared for.
    bool isPrepared = false;
    int preparedBlockSize = 0;
    int preparedChannels = 0;     // every output bus's channels
    int preparedMainChannels = 0; // the mix's, which the global effects were prepared for
    juce::MidiBuffer sliceMidi;

    std::atomic<int> editorWidth { defaultEditorWidth };
    std::atomic<EditorPage> editorPage { EditorPage::sounds };
    std::array<DrumVoice::HitSignal, numDrums> hitSignals;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TamborixAudioProcessor)
};
