#include "Drums/DrumVoice.h"

#include "Util/MixParameters.h"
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
    chokeLength = juce::jmax ((juce::int64) 1, (juce::int64) std::llround (chokeSeconds * sampleRate));
    chokeIn = -1;

    for (auto& gain : panGains)
        gain.reset (sampleRate, 0.02);
    followPan (true);
    isPrepared = true;
}

void DrumVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int)
{
    const auto key = keyValue != nullptr ? keyValue->load (std::memory_order_relaxed) : ownNote;
    if ((midiNoteNumber != key && midiNoteNumber != triggerNote) || ! isPrepared)
    {
        // Another drum's note: an asleep voice stays out of the synthesiser's
        // way; an awake one plays on. Before its first prepare a voice has
        // nothing to play with.
        if (! isAwake())
            clearCurrentNote();
        return;
    }

    // The settings a hit softens are set for this one before it starts.
    lastVelocity = velocity;
    setUpParameters();
    if (! isAwake())
    {
        resetStages();
        followPan (true);
        awake.store (true, std::memory_order_relaxed);
    }

    startDrum (velocity);
    chokeIn = -1;
    samplesSinceStart = 0;
    quietSamples = 0;

    if (hitSignal != nullptr)
    {
        hitSignal->velocity.store (velocity, std::memory_order_relaxed);
        hitSignal->count.fetch_add (1, std::memory_order_release);
    }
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
    if (! isAwake())
        return;

    jassert (isPrepared);
    setUpParameters();
    followPan (false);

    const auto numChannels = juce::jmin (outputBuffer.getNumChannels(), renderBuffer.getNumChannels());

    for (int done = 0; done < numSamples;)
    {
        const auto count = juce::jmin (numSamples - done, renderBuffer.getNumSamples());
        auto block = juce::dsp::AudioBlock<float> (renderBuffer).getSubsetChannelBlock (0, static_cast<size_t> (numChannels)).getSubBlock (0, static_cast<size_t> (count));
        const auto filled = static_cast<int> (renderDrum (block));
        block = block.getSubsetChannelBlock (0, static_cast<size_t> (filled)); // what sounds: a mono chain's one channel stands for all
        ++chainRuns;

        // The voice falls asleep at the first grid point in this stretch at
        // which its drum is over and its output has been quiet long enough.
        // It adds nothing past that point: what the drum rendered beyond it
        // is dropped, so the host's block sizes change nothing.
        const auto stretchStart = samplesSinceStart;
        samplesSinceStart += count;
        auto keep = count;
        auto fallsAsleep = false;

        if (const auto silentFrom = drumSilentFrom(); sleepEnabled && silentFrom >= 0)
        {
            const auto firstCandidate = juce::jmax (silentFrom, stretchStart + 1);
            for (auto point = (firstCandidate + gridSize - 1) / gridSize * gridSize; point <= samplesSinceStart; point += gridSize)
            {
                const auto length = static_cast<size_t> (point - stretchStart);
                if (QuietRun::extend (quietSamples, block.getSubBlock (0, length), QuietRun::below (silenceLevel)) >= quietNeeded)
                {
                    keep = static_cast<int> (length);
                    fallsAsleep = true;
                    break;
                }
            }
        }

        // A choke fades what sounds, and the voice sleeps where it ends.
        if (chokeIn >= 0 && chokeIn < count)
        {
            const auto from = (int) chokeIn;
            auto end = count;
            for (int i = from; i < count; ++i)
            {
                const auto faded = chokeDone + (i - from);
                const auto gain = faded >= chokeLength ? 0.0f : 0.5f * (1.0f + std::cos (juce::MathConstants<float>::pi * (float) faded / (float) chokeLength));
                for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
                    block.getChannelPointer (channel)[i] *= gain;
                if (faded >= chokeLength && end == count)
                    end = i;
            }
            chokeDone += count - from;
            chokeIn = 0;
            if (chokeDone >= chokeLength)
            {
                keep = juce::jmin (keep, end);
                fallsAsleep = true;
            }
        }
        else if (chokeIn >= count)
            chokeIn -= count;

        for (int channel = 0; channel < numChannels; ++channel)
            addPanned (outputBuffer, channel, juce::jmin (channel, filled - 1), startSample + done, keep);

        if (fallsAsleep)
        {
            fallAsleep();
            return;
        }

        quietSamples = QuietRun::extend (quietSamples, block, QuietRun::below (silenceLevel));
        done += count;
    }
}

void DrumVoice::followPan (bool atOnce) noexcept
{
    const auto [left, right] = MixParameters::panGains (panValue != nullptr ? panValue->load (std::memory_order_relaxed) : 0.0f);
    for (auto [gain, target] : { std::pair { &panGains[0], left }, std::pair { &panGains[1], right } })
    {
        if (atOnce)
            gain->setCurrentAndTargetValue (target);
        else
            gain->setTargetValue (target);
    }
}

void DrumVoice::addPanned (juce::AudioBuffer<float>& outputBuffer, int channel, int source, int outputStart, int count) noexcept
{
    // A mono output, and a centred drum, take the chain's output as it is.
    if (outputBuffer.getNumChannels() < 2 || channel > 1)
    {
        outputBuffer.addFrom (channel, outputStart, renderBuffer, source, 0, count);
        return;
    }

    auto& gain = panGains[(size_t) channel];
    if (! gain.isSmoothing())
    {
        outputBuffer.addFrom (channel, outputStart, renderBuffer, source, 0, count, gain.getTargetValue());
        return;
    }

    auto* out = outputBuffer.getWritePointer (channel, outputStart);
    const auto* in = renderBuffer.getReadPointer (source);
    for (int i = 0; i < count; ++i)
        out[i] += in[i] * gain.getNextValue();
}

void DrumVoice::choke (int delaySamples) noexcept
{
    if (! isAwake() || chokeIn >= 0)
        return;
    chokeIn = juce::jmax (0, delaySamples);
    chokeDone = 0;
}

void DrumVoice::fallAsleep() noexcept
{
    chokeIn = -1;
    awake.store (false, std::memory_order_relaxed);
    clearCurrentNote();
}
