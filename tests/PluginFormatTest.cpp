// Guards the shipped binaries: the built VST3 and LV2, loaded with JUCE's own
// hosting classes as a DAW loads them, must show the name, buses, MIDI
// capabilities and parameters of the plug-in, render, and carry their state
// from one instance into another.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "ExpectedParameters.h"
#include "HeapTrace.h"
#include "Onsets.h"

namespace
{
    // The built bundles and presets, or those named in the environment (the
    // package test points these at the files a package unpacked).
    juce::String builtOrGiven (const char* variable, const char* built)
    {
        return juce::SystemStats::getEnvironmentVariable (variable, built);
    }
    const juce::String vst3Path = builtOrGiven ("TAMBORIX_TEST_VST3", TAMBORIX_VST3_PATH);
    const juce::String lv2Path = builtOrGiven ("TAMBORIX_TEST_LV2", TAMBORIX_LV2_PATH);
    const juce::String vst3PresetsPath = builtOrGiven ("TAMBORIX_TEST_VST3_PRESETS", TAMBORIX_VST3_PRESETS_DIR);

    struct Loaded
    {
        std::unique_ptr<juce::AudioPluginFormat> format;
        juce::PluginDescription description;
    };

    Loaded findVst3()
    {
        Loaded loaded { std::make_unique<juce::VST3PluginFormat>(), {} };
        juce::OwnedArray<juce::PluginDescription> types;
        loaded.format->findAllTypesForFile (types, vst3Path);
        if (types.size() == 1)
            loaded.description = *types[0];
        return loaded;
    }

    Loaded findLv2()
    {
        Loaded loaded { std::make_unique<juce::LV2PluginFormat>(), {} };
        const auto bundleFolder = juce::File (lv2Path).getParentDirectory();
        loaded.format->searchPathsForPlugins (juce::FileSearchPath (bundleFolder.getFullPathName()), true, false);
        juce::OwnedArray<juce::PluginDescription> types;
        loaded.format->findAllTypesForFile (types, TAMBORIX_LV2_URI);
        if (types.size() == 1)
            loaded.description = *types[0];
        return loaded;
    }

    std::unique_ptr<juce::AudioPluginInstance> instantiate (Loaded& loaded)
    {
        juce::String error;
        auto instance = loaded.format->createInstanceFromDescription (loaded.description, 48000.0, 512, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }

    std::vector<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& instance)
    {
        std::vector<juce::AudioProcessorParameter*> result;
        for (auto* parameter : instance.getParameters())
            if (parameter != instance.getBypassParameter())
                result.push_back (parameter);
        return result;
    }

    juce::AudioProcessorParameter* findByName (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (auto* parameter : instance.getParameters())
            if (parameter->getName (100) == name)
                return parameter;
        return nullptr;
    }

    void renderOneBlock (juce::AudioPluginInstance& instance)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        instance.processBlock (buffer, midi);
    }

    class PluginFormat : public ::testing::TestWithParam<const char*>
    {
    protected:
        void SetUp() override
        {
            loaded = isVst3() ? findVst3() : findLv2();
            ASSERT_EQ (loaded.description.name, "Tamborix") << "the " << GetParam() << " was not found";
        }

        bool isVst3() const { return juce::String (GetParam()) == "VST3"; }

        Loaded loaded;
    };
} // namespace

TEST_P (PluginFormat, IsAnInstrumentNamedTamborixWithMidiInAndNoMidiOut)
{
    EXPECT_TRUE (loaded.description.isInstrument);

    auto instance = instantiate (loaded);
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Tamborix");
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
}

TEST_P (PluginFormat, HasTheMainOutputThenADrumBusEachAndRefuses51)
{
    auto instance = instantiate (loaded);
    ASSERT_NE (instance, nullptr);

    EXPECT_EQ (instance->getBusCount (true), 0);
    ASSERT_EQ (instance->getBusCount (false), 9);
    const char* names[] = { "Output", "Kick", "Snare", "Hi-Hat", "Wood Block", "Clap", "Open Hat", "Toms", "Cymbal" };
    for (int bus = 0; bus < 9; ++bus)
    {
        EXPECT_EQ (instance->getBus (false, bus)->getName(), names[bus]);
        EXPECT_EQ (instance->getChannelCountOfBus (false, bus), bus == 0 ? 2 : 0) << names[bus];
    }
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), 2);

    auto surround = instance->getBusesLayout();
    surround.getChannelSet (false, 0) = juce::AudioChannelSet::create5point1();
    EXPECT_FALSE (instance->checkBusesLayoutSupported (surround));

    // A host switches each drum's bus on or off, in any combination, and a
    // VST3 host the main bus to mono too (an LV2 plug-in's ports are fixed
    // in its bundle, where JUCE describes the main bus in stereo).
    {
        for (int combination = 0; combination < (isVst3() ? 512 : 256); ++combination)
        {
            auto layout = instance->getBusesLayout();
            layout.getChannelSet (false, 0) = (combination & 256) != 0 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
            for (int bus = 1; bus <= 8; ++bus)
                layout.getChannelSet (false, bus) = (combination & (1 << (bus - 1))) != 0 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
            SCOPED_TRACE (combination);
            EXPECT_TRUE (instance->checkBusesLayoutSupported (layout));
            EXPECT_TRUE (instance->setBusesLayout (layout));
            EXPECT_EQ (instance->getBusesLayout(), layout);
        }
    }
}

