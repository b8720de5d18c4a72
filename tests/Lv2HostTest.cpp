// Guards the built LV2 as LV2 hosts drive it, through lilv and the LV2
// headers rather than JUCE's hosting (which sends every position key and
// asks for every value): the steps must follow the position keys each real
// host sends (Ardour's bar and beat every cycle, jalv's only when the
// transport moves, MusE's running beat) onto the same samples, and the host
// must be told every parameter's value after the start and after a restore.
#include <gtest/gtest.h>

#include "Lv2World.h"
#include "Measure.h"
#include "RenderHelpers.h"
#include "State/Kits.h"

#include <lilv/lilv.h>
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses" // the header's own loop macros
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#pragma GCC diagnostic pop
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <map>

namespace Lv2Hosting
{
    constexpr double hostRate = 48000.0;
    // The audio port buffers hold this many samples and the plug-in is told it as its maximum
    // block, so run() must not be asked for more.
    constexpr int blockLength = 1024;

    // The host's side of URID mapping. The two containers mirror each other: uris[ids[u]] is u
    // again, so an id can be turned back into its URI by plain indexing.
    struct UridMap
    {
        std::map<std::string, LV2_URID> ids;
        // Slot 0 is taken from the start because LV2 reserves URID 0 as "no id"; the first URI
        // mapped therefore gets 1.
        std::vector<std::string> uris { "" };

        LV2_URID map (const char* uri)
        {
            // The next free index is offered as the id. When the URI is already known, emplace
            // leaves the old entry alone, so mapping it again returns the same id and uris does
            // not grow.
            const auto [it, added] = ids.emplace (uri, (LV2_URID) uris.size());
            if (added)
                uris.push_back (uri);
            return it->second;
        }
        // LV2 takes plain C function pointers, so the map object travels in the opaque handle, set
        // where mapFeature and unmapFeature are initialised.
        static LV2_URID mapOf (LV2_URID_Map_Handle handle, const char* uri) { return static_cast<UridMap*> (handle)->map (uri); }
        static const char* unmapOf (LV2_URID_Unmap_Handle handle, LV2_URID id)
        {
            auto& self = *static_cast<UridMap*> (handle);
            return id < self.uris.size() ? self.uris[id].c_str() : nullptr;
        }
    };

    // One instance of the built plug-in, its ports connected as a host
    // connects them, run block by block.
    struct Host
    {
        Host()
        {
            // An early return below leaves instance null. The tests assert on that before they use
            // the host, and the destructor checks it too.
            auto* uri = lilv_new_uri (world, TAMBORIX_LV2_URI);
            plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
            lilv_node_free (uri);
            if (plugin == nullptr)
                return;

            // The forge looks up the URIDs of the atom types through mapFeature, so the ids it
            // writes are the same ones the plug-in gets from that feature.
            lv2_atom_forge_init (&forge, &mapFeature);
            const LV2_URID intType = urids.map (LV2_ATOM__Int);
            // The options carry the addresses of maxBlock and minBlock, not their values, which is
            // why those are members that live as long as the instance. The zeroed entry ends the
            // array.
            options = { { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlock },
                        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minBlock },
                        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
            features = { { LV2_URID__map, &mapFeature }, { LV2_URID__unmap, &unmapFeature }, { LV2_OPTIONS__options, options.data() }, { LV2_BUF_SIZE__boundedBlockLength, nullptr } };
            // These are pointers into the features vector, so nothing may be added to it from here
            // on: a reallocation would leave them dangling.
            for (auto& f : features)
                featureList.push_back (&f);
            // LV2 feature lists end with a null pointer.
            featureList.push_back (nullptr);

            instance = lilv_plugin_instantiate (plugin, hostRate, featureList.data());
            if (instance == nullptr)
                return;

            // Every port as the bundle describes it: the audio outputs in
            // their order (the mix first), the atom ports, then the controls.
            auto* audioClass = lilv_new_uri (world, LV2_CORE__AudioPort);
            auto* inputClass = lilv_new_uri (world, LV2_CORE__InputPort);
            auto* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
            for (uint32_t index = 0; index < lilv_plugin_get_num_ports (plugin); ++index)
            {
                // Growing audio moves its inner vectors, and a moved vector keeps its heap buffer,
                // so the pointers handed to earlier ports stay valid. A port that is neither audio
                // nor atom, and has neither of the two symbols tested for, shares the latency
                // float.
                const auto* port = lilv_plugin_get_port_by_index (plugin, index);
                const std::string symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
                if (lilv_port_is_a (plugin, port, audioClass))
                    lilv_instance_connect_port (instance, index, audio.emplace_back ((size_t) blockLength).data());
                else if (lilv_port_is_a (plugin, port, atomClass))
                    lilv_instance_connect_port (instance, index, lilv_port_is_a (plugin, port, inputClass) ? input.data() : output.data());
                else if (symbol == "freeWheeling")
                    lilv_instance_connect_port (instance, index, &freeWheeling);
                else if (symbol == "enabled")
                    lilv_instance_connect_port (instance, index, &enabled);
                else
                    lilv_instance_connect_port (instance, index, &latency);
            }
            lilv_node_free (audioClass);
            lilv_node_free (inputClass);
            lilv_node_free (atomClass);
            // LV2 wants the ports connected and the instance activated before the first run.
            lilv_instance_activate (instance);
        }

