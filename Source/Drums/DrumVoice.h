#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

// What every drum voice shares: the one key each answers, rendering into
// a scratch buffer through the drum's own chain and adding the result into
// the output, and sleep.
//
// A voice wakes on its own note (or trigger) and sleeps once its drum is over
// and everything its chain put out has stayed below -120 dBFS for longer than
// the chain's longest echo gap. Asleep, it costs nothing: the synthesiser sees
// it inactive, and it renders nothing. It decides on a grid of samples counted
// from its note's start, so where the host's blocks begin and end changes
// nothing. Waking, it takes its current parameters and starts every stage
// from silence at its set values, as after a long silence.
//
// A note for another drum leaves the sound as it is: the voice only ends its
// note for the synthesiser, and the wood block releases its envelope.
class DrumVoice : public juce::SynthesiserVoice
{
public:
    // Where a voice tells of its hits, for the editor's lights: how many so
    // far and the last one's velocity. Written by the voice (audio thread,
    // or the message thread for a trigger) and read by the editor; atomics
    // only, no lock.
    struct HitSignal
    {
        std::atomic<juce::uint32> count { 0 };
        std::atomic<float> velocity { 0.0f };
    };

    ~DrumVoice() override = default;

    bool canPlaySound (juce::SynthesiserSound*) override { return true; }
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int pitchWheel) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    // Audio thread, from the processor's prepareToPlay. Prepares every stage
    // for blocks of up to samplesPerBlock on numOutputChannels, sets it to the
    // current parameters, and leaves the voice asleep. Allocates.
    void prepareToPlay (double sampleRate, int samplesPerBlock, int numOutputChannels);

    // Copies the drum's current parameters into its sources and stages.
    virtual void setUpParameters() = 0;

    // Any thread: a trigger wakes a voice on the message thread, under its
    // synthesiser's lock, while the audio thread asks before taking that lock.
    bool isAwake() const noexcept { return awake.load (std::memory_order_relaxed); }

    // The signal this voice's hits go to (none until set).
    void setHitSignal (HitSignal* signal) noexcept { hitSignal = signal; }

    // How much the drum's softer hits are also shorter and darker, 0 to 1
    // (none: 0).
    void setVelocityAmount (const std::atomic<float>* amount) noexcept { velocityAmountValue = amount; }

    // The drum's own fixed note, which it answers when no key is set.
    int getOwnNote() const noexcept { return ownNote; }

    // A note no MIDI carries, which every voice answers as its own: a
    // trigger's, for a drum that may have no key.
    static constexpr int triggerNote = 128;

    // The key the drum answers, read at each note (none: the drum's own
    // fixed note).
    void setKey (const std::atomic<int>* key) noexcept { keyValue = key; }

    // The drum's pan, -1 to 1 (none: centred), applied by the balance law of
    // MixParameters as the chain's output is added into a stereo output; a
    // mono output takes it as it is. A move glides over 20 ms.
    void setPan (const std::atomic<float>* pan) noexcept { panValue = pan; }

    // A choke: the drum fades out over chokeSeconds (a raised cosine, with
    // no click), starting once delaySamples more samples have been rendered
    // (where, in the block about to render, another drum of its group is
    // hit), then sleeps. A hit of its own before the fade ends cancels it; an
    // asleep voice has nothing to choke. Audio thread.
    void choke (int delaySamples) noexcept;
    static constexpr double chokeSeconds = 0.004;

    // Tests compare against a voice that never sleeps (on by default).
    void setSleepEnabled (bool shouldSleep) noexcept { sleepEnabled = shouldSleep; }

    // How many stretches of audio the drum's chain has processed (tests and
    // the benchmark count them; an asleep voice adds none).
    juce::uint64 getChainRuns() const noexcept { return chainRuns; }

    // -120 dBFS. (JUCE's reverb never falls quite silent: its guard against
    // denormals holds its combs in a hum, at about -125 dBFS for the default
    // room and above -120 dBFS from a room size of about 0.7. A voice with
    // such a room stays awake.)
    static constexpr float silenceLevel = 1.0e-6f;

protected:
    // longestEchoGapSeconds: the longest time the drum's chain may stay quiet
    // and then sound again by itself (an echo's delay, a reverb's comb).
    DrumVoice (int midiNote, double longestEchoGapSeconds);

    // Prepares the stages and makes their constant settings. Allocates.
    virtual void prepareStages (const juce::dsp::ProcessSpec& spec) = 0;

    // After setUpParameters: every stage holds silence and stands at its set
    // values, with no glide left to run. Allocates nothing.
    virtual void resetStages() = 0;

    // A hit of the drum's own note.
    virtual void startDrum (float velocity) = 0;

    // The last hit's velocity (0 to 1) and the drum's velocity amount now:
    // what setUpParameters softens the drum's settings by.
    float hitVelocity() const noexcept { return lastVelocity; }
    float velocityAmount() const noexcept { return velocityAmountValue != nullptr ? velocityAmountValue->load (std::memory_order_relaxed) : 0.0f; }

    // Any stop: a note-off of the drum's own note, or another drum's note.
    virtual void releaseDrum() = 0;

    // The sample, counted from the hit, from which the drum's source puts out
    // only silence until its next hit; -1 while that is not yet known.
    virtual juce::int64 drumSilentFrom() const noexcept = 0;

    // The drum and its chain into block, one channel per output channel. The
    // chain runs on the first channel for as long as the channels would be
    // the same (DrumVoiceHelpers::monoSpec, firstChannel, fanOut), and on
    // all of them from its first stereo stage. Returns how many channels it
    // filled: 1 when the whole chain is mono (the first channel is then every
    // channel's sound and the others are left as they were), else all.
    virtual size_t renderDrum (const juce::dsp::AudioBlock<float>& block) noexcept = 0;

private:
    void fallAsleep() noexcept;

    // The stereo gains the pan asks for now; at once (waking, with nothing
    // sounding) or with a glide.
    void followPan (bool atOnce) noexcept;

    // Adds count samples of the render buffer's channel source into an
    // output channel, with that channel's pan gain.
    void addPanned (juce::AudioBuffer<float>& outputBuffer, int channel, int source, int outputStart, int count) noexcept;

    // Sleep decisions fall every gridSize samples after the note's start;
    // a host block is rendered whole, then looked at grid point by grid point.
    static constexpr juce::int64 gridSize = 1024;

    const int ownNote;
    const double longestEchoGap;
    bool isPrepared = false;
    std::atomic<bool> awake { false };
    bool sleepEnabled = true;
    juce::AudioBuffer<float> renderBuffer;
    juce::int64 samplesSinceStart = 0;
    juce::int64 quietSamples = 0; // trailing samples of the output below silenceLevel
    juce::int64 quietNeeded = 0;  // before the voice may sleep
    juce::uint64 chainRuns = 0;
    HitSignal* hitSignal = nullptr;
    const std::atomic<float>* panValue = nullptr;
    const std::atomic<int>* keyValue = nullptr;
    const std::atomic<float>* velocityAmountValue = nullptr;
    float lastVelocity = 1.0f;
    std::array<juce::LinearSmoothedValue<float>, 2> panGains;
    juce::int64 chokeIn = -1;  // samples until a choke's fade starts; -1: none
    juce::int64 chokeDone = 0; // samples of the fade rendered
    juce::int64 chokeLength = 1;
};
