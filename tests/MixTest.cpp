// Guards each drum's pan and output: the balance law, a drum on its own bus
// (alone there, out of the mix and the global effects), a bus the host left
// off keeping the drum in the mix, the renderer's copies of each drum on its
// bus, and the routing and pans kept in the saved state.
#include <gtest/gtest.h>

#include "ExpectedParameters.h"
#include "RenderHelpers.h"

using namespace RenderHelpers;

namespace
{
    constexpr double mixRate = 48000.0;
    constexpr int mixLength = 24000;

    // A kick, a snare, a hi-hat and a wood block, then the kick again over
    // the others' tails.
    const std::vector<Event> allDrums { noteOn (0, 36), noteOn (1200, 38), noteOn (2500, 42, 0.7f), noteOn (4000, 43), noteOn (9000, 36, 0.6f) };

    std::vector<Event> only (int note)
    {
        std::vector<Event> events;
        for (const auto& e : allDrums)
            if (e.message.getNoteNumber() == note)
                events.push_back (e);
        return events;
    }

    // Turns drum buses on (stereo) or off; the main bus keeps its layout.
    void setDrumBuses (TamborixAudioProcessor& processor, std::array<bool, 4> on)
    {
        auto layout = processor.getBusesLayout();
        for (size_t drum = 0; drum < on.size(); ++drum)
            layout.getChannelSet (false, TamborixAudioProcessor::busOfDrum (drum)) = on[drum] ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
        ASSERT_TRUE (processor.setBusesLayout (layout));
    }

    // A sound whose global effects change everything that passes them.
    void colourTheMix (TamborixAudioProcessor& processor)
    {
        setParameter (processor, "GLOBAL_CUTOFF", 1800.0f);
        setParameter (processor, "GLOBAL_RES", 0.4f);
        setParameter (processor, "GLOBAL_SATURATION_LEVEL", 0.7f);
        setParameter (processor, "GLOBAL_DELAY", 0.05f);
        setParameter (processor, "GLOBAL_DELAY_LEVEL", 0.5f);
    }

    Rendered renderWith (std::vector<Event> events, int channels, const std::function<void (TamborixAudioProcessor&)>& setUp, int blockSize = 512)
    {
        auto processor = makeProcessor (11, channels);
        setUp (*processor);
        return render (*processor, mixRate, blockSize, mixLength, events);
    }

    // Channels first to first + count of a render.
    std::vector<std::vector<float>> channelsOf (const Rendered& rendered, size_t first, size_t count)
    {
        return { rendered.channels.begin() + (long) first, rendered.channels.begin() + (long) (first + count) };
    }

    float peakOf (const std::vector<float>& samples)
    {
        float peak = 0.0f;
        for (auto s : samples)
            peak = std::max (peak, std::abs (s));
        return peak;
    }
} // namespace

TEST (Mix, PanLawKeepsTheCentreAtUnityAndTurnsTheOtherSideDown)
{
    const struct
    {
        float pan, left, right;
    } cases[] = { { -1.0f, 1.0f, 0.0f }, { -0.5f, 1.0f, 0.5f }, { 0.0f, 1.0f, 1.0f }, { 0.5f, 0.5f, 1.0f }, { 1.0f, 0.0f, 1.0f }, { -7.0f, 1.0f, 0.0f } };
    for (const auto& c : cases)
    {
        const auto [left, right] = MixParameters::panGains (c.pan);
        EXPECT_FLOAT_EQ (left, c.left) << c.pan;
        EXPECT_FLOAT_EQ (right, c.right) << c.pan;
    }
}

// The pan acts at the end of the drum's own chain: a kick hard left leaves
// the right channel without a sample of it, and the left exactly as centred;
// a mono output ignores the pan.
TEST (Mix, AKickHardLeftLeavesTheRightChannelSilentAndMonoIgnoresPan)
{
    const auto centred = renderWith (only (36), 2, [] (auto&) {});
    const auto left = renderWith (only (36), 2, [] (auto& p)
                                  {
                                      setParameter (p, "KICK_PAN", -1.0f);
                                  });
    EXPECT_GT (peakOf (centred[1]), 0.1f);
    EXPECT_EQ (left[0], centred[0]);
    EXPECT_EQ (peakOf (left[1]), 0.0f);

    // Half right: the right channel as centred.
    const auto halfRight = renderWith (only (36), 2, [] (auto& p)
                                       {
                                           setParameter (p, "KICK_PAN", 0.5f);
                                       });
    EXPECT_EQ (halfRight[1], centred[1]);

    const auto mono = renderWith (allDrums, 1, [] (auto&) {});
    const auto monoPanned = renderWith (allDrums, 1, [] (auto& p)
                                        {
                                            for (auto* id : { "KICK_PAN", "SNARE_PAN", "HIHAT_PAN", "WOOD_PAN" })
                                                setParameter (p, id, -0.7f);
                                        });
    EXPECT_EQ (monoPanned.channels, mono.channels);
}

