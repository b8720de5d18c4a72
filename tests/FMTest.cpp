// Guards the operators every drum is built from: the four waveforms, phase
// modulation through a modulator tree, frequency and preparation handed down
// the tree, deep copies that share nothing, and the console trace lines.
#include <gtest/gtest.h>

#include "Util/FM/FMOperator.h"

#include <sstream>

namespace
{
    constexpr float pi = 3.1415927f;

    // Collects what the code under test writes to std::cout.
    struct CoutCapture
    {
        CoutCapture()
            : previous (std::cout.rdbuf (captured.rdbuf()))
        {
        }
        ~CoutCapture() { std::cout.rdbuf (previous); }

        std::vector<std::string> lines() const
        {
            std::vector<std::string> result;
            std::istringstream in (captured.str());
            for (std::string line; std::getline (in, line);)
                result.push_back (line);
            return result;
        }

        std::ostringstream captured;
        std::streambuf* previous;
    };

    juce::dsp::ProcessSpec specAt (double sampleRate) { return { sampleRate, 512, 2 }; }

    // One step of phase at f Hz, as the operator computes it.
    float phaseStep (double sampleRate, double hz)
    {
        const auto step = static_cast<float> (static_cast<double> (juce::MathConstants<float>::twoPi) / sampleRate);
        return static_cast<float> (static_cast<double> (step) * hz);
    }
} // namespace

TEST (FMSignal, WaveformsAtKnownArguments)
{
    struct Case
    {
        FMSignalFunction function;
        float argument;
        float expected;
    };

    const Case cases[] = {
        { Sine, 0.0f, 0.0f },
        { Sine, -pi, 0.0f },
        { Sine, 1.0f, 0.84147098f },
        { Sine, pi / 2.0f + 2.0f * pi, 1.0f },
        { Square, 0.0f, 1.0f },
        { Square, -0.001f, -1.0f },
        { Square, -pi, -1.0f },
        { Square, 7.0f, 1.0f },
        { Saw, 0.0f, 0.0f },
        { Saw, -pi, -1.0f },
        { Saw, pi, 1.0f },
        { Saw, 2.0f * pi, 2.0f },
        { Saw, 1.0f, 1.0f / pi },
        { static_cast<FMSignalFunction> (4), 1.0f, 0.0f },
        { static_cast<FMSignalFunction> (4), -pi, 0.0f },
        { static_cast<FMSignalFunction> (-1), 2.0f, 0.0f },
    };

    CoutCapture quiet;
    FMSignal signal;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "function " << c.function << " at " << c.argument);
        signal.setFunction (c.function);
        EXPECT_NEAR (signal.eval (c.argument), c.expected, 1.0e-6f);
    }
}

TEST (FMSignal, NoiseIsFreshUniformAndIgnoresTheArgument)
{
    CoutCapture quiet;
    FMSignal signal;
    signal.setFunction (Noise);

    float previous = signal.eval (0.0f);
    double sum = 0.0;
    float lowest = 1.0f, highest = -1.0f;
    int repeats = 0;

    for (int i = 0; i < 20000; ++i)
    {
        // 2r - 1 lies in [-1, 1) in double precision; rounded to float, the
        // values within 2^-25 of 1 (about one draw in 67 million) become 1.
        const auto value = signal.eval (0.0f);
        ASSERT_GE (value, -1.0f);
        ASSERT_LE (value, 1.0f);
        repeats += value == previous ? 1 : 0;
        previous = value;
        sum += value;
        lowest = std::min (lowest, value);
        highest = std::max (highest, value);
    }

    EXPECT_EQ (repeats, 0);
    EXPECT_NEAR (sum / 20000.0, 0.0, 0.02);
    EXPECT_LT (lowest, -0.99f);
    EXPECT_GT (highest, 0.99f);
}

TEST (FMSignal, CopiesKeepTheFunctionButNotTheGenerator)
{
    CoutCapture quiet;
    FMSignal source;
    source.setFunction (Noise);
    FMSignal copy (source);

    bool differs = false;
    for (int i = 0; i < 8; ++i)
        differs |= copy.eval (0.0f) != source.eval (0.0f);
    EXPECT_TRUE (differs);

    FMSignal assigned;
    assigned = source;
    EXPECT_NE (assigned.eval (1.0f), assigned.eval (1.0f)); // noise now, from its own generator
}

TEST (FMSignal, SeededSignalsRepeatTheirNoise)
{
    CoutCapture quiet;
    auto firstValues = [] (juce::int64 seed)
    {
        FMSignal::seedNewSignals (seed);
        FMSignal a, b;
        FMSignal::unseedNewSignals();
        a.setFunction (Noise);
        b.setFunction (Noise);
        return std::vector<float> { a.eval (0), a.eval (0), b.eval (0), b.eval (0) };
    };

    const auto first = firstValues (42);
    EXPECT_EQ (firstValues (42), first);
    EXPECT_NE (firstValues (43), first);
    EXPECT_NE (first[0], first[2]); // two signals of one seed differ from each other
}

