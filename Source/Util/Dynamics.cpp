/*
 * Turns times, decibels and ratios into the constants that the processing loops read. Each
 * detector or limiter setter stores its value and calls update(), which derives all the constants
 * afresh, so setters may come in any order. The envelopes' constants also depend on the sample
 * rate, so prepare() makes them again from the stored times.
 */
#include "Util/Dynamics.h"

// Every setting is made as JUCE makes it, in the same arithmetic and order,
// so the same calls leave the same constants.

namespace Dynamics
{
    Envelope::Envelope()
    {
        setAttackTime (attackTime);
        setReleaseTime (releaseTime);
    }

    float Envelope::limitedConstant (float timeMs) const noexcept
    {
        // The share of the old level kept per sample. At 48000 Hz the factor is about -0.131, so 1
        // ms keeps exp(-0.131), about 0.88; times under 0.001 ms keep nothing and the level
        // follows at once.
        return timeMs < 1.0e-3f ? 0.0f : static_cast<float> (std::exp (expFactor / timeMs));
    }

    void Envelope::setAttackTime (float attackTimeMs)
    {
        attackTime = attackTimeMs;
        cteAT = limitedConstant (attackTime);
    }

    void Envelope::setReleaseTime (float releaseTimeMs)
    {
        releaseTime = releaseTimeMs;
        cteRL = limitedConstant (releaseTime);
    }

    void Envelope::prepare (const juce::dsp::ProcessSpec& spec)
    {
        jassert (spec.sampleRate > 0);
        jassert (spec.numChannels > 0);
        // Has to precede the two setters below, which compute their constants from it.
        expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / spec.sampleRate;
        setAttackTime (attackTime);
        setReleaseTime (releaseTime);
        yold.resize (spec.numChannels);
        reset();
    }

    Detector::Detector (float thresholdDb, float ratioToUse)
        : thresholddB (thresholdDb)
        , ratio (ratioToUse)
    {
        update();
    }

    void Detector::setThreshold (float newThresholdDb)
    {
        thresholddB = newThresholdDb;
        update();
    }

    void Detector::setRatio (float newRatio)
    {
        jassert (newRatio >= 1.0f);
        ratio = newRatio;
        update();
    }

    void Detector::setAttack (float newAttackMs)
    {
        attackTime = newAttackMs;
        update();
    }

    void Detector::setRelease (float newReleaseMs)
    {
        releaseTime = newReleaseMs;
        update();
    }

    void Detector::prepare (const juce::dsp::ProcessSpec& spec)
    {
        jassert (spec.sampleRate > 0);
        jassert (spec.numChannels > 0);
        envelope.prepare (spec); // empties it too
        update();
    }

    void Detector::update()
    {
        // For example, -20 dB and a ratio of 4 give 0.1, 10 and 0.25. The compressor then scales
        // an envelope of 0.2 by (0.2 * 10)^(0.25 - 1), about 0.59.
        threshold = juce::Decibels::decibelsToGain (thresholddB, -200.0f);
        thresholdInverse = 1.0f / threshold;
        ratioInverse = 1.0f / ratio;
        envelope.setAttackTime (attackTime);
        envelope.setReleaseTime (releaseTime);
    }

    Gate::Gate()
        : Detector (-100.0f, 10.0f)
    {
        // With no attack the RMS level jumps up with the input and only its fall is smoothed, so
        // the detector's own attack alone slows the rise.
        rms.setAttackTime (0.0f);
        rms.setReleaseTime (50.0f);
    }

    void Gate::prepare (const juce::dsp::ProcessSpec& spec)
    {
        rms.prepare (spec);
        Detector::prepare (spec);
    }

    void Gate::reset() noexcept
    {
        rms.reset();
        envelope.reset();
    }

    void Limiter::setThreshold (float newThresholdDb)
    {
        thresholddB = newThresholdDb;
        update();
    }

    void Limiter::setRelease (float newReleaseMs)
    {
        releaseTime = newReleaseMs;
        update();
    }

    void Limiter::prepare (const juce::dsp::ProcessSpec& spec)
    {
        jassert (spec.sampleRate > 0);
        jassert (spec.numChannels > 0);
        sampleRate = spec.sampleRate;
        firstStage.prepare (spec);
        secondStage.prepare (spec);
        // Before reset(), which makes the gain start at its target; the other way round the first
        // block would ramp towards it.
        update();
        reset();
    }

    void Limiter::reset() noexcept
    {
        firstStage.reset();
        secondStage.reset();
        // Sets a 1 ms ramp for later gain changes and ends one under way.
        outputVolume.reset (sampleRate, 0.001);
    }

    void Limiter::update()
    {
        firstStage.setThreshold (-10.0f);
        firstStage.setRatio (4.0f);
        firstStage.setAttack (2.0f);
        firstStage.setRelease (200.0f);
        secondStage.setThreshold (thresholddB);
        secondStage.setRatio (1000.0f);
        // Instant in effect: at 48000 Hz the constant is exp(-131), which is 0 as a float.
        secondStage.setAttack (0.001f);
        secondStage.setRelease (releaseTime);

        const auto ratioInverse = static_cast<float> (1.0 / 4.0);
        // Half, in decibels, of what the first stage takes from a steady 0 dB level: 10 * 0.75 =
        // 7.5 dB, so 3.75 dB or about 1.54. The next line adds the inverse threshold: at -10 dB,
        // 1.54 * 3.16 is about 4.87.
        auto gain = static_cast<float> (std::pow (10.0, 10.0 * (1.0 - ratioInverse) / 40.0));
        gain *= juce::Decibels::decibelsToGain (-thresholddB, -100.0f);
        outputVolume.setTargetValue (gain);
    }
} // namespace Dynamics