TEST_P (PluginFormat, ListsEveryParameterWithItsNameAndDefault)
{
    auto instance = instantiate (loaded);
    ASSERT_NE (instance, nullptr);

    // Besides ours, each format adds only its own bypass switch.
    const auto parameters = ownParameters (*instance);
    ASSERT_EQ (parameters.size(), std::size (expectedParameters));
    EXPECT_EQ ((size_t) instance->getParameters().size(), std::size (expectedParameters) + 1);

    // VST3 keeps the host order; an LV2 host gets the parameters as an
    // unordered set (the bundle's order is checked below), so match by name.
    const bool ordered = isVst3();

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto& e = expectedParameters[i];
        SCOPED_TRACE (e.id);
        auto* parameter = ordered ? parameters[i] : findByName (*instance, e.name);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getName (100), e.name);

        // VST3 normalises with the plug-in's own (skewed) range, LV2 linearly
        // between the minimum and maximum of the bundle's description.
        const auto expected = ordered ? juce::NormalisableRange<float> (e.min, e.max, e.step, e.skew).convertTo0to1 (e.defaultValue)
                                      : (e.defaultValue - e.min) / (e.max - e.min);
        EXPECT_NEAR (parameter->getDefaultValue(), expected, 1.0e-5f);
        EXPECT_NEAR (parameter->getValue(), expected, 1.0e-5f);
    }
}

// LV2 lets a plug-in gain ports under its URI only as optional ports, with
// an even minor version: the drums' buses are optional, the main one not.
TEST (Lv2Bundle, NewPortsAreOptionalUnderAnEvenMinorVersion)
{
    const auto ttl = juce::File (lv2Path).getChildFile ("dsp.ttl").loadFileAsString();
    const auto minor = ttl.fromFirstOccurrenceOf ("lv2:minorVersion", false, false).trim().getIntValue();
    EXPECT_GE (minor, 2);
    EXPECT_EQ (minor % 2, 0);

    juce::StringArray ports;
    ports.addTokens (ttl.fromFirstOccurrenceOf ("lv2:port", false, false), "[", "");
    int audioOutputs = 0, optional = 0;
    for (const auto& port : ports)
    {
        if (! port.contains ("lv2:AudioPort"))
            continue;
        ++audioOutputs;
        const auto isOptional = port.contains ("lv2:connectionOptional");
        optional += isOptional ? 1 : 0;
        const auto index = port.fromFirstOccurrenceOf ("lv2:index", false, false).trim().getIntValue();
        EXPECT_EQ (isOptional, index >= 2) << port;
    }
    EXPECT_EQ (audioOutputs, 18);
    EXPECT_EQ (optional, 16);
}

TEST (Lv2Bundle, DescribesTheParametersInHostOrder)
{
    const auto ttl = juce::File (lv2Path).getChildFile ("dsp.ttl").loadFileAsString();
    const auto writable = ttl.fromFirstOccurrenceOf ("patch:writable", false, false).upToFirstOccurrenceOf (";", false, false);

    juce::StringArray ids;
    ids.addTokens (writable, ", \t\n.", "");
    ids.removeEmptyStrings();

    ASSERT_EQ (ids.size(), (int) std::size (expectedParameters));
    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ (ids[i], juce::String ("plug:") + expectedParameters[i].id);
}

TEST_P (PluginFormat, EachDrumNoteSoundsAndOtherNotesDoNot)
{
    auto instance = instantiate (loaded);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);

    // Each note in a block of its own, then a second and a half to ring out.
    auto peakAfter = [&] (int note)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (10, note, 1.0f), 64);
        float peak = 0.0f;

        for (int block = 0; block < 140; ++block)
        {
            buffer.clear();
            instance->processBlock (buffer, midi);
            midi.clear();

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    EXPECT_TRUE (std::isfinite (buffer.getSample (channel, i)));
                    peak = std::max (peak, std::abs (buffer.getSample (channel, i)));
                }
        }
        return peak;
    };

    EXPECT_EQ (peakAfter (60), 0.0f);
    for (int note : { 36, 38, 42, 43, 39, 46, 45, 47, 50, 49 })
        EXPECT_GT (peakAfter (note), 0.01f) << "note " << note;
    instance->releaseResources();
}

namespace
{
    // Edits the plug-in's own state inside a hosted instance's state, and
    // hands that back to the instance, as a saved session would: JUCE's VST3
    // host keeps the plug-in's block in base64 under "IComponent" in its
    // XML; its LV2 host's Turtle holds the base64 string JUCE's LV2 wrapper
    // saves. (Where a drum plays is no parameter: a host sets it through
    // the state.) False when the block is not found.
    bool editOwnState (juce::AudioPluginInstance& instance, bool vst3, const std::function<void (juce::XmlElement&)>& edit)
    {
        auto editBase64 = [&] (const juce::String& base64) -> juce::String
        {
            juce::MemoryBlock own;
            if (! own.fromBase64Encoding (base64))
                return {};
            auto xml = juce::AudioProcessor::getXmlFromBinary (own.getData(), (int) own.getSize());
            if (xml == nullptr)
                return {};
            edit (*xml);
            juce::MemoryBlock edited;
            juce::AudioProcessor::copyXmlToBinary (*xml, edited);
            return edited.toBase64Encoding();
        };

        juce::MemoryBlock hostState;
        instance.getStateInformation (hostState);
        if (vst3)
        {
            auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
            auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
            const auto edited = component != nullptr ? editBase64 (component->getAllSubText().trim()) : juce::String();
            if (edited.isEmpty())
                return false;
            component->deleteAllTextElements();
            component->addTextElement (edited);
            juce::AudioProcessor::copyXmlToBinary (*xml, hostState);
        }
        else
        {
            const auto turtle = hostState.toString();
            const auto key = turtle.indexOf ("StateString");
            const auto open = turtle.indexOfChar (key, '"');
            const auto close = turtle.indexOfChar (open + 1, '"');
            if (key < 0 || open < 0 || close < 0)
                return false;
            const auto edited = editBase64 (turtle.substring (open + 1, close));
            if (edited.isEmpty())
                return false;
            const auto replaced = turtle.substring (0, open + 1) + edited + turtle.substring (close);
            hostState.replaceAll (replaced.toRawUTF8(), replaced.getNumBytesAsUTF8() + 1);
        }
        instance.setStateInformation (hostState.getData(), (int) hostState.getSize());
        return true;
    }