TEST (FMSignal, TraceLines)
{
    CoutCapture capture;
    {
        FMSignal a;
        FMSignal b (a);
        b = a;
        a.setFunction (Saw);
        a.eval (1.0f);
    }
    const std::vector<std::string> expected { "New FMSignal", "Copy FM Signal", "Assign FM Signal",
                                              "Delete FM Signal", "Delete FM Signal" };
    EXPECT_EQ (capture.lines(), expected);
}

TEST (FMOperator, PreparedSineAt440StartsAtMinusPiAndAdvancesByOneStep)
{
    CoutCapture quiet;
    FMOperator op (1.0f, 1.0f, Sine);
    op.setFrequency (440.0f);
    auto spec = specAt (48000.0);
    op.prepare (spec);

    // The first sample is sin(-pi) in single precision; sample n is
    // sin(2 pi 440 n / 48000 - pi): the wave goes negative first.
    EXPECT_NEAR (op.nextSample (1.0f), 8.742278e-8f, 1.0e-13f);
    for (int n = 1; n < 500; ++n)
    {
        const auto expected = std::sin (juce::MathConstants<double>::twoPi * 440.0 * n / 48000.0 - juce::MathConstants<double>::pi);
        ASSERT_NEAR (op.nextSample (1.0f), expected, 2.0e-5) << "sample " << n;
    }
}

TEST (FMOperator, AmplitudeScalesAndPitchZeroHoldsThePhase)
{
    CoutCapture quiet;
    auto spec = specAt (44100.0);

    for (auto function : { Sine, Square, Saw })
    {
        SCOPED_TRACE (function);
        FMOperator op (1.0f, 0.5f, function);
        op.setFrequency (1000.0f);
        op.prepare (spec);

        float phase = 0.0f;
        for (int i = 0; i < 7; ++i)
        {
            op.nextSample (1.0f);
            phase += phaseStep (44100.0, 1000.0);
        }

        const auto held = op.nextSample (0.0f);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (op.nextSample (0.0f), held);

        FMSignal reference;
        reference.setFunction (function);
        EXPECT_EQ (held, 0.5f * reference.eval (phase - pi));
    }

    FMOperator noise (1.0f, 0.25f, Noise);
    noise.prepare (spec);
    const auto a = noise.nextSample (0.0f), b = noise.nextSample (0.0f);
    EXPECT_NE (a, b);
    EXPECT_LE (std::abs (a), 0.25f);
}

TEST (FMOperator, ModulatorsAddTheirOutputToTheArgumentAndStepOncePerSample)
{
    CoutCapture quiet;
    auto spec = specAt (48000.0);

    // A carrier with ratio 0 holds its phase at 0, so its Saw output shows
    // the argument itself: (modulation - pi) / pi.
    FMOperator carrier (0.0f, 1.0f, Saw);
    carrier.addModulator (new FMOperator (1.0f, 0.5f, Saw));
    carrier.addModulator (new FMOperator (2.0f, 0.25f, Sine));
    carrier.setFrequency (300.0f);
    carrier.prepare (spec);

    FMOperator a (1.0f, 0.5f, Saw), b (2.0f, 0.25f, Sine);
    a.setFrequency (300.0f);
    b.setFrequency (300.0f);
    a.prepare (spec);
    b.prepare (spec);

    for (int n = 0; n < 500; ++n)
    {
        const auto expected = (0.0f + (a.nextSample (0.8f) + b.nextSample (0.8f)) - pi) / pi;
        ASSERT_EQ (carrier.nextSample (0.8f), expected) << "sample " << n;
    }
}

TEST (FMOperator, SetFrequencyReachesTheTreeTimesEachRatio)
{
    CoutCapture quiet;
    auto spec = specAt (48000.0);

    FMOperator carrier (1.0f, 1.0f, Saw);
    auto* modulator = new FMOperator (2.0f, 0.0f, Saw);
    carrier.addModulator (modulator);
    carrier.setFrequency (100.0f);

    auto* late = new FMOperator (1.0f, 0.0f, Saw);
    carrier.addModulator (late); // keeps frequency 0 until the next setFrequency
    carrier.prepare (spec);

    // A Saw operator's output rises by increment / pi per sample; amplitude 0
    // leaves the carrier unmodulated.
    modulator->setAmplitude (1.0f);
    late->setAmplitude (1.0f);
    const auto m0 = modulator->nextSample (1.0f), m1 = modulator->nextSample (1.0f);
    EXPECT_NEAR (m1 - m0, phaseStep (48000.0, 200.0) / pi, 1.0e-6f);
    EXPECT_EQ (late->nextSample (1.0f), late->nextSample (1.0f));
    modulator->setAmplitude (0.0f);
    late->setAmplitude (0.0f);

    const auto c0 = carrier.nextSample (1.0f), c1 = carrier.nextSample (1.0f);
    EXPECT_NEAR (c1 - c0, phaseStep (48000.0, 100.0) / pi, 1.0e-6f);

    carrier.setFrequency (50.0f);
    late->setAmplitude (1.0f);
    const auto l0 = late->nextSample (2.0f), l1 = late->nextSample (2.0f);
    EXPECT_NEAR (l1 - l0, phaseStep (48000.0, 100.0) / pi, 1.0e-6f);
}

