#pragma once

#include <juce_dsp/juce_dsp.h>

#include <optional>

// A 24 dB per octave high-pass: a fourth-order Butterworth as two biquads
// (Q 0.5412 and 1.3066), so its -3 dB point is the frequency set and the
// passband is flat above it. State in double precision: at 10 Hz and 96 kHz
// the poles sit a hair inside the unit circle. Mono, in place; no
// allocation. Its cutoff is set once per block and the coefficients are
// computed only when it changes.
class LowCut
{
public:
    // A low cut parameter's lowest value, which reads as off; then 10 Hz on.
    static constexpr float offValue = 9.0f;
    static constexpr float highestHz = 60.0f;

    // Its frequency, or none while it is off (at its lowest value).
    static std::optional<float> frequencyOf (float parameterValue)
    {
        return parameterValue < offValue + 0.5f ? std::nullopt : std::optional<float> (parameterValue);
    }

    void prepare (double newSampleRate)
    {
        sampleRate = newSampleRate;
        frequency = 0.0f;
        reset();
    }

    void reset()
    {
        for (auto& stage : stages)
            stage.z1 = stage.z2 = 0.0;
    }

    // Follows a low cut parameter once per block: off runs no filter at all
    // (isOn() is false), and turned on again it starts from rest.
    void follow (std::optional<float> hz)
    {
        if (hz && ! on)
            reset();
        on = hz.has_value();
        if (hz)
            setFrequency (*hz);
    }
    bool isOn() const noexcept { return on; }

    // Hz; clamped below the Nyquist frequency.
    void setFrequency (float hz)
    {
        if (hz == frequency || sampleRate <= 0.0)
            return;
        frequency = hz;
        const auto w = juce::MathConstants<double>::twoPi * juce::jlimit (1.0, sampleRate * 0.45, (double) hz) / sampleRate;
        const double qs[] = { 0.54119610014619698, 1.3065629648763766 };
        for (size_t i = 0; i < stages.size(); ++i)
        {
            const auto alpha = std::sin (w) / (2.0 * qs[i]);
            const auto cosw = std::cos (w);
            const auto a0 = 1.0 + alpha;
            auto& s = stages[i];
            s.b0 = (1.0 + cosw) / 2.0 / a0;
            s.b1 = -(1.0 + cosw) / a0;
            s.b2 = s.b0;
            s.a1 = -2.0 * cosw / a0;
            s.a2 = (1.0 - alpha) / a0;
        }
    }

    void process (float* samples, int numSamples) noexcept
    {
        for (auto& s : stages)
        {
            auto z1 = s.z1, z2 = s.z2;
            for (int i = 0; i < numSamples; ++i)
            {
                const auto x = (double) samples[i];
                const auto y = s.b0 * x + z1;
                z1 = s.b1 * x - s.a1 * y + z2;
                z2 = s.b2 * x - s.a2 * y;
                samples[i] = (float) y;
            }
            s.z1 = z1;
            s.z2 = z2;
        }
    }

private:
    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double z1 = 0.0, z2 = 0.0;
    };

    std::array<Biquad, 2> stages;
    double sampleRate = 0.0;
    float frequency = 0.0f;
    bool on = false;
};
