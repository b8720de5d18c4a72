#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

// The drums' compressor, noise gate and limiter: JUCE's Compressor, NoiseGate
// and Limiter (a peak envelope with attack and release, gain reduction above
// a threshold, or below it for the gate; the limiter two compressor stages, a
// make-up gain and a hard clip), computed the same way sample for sample, so
// they sound exactly as JUCE's do after the same calls. They cost less: JUCE
// calls two functions for every sample of every channel, which load and store
// the envelope each time; these run a block in one loop with the envelope in
// a local variable, and the limiter runs both its stages in that one loop.
namespace Dynamics
{
    // JUCE's BallisticsFilter, of the peak or of the RMS level.
    class Envelope
    {
    public:
        Envelope();

        void setAttackTime (float attackTimeMs);
        void setReleaseTime (float releaseTimeMs);
        void prepare (const juce::dsp::ProcessSpec& spec);
        void reset() noexcept { std::fill (yold.begin(), yold.end(), 0.0f); }

        float attackConstant() const noexcept { return cteAT; }
        float releaseConstant() const noexcept { return cteRL; }
        float& level (size_t channel) noexcept { return yold[channel]; }
        size_t channels() const noexcept { return yold.size(); }

        // One sample of the envelope whose level is last (updated): of the
        // peak, or of the RMS level.
        static float next (float& last, float inputValue, float attack, float release) noexcept
        {
            return follow (last, std::abs (inputValue), attack, release);
        }

        static float nextRms (float& last, float inputValue, float attack, float release) noexcept
        {
            return std::sqrt (follow (last, inputValue * inputValue, attack, release));
        }

    private:
        // The ballistics: towards the rectified input, by the attack's
        // constant when it rises and the release's when it falls.
        static float follow (float& last, float rectified, float attack, float release) noexcept
        {
            const float cte = (rectified > last ? attack : release);
            const float result = rectified + cte * (last - rectified);
            last = result;
            return result;
        }

        float limitedConstant (float timeMs) const noexcept;

        std::vector<float> yold;
        double expFactor = -0.142;
        float attackTime = 1.0f, releaseTime = 100.0f, cteAT = 0.0f, cteRL = 0.0f;
    };

    // What the compressor and the gate share: a threshold and a ratio, and
    // a peak envelope's attack and release, made as JUCE makes them.
    class Detector
    {
    public:
        void setThreshold (float newThresholdDb);
        void setRatio (float newRatio);
        void setAttack (float newAttackMs);
        void setRelease (float newReleaseMs);
        void prepare (const juce::dsp::ProcessSpec& spec);

    protected:
        Detector (float thresholdDb, float ratioToUse);

        float threshold = 0.0f, thresholdInverse = 0.0f, ratioInverse = 0.0f;
        Envelope envelope;
        float thresholddB, ratio, attackTime = 1.0f, releaseTime = 100.0f;

    private:
        void update();
    };

    class Compressor : public Detector
    {
    public:
        Compressor()
            : Detector (0.0f, 1.0f)
        {
        }

        void reset() noexcept { envelope.reset(); }

        template <typename ProcessContext>
        void process (const ProcessContext& context) noexcept
        {
            const auto& inputBlock = context.getInputBlock();
            auto& outputBlock = context.getOutputBlock();
            jassert (outputBlock.getNumChannels() <= envelope.channels());

            if (context.isBypassed)
            {
                outputBlock.copyFrom (inputBlock);
                return;
            }

            const Stage stage = *this;
            for (size_t channel = 0; channel < outputBlock.getNumChannels(); ++channel)
            {
                const auto* in = inputBlock.getChannelPointer (channel);
                auto* out = outputBlock.getChannelPointer (channel);
                auto last = envelope.level (channel);
                for (size_t i = 0; i < outputBlock.getNumSamples(); ++i)
                    out[i] = stage.processSample (last, in[i]);
                envelope.level (channel) = last;
            }
        }

        // What one sample needs, copied out for a block's loop.
        struct Stage
        {
            float threshold, thresholdInverse, ratioInverse, attack, release;

