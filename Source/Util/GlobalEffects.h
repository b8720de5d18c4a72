#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "Util/Delay.h"
#include "Util/Ladder.h"
#include "Util/ParameterHelpers.h"
#include "Util/QuietRun.h"
#include "Util/Saturator.h"

// The global effects' parameters, read by the chain at the start of every block.
class GlobalEffectsParameters
{
public:
    explicit GlobalEffectsParameters (juce::AudioProcessorValueTreeState& parameterTree);

    static ParameterHelpers::ParameterList getParameters();

    float getDelay() const;           // echo time, seconds
    float getDelayLevel() const;      // echo level, 0..1
    float getDelayFeedback() const;   // echo stages, a whole number 0..10 handed back as float
    float getCutoff() const;          // low-pass cutoff, Hz
    float getResonance() const;       // low-pass resonance, 0..1
    float getSaturationLevel() const; // saturator wet proportion, 0..1

    // Seconds the echo sounds on after its input stops (any thread).
    double getRingSeconds() const;

private:
    ParameterHelpers::Values<6> values;
};

// The master chain over the sum of the drums: echo, 24 dB/octave ladder
// low-pass, tanh saturation, in place. Its six settings are read from the
// parameters at the start of every block.
//
// The chain sleeps once its input has been digital silence, and its output
// below -120 dBFS, for longer than the echo's longest gap: asleep, it leaves
// the (silent) buffer alone and costs nothing. It decides on a grid of
// samples counted from its prepare, so the host's block sizes change nothing.
// It wakes on the first block whose input holds a sample that is not zero, or
// when a setting that glides (cutoff, resonance, saturation) changes, and then
// carries on as a chain that had run on silence would, within -120 dBFS.
class GlobalEffects
{
public:
    explicit GlobalEffects (GlobalEffectsParameters& parameters);

    // A prepare with the sample rate, maximum block size and channel count of
    // the last one keeps the chain running as it is (its echoes and filter
    // state carry on); a prepare that changes any of the three prepares every
    // stage again for the new values, at the current settings with no glide,
    // and leaves the chain asleep.
    void prepare (juce::dsp::ProcessSpec& spec);

    void setUpParameters();

    // In place; the block must fit the last prepared spec. inputIsSilent
    // says the caller knows every input sample is zero, which spares an
    // asleep chain looking. Audio thread: allocates nothing.
    template <typename ProcessContext>
    void process (const ProcessContext& context, bool inputIsSilent = false) noexcept
    {
        jassert (isPrepared);
        auto& block = context.getOutputBlock();
        const auto numSamples = static_cast<juce::int64> (block.getNumSamples());

        if (asleep && glidingSettingsChanged())
            asleep = false;

        // Asleep over silence nothing runs, so there is nothing to set up
        // either: the settings that do not glide take effect from the block
        // that wakes the chain, as they would have, and a gliding one wakes
        // it (above).
        if (asleep && inputIsSilent)
        {
            samplesSincePrepare += numSamples;
            return;
        }

        setUpParameters();

        for (juce::int64 done = 0; done < numSamples;)
        {
            const auto count = juce::jmin (numSamples - done, gridSize - samplesSincePrepare % gridSize);
            auto part = block.getSubBlock (static_cast<size_t> (done), static_cast<size_t> (count));

            if (asleep && ! inputIsSilent && holdsSignal (part))
                asleep = false;

            if (! asleep)
            {
                silentInputSamples = QuietRun::extend (silentInputSamples, part, QuietRun::isZero);
                const juce::dsp::ProcessContextReplacing<float> partContext (part);
                delay.process (partContext);
                filter.process (partContext);
                saturator.process (partContext);
                ++chainRuns;
                quietOutputSamples = QuietRun::extend (quietOutputSamples, part, QuietRun::below (silenceLevel));
            }

            samplesSincePrepare += count;
            done += count;

            if (! asleep && samplesSincePrepare % gridSize == 0 && sleepEnabled && silentInputSamples >= quietNeeded && quietOutputSamples >= quietNeeded)
                fallAsleep();
        }
    }

    bool isAwake() const noexcept { return ! asleep; }
    void setSleepEnabled (bool shouldSleep) noexcept { sleepEnabled = shouldSleep; }
    juce::uint64 getChainRuns() const noexcept { return chainRuns; }

private:
    static constexpr juce::int64 gridSize = 1024;
    static constexpr float silenceLevel = 1.0e-6f; // -120 dBFS

    static bool holdsSignal (const juce::dsp::AudioBlock<float>& block) noexcept;
    bool glidingSettingsChanged() noexcept;
    void fallAsleep() noexcept;

    bool isPrepared = false;
    GlobalEffectsParameters& parameters;
    int sampleRate = 0;
    juce::dsp::ProcessSpec preparedSpec {};
    Delay delay;
    Ladder filter;
    Saturator saturator;

    bool asleep = false;
    bool sleepEnabled = true;
    juce::int64 samplesSincePrepare = 0;
    juce::int64 silentInputSamples = 0; // trailing input samples that were exactly zero
    juce::int64 quietOutputSamples = 0; // trailing output samples below silenceLevel
    juce::int64 quietNeeded = 0;
    juce::uint64 chainRuns = 0;

    // The settings that glide, as they were when the chain fell asleep.
    float cutoff = 0.0f, resonance = 0.0f, saturation = 0.0f;
};
