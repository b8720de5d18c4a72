// Guards the parameters a host lists and automates: their order, IDs,
// names, types, ranges, steps, skews and defaults, and that every getter reads
// its own parameter in its own units.
#include <gtest/gtest.h>

#include "PluginProcessor.h"

#include "ExpectedParameters.h"

#include <functional>

namespace
{
    // Each getter with the parameter it must read, and a legal value other
    // than the default to set through the host.
    struct Binding
    {
        const char* id;
        std::function<float()> get;
        float otherValue;
    };

    std::vector<Binding> bindingsFor (juce::AudioProcessorValueTreeState& tree)
    {
        auto kick = std::make_shared<KickParameters> (tree);
        auto snare = std::make_shared<SnareParameters> (tree);
        auto hiHat = std::make_shared<HiHatParameters> (tree);
        auto wood = std::make_shared<WoodParameters> (tree);
        auto global = std::make_shared<GlobalEffectsParameters> (tree);
        auto mix = std::make_shared<MixParameters> (tree);
        auto sequencer = std::make_shared<SequencerParameters> (tree);
        auto clap = std::make_shared<ClapParameters> (tree);
        auto openHat = std::make_shared<OpenHatParameters> (tree);
        auto tom = std::make_shared<TomParameters> (tree);
        auto cymbal = std::make_shared<CymbalParameters> (tree);

        // clang-format off
        return {
            { "KICK_DECAY", [=] { return kick->getDecay(); }, 0.6f },
            { "KICK_SHAPE", [=] { return kick->getShape(); }, 3.2f },
            { "KICK_LEVEL", [=] { return kick->getLevel(); }, 0.2f },
            { "KICK_DRIVE", [=] { return kick->getDrive(); }, 7.0f },
            { "KICK_NOISE", [=] { return kick->getNoiseLevel(); }, 0.125f },
            { "KICK_NOTE", [=] { return (float) kick->getNote(); }, 28.0f },
            { "KICK_IMPACT", [=] { return kick->getImpact(); }, 0.5f },
            { "KICK_FM", [=] { return kick->getFMAmount(); }, 0.75f },
            { "SNARE_DECAY", [=] { return snare->getDecay(); }, 0.41f },
            { "SNARE_SHAPE", [=] { return snare->getShape(); }, 2.5f },
            { "SNARE_LEVEL", [=] { return snare->getLevel(); }, 0.9f },
            { "SNARE_DRIVE", [=] { return snare->getDrive(); }, 5.0f },
            { "SNARE_NOISE", [=] { return snare->getNoiseLevel(); }, 0.2f },
            { "SNARE_REVERB", [=] { return snare->getReverb(); }, 0.65f },
            { "SNARE_REVERB_SIZE", [=] { return snare->getReverbSize(); }, 0.85f },
            { "SNARE_GATE_THRESHOLD", [=] { return snare->getNoiseGateThreshold(); }, -12.5f },
            { "SNARE_NOTE", [=] { return (float) snare->getNote(); }, 40.0f },
            { "SNARE_IMPACT", [=] { return snare->getImpact(); }, 0.3f },
            { "SNARE_FM", [=] { return snare->getFMAmount(); }, 0.1f },
            { "HIHAT_DECAY", [=] { return hiHat->getDecay(); }, 0.5f },
            { "HIHAT_LEVEL", [=] { return hiHat->getLevel(); }, 0.25f },
            { "HIHAT_SHAPE", [=] { return hiHat->getShape(); }, 4.0f },
            { "HIHAT_DRIVE", [=] { return hiHat->getDrive(); }, 3.0f },
            { "HIHAT_NOISE", [=] { return hiHat->getNoiseLevel(); }, 0.4f },
            { "HIHAT_DELAY", [=] { return hiHat->getDelay(); }, 0.33f },
            { "HIHAT_DELAY_LEVEL", [=] { return hiHat->getDelayLevel(); }, 0.7f },
            { "HIHAT_DELAY_FEEDBACK", [=] { return (float) hiHat->getDelayFeedback(); }, 6.0f },
            { "WOOD_DECAY", [=] { return wood->getDecay(); }, 0.1f },
            { "WOOD_SHAPE", [=] { return wood->getShape(); }, 1.8f },
            { "WOOD_LEVEL", [=] { return wood->getLevel(); }, 0.75f },
            { "WOOD_CUTOFF", [=] { return wood->getCutoff(); }, 1200.0f },
            { "WOOD_FM_RATIO_M1", [=] { return wood->getRatioM1(); }, 2.0f },
            { "WOOD_FM_RATIO_M2", [=] { return wood->getRatioM2(); }, 3.5f },
            { "WOOD_REVERB", [=] { return wood->getReverb(); }, 0.05f },
            { "WOOD_REVERB_SIZE", [=] { return wood->getReverbSize(); }, 0.95f },
            { "WOOD_NOTE", [=] { return (float) wood->getNote(); }, 69.0f },
            { "GLOBAL_DELAY", [=] { return global->getDelay(); }, 0.5f },
            { "GLOBAL_DELAY_LEVEL", [=] { return global->getDelayLevel(); }, 0.4f },
            { "GLOBAL_DELAY_FEEDBACK", [=] { return global->getDelayFeedback(); }, 4.0f },
            { "GLOBAL_CUTOFF", [=] { return global->getCutoff(); }, 800.0f },
            { "GLOBAL_RES", [=] { return global->getResonance(); }, 0.6f },
            { "GLOBAL_SATURATION_LEVEL", [=] { return global->getSaturationLevel(); }, 0.35f },
            { "KICK_PAN", [=] { return mix->getPan (0)->load(); }, -0.4f },
            { "SNARE_PAN", [=] { return mix->getPan (1)->load(); }, 0.25f },
            { "HIHAT_PAN", [=] { return mix->getPan (2)->load(); }, 1.0f },
            { "WOOD_PAN", [=] { return mix->getPan (3)->load(); }, -1.0f },
            { "KICK_VELOCITY", [=] { return mix->getVelocityAmount (0)->load(); }, 0.5f },
            { "SNARE_VELOCITY", [=] { return mix->getVelocityAmount (1)->load(); }, 1.0f },
            { "HIHAT_VELOCITY", [=] { return mix->getVelocityAmount (2)->load(); }, 0.25f },
            { "WOOD_VELOCITY", [=] { return mix->getVelocityAmount (3)->load(); }, 0.75f },
            { "KICK_LOW_CUT", [=] { return kick->getLowCut().value_or (LowCut::offValue); }, 30.0f },
            { "WOOD_LOW_CUT", [=] { return wood->getLowCut().value_or (LowCut::offValue); }, 20.0f },
            { "PATTERN_PLAY", [=] { return sequencer->isPlayOn() ? 1.0f : 0.0f; }, 1.0f },
            { "PATTERN", [=] { return (float) sequencer->getPattern() + 1.0f; }, 12.0f },
            { "KICK_BODY", [=] { return kick->getBody().value_or (KickParameters::bodyOff); }, 55.0f },
            { "KICK_START", [=] { return kick->getStart(); }, 12.0f },
            { "KICK_CLICK", [=] { return kick->getClick(); }, 0.4f },
            { "SNARE_TONE", [=] { return snare->getTone(); }, 0.6f },
            { "HIHAT_TONE", [=] { return hiHat->getTone(); }, 0.3f },
            { "WOOD_ATTACK", [=] { return wood->getAttack(); }, 0.001f },
            { "WOOD_PITCH", [=] { return wood->getPitch(); }, 19.0f },
            { "WOOD_BODY", [=] { return wood->getBody(); }, 0.25f },
            { "CLAP_LEVEL", [=] { return clap->getLevel(); }, 0.8f },
            { "CLAP_BURSTS", [=] { return (float) clap->getBursts(); }, 2.0f },
            { "CLAP_SPREAD", [=] { return clap->getSpread(); }, 0.02f },
            { "CLAP_BAND", [=] { return clap->getBand(); }, 2500.0f },
            { "CLAP_TAIL", [=] { return clap->getTail(); }, 0.3f },
            { "CLAP_ROOM", [=] { return clap->getRoom(); }, 0.9f },
            { "OPENHAT_DECAY", [=] { return openHat->getDecay(); }, 0.9f },
            { "OPENHAT_LEVEL", [=] { return openHat->getLevel(); }, 0.2f },
            { "OPENHAT_SHAPE", [=] { return openHat->getShape(); }, 3.3f },
            { "OPENHAT_DRIVE", [=] { return openHat->getDrive(); }, 4.0f },
            { "OPENHAT_NOISE", [=] { return openHat->getNoiseLevel(); }, 0.35f },
            { "OPENHAT_DELAY", [=] { return openHat->getDelay(); }, 0.45f },
            { "OPENHAT_DELAY_LEVEL", [=] { return openHat->getDelayLevel(); }, 0.6f },
            { "OPENHAT_DELAY_FEEDBACK", [=] { return (float) openHat->getDelayFeedback(); }, 3.0f },
            { "OPENHAT_TONE", [=] { return openHat->getTone(); }, 0.15f },
            { "TOM_LEVEL", [=] { return tom->getLevel(); }, 0.9f },
            { "TOM_PITCH", [=] { return tom->getPitch(); }, 210.0f },
            { "TOM_SPREAD", [=] { return tom->getSpread(); }, 1.8f },
            { "TOM_DECAY", [=] { return tom->getDecay(); }, 0.4f },
            { "TOM_BEND", [=] { return tom->getBend(); }, 0.8f },
            { "TOM_NOISE", [=] { return tom->getNoise(); }, 0.6f },
            { "CYMBAL_LEVEL", [=] { return cymbal->getLevel(); }, 0.3f },
            { "CYMBAL_PARTIALS", [=] { return (float) cymbal->getPartials(); }, 3.0f },
            { "CYMBAL_TUNE", [=] { return cymbal->getTune(); }, 1.6f },
            { "CYMBAL_DECAY", [=] { return cymbal->getDecay(); }, 2.5f },
            { "CYMBAL_TONE", [=] { return cymbal->getTone(); }, 0.9f },
            { "CLAP_PAN", [=] { return mix->getPan (4)->load(); }, 0.35f },
            { "OPENHAT_PAN", [=] { return mix->getPan (5)->load(); }, -0.6f },
            { "TOM_PAN", [=] { return mix->getPan (6)->load(); }, 0.1f },
            { "CYMBAL_PAN", [=] { return mix->getPan (7)->load(); }, -0.2f },
            { "CLAP_VELOCITY", [=] { return mix->getVelocityAmount (4)->load(); }, 0.4f },
            { "OPENHAT_VELOCITY", [=] { return mix->getVelocityAmount (5)->load(); }, 0.65f },
            { "TOM_VELOCITY", [=] { return mix->getVelocityAmount (6)->load(); }, 0.85f },
            { "CYMBAL_VELOCITY", [=] { return mix->getVelocityAmount (7)->load(); }, 0.15f },
        };
        // clang-format on
    }