            Stage (const Compressor& compressor) noexcept
                : threshold (compressor.threshold)
                , thresholdInverse (compressor.thresholdInverse)
                , ratioInverse (compressor.ratioInverse)
                , attack (compressor.envelope.attackConstant())
                , release (compressor.envelope.releaseConstant())
            {
            }

            float processSample (float& last, float inputValue) const noexcept
            {
                const auto env = Envelope::next (last, inputValue, attack, release);
                const auto gain = (env < threshold) ? 1.0f : std::pow (env * thresholdInverse, ratioInverse - 1.0f);
                return gain * inputValue;
            }
        };

        Envelope& getEnvelope() noexcept { return envelope; }
    };

    // JUCE's NoiseGate: an RMS level, then a peak envelope of it, and gain
    // reduction below the threshold.
    class Gate : public Detector
    {
    public:
        Gate();

        void prepare (const juce::dsp::ProcessSpec& spec);
        void reset() noexcept;

        template <typename ProcessContext>
        void process (const ProcessContext& context) noexcept
        {
            const auto& inputBlock = context.getInputBlock();
            auto& outputBlock = context.getOutputBlock();
            jassert (outputBlock.getNumChannels() <= envelope.channels());

            if (context.isBypassed)
            {
                outputBlock.copyFrom (inputBlock);
                return;
            }

            const auto rmsAttack = rms.attackConstant(), rmsRelease = rms.releaseConstant();
            const auto attack = envelope.attackConstant(), release = envelope.releaseConstant();
            for (size_t channel = 0; channel < outputBlock.getNumChannels(); ++channel)
            {
                const auto* in = inputBlock.getChannelPointer (channel);
                auto* out = outputBlock.getChannelPointer (channel);
                auto rmsLast = rms.level (channel), last = envelope.level (channel);
                for (size_t i = 0; i < outputBlock.getNumSamples(); ++i)
                {
                    const auto sample = in[i];
                    auto env = Envelope::nextRms (rmsLast, sample, rmsAttack, rmsRelease);
                    env = Envelope::next (last, env, attack, release);
                    const auto gain = (env > threshold) ? 1.0f : std::pow (env * thresholdInverse, ratio - 1.0f);
                    out[i] = gain * sample;
                }
                rms.level (channel) = rmsLast;
                envelope.level (channel) = last;
            }
        }

    private:
        Envelope rms;
    };

    class Limiter
    {
    public:
        void setThreshold (float newThresholdDb);
        void setRelease (float newReleaseMs);
        void prepare (const juce::dsp::ProcessSpec& spec);
        void reset() noexcept;

        template <typename ProcessContext>
        void process (const ProcessContext& context) noexcept
        {
            const auto& inputBlock = context.getInputBlock();
            auto& outputBlock = context.getOutputBlock();
            const auto numChannels = outputBlock.getNumChannels();
            const auto numSamples = outputBlock.getNumSamples();
            jassert (numChannels <= firstStage.getEnvelope().channels());

            if (context.isBypassed)
            {
                outputBlock.copyFrom (inputBlock);
                return;
            }

            // Both stages, one after the other on each sample.
            const Compressor::Stage first = firstStage, second = secondStage;
            for (size_t channel = 0; channel < numChannels; ++channel)
            {
                const auto* in = inputBlock.getChannelPointer (channel);
                auto* out = outputBlock.getChannelPointer (channel);
                auto firstLast = firstStage.getEnvelope().level (channel);
                auto secondLast = secondStage.getEnvelope().level (channel);
                for (size_t i = 0; i < numSamples; ++i)
                    out[i] = second.processSample (secondLast, first.processSample (firstLast, in[i]));
                firstStage.getEnvelope().level (channel) = firstLast;
                secondStage.getEnvelope().level (channel) = secondLast;
            }

            outputBlock.multiplyBy (outputVolume);

            for (size_t channel = 0; channel < numChannels; ++channel)
                juce::FloatVectorOperations::clip (outputBlock.getChannelPointer (channel), outputBlock.getChannelPointer (channel),
                                                   -1.0f, 1.0f, (int) numSamples);
        }

    private:
        void update();

        Compressor firstStage, secondStage;
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputVolume;
        double sampleRate = 44100.0;
        float thresholddB = -10.0f, releaseTime = 100.0f;
    };
} // namespace Dynamics