TEST (FMOperator, PrepareZeroesTheTreeResetOnlyTheRoot)
{
    CoutCapture quiet;
    auto spec = specAt (48000.0);

    auto build = []
    {
        auto op = std::make_unique<FMOperator> (1.0f, 1.0f, Sine);
        op->addModulator (new FMOperator (3.0f, 0.7f, Sine));
        op->setFrequency (220.0f);
        return op;
    };

    auto reference = build();
    reference->prepare (spec);
    std::vector<float> fromZero;
    for (int i = 0; i < 64; ++i)
        fromZero.push_back (reference->nextSample (1.0f));

    auto op = build();
    op->prepare (spec);
    for (int i = 0; i < 37; ++i)
        op->nextSample (1.0f);

    op->prepare (spec);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (op->nextSample (1.0f), fromZero[(size_t) i]) << "after prepare, sample " << i;

    // reset restarts the carrier at phase 0 while the modulator runs on from
    // sample 64, so the output differs from a restart of the whole tree.
    op->reset();
    const auto afterReset = op->nextSample (1.0f);
    EXPECT_NE (afterReset, fromZero[0]);

    FMOperator modulatorAt64 (3.0f, 0.7f, Sine);
    modulatorAt64.setFrequency (220.0f);
    modulatorAt64.prepare (spec);
    for (int i = 0; i < 64; ++i)
        modulatorAt64.nextSample (1.0f);
    EXPECT_EQ (afterReset, std::sin (0.0f + modulatorAt64.nextSample (1.0f) - pi));
}

TEST (FMOperator, DeepCopiesShareNothing)
{
    CoutCapture capture;
    auto spec = specAt (48000.0);

    auto source = std::make_unique<FMOperator> (1.0f, 1.0f, Sine);
    auto* sourceModulator = new FMOperator (2.0f, 0.5f, Sine);
    source->addModulator (sourceModulator);
    sourceModulator->addModulator (new FMOperator (3.0f, 0.25f, Saw));
    source->setFrequency (330.0f);
    source->prepare (spec);
    for (int i = 0; i < 10; ++i)
        source->nextSample (1.0f);

    const auto linesBefore = capture.lines().size();
    FMOperator copy (*source);
    auto lines = capture.lines();
    EXPECT_EQ (std::vector<std::string> (lines.begin() + (long) linesBefore, lines.end()),
               std::vector<std::string> (3, "Copy FM Signal"));

    FMOperator assigned (5.0f, 0.1f, Square);
    assigned = *source;

    // The copies run as a fresh tree would: phase 0 at the root, copied
    // frequency, ratios and amplitudes.
    auto twin = std::make_unique<FMOperator> (1.0f, 1.0f, Sine);
    auto* twinModulator = new FMOperator (2.0f, 0.5f, Sine);
    twin->addModulator (twinModulator);
    twinModulator->addModulator (new FMOperator (3.0f, 0.25f, Saw));
    twin->setFrequency (330.0f);
    twin->prepare (spec);

    // Changing and then destroying the source leaves the copy untouched.
    sourceModulator->setAmplitude (0.0f);
    source->setFrequency (50.0f);
    source.reset();

    copy.prepare (spec);
    assigned.prepare (spec);
    for (int i = 0; i < 100; ++i)
    {
        const auto expected = twin->nextSample (1.0f);
        ASSERT_EQ (copy.nextSample (1.0f), expected) << "copy, sample " << i;
        ASSERT_EQ (assigned.nextSample (1.0f), expected) << "assigned, sample " << i;
    }
}

TEST (FMOperator, ConstructionAndDestructionTrace)
{
    CoutCapture capture;
    {
        FMOperator carrier (1.0f, 1.0f, Sine);
        EXPECT_EQ (capture.lines(), std::vector<std::string> { "New FMSignal" });
        carrier.addModulator (new FMOperator (2.0f, 1.0f, Sine));
        carrier.addModulator (new FMOperator (1.0f, 1.0f, Noise));
        EXPECT_EQ (capture.lines().size(), 3u);
    }
    auto lines = capture.lines();
    ASSERT_EQ (lines.size(), 6u);
    EXPECT_EQ (std::vector<std::string> (lines.begin() + 3, lines.end()), std::vector<std::string> (3, "Delete FM Signal"));
}
