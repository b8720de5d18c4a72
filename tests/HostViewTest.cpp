// Guards what a host sees before it plays a note: its one program, its buses,
// which layouts it takes, its tail, and silent output from a freshly prepared
// instance in either layout. (Name, MIDI flags and parameters are checked through the
// built plug-ins in PluginFormatTest.cpp.)
#include <gtest/gtest.h>

#include "PluginProcessor.h"

TEST (HostView, OneProgramAStereoMainOutputAndADrumBusEachOffByDefault)
{
    TamborixAudioProcessor processor;

    // Hosts keep program indices in their sessions: there is one, "Default",
    // and it can be neither left nor renamed.
    EXPECT_EQ (processor.getNumPrograms(), 1);
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");

    EXPECT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBusCount (false), 9);

    // The main bus first, as every session from before the drums' buses
    // knows it; then one bus per drum, off until the host turns it on, the
    // later drums' after the first four's.
    const char* names[] = { "Output", "Kick", "Snare", "Hi-Hat", "Wood Block", "Clap", "Open Hat", "Toms", "Cymbal" };
    for (int i = 0; i < 9; ++i)
    {
        auto* bus = processor.getBus (false, i);
        SCOPED_TRACE (names[i]);
        EXPECT_EQ (bus->getName(), names[i]);
        EXPECT_EQ (bus->isEnabled(), i == 0);
        EXPECT_EQ (bus->isEnabledByDefault(), i == 0);
        EXPECT_EQ (bus->getDefaultLayout(), juce::AudioChannelSet::stereo());
    }
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumInputChannels(), 0);
}

// Every combination a host may ask for: the main bus mono or stereo, each
// drum's bus off or stereo (a VST3 host refused one gets every bus on
// instead). Anything else is refused.
TEST (HostView, AcceptsEveryCombinationOfDrumBusesOffOrStereo)
{
    TamborixAudioProcessor processor;
    for (int combination = 0; combination < 512; ++combination)
    {
        auto layout = processor.getBusesLayout();
        layout.getChannelSet (false, 0) = (combination & 256) != 0 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        for (int bus = 1; bus <= 8; ++bus)
            layout.getChannelSet (false, bus) = (combination & (1 << (bus - 1))) != 0 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
        SCOPED_TRACE (combination);
        EXPECT_TRUE (processor.checkBusesLayoutSupported (layout));
        EXPECT_TRUE (processor.setBusesLayout (layout));

        for (const auto& odd : { juce::AudioChannelSet::mono(), juce::AudioChannelSet::create5point1() })
        {
            auto refused = layout;
            refused.getChannelSet (false, 1 + combination % 8) = odd;
            EXPECT_FALSE (processor.checkBusesLayoutSupported (refused));
        }
    }
}

TEST (HostView, AcceptsMonoAndStereoOnly)
{
    struct Case
    {
        const char* name;
        juce::AudioChannelSet set;
        bool accepted;
    };

    const Case cases[] = {
        { "mono", juce::AudioChannelSet::mono(), true },
        { "stereo", juce::AudioChannelSet::stereo(), true },
        { "disabled", juce::AudioChannelSet::disabled(), false },
        { "LCR", juce::AudioChannelSet::createLCR(), false },
        { "quadraphonic", juce::AudioChannelSet::quadraphonic(), false },
        { "5.1", juce::AudioChannelSet::create5point1(), false },
        { "7.1", juce::AudioChannelSet::create7point1(), false },
        { "discrete 3", juce::AudioChannelSet::discreteChannels (3), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TamborixAudioProcessor processor;

        auto layout = processor.getBusesLayout();
        layout.getChannelSet (false, 0) = c.set;

        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted);
        EXPECT_EQ (processor.setBusesLayout (layout), c.accepted);
        EXPECT_EQ (processor.getTotalNumOutputChannels(), c.accepted ? c.set.size() : 2);
    }
}

TEST (HostView, PreparedInstanceRendersSilenceInEitherLayoutAndLeavesMidiAlone)
{
    for (auto set : { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() })
    {
        SCOPED_TRACE (set.getDescription());
        TamborixAudioProcessor processor;
        auto layout = processor.getBusesLayout();
        layout.getChannelSet (false, 0) = set;
        ASSERT_TRUE (processor.setBusesLayout (layout));

        processor.prepareToPlay (48000.0, 256);

        juce::AudioBuffer<float> buffer (set.size(), 256);
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.7f, buffer.getNumSamples());

        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 10);
        processor.processBlock (buffer, midi);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            EXPECT_EQ (buffer.getMagnitude (channel, 0, buffer.getNumSamples()), 0.0f);

        ASSERT_EQ (midi.getNumEvents(), 1);
        EXPECT_EQ ((*midi.begin()).samplePosition, 10);
    }
}
