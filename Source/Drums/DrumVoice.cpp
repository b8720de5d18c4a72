#include "Drums/DrumVoice.h"

#include "Util/QuietRun.h"

DrumVoice::DrumVoice (int midiNote, double longestEchoGapSeconds)
    : ownNote (midiNote)
    , longestEchoGap (longestEchoGapSeconds)
{
}

void DrumVoice::prepareToPlay (double sampleRate, int samplesPerBlock, int numOutputChannels)
{
    const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (samplesPerBlock),
                                        static_cast<juce::uint32> (numOutputChannels) };
    prepareStages (spec);
    setUpParameters();
    resetStages();

    renderBuffer.setSize (juce::jmax (1, numOutputChannels), juce::jmax (1, samplesPerBlock));

    // The longest echo gap, and 50 ms more for the filters and dynamics to
    // let go of what they held.
    quietNeeded = static_cast<juce::int64> (std::ceil ((longestEchoGap + 0.05) * sampleRate));
    isPrepared = true;
}

void DrumVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int)
{
    if (midiNoteNumber != ownNote || ! isPrepared)
    {
        // Another drum's note: an asleep voice stays out of the synthesiser's
        // way; an awake one plays on. Before its first prepare a voice has
        // nothing to play with.
        if (! awake)
            clearCurrentNote();
        return;
    }

    if (! awake)
    {
        setUpParameters();
        resetStages();
        awake = true;
    }

    startDrum (velocity);
    samplesSinceStart = 0;
    quietSamples = 0;
}

void DrumVoice::stopNote (float, bool allowTailOff)
{
    releaseDrum();

    // The sound goes on (it ends by itself), but the synthesiser gets its
    // voice back at once when it asks for no tail.
    if (! allowTailOff)
        clearCurrentNote();
}

void DrumVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (! awake)
        return;

    jassert (isPrepared);
    setUpParameters();

    // A stretch never crosses a grid point, so the sleep decision sees the
    // drum exactly at it, however the host cut its blocks.
    const auto numChannels = juce::jmin (outputBuffer.getNumChannels(), renderBuffer.getNumChannels());

    for (int done = 0; done < numSamples;)
    {
        const auto toGrid = gridSize - samplesSinceStart % gridSize;
        const auto count = static_cast<int> (juce::jmin (static_cast<juce::int64> (numSamples - done), toGrid));

        auto block = juce::dsp::AudioBlock<float> (renderBuffer).getSubsetChannelBlock (0, static_cast<size_t> (numChannels)).getSubBlock (0, static_cast<size_t> (count));
        renderDrum (juce::dsp::ProcessContextReplacing<float> (block));
        ++chainRuns;

        for (int channel = 0; channel < numChannels; ++channel)
            outputBuffer.addFrom (channel, startSample + done, renderBuffer, channel, 0, count);

        quietSamples = QuietRun::extend (quietSamples, block, QuietRun::below (silenceLevel));
        samplesSinceStart += count;
        done += count;

        if (samplesSinceStart % gridSize == 0 && sleepEnabled && quietSamples >= quietNeeded && drumHasEnded())
        {
            fallAsleep();
            return;
        }
    }
}

void DrumVoice::fallAsleep() noexcept
{
    awake = false;
    clearCurrentNote();
}