    void setParam (juce::XmlElement& state, const char* id, float value)
    {
        if (auto* param = state.getChildByAttribute ("id", id))
            param->setAttribute ("value", value);
    }
} // namespace

TEST_P (PluginFormat, StateSavedByOneInstanceRestoresInAnother)
{
    auto source = instantiate (loaded);
    auto target = instantiate (loaded);
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);
    source->prepareToPlay (48000.0, 512);
    target->prepareToPlay (48000.0, 512);

    auto* level = findByName (*source, "Kick Level");
    auto* saturation = findByName (*source, "Global Saturation");
    auto* tomPitch = findByName (*source, "Tom Pitch");
    ASSERT_NE (level, nullptr);
    ASSERT_NE (saturation, nullptr);
    ASSERT_NE (tomPitch, nullptr);
    level->setValueNotifyingHost (0.2f);
    saturation->setValueNotifyingHost (0.7f);
    tomPitch->setValueNotifyingHost (0.4f);
    // The player's setup of the later drums, as a session holds it.
    ASSERT_TRUE (editOwnState (*source, isVst3(), [] (juce::XmlElement& state)
                               {
                                   state.setAttribute ("lowtomKey", "41");
                                   state.setAttribute ("clapKey", "none");
                                   state.setAttribute ("openhatChoke", "3");
                                   state.setAttribute ("cymbalOutput", "own");
                               }));

    // An LV2 host passes parameter changes in with the next block of audio.
    renderOneBlock (*source);

    juce::MemoryBlock state;
    source->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    target->setStateInformation (state.getData(), (int) state.getSize());
    renderOneBlock (*target);

    // The plug-in snaps a value to its parameter's step, hence the tolerance.
    EXPECT_NEAR (findByName (*target, "Kick Level")->getValue(), 0.2f, 0.01f);
    EXPECT_NEAR (findByName (*target, "Global Saturation")->getValue(), 0.7f, 0.01f);
    EXPECT_NEAR (findByName (*target, "Global Delay")->getValue(), 0.0f, 1.0e-6f);
    EXPECT_NEAR (findByName (*target, "Tom Pitch")->getValue(), 0.4f, 0.01f);
    juce::StringPairArray setup;
    ASSERT_TRUE (editOwnState (*target, isVst3(), [&] (juce::XmlElement& state)
                               {
                                   for (const auto* name : { "lowtomKey", "clapKey", "cymbalKey", "openhatChoke", "cymbalOutput" })
                                       setup.set (name, state.getStringAttribute (name));
                               }));
    EXPECT_EQ (setup["lowtomKey"], "41");
    EXPECT_EQ (setup["clapKey"], "none");
    EXPECT_EQ (setup["cymbalKey"], "49");
    EXPECT_EQ (setup["openhatChoke"], "3");
    EXPECT_EQ (setup["cymbalOutput"], "own");
}

// Sound B beside the live A, and B live, saved through the host and restored
// in another instance through the host: both come back. A state without a
// second sound (every state from before A/B) stays without one: B equals A.
TEST_P (PluginFormat, BothSoundsSurviveTheHostsSaveAndRestore)
{
    auto source = instantiate (loaded);
    auto target = instantiate (loaded);
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);
    source->prepareToPlay (48000.0, 512);
    target->prepareToPlay (48000.0, 512);

    auto ownState = [&] (juce::AudioPluginInstance& instance)
    {
        std::unique_ptr<juce::XmlElement> copy;
        EXPECT_TRUE (editOwnState (instance, isVst3(), [&] (juce::XmlElement& xml)
                                   {
                                       copy = std::make_unique<juce::XmlElement> (xml);
                                   }));
        return copy;
    };

    auto old = ownState (*source);
    ASSERT_NE (old, nullptr);
    EXPECT_EQ (old->getChildByName ("OtherSound"), nullptr);

    ASSERT_TRUE (editOwnState (*source, isVst3(), [] (juce::XmlElement& xml)
                               {
                                   setParam (xml, "KICK_DECAY", 0.9f);
                                   auto* other = new juce::XmlElement (xml);
                                   other->setTagName ("OtherSound");
                                   other->removeAttribute ("liveSound");
                                   setParam (*other, "KICK_DECAY", 0.3f);
                                   xml.addChildElement (other);
                                   xml.setAttribute ("liveSound", "B");
                               }));
    renderOneBlock (*source);

    juce::MemoryBlock state;
    source->getStateInformation (state);
    target->setStateInformation (state.getData(), (int) state.getSize());
    renderOneBlock (*target);

    for (auto* instance : { source.get(), target.get() })
    {
        auto own = ownState (*instance);
        ASSERT_NE (own, nullptr);
        EXPECT_EQ (own->getStringAttribute ("liveSound"), "B");
        EXPECT_NEAR (own->getChildByAttribute ("id", "KICK_DECAY")->getDoubleAttribute ("value"), 0.9, 1.0e-6);
        auto* other = own->getChildByName ("OtherSound");
        ASSERT_NE (other, nullptr);
        EXPECT_NEAR (other->getChildByAttribute ("id", "KICK_DECAY")->getDoubleAttribute ("value"), 0.3, 1.0e-6);
        // Every parameter of a sound: all but the sequencer's two.
        EXPECT_EQ (other->getNumChildElements(), (int) ownParameters (*instance).size() - 2);
    }
}