        // This body runs before the members are destroyed, so the buffers, features and lilv world
        // the instance depends on are still there while it is deactivated and freed.
        ~Host()
        {
            if (instance != nullptr)
            {
                lilv_instance_deactivate (instance);
                lilv_instance_free (instance);
            }
        }

        // Restores a state block as a host restores a session or a preset.
        void restore (const juce::MemoryBlock& block)
        {
            const auto text = block.toBase64Encoding().toStdString();
            // The callback below must be a plain function pointer and so cannot capture; what it
            // needs goes through the handle. The struct lives on this stack frame, which outlasts
            // the restore call that reads from it.
            struct Given
            {
                Host* host;
                std::string text;
            } given { this, text };
            const auto retrieve = [] (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void*
            {
                auto& g = *static_cast<Given*> (handle);
                // A key other than the state string is answered with null, which in LV2 means the
                // property is not stored.
                if (key != g.host->urids.map (TAMBORIX_LV2_URI ":StateString"))
                    return nullptr;
                *size = g.text.size() + 1;
                *type = g.host->urids.map (LV2_ATOM__String);
                *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
                return g.text.c_str();
            };
            const auto* state = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
            // A fatal assertion returns from this function alone, and only compiles because it
            // returns void; the calling test carries on.
            ASSERT_NE (state, nullptr);
            EXPECT_EQ (state->restore (lilv_instance_get_handle (instance), retrieve, &given, 0, featureList.data()), LV2_STATE_SUCCESS);
        }

        // One block: the position message, if any, then the run; returns
        // the left channel and gathers the values the plug-in told.
        std::vector<float> run (int numSamples, const std::function<void (LV2_Atom_Forge&)>& position = {})
        {
            // The forge starts again at the head of the input buffer in each call, and the
            // sequence is written even without a position. The port then holds an empty sequence
            // rather than the previous block's message.
            lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (input.data()), input.size() * sizeof (input[0]));
            LV2_Atom_Forge_Frame sequence;
            lv2_atom_forge_sequence_head (&forge, &sequence, 0);
            if (position)
            {
                // Frame 0 puts the position on the block's first sample.
                lv2_atom_forge_frame_time (&forge, 0);
                LV2_Atom_Forge_Frame object;
                lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_TIME__Position));
                position (forge);
                // Frames are popped in the reverse of the order they were pushed: the object here,
                // then the sequence around it.
                lv2_atom_forge_pop (&forge, &object);
            }
            lv2_atom_forge_pop (&forge, &sequence);