    void setFromHost (juce::RangedAudioParameter& parameter, float value)
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
        parameter.endChangeGesture();
    }
} // namespace

TEST (Parameters, HostSeesEveryParameterInOrderWithItsDefinition)
{
    TamborixAudioProcessor processor;
    const auto& parameters = processor.getParameters();

    ASSERT_EQ (parameters.size(), (int) std::size (expectedParameters));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& e = expectedParameters[i];
        SCOPED_TRACE (e.id);

        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), e.id);
        EXPECT_EQ (ranged->getName (100), e.name);
        EXPECT_EQ (ranged->getVersionHint(), 1);
        EXPECT_EQ (ranged->getLabel(), "");
        EXPECT_TRUE (ranged->isAutomatable());

        const auto& range = ranged->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, e.min);
        EXPECT_FLOAT_EQ (range.end, e.max);
        EXPECT_FLOAT_EQ (range.interval, e.step);
        EXPECT_FLOAT_EQ (range.skew, e.skew);
        EXPECT_FALSE (range.symmetricSkew);
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), e.defaultValue);

        EXPECT_EQ (dynamic_cast<juce::AudioParameterInt*> (ranged) != nullptr, e.isInt);
        EXPECT_EQ (dynamic_cast<juce::AudioParameterBool*> (ranged) != nullptr, e.isBool);
        EXPECT_EQ (dynamic_cast<juce::AudioParameterFloat*> (ranged) != nullptr, ! e.isInt && ! e.isBool);
    }
}