// A saved session that puts the kick (or the cymbal, on the last of the
// drums' buses) on its own output, hard left, under heavy global effects:
// with its bus on, the drum plays there alone (nothing on its right
// channel, where a centred snare would show) and the mix holds none of it;
// with the bus off, it plays in the mix.
TEST_P (PluginFormat, ADrumOnItsOwnOutputPlaysOnItsBusOrElseInTheMix)
{
    // The kick on the first drum's bus, and the cymbal on the last.
    const struct
    {
        int bus, note;
        const char *name, *panId;
    } drums[] = { { 1, 36, "kick", "KICK_PAN" }, { 8, 49, "cymbal", "CYMBAL_PAN" } };
    for (const auto& drum : drums)
        for (const auto busOn : { true, false })
        {
            SCOPED_TRACE (juce::String (drum.name) + (busOn ? "'s bus on" : "'s bus off"));
            auto instance = instantiate (loaded);
            ASSERT_NE (instance, nullptr);
            auto layout = instance->getBusesLayout();
            layout.getChannelSet (false, drum.bus) = busOn ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
            ASSERT_TRUE (instance->setBusesLayout (layout));

            ASSERT_TRUE (editOwnState (*instance, isVst3(), [&] (juce::XmlElement& state)
                                       {
                                           state.setAttribute (juce::String (drum.name) + "Output", "own");
                                           setParam (state, drum.panId, -1.0f);
                                           setParam (state, "GLOBAL_SATURATION_LEVEL", 0.8f);
                                           setParam (state, "GLOBAL_CUTOFF", 3000.0f);
                                       }));

            instance->prepareToPlay (48000.0, 512);
            const auto channels = instance->getTotalNumOutputChannels();
            ASSERT_EQ (channels, busOn ? 4 : 2);
            juce::AudioBuffer<float> buffer (channels, 512);
            juce::MidiBuffer midi;
            constexpr int snareBlock = 60, blocks = 100;
            std::vector<float> mainBefore, mainAfter, kickLeft, kickRight;
            for (int block = 0; block < blocks; ++block)
            {
                midi.clear();
                if (block == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, drum.note, 1.0f), 0);
                if (block == snareBlock)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 38, 1.0f), 0);
                buffer.clear();
                instance->processBlock (buffer, midi);
                auto peakOf = [&] (int channel)
                {
                    return buffer.getMagnitude (channel, 0, buffer.getNumSamples());
                };
                (block < snareBlock ? mainBefore : mainAfter).push_back (std::max (peakOf (0), peakOf (1)));
                if (busOn)
                {
                    kickLeft.push_back (peakOf (2));
                    kickRight.push_back (peakOf (3));
                }
            }

            const auto maxOf = [] (const std::vector<float>& v)
            {
                return v.empty() ? 0.0f : *std::max_element (v.begin(), v.end());
            };
            EXPECT_GT (maxOf (mainAfter), 0.01f) << "the snare plays in the mix";
            if (busOn)
            {
                EXPECT_EQ (maxOf (mainBefore), 0.0f) << "the drum is out of the mix";
                EXPECT_GT (maxOf (kickLeft), 0.01f) << "the drum plays on its bus";
                EXPECT_EQ (maxOf (kickRight), 0.0f) << "the drum's bus holds the drum alone, hard left";
            }
            else
            {
                EXPECT_GT (maxOf (mainBefore), 0.01f) << "the drum plays in the mix";
            }
            instance->releaseResources();
        }
}

// A plug-in that allocates while it processes can stall a host's audio
// thread. The built plug-in, as JUCE's hosting drives it, is prepared, then
// plays notes in blocks of every size up to the prepared one, several times
// over, at two prepared sizes; every heap allocation on this thread is
// counted, and those with the plug-in's own binary on the call stack must be
// none. (The host's own, JUCE's hosting code, are counted and reported.)
TEST_P (PluginFormat, ProcessingAllocatesNothingInThePlugIn)
{
    auto instance = instantiate (loaded);
    ASSERT_NE (instance, nullptr);
    const auto binary = isVst3() ? std::string ("Tamborix.vst3/") : std::string ("Tamborix.lv2/");

    for (const auto prepared : { 512, 1024 })
        for (int round = 0; round < 3; ++round)
        {
            SCOPED_TRACE ("prepared for " + std::to_string (prepared) + ", round " + std::to_string (round));
            instance->prepareToPlay (48000.0, prepared);
            juce::AudioBuffer<float> buffer (2, prepared);
            juce::MidiBuffer midi;
            midi.ensureSize (1024);

            std::size_t inPlugIn = 0, inHost = 0;
            std::string report;
            {
                HeapTrace trace (binary);
                int note = 0;
                for (const auto size : { prepared, 1, 17, 64, 333, prepared / 2, prepared, 5, prepared - 1, 128 })
                {
                    buffer.setSize (2, size, false, false, true);
                    buffer.clear();
                    midi.clear();
                    const int notes[] = { 36, 38, 42, 43 };
                    midi.addEvent (juce::MidiMessage::noteOn (10, notes[note % 4], 0.9f), 0);
                    midi.addEvent (juce::MidiMessage::noteOff (10, notes[(note + 3) % 4]), size - 1);
                    ++note;
                    instance->processBlock (buffer, midi);
                }
                inPlugIn = trace.inLibrary();
                inHost = trace.elsewhere();
                if (inPlugIn > 0)
                    report = trace.report();
            }
            EXPECT_EQ (inPlugIn, 0u) << report;
            std::cerr << GetParam() << ", prepared for " << prepared << ", round " << round << ": " << inPlugIn
                      << " allocations in the plug-in, " << inHost << " in the host\n";
        }
    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Built, PluginFormat, ::testing::Values ("VST3", "LV2"));