// A drum on its own output with its bus on: the bus carries that drum alone
// (its chain and pan, none of the global effects), and the mix is what the
// other drums make through the global effects, as if the drum were silent.
// With its bus off the drum plays in the mix. (The references play the same
// notes, a silenced drum's among them: another drum's note releases the wood
// block.)
TEST (Mix, ADrumOnItsOwnBusLeavesTheMixAndItsGlobalEffects)
{
    const char* pans[] = { "KICK_PAN", "SNARE_PAN", "HIHAT_PAN", "WOOD_PAN" };
    const char* levels[] = { "KICK_LEVEL", "SNARE_LEVEL", "HIHAT_LEVEL", "WOOD_LEVEL" };
    for (size_t drum = 0; drum < 4; ++drum)
    {
        SCOPED_TRACE (levels[drum]);
        auto setUp = [&] (bool ownOutput, bool busOn, bool othersSilent = false, bool drumSilent = false, float pan = -0.5f)
        {
            return [=] (TamborixAudioProcessor& p)
            {
                colourTheMix (p);
                setParameter (p, pans[drum], pan);
                for (size_t other = 0; other < 4; ++other)
                    if ((other == drum && drumSilent) || (other != drum && othersSilent))
                        setParameter (p, levels[other], 0.0f);
                std::array<bool, 4> on {};
                on[drum] = busOn;
                setDrumBuses (p, on);
                p.getSetup().setOutput (drum, ownOutput ? PlayerSetup::Output::own : PlayerSetup::Output::mix);
            };
        };

        const auto routed = renderWith (allDrums, 2, setUp (true, true));
        ASSERT_EQ (routed.channels.size(), 4u);
        const auto ownAlone = renderWith (allDrums, 2, setUp (true, true, true));
        const auto othersInMix = renderWith (allDrums, 2, setUp (false, true, false, true));

        EXPECT_EQ (channelsOf (routed, 2, 2), channelsOf (ownAlone, 2, 2)) << "the drum's bus holds the drum alone";
        EXPECT_EQ (channelsOf (routed, 0, 2), channelsOf (othersInMix, 0, 2)) << "the mix holds the others alone";
        EXPECT_GT (peakOf (routed[2]), 0.01f);

        // Its pan, by the balance law, against the drum centred: the left
        // channel at unity, the right at half (but for the smallest numbers,
        // which the processor flushes to zero).
        const auto centred = renderWith (allDrums, 2, setUp (true, true, false, false, 0.0f));
        EXPECT_EQ (routed[2], centred[2]);
        for (size_t i = 0; i < routed[3].size(); ++i)
            ASSERT_NEAR (routed[3][i], centred[3][i] * 0.5f, 1.0e-30f) << "sample " << i;

        // Its bus off, or on but with neither channel connected (as an LV2
        // host may leave it): the drum is in the mix again, as if it were
        // set to it.
        const auto busOff = renderWith (allDrums, 2, setUp (true, false));
        const auto inMix = renderWith (allDrums, 2, setUp (false, false));
        EXPECT_EQ (busOff.channels, inMix.channels);
        const auto unconnected = renderWith (allDrums, 2, [&] (TamborixAudioProcessor& p)
                                             {
                                                 setUp (true, true) (p);
                                                 p.setOutputConnected (2, false);
                                                 p.setOutputConnected (3, false);
                                             });
        EXPECT_EQ (channelsOf (unconnected, 0, 2), inMix.channels);
    }
}

// Turning drum buses on changes nothing for the drums left in the mix, with
// a stereo or a mono main bus (a drum's chain is then ready for two channels
// and runs on one), at any block size.
TEST (Mix, DrumBusesOnLeaveTheMixOfTheOtherDrumsAsItWas)
{
    for (const auto channels : { 1, 2 })
        for (const auto blockSize : { 17, 512 })
        {
            SCOPED_TRACE (testing::Message() << channels << " channel(s), blocks of " << blockSize);
            const auto plain = renderWith (allDrums, channels, colourTheMix, blockSize);
            const auto busesOn = renderWith (
                allDrums, channels, [] (auto& p)
                {
                    colourTheMix (p);
                    setDrumBuses (p, { true, true, true, true });
                },
                blockSize);
            ASSERT_EQ (busesOn.channels.size(), (size_t) channels + 8);
            EXPECT_EQ (channelsOf (busesOn, 0, (size_t) channels), plain.channels);
            for (size_t c = (size_t) channels; c < busesOn.channels.size(); ++c)
                EXPECT_EQ (peakOf (busesOn[c]), 0.0f) << "bus channel " << c << " of drums in the mix";
        }
}