TEST (Parameters, EveryGetterReadsItsOwnParameterInItsOwnUnits)
{
    TamborixAudioProcessor processor;
    auto& tree = processor.getApvts();
    auto bindings = bindingsFor (tree);
    ASSERT_EQ (bindings.size(), std::size (expectedParameters));

    for (size_t i = 0; i < bindings.size(); ++i)
    {
        const auto& b = bindings[i];
        SCOPED_TRACE (b.id);
        ASSERT_STREQ (b.id, expectedParameters[i].id);

        EXPECT_FLOAT_EQ (b.get(), expectedParameters[i].defaultValue);

        setFromHost (*tree.getParameter (b.id), b.otherValue);
        EXPECT_NEAR (b.get(), b.otherValue, 1.0e-4f * std::max (1.0f, std::abs (b.otherValue)));

        // No other getter moved: each reads its own ID.
        for (size_t j = 0; j < bindings.size(); ++j)
        {
            if (j == i)
                continue;

            EXPECT_FLOAT_EQ (bindings[j].get(), expectedParameters[j].defaultValue) << bindings[j].id;
        }

        setFromHost (*tree.getParameter (b.id), expectedParameters[i].defaultValue);
    }
}

// What hosts show and accept as text: each value with its unit, and typed
// text read back to the value it names.
TEST (Parameters, TextCarriesTheUnitAndReadsBackWithinAStep)
{
    auto processor = std::make_unique<TamborixAudioProcessor>();
    for (const auto& e : expectedParameters)
    {
        SCOPED_TRACE (e.id);
        auto* parameter = processor->getApvts().getParameter (e.id);
        ASSERT_NE (parameter, nullptr);

        // Every step for the coarse ranges, a hundred points for the fine.
        const auto steps = (int) std::lround ((e.max - e.min) / e.step);
        for (int i = 0; i <= std::min (steps, 100); ++i)
        {
            const auto value = parameter->convertFrom0to1 (parameter->convertTo0to1 (e.min + (e.max - e.min) * (float) i / (float) std::min (steps, 100)));
            const auto text = parameter->getText (parameter->convertTo0to1 (value), 0);
            const auto back = parameter->convertFrom0to1 (parameter->getValueForText (text));
            EXPECT_NEAR (back, value, e.step * 1.001f) << text;

            const juce::String id (e.id);
            const auto unit = id.startsWith ("PATTERN")                                                     ? juce::String()
                              : id.endsWith ("_LOW_CUT")                                                    ? juce::String (value < 9.5f ? "Off" : " Hz")
                              : id == "KICK_BODY"                                                           ? juce::String (value < 29.75f ? "Off" : " Hz")
                              : id == "KICK_START" || id == "WOOD_PITCH"                                    ? juce::String (" st")
                              : id.endsWith ("_ATTACK")                                                     ? juce::String ("s")
                              : id.endsWith ("_NOTE")                                                       ? juce::String ("Hz)")
                              : id.endsWith ("_THRESHOLD")                                                  ? juce::String (" dB")
                              : id.endsWith ("_CUTOFF")                                                     ? juce::String ("Hz")
                              : id.endsWith ("_FEEDBACK")                                                   ? juce::String (" stage")
                              : id.endsWith ("_DRIVE") || id.contains ("_RATIO_")                           ? juce::String ("x")
                              : id.endsWith ("_SHAPE")                                                      ? juce::String()
                              : id.endsWith ("_PAN")                                                        ? juce::String (value < -0.001f ? "L " : value > 0.001f ? "R "
                                                                                                                                                                    : "C")
                              : id == "CLAP_BAND" || id == "TOM_PITCH"                                      ? juce::String ("Hz")
                              : id == "TOM_SPREAD" || id == "CYMBAL_TUNE"                                   ? juce::String ("x")
                              : id == "CLAP_BURSTS" || id == "CYMBAL_PARTIALS"                              ? juce::String()
                              : id == "CLAP_SPREAD" || id == "CLAP_TAIL"                                    ? juce::String ("s")
                              : id.endsWith ("_DECAY") || id.endsWith ("_IMPACT") || id.endsWith ("_DELAY") ? juce::String ("s")
                                                                                                            : juce::String (" %");
            EXPECT_TRUE (text.contains (unit)) << text << " has no " << unit;
        }
    }

    // Some forms exactly, and typed text in neighbouring units.
    auto text = [&] (const char* id, float value)
    {
        auto* parameter = processor->getApvts().getParameter (id);
        return parameter->getText (parameter->convertTo0to1 (value), 0);
    };
    auto typed = [&] (const char* id, const char* typedText)
    {
        auto* parameter = processor->getApvts().getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValueForText (typedText));
    };
    EXPECT_EQ (text ("KICK_NOTE", 33.0f), "A1 (55.0 Hz)");
    EXPECT_EQ (text ("KICK_DECAY", 0.25f), "250 ms");
    EXPECT_EQ (text ("KICK_DECAY", 1.0f), "1.00 s");
    EXPECT_EQ (text ("WOOD_CUTOFF", 750.0f), "750 Hz");
    EXPECT_EQ (text ("WOOD_CUTOFF", 7500.0f), "7.50 kHz");
    EXPECT_EQ (text ("SNARE_GATE_THRESHOLD", -40.0f), "-40.0 dB");
    EXPECT_EQ (text ("KICK_LEVEL", 0.5f), "50 %");
    EXPECT_EQ (text ("GLOBAL_DELAY_FEEDBACK", 1.0f), "1 stage");
    EXPECT_EQ (text ("GLOBAL_DELAY_FEEDBACK", 3.0f), "3 stages");
    EXPECT_EQ (text ("WOOD_FM_RATIO_M1", 5.0f), "x5.0");
    EXPECT_EQ (text ("KICK_SHAPE", 1.0f), "1.0");
    EXPECT_EQ (text ("KICK_PAN", 0.0f), "C");
    EXPECT_EQ (text ("KICK_PAN", -0.4f), "L 40");
    EXPECT_EQ (text ("WOOD_PAN", 1.0f), "R 100");
    EXPECT_FLOAT_EQ (typed ("KICK_PAN", "l 25"), -0.25f);
    EXPECT_NEAR (typed ("KICK_PAN", "R5"), 0.05f, 1.0e-6f);
    EXPECT_FLOAT_EQ (typed ("KICK_PAN", "-60"), -0.6f);
    EXPECT_FLOAT_EQ (typed ("KICK_PAN", "C"), 0.0f);
    EXPECT_FLOAT_EQ (typed ("WOOD_CUTOFF", "2.5 kHz"), 2500.0f);
    EXPECT_FLOAT_EQ (typed ("KICK_DECAY", "0.3 s"), 0.3f);
    EXPECT_FLOAT_EQ (typed ("KICK_DECAY", "300ms"), 0.3f);
    EXPECT_FLOAT_EQ (typed ("KICK_NOTE", "A#1"), 34.0f);
    EXPECT_FLOAT_EQ (typed ("SNARE_NOTE", "Eb2"), 39.0f);
    EXPECT_FLOAT_EQ (typed ("SNARE_NOTE", "40"), 40.0f);
    EXPECT_FLOAT_EQ (typed ("KICK_LEVEL", "30%"), 0.3f);
    EXPECT_FLOAT_EQ (typed ("KICK_LEVEL", "  30 % "), 0.3f);
    EXPECT_FLOAT_EQ (typed ("KICK_DRIVE", "x3"), 3.0f);
    EXPECT_FLOAT_EQ (typed ("KICK_DECAY", "loud"), 0.25f) << "text that does not read gives the default";
    EXPECT_EQ (text ("KICK_LOW_CUT", 9.0f), "Off");
    EXPECT_EQ (text ("KICK_LOW_CUT", 18.0f), "18 Hz");
    EXPECT_FLOAT_EQ (typed ("KICK_LOW_CUT", "off"), 9.0f);
    EXPECT_FLOAT_EQ (typed ("KICK_LOW_CUT", "25 Hz"), 25.0f);
    EXPECT_EQ (text ("KICK_BODY", 29.0f), "Off");
    EXPECT_EQ (text ("KICK_BODY", 55.0f), "55.0 Hz");
    EXPECT_FLOAT_EQ (typed ("KICK_BODY", "off"), 29.0f);
    EXPECT_FLOAT_EQ (typed ("KICK_BODY", "52.5 Hz"), 52.5f);
    EXPECT_EQ (text ("KICK_START", 12.0f), "+12.0 st");
    EXPECT_FLOAT_EQ (typed ("KICK_START", "+7 st"), 7.0f);
    EXPECT_FLOAT_EQ (typed ("WOOD_PITCH", "19"), 19.0f);
    EXPECT_EQ (text ("WOOD_ATTACK", 0.05f), "50.0 ms");
    EXPECT_FLOAT_EQ (typed ("WOOD_ATTACK", "0.8 ms"), 0.0008f);
    EXPECT_EQ (text ("HIHAT_TONE", 0.35f), "35 %");
}