namespace
{
    // The factory kits as their files in the source tree hold them: name,
    // then each parameter's value in its own units.
    struct KitFile
    {
        juce::String name;
        std::map<juce::String, float> values;
    };

    // JUCE marks this call deprecated in favour of its extensions visitor,
    // which runs the same code; it is the call the hosting API names.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    bool applyVstPreset (juce::AudioPluginInstance& instance, const juce::MemoryBlock& preset)
    {
        return juce::VST3PluginFormat::setStateFromVSTPresetFile (&instance, preset);
    }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    std::vector<KitFile> kitFiles()
    {
        std::vector<KitFile> kits;
        auto files = juce::File (TAMBORIX_KITS_DIR).findChildFiles (juce::File::findFiles, false, "*.tamborixkit");
        files.sort();
        for (const auto& file : files)
        {
            const auto xml = juce::parseXML (file);
            if (xml == nullptr)
                continue;
            KitFile kit { xml->getStringAttribute ("name"), {} };
            for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
                kit.values[param->getStringAttribute ("id")] = (float) param->getDoubleAttribute ("value");
            kits.push_back (std::move (kit));
        }
        return kits;
    }
} // namespace

// Each kit reaches the plug-in through the host's own preset handling: a
// .vstpreset file read by JUCE's VST3 host, an LV2 preset by JUCE's LV2 host
// (which offers the presets it finds as programs).
TEST_P (PluginFormat, EveryKitPresetGivesTheKitsParameterValues)
{
    const auto kits = kitFiles();
    ASSERT_GE (kits.size(), 16u);

    auto instance = instantiate (loaded);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);

    juce::StringArray programs;
    for (int i = 0; i < instance->getNumPrograms(); ++i)
        programs.add (instance->getProgramName (i));

    // How far the instance's parameters are from the kit's values, normalised.
    auto distanceFrom = [&] (const KitFile& kit)
    {
        float distance = 0.0f;
        for (const auto& e : expectedParameters)
        {
            if (juce::String (e.id).startsWith ("PATTERN"))
                continue; // the sequencer's are no kit's
            auto* parameter = findByName (*instance, e.name);
            const auto value = kit.values.at (e.id);
            const auto expected = isVst3() ? juce::NormalisableRange<float> (e.min, e.max, e.step, e.skew).convertTo0to1 (value)
                                           : (value - e.min) / (e.max - e.min);
            distance = std::max (distance, parameter != nullptr ? std::abs (parameter->getValue() - expected) : 1.0f);
        }
        return distance;
    };

    // Applies the kit's preset; how far the sound then is from the kit.
    auto applyPreset = [&] (const KitFile& kit)
    {
        if (isVst3())
        {
            juce::MemoryBlock preset;
            if (! juce::File (vst3PresetsPath).getChildFile (kit.name + ".vstpreset").loadFileAsData (preset) || ! applyVstPreset (*instance, preset))
                return 1.0f;
            renderOneBlock (*instance);
            return distanceFrom (kit);
        }

        // JUCE's own program preset "Default" only selects program 0, which
        // leaves the sound alone: one program of the kit's name must give it.
        float distance = 1.0f;
        for (int program = 0; program < programs.size(); ++program)
            if (programs[program] == kit.name)
            {
                instance->setCurrentProgram (program);
                renderOneBlock (*instance);
                distance = std::min (distance, distanceFrom (kit));
            }
        return distance;
    };

    // Every kit differs from the one before (and the first from the last),
    // so each preset has to change the sound.
    applyPreset (kits.back());
    for (const auto& kit : kits)
        EXPECT_LT (applyPreset (kit), 1.0e-4f) << kit.name << "; the host offers: " << programs.joinIntoString (", ");
    instance->releaseResources();
}

#if TAMBORIX_TEST_WINDOWS
#include <X11/Xlib.h>
#endif