// The renderer's stems: with the drums copied to their buses the mix is
// exactly what it is without, and each bus holds its drum as it would sound
// on its own output.
TEST (Mix, CopiesOnTheDrumBusesAreEachDrumAloneAndLeaveTheMixAsItWas)
{
    for (const auto channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        const auto plain = renderWith (allDrums, channels, [] (auto& p)
                                       {
                                           colourTheMix (p);
                                           setParameter (p, "HIHAT_PAN", 0.6f);
                                       });
        const auto copied = renderWith (allDrums, channels, [] (auto& p)
                                        {
                                            colourTheMix (p);
                                            setParameter (p, "HIHAT_PAN", 0.6f);
                                            setDrumBuses (p, { true, true, true, true });
                                            p.setDrumsCopiedToOwnBuses (true);
                                        });
        EXPECT_EQ (channelsOf (copied, 0, (size_t) channels), plain.channels);

        // Each copy is the drum alone: in stereo exactly what the drum
        // sounds like on its own output; in mono what the same copy holds
        // when the other drums are silent.
        const char* levels[] = { "KICK_LEVEL", "SNARE_LEVEL", "HIHAT_LEVEL", "WOOD_LEVEL" };
        for (size_t drum = 0; drum < 4; ++drum)
        {
            const auto alone = renderWith (allDrums, channels, [=] (auto& p)
                                           {
                                               colourTheMix (p);
                                               setParameter (p, "HIHAT_PAN", 0.6f);
                                               for (size_t other = 0; other < 4; ++other)
                                                   if (other != drum)
                                                       setParameter (p, levels[other], 0.0f);
                                               std::array<bool, 4> on {};
                                               on[drum] = true;
                                               setDrumBuses (p, on);
                                               if (channels == 2)
                                                   p.getSetup().setOutput (drum, PlayerSetup::Output::own);
                                               else
                                                   p.setDrumsCopiedToOwnBuses (true);
                                           });
            const auto first = (size_t) channels + drum * 2; // the drum's bus in the full layout
            for (size_t c = 0; c < (size_t) channels; ++c)
                EXPECT_EQ (copied[first + c], alone[(size_t) channels + c]) << "drum " << drum << ", channel " << c;
            EXPECT_GT (peakOf (copied[first]), 0.01f);
            if (channels == 1)
            {
                EXPECT_EQ (peakOf (copied[first + 1]), 0.0f) << "a mono copy leaves the bus's second channel silent";
            }
        }
    }
}

// The routing is the player's setup: kept in the state beside the
// parameters (only where it is not the mix), restored with them, left at the
// mix by a state from before it existed or by a value it cannot read.
TEST (Mix, RoutingAndPansTravelInTheStateAndOldStatesGetDefaults)
{
    TamborixAudioProcessor source;
    setParameter (source, "HIHAT_PAN", 0.3f);
    source.getSetup().setOutput (3, PlayerSetup::Output::own);
    juce::MemoryBlock block;
    source.getStateInformation (block);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("woodOutput"), "own");
    EXPECT_FALSE (xml->hasAttribute ("kickOutput")) << "the default is not written";

    TamborixAudioProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (restored.getSetup().getOutput (3), PlayerSetup::Output::own);
    EXPECT_EQ (restored.getSetup().getOutput (0), PlayerSetup::Output::mix);
    EXPECT_NEAR (restored.getApvts().getRawParameterValue ("HIHAT_PAN")->load(), 0.3f, 1.0e-6f);

    // A state from before: the 42 parameters and nothing else. Every new
    // setting takes its default, also in an instance that held others.
    const auto cameLater = [] (const juce::String& id)
    {
        return std::any_of (std::begin (expectedParameters) + 54, std::end (expectedParameters), [&] (const Expected& e)
                            {
                                return id == e.id;
                            });
    };
    auto old = juce::XmlElement ("Parameters");
    for (auto* child : xml->getChildIterator())
        if (const auto id = child->getStringAttribute ("id"); ! id.endsWith ("_PAN") && ! id.endsWith ("_VELOCITY") && ! id.endsWith ("_LOW_CUT") && ! id.startsWith ("PATTERN") && ! cameLater (id))
            old.addChildElement (new juce::XmlElement (*child));
    ASSERT_EQ (old.getNumChildElements(), 42);
    juce::MemoryBlock oldBlock;
    juce::AudioProcessor::copyXmlToBinary (old, oldBlock);
    restored.setStateInformation (oldBlock.getData(), (int) oldBlock.getSize());
    EXPECT_EQ (restored.getSetup().getOutput (3), PlayerSetup::Output::mix);
    EXPECT_EQ (restored.getApvts().getRawParameterValue ("HIHAT_PAN")->load(), 0.0f);

    // A routing value nobody wrote reads as the mix.
    old.setAttribute ("snareOutput", "sideways");
    juce::AudioProcessor::copyXmlToBinary (old, oldBlock);
    restored.getSetup().setOutput (1, PlayerSetup::Output::own);
    restored.setStateInformation (oldBlock.getData(), (int) oldBlock.getSize());
    EXPECT_EQ (restored.getSetup().getOutput (1), PlayerSetup::Output::mix);
}