            auto* out = reinterpret_cast<LV2_Atom_Sequence*> (output.data());
            // Before a run, an output atom port tells the plug-in its capacity: a Chunk whose size
            // leaves out the atom header. Here that is 8192 * 8 - 8 = 65528 bytes. The plug-in
            // overwrites the header with its own sequence, so this must be set again for every
            // block.
            out->atom.size = (uint32_t) (output.size() * sizeof (output[0]) - sizeof (LV2_Atom));
            out->atom.type = urids.map (LV2_ATOM__Chunk);

            lilv_instance_run (instance, (uint32_t) numSamples);

            const auto patchSet = urids.map (LV2_PATCH__Set), property = urids.map (LV2_PATCH__property), value = urids.map (LV2_PATCH__value);
            for (auto* event = lv2_atom_sequence_begin (&out->body); ! lv2_atom_sequence_is_end (&out->body, out->atom.size, event);
                 event = lv2_atom_sequence_next (event))
            {
                if (event->body.type != urids.map (LV2_ATOM__Object))
                    continue;
                const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
                if (object->body.otype != patchSet)
                    continue;
                // Both stay null when the object lacks the property, so they are checked before
                // use. The 0 ends the query list.
                const LV2_Atom* key = nullptr;
                const LV2_Atom* number = nullptr;
                lv2_atom_object_get (object, property, &key, value, &number, 0);
                // The plug-in names a parameter by URID; uris turns it back into the URI that told
                // is keyed by. A later message for the same parameter replaces the earlier value.
                if (key != nullptr && number != nullptr && number->type == urids.map (LV2_ATOM__Float))
                    told[urids.uris[reinterpret_cast<const LV2_Atom_URID*> (key)->body]] = reinterpret_cast<const LV2_Atom_Float*> (number)->body;
            }
            // A copy, since the next run writes over the port's buffer. The first audio port is
            // taken as the mix's left channel.
            return { audio[0].begin(), audio[0].begin() + numSamples };
        }

        // The order of these members matters: world is read from lv2, and the two features point
        // at urids. Members are destroyed in reverse, so the lilv world goes last.
        Lv2World lv2;
        LilvWorld* world = lv2.world;
        const LilvPlugin* plugin = nullptr;
        LilvInstance* instance = nullptr;
        UridMap urids;
        LV2_URID_Map mapFeature { &urids, UridMap::mapOf };
        LV2_URID_Unmap unmapFeature { &urids, UridMap::unmapOf };
        int32_t maxBlock = blockLength, minBlock = 1;
        std::vector<LV2_Options_Option> options;
        std::vector<LV2_Feature> features;
        std::vector<const LV2_Feature*> featureList;
        LV2_Atom_Forge forge {};
        std::vector<std::vector<float>> audio;
        // Elements of uint64_t give the 8-byte alignment LV2 requires of atoms.
        std::vector<uint64_t> input = std::vector<uint64_t> (4096), output = std::vector<uint64_t> (8192);
        float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
        std::map<std::string, float> told; // parameter URI: the last value the plug-in told
    };

    // A session's state: a short hi-hat on every 1/16 of pattern 1, and
    // Pattern Play on.
    juce::MemoryBlock hatsSession()
    {
        auto processor = RenderHelpers::makeProcessor();
        RenderHelpers::playHats (*processor);
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        return state;
    }
} // namespace Lv2Hosting