namespace
{
    // Lets the hosted plug-in's window and timers run (its events arrive
    // through this process's message loop).
    void letTheWindowRun (juce::AudioPluginInstance& instance, int milliseconds)
    {
        for (int elapsed = 0; elapsed < milliseconds; elapsed += 20)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            renderOneBlock (instance); // an LV2 host hands the UI's changes over with the audio
        }
    }

    // Real pointer events from the X server, as a person's mouse makes them.
    void xdotool (const juce::StringArray& arguments)
    {
        juce::ChildProcess xdo;
        juce::StringArray command { TAMBORIX_XDOTOOL_PATH };
        command.addArray (arguments);
        ASSERT_TRUE (xdo.start (command));
        xdo.waitForProcessToFinish (10000);
        EXPECT_EQ (xdo.getExitCode(), 0u) << command.joinIntoString (" ");
    }

    // How many windows deep below the window `top` the deepest window at a
    // point of the screen lies (X's own view): the plug-in's window, once it
    // is embedded and shown, lies below the host's.
    int windowDepthAt (unsigned long top, juce::Point<int> point)
    {
#if ! TAMBORIX_TEST_WINDOWS
        return 2;
#else
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return 0;
        const auto root = DefaultRootWindow (display);
        Window window = root, child = 0;
        int depth = -1, x = 0, y = 0;
        for (;;)
        {
            if (window == top)
                depth = 0;
            else if (depth >= 0)
                ++depth;
            if (! XTranslateCoordinates (display, root, window, point.x, point.y, &x, &y, &child) || child == 0)
                break;
            window = child;
        }
        XCloseDisplay (display);
        return std::max (depth, 0);
#endif
    }

    // Lets the window run until the condition holds, for up to 15 seconds
    // (a loaded machine delivers the pointer's events late).
    bool letTheWindowRunUntil (juce::AudioPluginInstance& instance, const std::function<bool()>& condition)
    {
        for (int elapsed = 0; elapsed < 15000 && ! condition(); elapsed += 50)
            letTheWindowRun (instance, 50);
        return condition();
    }

    struct HostGestures : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int index, bool starting) override { (starting ? begins : ends)[index]++; }
        std::map<int, int> begins, ends;
    };
} // namespace

// The plug-in's window open in a real host window under Xvfb, driven by real
// mouse events: a person's drag is undone by the Undo button, inside a
// gesture the host sees (VST3); 1,000 changes from the host side and a state
// the host loads leave nothing to undo.
TEST_P (PluginFormat, HostedEditorUndoesOnlyThePersonsEdits)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display";

    auto instance = instantiate (loaded);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible (true);
    letTheWindowRun (*instance, 500);
    ASSERT_EQ (editor->getWidth(), 1000) << "the window opens at its default size";

    // Where things are in the plug-in's 1000 x 640 layout: the kick's Decay
    // knob and the Undo button in the top bar. The pointer's events go to
    // the plug-in once its window is there.
    const auto origin = editor->getScreenPosition();
    const auto decayX = juce::String (origin.x + 187);
    const auto decayY = origin.y + 90;
    const auto hostWindow = (unsigned long) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle();
    ASSERT_TRUE (letTheWindowRunUntil (*instance, [&]
                                       {
                                           return windowDepthAt (hostWindow, { origin.x + 187, decayY }) >= 2 && windowDepthAt (hostWindow, { origin.x + 652, origin.y + 20 }) >= 2;
                                       }))
        << "the plug-in's window is shown";
    letTheWindowRun (*instance, 300);
    const auto undoX = juce::String (origin.x + 652), undoY = juce::String (origin.y + 20);
    auto* decay = findByName (*instance, "Kick Decay");
    ASSERT_NE (decay, nullptr);

    // An undo that should change nothing gets a whole second to do harm.
    auto clickUndo = [&] (const std::function<bool()>& done)
    {
        xdotool ({ "mousemove", undoX, undoY, "click", "1" });
        if (done)
            EXPECT_TRUE (letTheWindowRunUntil (*instance, done));
        else
            letTheWindowRun (*instance, 1000);
    };
    // A drag on the knob; the value before the drag that took effect. A
    // loaded machine may drop a window's first events: the drag is made
    // again until one arrives (a late one then is a step of its own, and the
    // last is the one undo takes back).
    auto dragDecay = [&]
    {
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            const auto before = decay->getValue();
            xdotool ({ "mousemove", decayX, juce::String (decayY), "mousedown", "1" });
            for (int step = 1; step <= 8; ++step)
                xdotool ({ "mousemove", decayX, juce::String (decayY - 5 * step - 10 * attempt) });
            xdotool ({ "mouseup", "1" });
            if (letTheWindowRunUntil (*instance, [&]
                                      {
                                          return decay->getValue() != before;
                                      }))
            {
                letTheWindowRun (*instance, 500); // the release, after the last move
                return before;
            }
        }
        ADD_FAILURE() << "no drag reached the knob";
        return decay->getValue();
    };
    auto values = [&]
    {
        std::vector<float> v;
        for (auto* p : ownParameters (*instance))
            v.push_back (p->getValue());
        return v;
    };

    const auto atStart = dragDecay();
    ASSERT_NE (decay->getValue(), atStart);

    // Undo puts the person's value back, inside a gesture.
    HostGestures gestures;
    decay->addListener (&gestures);
    clickUndo ([&]
               {
                   return decay->getValue() == atStart && (! isVst3() || gestures.ends[decay->getParameterIndex()] > 0);
               });
    letTheWindowRun (*instance, 200);
    decay->removeListener (&gestures);
    EXPECT_NEAR (decay->getValue(), atStart, 1.0e-6f);
    if (isVst3())
    {
        EXPECT_EQ (gestures.begins[decay->getParameterIndex()], 1);
        EXPECT_EQ (gestures.ends[decay->getParameterIndex()], 1);
    }

    // A drag made twice (see dragDecay) left a step more: take it back too.
    for (auto before = decay->getValue(); true; before = decay->getValue())
    {
        clickUndo ({});
        if (decay->getValue() == before)
            break;
    }

    // The host's automation, a thousand changes: nothing of it to undo.
    juce::Random random (11);
    const auto parameters = ownParameters (*instance);
    for (int i = 0; i < 1000; ++i)
    {
        parameters[(size_t) random.nextInt ((int) parameters.size())]->setValueNotifyingHost (random.nextFloat());
        if (i % 50 == 0)
            letTheWindowRun (*instance, 20);
    }
    letTheWindowRun (*instance, 300);
    const auto automated = values();
    clickUndo ({});
    EXPECT_EQ (values(), automated) << "an undo moved what the host set";

    // A person's edit, then a state from the host: a new history.
    dragDecay();
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    instance->setStateInformation (state.getData(), (int) state.getSize());
    letTheWindowRun (*instance, 300);
    const auto restored = values();
    clickUndo ({});
    EXPECT_EQ (values(), restored) << "an undo reached into the session before the state";

    editor.reset();
}

namespace
{
    // A host's transport as the test drives it: playing or stopped, at a
    // position and a tempo that the host moves on block by block.
    struct DrivenPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (playing);
            info.setPpqPosition (ppq);
            info.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
            info.setBarCount ((juce::int64) std::floor (ppq / 4.0));
            info.setBpm (bpm);
            info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
            info.setTimeInSamples (samples);
            return info;
        }

        bool playing = false;
        double ppq = 0.0, bpm = 120.0;
        juce::int64 samples = 0;
    };

    // A stretch of the host's timeline: from a position, at a tempo, for a
    // number of samples, playing or stopped. A stretch that starts where
    // the one before ended is a tempo change; anywhere else, a jump.
    struct Stretch
    {
        double ppq, bpm;
        int samples;
        bool playing = true;
    };
} // namespace

// The pattern's steps through the built plug-in, placed by a play head the
// test drives as a host does, at 120 and 97.3 BPM, through a tempo change
// inside a bar, a loop that jumps back, a start in the middle of a bar and a
// stop, at block sizes 1, 17, 512 and 4096 (a block cut where the host's
// timeline jumps or changes tempo, as hosts cut them): every step starts
// within a sample of where its position falls, none doubled or lost, and
// after a stop no step plays while the last one rings out. The pattern (a
// hi-hat on every 1/16, decay 10 ms; then the same with every first step of
// a beat rolled 3 times and every third rolled twice, whose repeats divide
// the step evenly) and Pattern Play reach the plug-in in a saved session's
// state.
TEST_P (PluginFormat, StepsFollowTheHostsPlayHeadToTheSample)
{
    struct Case
    {
        const char* name;
        std::vector<Stretch> stretches;
    };
    const std::vector<Case> cases {
        { "120 BPM", { { 0.0, 120.0, 40000 } } },
        { "97.3 BPM", { { 0.0, 97.3, 40000 } } },
        { "a tempo change inside a bar", { { 0.0, 120.0, 30000 }, { 1.25, 90.0, 30000 } } },
        { "a loop that jumps back a beat, twice", { { 0.0, 120.0, 36000 }, { 0.5, 120.0, 24000 }, { 0.5, 120.0, 12000 } } },
        { "a start in the middle of a bar", { { 2.625, 97.3, 40000 } } },
        { "a stop", { { 0.0, 120.0, 24100 }, { 1.00625, 120.0, 12000, false } } },
    };

    const struct
    {
        const char* steps;       // a beat's four
        std::array<int, 4> roll; // each one's repeats
    } rows[] = { { "100 100 100 100", { 1, 1, 1, 1 } }, { "100r3 100 100r2 100", { 3, 1, 2, 1 } } };
    for (const auto& row : rows)
        for (const auto blockSize : { 1, 17, 512, 4096 })
        {
            auto instance = instantiate (loaded);
            ASSERT_NE (instance, nullptr);
            ASSERT_TRUE (editOwnState (*instance, isVst3(), [&] (juce::XmlElement& state)
                                       {
                                           setParam (state, "PATTERN_PLAY", 1.0f);
                                           setParam (state, "HIHAT_DECAY", 0.01f);
                                           auto* bank = state.createNewChildElement ("Patterns");
                                           auto* pattern = bank->createNewChildElement ("Pattern");
                                           pattern->setAttribute ("number", 1);
                                           pattern->setAttribute ("length", 16);
                                           pattern->setAttribute ("step", "1/16");
                                           pattern->createNewChildElement ("Row")->setAttribute ("drum", "hihat");
                                           pattern->getChildByName ("Row")->setAttribute ("steps", juce::String::repeatedString (juce::String (row.steps) + " ", 4).trim());
                                       }));

            // Each case from a fresh start, as a host prepares again.
            for (const auto& c : cases)
            {
                SCOPED_TRACE (juce::String (c.name) + ", blocks of " + juce::String (blockSize) + ", steps " + row.steps);
                DrivenPlayHead head;
                instance->setPlayHead (&head);
                instance->prepareToPlay (48000.0, blockSize);

                std::vector<float> out;
                std::vector<int> expected;
                juce::AudioBuffer<float> buffer (2, blockSize);
                juce::MidiBuffer midi;
                int ringingFrom = -1;
                for (const auto& stretch : c.stretches)
                {
                    const auto start = (int) out.size();
                    const auto beatsPerSample = stretch.bpm / 60.0 / 48000.0;
                    if (stretch.playing)
                    {
                        // The steps' hits whose positions fall in the stretch, on their samples.
                        const auto end = stretch.ppq + stretch.samples * beatsPerSample;
                        for (auto k = std::floor (stretch.ppq * 4.0); k / 4.0 < end; k += 1.0)
                        {
                            const auto repeats = row.roll[(size_t) ((juce::int64) k % 4)];
                            for (int j = 0; j < repeats; ++j)
                                if (const auto at = (k + (double) j / repeats) / 4.0; at >= stretch.ppq - 1.0e-9 && at < end)
                                    expected.push_back (start + (int) std::llround ((at - stretch.ppq) / beatsPerSample));
                        }
                    }
                    else
                        ringingFrom = start;

                    head.playing = stretch.playing;
                    head.ppq = stretch.ppq;
                    head.bpm = stretch.bpm;
                    for (int done = 0; done < stretch.samples;)
                    {
                        const auto n = std::min (blockSize, stretch.samples - done);
                        buffer.setSize (2, n, false, false, true);
                        buffer.clear();
                        midi.clear();
                        instance->processBlock (buffer, midi);
                        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
                        done += n;
                        head.samples += n;
                        if (head.playing)
                            head.ppq += n * beatsPerSample;
                    }
                }
                instance->setPlayHead (nullptr);
                instance->releaseResources();

                const auto onsets = Measure::onsets (out, 1.0e-6f, 1000); // the hat is below that 650 samples on: a gap of 1000 parts two hits 2000 apart
                ASSERT_EQ (onsets.size(), expected.size());
                for (size_t i = 0; i < onsets.size(); ++i)
                    EXPECT_NEAR (onsets[i], expected[i], 1) << "step " << i;

                if (ringingFrom >= 0)
                {
                    // The last step, 100 samples before the stop, rings on.
                    const auto after = juce::Range<int> (ringingFrom, ringingFrom + 200);
                    float peak = 0.0f;
                    for (auto i = after.getStart(); i < after.getEnd(); ++i)
                        peak = std::max (peak, std::abs (out[(size_t) i]));
                    EXPECT_GT (peak, 0.01f);
                    EXPECT_LT (onsets.back(), ringingFrom);
                }
            }
        }
}