// Ardour's keys every cycle, jalv's only when the transport starts or
// moves, MusE's running beat every cycle: at 97 BPM from the start, then
// moved to the middle of a bar, the same steps on the same samples, each on
// the sample its beat gives.
TEST (Lv2Host, EveryHostsPositionKeysPlayTheSameStepsOnTheSameSamples)
{
    using namespace Lv2Hosting;
    enum class Keys
    {
        ardour,
        jalv,
        muse
    };
    // About 3.37e-5 quarters per sample, so a 1/16 lasts about 7422.7 samples. Steps do not fall
    // on whole samples or on block edges, which makes rounding and drift show.
    const double bpm = 97.0, quartersPerSample = bpm / 60.0 / hostRate;
    // A run of blocks with the transport rolling from the given beat, counted in quarters from the
    // start of the song.
    struct Stretch
    {
        double beat;
        int blocks;
    };
    // 6.625 is bar 1, beat 2.625, counting from zero, and lies halfway between two sixteenths (26
    // and 27). The first step after the jump is therefore due about 3711 samples in, not at once.
    const std::vector<Stretch> stretches { { 0.0, 40 }, { 6.625, 30 } };

    // Positions in the joined output of both stretches, worked out from the tempo alone. The first
    // stretch covers 40960 samples, or 1.38 quarters, and gives six steps, k = 0 to 5; the second
    // gives four, k = 27 to 30.
    std::vector<int> expected;
    int outStart = 0;
    for (const auto& s : stretches)
    {
        const auto frames = s.blocks * blockLength;
        // The small subtraction keeps a step that lies exactly on the start from being rounded up
        // to the next one. The strict upper bound leaves out a step that falls on the stretch's
        // end.
        for (auto k = std::ceil (s.beat * 4.0 - 1.0e-9); k / 4.0 < s.beat + frames * quartersPerSample; k += 1.0)
            expected.push_back (outStart + (int) std::llround ((k / 4.0 - s.beat) / quartersPerSample));
        outStart += frames;
    }

    std::map<Keys, std::vector<int>> heard;
    for (const auto keys : { Keys::ardour, Keys::jalv, Keys::muse })
    {
        SCOPED_TRACE ((int) keys);
        // A fresh instance for each way of sending, so no transport or voice state carries over
        // from the one before.
        Host host;
        ASSERT_NE (host.instance, nullptr);
        host.restore (hatsSession());
        auto& u = host.urids;
        std::vector<float> out;
        for (const auto& s : stretches)
        {
            // The frame that matches the stretch's beat at this tempo, so that frame and beat
            // agree within half a sample after the jump as well.
            const auto frame0 = (juce::int64) std::llround (s.beat / quartersPerSample);
            for (int b = 0; b < s.blocks; ++b)
            {
                // Frame and beat are both computed from the block number rather than added up, so
                // no rounding error builds up over the stretch.
                const auto frame = frame0 + (juce::int64) b * blockLength;
                const auto beat = s.beat + b * blockLength * quartersPerSample;
                // With jalv's keys, the blocks after a stretch's first carry no position: the
                // plug-in has to count on by itself from the last one it was given.
                const auto send = keys != Keys::jalv || b == 0;
                const auto block = host.run (
                    blockLength, ! send ? std::function<void (LV2_Atom_Forge&)>() : [&] (LV2_Atom_Forge& f)
                                     {
                                         // The keys from here to beatsPerBar are common to the
                                         // three hosts; what differs is how the place in the song
                                         // is given.
                                         lv2_atom_forge_key (&f, u.map (LV2_TIME__frame));
                                         lv2_atom_forge_long (&f, frame);
                                         lv2_atom_forge_key (&f, u.map (LV2_TIME__speed));
                                         lv2_atom_forge_float (&f, 1.0f);
                                         lv2_atom_forge_key (&f, u.map (LV2_TIME__beatsPerMinute));
                                         lv2_atom_forge_float (&f, (float) bpm);
                                         lv2_atom_forge_key (&f, u.map (LV2_TIME__beatUnit));
                                         lv2_atom_forge_int (&f, 4);
                                         lv2_atom_forge_key (&f, u.map (LV2_TIME__beatsPerBar));
                                         lv2_atom_forge_float (&f, 4.0f);
                                         if (keys == Keys::muse)
                                         {
                                             lv2_atom_forge_key (&f, u.map (LV2_TIME__beat));
                                             lv2_atom_forge_double (&f, beat);
                                             return;
                                         }
                                         // The small addition keeps a beat that rounding left just
                                         // under a bar line from landing in the bar before.
                                         const auto bar = std::floor (beat / 4.0 + 1.0e-9);
                                         auto inBar = beat - bar * 4.0;
                                         // A tick is 1/1920 of a quarter, about 15.5 samples at
                                         // this tempo, so the rounded beat can be nearly 8 samples
                                         // off. The check below allows 1 sample, so a step placed
                                         // by this beat alone could miss it.
                                         if (keys == Keys::ardour)
                                             inBar = std::round (inBar * 1920.0) / 1920.0; // Ardour's ticks
                                         lv2_atom_forge_key (&f, u.map (LV2_TIME__bar));
                                         lv2_atom_forge_long (&f, (int64_t) bar);
                                         lv2_atom_forge_key (&f, u.map (LV2_TIME__barBeat));
                                         lv2_atom_forge_float (&f, (float) inBar);
                                     });
                out.insert (out.end(), block.begin(), block.end());
            }
        }
        heard[keys] = Measure::onsets (out, 1.0e-6f);
        // Fatal, because the loop below indexes both lists by the same i.
        ASSERT_EQ (heard[keys].size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR (heard[keys][i], expected[i], 1) << "step " << i;
    }
    // Stricter than the comparison above: two hosts could each be within one sample of the
    // expected place and still differ from one another.
    EXPECT_EQ (heard[Keys::ardour], heard[Keys::jalv]);
    EXPECT_EQ (heard[Keys::ardour], heard[Keys::muse]);
}

// Hosts that never ask (Ardour, jalv) are told each parameter's value after
// the plug-in starts, and again after a restore: a session's state and a
// kit preset both.
TEST (Lv2Host, TheHostIsToldEveryValueAfterTheStartAndAfterEachRestore)
{
    using namespace Lv2Hosting;
    Host host;
    ASSERT_NE (host.instance, nullptr);
    // A processor made directly in the test, without LV2. It is brought to the state the hosted
    // plug-in should be in, and its parameters are the expected values.
    auto reference = RenderHelpers::makeProcessor();
    const auto parameters = reference->getParameters();

    const auto expectTold = [&] (const char* when)
    {
        SCOPED_TRACE (when);
        // With the equal count, finding each parameter below also proves that nothing else was
        // told.
        EXPECT_EQ (host.told.size(), (size_t) parameters.size());
        for (auto* p : parameters)
        {
            const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            ASSERT_NE (ranged, nullptr);
            const auto uri = std::string (TAMBORIX_LV2_URI ":") + ranged->getParameterID().toStdString();
            ASSERT_EQ (host.told.count (uri), 1u) << uri;
            // The host is told values in the parameter's own range, so the normalised one is
            // converted first. The tolerance is 1e-4, scaled up for values above 1: 0.01 for a
            // value of 100.
            EXPECT_NEAR (host.told[uri], ranged->convertFrom0to1 (ranged->getValue()), 1.0e-4f * std::max (1.0f, std::abs (host.told[uri]))) << uri;
        }
        // Emptied so that the next check sees just what is told from here on, and a value left
        // from before cannot pass for a new one.
        host.told.clear();
    };

    host.run (blockLength);
    expectTold ("after the start");
    host.run (blockLength);
    EXPECT_TRUE (host.told.empty()) << "and not again while nothing changes";

    host.restore (hatsSession());
    // The reference is not restored from the session; the two settings in which the session
    // differs from a new processor are made by hand.
    RenderHelpers::setParameter (*reference, "PATTERN_PLAY", 1.0f);
    RenderHelpers::setParameter (*reference, "HIHAT_DECAY", 0.01f);
    host.run (blockLength);
    expectTold ("after a session's state");

    const auto kits = Kits::factoryKits (reference->getApvts());
    juce::MemoryBlock techno;
    // The reference makes the preset block itself, and expectTold then compares the host's values
    // with the reference as it stands after this call.
    reference->getKitPresetInformation (kits[5], techno);
    host.restore (techno);
    host.run (blockLength);
    expectTold ("after a kit preset");
}