// The bank, Pattern Play, the pattern, the tempo and the pattern notes,
// saved through the host by one instance and restored in another: all come
// back. A state from before the sequencer has it off and the factory bank.
TEST_P (PluginFormat, TheBankAndTheSequencerSurviveTheHostsSaveAndRestore)
{
    auto source = instantiate (loaded);
    auto target = instantiate (loaded);
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);

    std::unique_ptr<juce::XmlElement> old;
    ASSERT_TRUE (editOwnState (*source, isVst3(), [&] (juce::XmlElement& state)
                               {
                                   old = std::make_unique<juce::XmlElement> (state);
                               }));
    EXPECT_EQ (old->getChildByName ("Patterns"), nullptr);
    EXPECT_EQ (old->getChildByAttribute ("id", "PATTERN_PLAY")->getDoubleAttribute ("value"), 0.0);

    const auto bank = juce::parseXML ("<Patterns><Pattern number=\"3\" length=\"24\" step=\"1/16T\" swing=\"61\" next=\"7\">"
                                      "<Row drum=\"kick\" steps=\"127 . . 64@30\"/><Row drum=\"wood\" steps=\". 1\"/></Pattern>"
                                      "<Pattern number=\"16\" length=\"1\" step=\"1/32\" swing=\"50\" next=\"16\"><Row drum=\"snare\" steps=\"100\"/></Pattern></Patterns>");
    ASSERT_TRUE (editOwnState (*source, isVst3(), [&] (juce::XmlElement& state)
                               {
                                   setParam (state, "PATTERN_PLAY", 1.0f);
                                   setParam (state, "PATTERN", 3.0f);
                                   state.setAttribute ("patternTempo", 97.3);
                                   state.setAttribute ("patternNotes", 48);
                                   state.addChildElement (new juce::XmlElement (*bank));
                               }));

    juce::MemoryBlock saved;
    source->getStateInformation (saved);
    target->setStateInformation (saved.getData(), (int) saved.getSize());
    std::vector<std::unique_ptr<juce::XmlElement>> banks;
    for (auto* instance : { source.get(), target.get() })
        ASSERT_TRUE (editOwnState (*instance, isVst3(), [&] (juce::XmlElement& state)
                                   {
                                       EXPECT_EQ (state.getChildByAttribute ("id", "PATTERN_PLAY")->getDoubleAttribute ("value"), 1.0);
                                       EXPECT_EQ (state.getChildByAttribute ("id", "PATTERN")->getDoubleAttribute ("value"), 3.0);
                                       EXPECT_EQ (state.getDoubleAttribute ("patternTempo"), 97.3);
                                       EXPECT_EQ (state.getIntAttribute ("patternNotes"), 48);
                                       if (const auto* patterns = state.getChildByName ("Patterns"))
                                           banks.push_back (std::make_unique<juce::XmlElement> (*patterns));
                                   }));

    // The bank as the plug-in writes it: every drum's row, to the length.
    ASSERT_EQ (banks.size(), 2u);
    EXPECT_TRUE (banks[0]->isEquivalentTo (banks[1].get(), false));
    const auto* third = banks[1]->getChildByAttribute ("number", "3");
    ASSERT_NE (third, nullptr);
    EXPECT_EQ (third->getStringAttribute ("step"), "1/16T");
    EXPECT_EQ (third->getIntAttribute ("swing"), 61);
    EXPECT_EQ (third->getIntAttribute ("next"), 7);
    const auto kick = third->getChildByAttribute ("drum", "kick")->getStringAttribute ("steps");
    EXPECT_TRUE (kick.startsWith ("127 . . 64@30 . ")) << kick;
    EXPECT_EQ (juce::StringArray::fromTokens (kick, " ", "").size(), 24);
    EXPECT_TRUE (third->getChildByAttribute ("drum", "wood")->getStringAttribute ("steps").startsWith (". 1 ."));
    EXPECT_EQ (banks[1]->getChildByAttribute ("number", "16")->getChildByAttribute ("drum", "snare")->getStringAttribute ("steps"), "100");
    EXPECT_EQ (banks[1]->getNumChildElements(), 2);
}
