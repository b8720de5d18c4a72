// Guards the patterns and where their steps fall: the factory grooves, the
// bank's text in a state (kept whole, repaired where broken), and steps
// placed from a position alone, through chains, swing and any cut of time
// into blocks, none doubled or skipped.
#include <gtest/gtest.h>

#include <set>

#include "AllocationCounter.h"
#include "RenderHelpers.h"
#include "Sequencer/PatternFiles.h"
#include "Sequencer/PatternPlayer.h"
#include "State/StateChecks.h"

namespace
{
    std::vector<Timeline::Hit> hitsOf (const PatternBank& bank, Timeline::Anchor anchor, double from, double to)
    {
        std::vector<Timeline::Hit> hits;
        Timeline::hitsBetween (bank, anchor, from, to, [&] (const Timeline::Hit& hit)
                               {
                                   hits.push_back (hit);
                               });
        return hits;
    }

    // The chain walked one pattern at a time, as a person would count it.
    Timeline::Place walk (const PatternBank& bank, Timeline::Anchor anchor, double ppq)
    {
        Timeline::Place place { anchor.pattern, 0 };
        while (Timeline::ppqOf (anchor, place.start + bank.patterns[(size_t) place.pattern].lengthTicks()) <= ppq)
            place = { bank.nextOf (place.pattern), place.start + bank.patterns[(size_t) place.pattern].lengthTicks() };
        return place;
    }
} // namespace

// The factory grooves: sixteen, each with a kick, in their styles' step
// sizes; the bank's text gives back the same bank, and an empty pattern
// takes no room in it.
TEST (Patterns, FactoryGroovesAndTheBanksTextRoundTrip)
{
    const auto& factory = PatternBank::factory();
    std::set<StepSize> sizes;
    for (int i = 0; i < PatternBank::numPatterns; ++i)
    {
        const auto& pattern = factory.patterns[(size_t) i];
        SCOPED_TRACE (i + 1);
        EXPECT_GE (pattern.length, 12);
        EXPECT_TRUE (std::any_of (pattern.rows[0].begin(), pattern.rows[0].end(), [] (const PatternStep& s)
                                  {
                                      return s.on;
                                  }));
        EXPECT_EQ (factory.nextOf (i), i);
        sizes.insert (pattern.stepSize);
    }
    EXPECT_EQ (factory.patterns[4].stepSize, StepSize::thirtySecond); // trap's hats
    EXPECT_GE (sizes.size(), 4u);

    auto edited = factory;
    edited.patterns[2].next = 5;
    edited.patterns[2].swing = 67;
    edited.patterns[2].rows[3][7] = { true, 1, 1 };
    edited.patterns[9] = Pattern {};
    edited.patterns[15].length = 64;
    edited.patterns[15].rows[1][63] = { true, 127, 99 };
    edited.patterns[15].humaniseTime = 20;
    edited.patterns[4].humaniseVelocity = 7;
    for (const auto* bank : std::initializer_list<const PatternBank*> { &factory, &edited })
    {
        const auto xml = bank->toXml();
        const auto back = PatternBank::fromXml (*juce::parseXML (xml->toString()));
        ASSERT_TRUE (back.has_value());
        EXPECT_TRUE (*back == *bank);
    }
    EXPECT_EQ (edited.toXml()->getNumChildElements(), 15);
    // Humanise is written only where it is set: a bank from before reads
    // and writes as it did.
    EXPECT_FALSE (factory.toXml()->toString().contains ("humanise"));
    EXPECT_EQ (edited.toXml()->getChildElement (14)->getIntAttribute ("humaniseTime"), 20);
    EXPECT_FALSE (edited.toXml()->getChildElement (14)->hasAttribute ("humaniseVelocity"));
    EXPECT_FALSE (PatternBank::fromXml (juce::XmlElement ("Parameters")).has_value());
}

// Eight rows: the factory grooves' later drums where their styles have them
// (claps on the backbeat, open hats the next closed hat cuts, tom fills, a
// crash), their first four rows as they were; in a bank's text a later
// drum's row only when it has a step and a toms' step with its tom ("L",
// "H"; the mid none), every bank reading back as it was; a bank of four rows
// writes byte for byte as it did. The player plays each toms' step on its
// tom's key and a drum without a key on none.
TEST (Patterns, EightRowsTheTomsOwnTomAndARowWithoutAKeyPlaysNothing)
{
    const auto& factory = PatternBank::factory();
    const auto onSteps = [] (const Pattern& pattern, int drum)
    {
        std::vector<int> steps;
        for (int k = 0; k < pattern.length; ++k)
            if (pattern.rows[(size_t) drum][(size_t) k].on)
                steps.push_back (k);
        return steps;
    };
    EXPECT_EQ (onSteps (factory.patterns[0], 4), (std::vector<int> { 4, 12 })) << "the house groove's claps";
    EXPECT_EQ (onSteps (factory.patterns[8], 5), (std::vector<int> { 6, 14 })) << "funk's open hats";
    EXPECT_EQ (onSteps (factory.patterns[8], 2).size(), 16u) << "and the closed hats that cut them";
    EXPECT_EQ (factory.patterns[15].rows[6][0].tom, PatternStep::lowTom);
    EXPECT_EQ (factory.patterns[15].rows[6][12].tom, PatternStep::highTom);
    int withLaterDrums = 0;
    for (const auto& pattern : factory.patterns)
        for (int drum = 4; drum < Pattern::numDrums; ++drum)
            withLaterDrums += onSteps (pattern, drum).empty() ? 0 : 1;
    EXPECT_GE (withLaterDrums, 20);

    // A bank of the first four drums' rows, as every bank before them was.
    PatternBank four;
    four.patterns[0].rows[0][0] = { true, 100, 100 };
    four.patterns[0].rows[3][5] = { true, 64, 30 };
    const auto fourText = four.toXml();
    ASSERT_EQ (fourText->getNumChildElements(), 1);
    juce::StringArray rowNames;
    for (const auto* row : fourText->getChildElement (0)->getChildIterator())
        rowNames.add (row->getStringAttribute ("drum"));
    EXPECT_EQ (rowNames, juce::StringArray ({ "kick", "snare", "hihat", "wood" }));

    auto eight = four;
    eight.patterns[0].rows[6][1] = { true, 90, 100 };
    eight.patterns[0].rows[6][1].tom = PatternStep::lowTom;
    eight.patterns[0].rows[6][2] = { true, 80, 50, 2, true };
    eight.patterns[0].rows[6][2].tom = PatternStep::highTom;
    eight.patterns[0].rows[6][3] = { true, 70, 100 };
    eight.patterns[0].rows[7][0] = { true, 127, 100 };
    const auto text = eight.toXml()->toString();
    EXPECT_TRUE (text.contains ("<Row drum=\"tom\" steps=\". 90L 80@50r2fH 70 . . . . . . . . . . . .\"/>")) << text;
    EXPECT_TRUE (text.contains ("<Row drum=\"cymbal\" steps=\"127 ")) << text;
    EXPECT_FALSE (text.contains ("clap")) << "a row without a step is left out";
    for (const auto* bank : std::initializer_list<const PatternBank*> { &factory, &eight })
    {
        juce::StringArray problems;
        const auto back = PatternBank::fromXml (*juce::parseXML (bank->toXml()->toString()), &problems);
        ASSERT_TRUE (back.has_value());
        EXPECT_TRUE (*back == *bank);
        EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
    }
    juce::StringArray problems;
    PatternBank::fromXml (*juce::parseXML ("<Patterns><Pattern number=\"1\"><Row drum=\"tom\" steps=\"90X 90HL\"/><Row drum=\"kick\" steps=\"90H\"/></Pattern></Patterns>"), &problems);
    EXPECT_EQ (problems.size(), 3) << problems.joinIntoString ("\n");

    // Played: the toms on their keys, the clap's row on no key plays nothing.
    auto keys = PlayerSetup::tamborixKeys;
    keys[4] = PlayerSetup::noKey;
    eight.patterns[0].rows[4][0] = { true, 100, 100 };
    eight.patterns[0].rows[6][2].chance = 100;
    PatternPlayer player;
    player.prepare (48000.0);
    player.seed (3);
    juce::MidiBuffer events;
    player.process (eight, 0, { true, 0.0, 120.0 }, 24000, keys, events);
    std::vector<int> notes;
    for (const auto metadata : events)
        notes.push_back (metadata.getMessage().getNoteNumber());
    EXPECT_EQ (notes, (std::vector<int> { 36, 49, 45, 50, 50, 47 })) << "a beat: the kick and crash, then the low tom, the high rolled, the mid";
}

// A broken bank reads as far as it can: numbers held in their ranges,
// tokens that are no step left off, patterns numbered out of the bank
// ignored, a chain to nowhere played as the pattern itself.
TEST (Patterns, ABrokenBankIsRepairedNotRefused)
{
    const auto xml = juce::parseXML ("<Patterns>"
                                     "<Pattern number=\"1\" length=\"99\" step=\"1/7\" swing=\"90\" next=\"40\">"
                                     "<Row drum=\"kick\" steps=\"127 . 300 0 nan 80@0 80@500 x 64@30\"/>"
                                     "<Row drum=\"cowbell\" steps=\"100\"/></Pattern>"
                                     "<Pattern number=\"17\" length=\"4\"/><Pattern number=\"-2\"/>"
                                     "<Pattern number=\"2\" length=\"0\" swing=\"-5\" next=\"2\" humaniseTime=\"45\" humaniseVelocity=\"-3\"/>"
                                     "<Pattern number=\"3\" humaniseTime=\"soon\" humaniseVelocity=\"30\"/>"
                                     "</Patterns>");
    const auto bank = PatternBank::fromXml (*xml);
    ASSERT_TRUE (bank.has_value());
    const auto& first = bank->patterns[0];
    EXPECT_EQ (first.length, 64);
    EXPECT_EQ (first.stepSize, StepSize::sixteenth);
    EXPECT_EQ (first.swing, 75);
    EXPECT_EQ (bank->nextOf (0), 15);
    const PatternStep expected[] = { { true, 127, 100 }, {}, { true, 127, 100 }, { true, 1, 100 }, {}, { true, 80, 1 }, { true, 80, 100 }, {}, { true, 64, 30 } };
    for (size_t k = 0; k < std::size (expected); ++k)
        EXPECT_TRUE (first.rows[0][k] == expected[k]) << k;
    EXPECT_EQ (bank->patterns[1].length, 1);
    EXPECT_EQ (bank->patterns[1].swing, 50);
    EXPECT_EQ (bank->nextOf (1), 1);
    EXPECT_EQ (bank->patterns[1].humaniseTime, 20);
    EXPECT_EQ (bank->patterns[1].humaniseVelocity, 0);
    EXPECT_EQ (bank->patterns[2].humaniseTime, 0);
    EXPECT_EQ (bank->patterns[2].humaniseVelocity, 30);
    juce::StringArray problems;
    PatternBank::fromXml (*xml, &problems);
    EXPECT_TRUE (problems.joinIntoString ("\n").contains ("pattern 2's humaniseTime (ms) \"45\" is not from 0 to 20")) << problems.joinIntoString ("\n");
    EXPECT_TRUE (problems.joinIntoString ("\n").contains ("pattern 3's humaniseTime (ms) \"soon\"")) << problems.joinIntoString ("\n");
}

// Steps from a position alone: every step of a pattern at its place (swung
// steps late by their share of a pair), a chain of patterns of different
// lengths followed however far on, and the same hits whether a span is
// taken whole or cut into blocks of any length.
TEST (Timeline, StepsFallWhereTheirPositionSaysThroughChainsAndAnyCutIntoBlocks)
{
    PatternBank bank;
    auto& a = bank.patterns[0];
    a.length = 16;
    for (int k = 0; k < 16; ++k)
        a.rows[2][(size_t) k] = { true, 100, 100 };
    a.swing = 60;
    a.next = 1;
    auto& b = bank.patterns[1];
    b.length = 12;
    b.stepSize = StepSize::eighthTriplet;
    b.rows[0][0] = { true, 90, 100 };
    b.next = 2;
    auto& c = bank.patterns[2];
    c.length = 5;
    c.stepSize = StepSize::thirtySecond;
    c.rows[1][4] = { true, 70, 30 };
    c.next = 1;

    // 1/16 steps a quarter of a beat apart, every second one a fifth of a
    // step late at 60 %.
    const auto hits = hitsOf (bank, {}, 0.0, 4.0);
    ASSERT_EQ (hits.size(), 16u);
    for (int k = 0; k < 16; ++k)
        EXPECT_DOUBLE_EQ (hits[(size_t) k].ppq, k * 0.25 + (k % 2 == 1 ? 0.05 : 0.0)) << k;

    // Swing goes by a step's place in the bar, not its number in the
    // pattern: rounds of a 7-step pattern (and one anchored half a step
    // into a bar) swing the steps that fall second in a pair, so a step on
    // the beat is never late.
    {
        PatternBank odd;
        auto& seven = odd.patterns[0];
        seven.length = 7;
        seven.swing = 60;
        for (int k = 0; k < 7; ++k)
            seven.rows[2][(size_t) k] = { true, 100, 100 };
        for (const auto anchorPpq : { 0.0, 8.25 })
        {
            SCOPED_TRACE (anchorPpq);
            const auto oddHits = hitsOf (odd, { 0, anchorPpq }, anchorPpq, anchorPpq + 7.0);
            ASSERT_EQ (oddHits.size(), 28u);
            for (size_t i = 0; i < oddHits.size(); ++i)
            {
                const auto place = (int) std::lround ((anchorPpq - std::floor (anchorPpq / 4.0) * 4.0) / 0.25) + (int) i;
                EXPECT_NEAR (oddHits[i].ppq, anchorPpq + (double) i * 0.25 + (place % 2 == 1 ? 0.05 : 0.0), 1.0e-9) << i;
            }
        }
        // The second round's first swung step: tick 2400 (beat 2) is on the
        // beat, the step after it late.
        const auto round2 = hitsOf (odd, {}, 1.74, 2.45);
        ASSERT_EQ (round2.size(), 3u);
        EXPECT_DOUBLE_EQ (round2[0].ppq, 1.75 + 0.05);
        EXPECT_DOUBLE_EQ (round2[1].ppq, 2.0);
        EXPECT_DOUBLE_EQ (round2[2].ppq, 2.25 + 0.05);
    }

    // The chain: A (4 beats), then B (4) and C (0.625) in turn for ever.
    for (const auto ppq : { 0.0, 3.99, 4.0, 7.99, 8.0, 8.6, 8.625, 1000.0, 123456.789, 4.0e7 })
    {
        SCOPED_TRACE (ppq);
        const auto place = Timeline::placeAt (bank, {}, ppq);
        if (ppq < 1.0e5)
        {
            const auto walked = walk (bank, {}, ppq);
            EXPECT_EQ (place.pattern, walked.pattern);
            EXPECT_EQ (place.start, walked.start);
        }
        EXPECT_LE (Timeline::ppqOf ({}, place.start), ppq);
        EXPECT_GT (Timeline::ppqOf ({}, place.start + bank.patterns[(size_t) place.pattern].lengthTicks()), ppq);
        // Far on, still on the round's grid: B starts 4 beats and C 8 beats
        // after a whole number of rounds of 4.625 beats (5550 ticks).
        if (ppq >= 4.0)
        {
            EXPECT_EQ ((place.start - (place.pattern == 1 ? 4800 : 9600)) % 5550, 0);
        }
    }

    // The same hits, whatever the cut into blocks.
    const auto whole = hitsOf (bank, { 0, 2.0 }, 1.0, 60.0);
    juce::Random random (3);
    for (int cut = 0; cut < 20; ++cut)
    {
        std::vector<Timeline::Hit> pieces;
        for (double at = 1.0; at < 60.0;)
        {
            const auto end = std::min (60.0, at + (cut == 0 ? 1.0 / 48000.0 * 17.0 : random.nextDouble() * 2.0));
            for (const auto& hit : hitsOf (bank, { 0, 2.0 }, at, end))
                pieces.push_back (hit);
            at = end;
        }
        ASSERT_EQ (pieces.size(), whole.size()) << "cut " << cut;
        for (size_t i = 0; i < whole.size(); ++i)
            EXPECT_EQ (pieces[i].ppq, whole[i].ppq);
    }
}

namespace
{
    // A host's transport as a test drives it: stretches of constant tempo,
    // each from a sample and a position (a loop or a jump starts a new
    // one). Blocks of one size, cut where a stretch starts, as hosts cut
    // them at a loop's end.
    struct Stretch
    {
        juce::int64 sample;
        double ppq, bpm;
    };

    struct Played
    {
        juce::int64 sample;
        int key;
    };

    constexpr double playerRate = 48000.0;
    const auto keys = PlayerSetup::tamborixKeys;

    // What a fresh player, seeded so, plays of pattern 1 at 120 BPM in one
    // block of numSamples from the start.
    juce::MidiBuffer firstBlock (const PatternBank& bank, juce::int64 seed, int numSamples)
    {
        PatternPlayer player;
        player.prepare (playerRate);
        player.seed (seed);
        juce::MidiBuffer events;
        player.process (bank, 0, { true, 0.0, 120.0 }, numSamples, keys, events);
        return events;
    }

    std::vector<Played> play (const PatternBank& bank, const std::vector<Stretch>& stretches, juce::int64 length, int blockSize,
                              const std::function<int (juce::int64)>& selectedAt = {})
    {
        PatternPlayer player;
        player.prepare (playerRate);
        std::vector<Played> played;
        juce::MidiBuffer midi;
        for (juce::int64 at = 0; at < length;)
        {
            size_t s = 0;
            while (s + 1 < stretches.size() && stretches[s + 1].sample <= at)
                ++s;
            auto end = std::min (length, at + blockSize);
            if (s + 1 < stretches.size())
                end = std::min (end, stretches[s + 1].sample);
            const auto& stretch = stretches[s];
            const PatternPlayer::Transport transport { true, stretch.ppq + (double) (at - stretch.sample) * stretch.bpm / 60.0 / playerRate, stretch.bpm };
            midi.clear();
            player.process (bank, selectedAt ? selectedAt (at) : 0, transport, (int) (end - at), keys, midi);
            for (const auto metadata : midi)
                played.push_back ({ at + metadata.samplePosition, metadata.getMessage().getNoteNumber() });
            at = end;
        }
        return played;
    }

    // Where the steps fall by the positions alone: in each stretch, at the
    // sample nearest its position.
    std::vector<Played> expected (const PatternBank& bank, const std::vector<Stretch>& stretches, juce::int64 length)
    {
        std::vector<Played> hits;
        for (size_t s = 0; s < stretches.size(); ++s)
        {
            const auto& stretch = stretches[s];
            const auto end = s + 1 < stretches.size() ? stretches[s + 1].sample : length;
            const auto beatsPerSample = stretch.bpm / 60.0 / playerRate;
            Timeline::hitsBetween (bank, {}, stretch.ppq - 0.5 * beatsPerSample, stretch.ppq + ((double) (end - stretch.sample) - 0.5) * beatsPerSample,
                                   [&] (const Timeline::Hit& hit)
                                   {
                                       hits.push_back ({ stretch.sample + std::llround ((hit.ppq - stretch.ppq) / beatsPerSample), keys[(size_t) hit.drum] });
                                   });
        }
        return hits;
    }

    PatternBank hatsOnEveryStep (int swing)
    {
        PatternBank bank;
        auto& pattern = bank.patterns[0];
        pattern.swing = swing;
        for (int k = 0; k < 16; ++k)
            pattern.rows[2][(size_t) k] = { true, 100, 100 };
        pattern.rows[0][0] = { true, 127, 100 };
        return bank;
    }
} // namespace

// Steps placed by the host's position at 120 and 97.3 BPM, through a tempo
// change inside a bar, a loop back and a start in the middle of a bar, at
// block sizes 1, 17, 512 and 4096: each on the sample its position gives
// (within one), none doubled or lost.
TEST (PatternPlayer, EveryStepStartsOnTheSampleItsPositionGives)
{
    struct Case
    {
        const char* name;
        std::vector<Stretch> stretches;
        juce::int64 length;
    };
    const Case cases[] = {
        { "120 BPM", { { 0, 0.0, 120.0 } }, 200000 },
        { "97.3 BPM", { { 0, 0.0, 97.3 } }, 200000 },
        { "a tempo change inside a bar", { { 0, 0.0, 120.0 }, { 69632, 69632 * 2.0 / playerRate, 97.3 } }, 220000 },
        { "a loop back from beat 6 to beat 1", { { 0, 0.0, 120.0 }, { 144000, 1.0, 120.0 } }, 260000 },
        { "a start in the middle of a bar", { { 0, 2.3, 120.0 } }, 150000 },
    };
    for (const auto swing : { 50, 60 })
        for (const auto& c : cases)
        {
            const auto bank = hatsOnEveryStep (swing);
            const auto want = expected (bank, c.stretches, c.length);
            ASSERT_GT (want.size(), 20u);
            for (const auto blockSize : { 1, 17, 512, 4096 })
            {
                SCOPED_TRACE (juce::String (c.name) + ", swing " + juce::String (swing) + ", blocks of " + juce::String (blockSize));
                const auto got = play (bank, c.stretches, c.length, blockSize);
                ASSERT_EQ (got.size(), want.size());
                for (size_t i = 0; i < want.size(); ++i)
                {
                    EXPECT_LE (std::abs (got[i].sample - want[i].sample), 1) << i;
                    EXPECT_EQ (got[i].key, want[i].key) << i;
                }
            }
        }

    // 120 BPM at 48 kHz: 1/16 steps 6,000 samples apart; at 60 % swing
    // every second one 1,200 samples late (a fifth of a step).
    const auto straight = play (hatsOnEveryStep (50), { { 0, 0.0, 120.0 } }, 96000, 512);
    const auto swung = play (hatsOnEveryStep (60), { { 0, 0.0, 120.0 } }, 96000, 512);
    std::vector<juce::int64> hats, swungHats;
    for (const auto& p : straight)
        if (p.key == 42)
            hats.push_back (p.sample);
    for (const auto& p : swung)
        if (p.key == 42)
            swungHats.push_back (p.sample);
    ASSERT_EQ (hats.size(), 16u);
    ASSERT_EQ (swungHats.size(), 16u);
    for (size_t k = 0; k < 16; ++k)
    {
        EXPECT_EQ (hats[k], (juce::int64) k * 6000);
        EXPECT_EQ (swungHats[k], (juce::int64) k * 6000 + (k % 2 == 1 ? 1200 : 0));
    }
}

// A rolled step repeats evenly within its length (a 1/16 step rolled 3
// times: three 1/48 hits), each at its velocity or fading; with swing the
// repeats divide the time to the next step; the drums' repeats come in time
// order; the text keeps it ("100r3", "100@50r3f"); a step left to chance
// plays all its repeats or none.
TEST (Timeline, ARolledStepRepeatsEvenlyWithinItsLength)
{
    PatternBank bank;
    auto& p = bank.patterns[0];
    p.rows[2][0] = { true, 100, 100, 3 };
    p.rows[0][0] = { true, 90, 100, 2, true };
    p.rows[1][1] = { true, 120, 100, 4 };
    p.swing = 60; // step 2 (index 1) is 0.05 late: 0.2 to the next step

    const auto hits = hitsOf (bank, {}, 0.0, 0.5);
    struct Want
    {
        double ppq;
        int drum, velocity;
    };
    // Step 1 lasts until the swung step 2 at 0.30; step 2 until step 3 at 0.5.
    const Want want[] = {
        { 0.0, 0, 90 },
        { 0.0, 2, 100 },
        { 0.10, 2, 100 },
        { 0.15, 0, 45 },
        { 0.20, 2, 100 },
        { 0.30, 1, 120 },
        { 0.35, 1, 120 },
        { 0.40, 1, 120 },
        { 0.45, 1, 120 },
    };
    ASSERT_EQ (hits.size(), std::size (want));
    for (size_t i = 0; i < hits.size(); ++i)
    {
        EXPECT_NEAR (hits[i].ppq, want[i].ppq, 1.0e-12) << i;
        EXPECT_EQ (hits[i].drum, want[i].drum) << i;
        EXPECT_EQ (hits[i].velocity, want[i].velocity) << i;
    }
    // Straight, a 1/16 rolled 3 times is three 1/48 hits.
    auto straight = bank;
    straight.patterns[0].swing = 50;
    const auto straightHits = hitsOf (straight, {}, 0.0, 0.25);
    std::vector<double> hats;
    for (const auto& hit : straightHits)
        if (hit.drum == 2)
            hats.push_back (hit.ppq);
    ASSERT_EQ (hats.size(), 3u);
    EXPECT_NEAR (hats[1], 1.0 / 12.0, 1.0e-12);
    EXPECT_NEAR (hats[2], 2.0 / 12.0, 1.0e-12);
    EXPECT_EQ ((PatternStep { true, 100, 100, 3, true }).velocityOfRepeat (1), 67);
    EXPECT_EQ ((PatternStep { true, 100, 100, 3, true }).velocityOfRepeat (2), 33);

    // Cut into pieces, the same hits.
    std::vector<Timeline::Hit> pieces;
    for (double at = 0.0; at < 0.5; at += 0.01)
        for (const auto& hit : hitsOf (bank, {}, at, std::min (0.5, at + 0.01)))
            pieces.push_back (hit);
    ASSERT_EQ (pieces.size(), hits.size());
    for (size_t i = 0; i < hits.size(); ++i)
        EXPECT_EQ (pieces[i].ppq, hits[i].ppq);

    // The text.
    auto xml = bank.toXml();
    const auto text = xml->toString();
    EXPECT_TRUE (text.contains ("\"90r2f . . .")) << text;
    EXPECT_TRUE (text.contains ("\"100r3 . . .")) << text;
    EXPECT_TRUE (text.contains ("\". 120r4 . .")) << text;
    const auto back = PatternBank::fromXml (*xml);
    ASSERT_TRUE (back);
    EXPECT_EQ (*back, bank);
    juce::StringArray problems;
    auto odd = juce::parseXML ("<Patterns><Pattern number=\"1\" length=\"4\" step=\"1/16\" swing=\"50\" next=\"1\">"
                               "<Row drum=\"kick\" steps=\"100@50r3f 100r5 100rf 100\"/></Pattern></Patterns>");
    const auto read = PatternBank::fromXml (*odd, &problems);
    ASSERT_TRUE (read);
    EXPECT_EQ (read->patterns[0].rows[0][0], (PatternStep { true, 100, 50, 3, true }));
    EXPECT_EQ (problems.size(), 2) << problems.joinIntoString ("; ");

    // Left to chance, a roll plays whole or not at all, about half the time.
    PatternBank chancy;
    chancy.patterns[0].rows[2][0] = { true, 100, 50, 4 };
    int whole = 0;
    for (juce::int64 seed = 1; seed <= 200; ++seed)
    {
        const auto played = firstBlock (chancy, seed, 5999).getNumEvents(); // the first step, all four repeats
        EXPECT_TRUE (played == 0 || played == 4) << "seed " << seed << ": " << played;
        whole += played == 4 ? 1 : 0;
    }
    EXPECT_GT (whole, 70);
    EXPECT_LT (whole, 130);
}

// A pattern chosen by the parameter or by a note takes over where the
// playing one ends; a chain plays its patterns in order; a chance of 30 %
// plays three steps in ten, the same ones for the same seed.
TEST (PatternPlayer, ChangesWaitForThePatternsEndChainsPlayInOrderAndChanceIsSeeded)
{
    PatternBank bank;
    for (int i = 0; i < 4; ++i)
    {
        auto& pattern = bank.patterns[(size_t) i];
        pattern.length = 8 + 4 * i; // 2, 3, 4 and 5 beats
        pattern.rows[(size_t) i][0] = { true, 100, 100 };
    }
    const auto beat = (juce::int64) (playerRate / 2.0); // at 120 BPM

    // The parameter moves to pattern 2 a beat into pattern 1: pattern 1
    // ends at beat 2, pattern 2's kick... its snare plays from there.
    const auto byParameter = play (bank, { { 0, 0.0, 120.0 } }, 12 * beat, 512, [&] (juce::int64 at)
                                   {
                                       return at >= beat ? 1 : 0;
                                   });
    ASSERT_GE (byParameter.size(), 3u);
    EXPECT_EQ (byParameter[0].sample, 0);
    EXPECT_EQ (byParameter[0].key, 36);
    EXPECT_EQ (byParameter[1].sample, 2 * beat);
    EXPECT_EQ (byParameter[1].key, 38);
    EXPECT_EQ (byParameter[2].sample, 5 * beat);

    // A chain 1, 3, 4, 1...: kick at 0, hat at 2, wood at 6, kick at 11.
    bank.patterns[0].next = 2;
    bank.patterns[2].next = 3;
    bank.patterns[3].next = 0;
    const auto chained = play (bank, { { 0, 0.0, 120.0 } }, 12 * beat, 4096);
    ASSERT_EQ (chained.size(), 4u);
    const Played chain[] = { { 0, 36 }, { 2 * beat, 42 }, { 6 * beat, 43 }, { 11 * beat, 36 } };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (chained[i].sample, chain[i].sample);
        EXPECT_EQ (chained[i].key, chain[i].key);
    }

    // A note chooses pattern 2 (the second of the octave) a beat in.
    PatternPlayer player;
    player.prepare (playerRate);
    juce::MidiBuffer midi;
    std::vector<Played> byNote;
    for (juce::int64 at = 0; at < 6 * beat; at += 512)
    {
        if (at == 512 * 50)
            player.choose (1);
        midi.clear();
        player.process (bank, 0, { true, (double) at / beat, 120.0 }, 512, keys, midi);
        for (const auto metadata : midi)
            byNote.push_back ({ at + metadata.samplePosition, metadata.getMessage().getNoteNumber() });
    }
    ASSERT_GE (byNote.size(), 2u);
    EXPECT_EQ (byNote[1].sample, 2 * beat);
    EXPECT_EQ (byNote[1].key, 38);

    // Chance: 10,000 steps at 30 %.
    PatternBank chancy;
    for (int k = 0; k < 16; ++k)
        chancy.patterns[0].rows[1][(size_t) k] = { true, 100, 30 };
    auto playWithSeed = [&] (juce::int64 seed)
    {
        PatternPlayer p;
        p.prepare (playerRate);
        p.seed (seed);
        std::vector<juce::int64> steps;
        juce::MidiBuffer events;
        const auto blocks = 10000 * 6000 / 4096 + 1;
        for (juce::int64 b = 0; b < blocks; ++b)
        {
            events.clear();
            p.process (chancy, 0, { true, (double) (b * 4096) / beat, 120.0 }, 4096, keys, events);
            for (const auto metadata : events)
                steps.push_back (b * 4096 + metadata.samplePosition);
        }
        return steps;
    };
    const auto first = playWithSeed (7);
    EXPECT_NEAR ((double) first.size() / 10000.0, 0.30, 0.01);
    EXPECT_EQ (playWithSeed (7), first);
    EXPECT_NE (playWithSeed (8), first);

    // The first draw is a draw too: a 10 % step on the first step plays for
    // about one seed in ten, as a person who renders with --seed 1, 2, 3...
    // hears it (JUCE's generator, seeded with a small number, draws 0
    // first).
    PatternBank once;
    once.patterns[0].rows[2][0] = { true, 100, 10 };
    int played = 0;
    for (juce::int64 seed = 1; seed <= 200; ++seed)
    {
        played += firstBlock (once, seed, 512).isEmpty() ? 0 : 1;
    }
    EXPECT_GE (played, 8);
    EXPECT_LE (played, 35);

    // Over seeds 1 to 1,000, every chance step of the glitch groove (14:
    // chances from 10 to 90 %, the first step among them) plays in a share
    // near its chance: within three standard deviations of 1,000 fair
    // draws (3 points at 10 %, 4.7 at 50 %; 3 points at 50 % would be 1.9,
    // which a fair generator misses for one step in 17).
    PatternBank glitch;
    glitch.patterns[0] = PatternBank::factory().patterns[13];
    auto& groove = glitch.patterns[0];
    groove.rows[2][0].chance = 10; // the first step left to chance too
    groove.next = -1;
    const auto roundSamples = (int) std::llround ((double) groove.lengthTicks() / (double) Pattern::ticksPerBeat * playerRate / 2.0);
    std::map<std::pair<int, int>, int> plays; // (drum, sample) -> seeds it played in
    for (juce::int64 seed = 1; seed <= 1000; ++seed)
    {
        for (const auto metadata : firstBlock (glitch, seed, roundSamples - 1))
            ++plays[std::make_pair ((int) (std::find (keys.begin(), keys.end(), metadata.getMessage().getNoteNumber()) - keys.begin()), metadata.samplePosition)];
    }
    int chanceSteps = 0;
    for (int drum = 0; drum < Pattern::numDrums; ++drum)
        for (int k = 0; k < groove.length; ++k)
            if (const auto& step = groove.rows[(size_t) drum][(size_t) k]; step.on && step.chance < 100)
            {
                ++chanceSteps;
                const auto sample = (int) std::llround ((double) groove.stepStartTicks (k) / (double) Pattern::ticksPerBeat * playerRate / 2.0);
                const auto p = step.chance / 100.0;
                EXPECT_NEAR (plays[std::make_pair (drum, sample)] / 10.0, step.chance, 300.0 * std::sqrt (p * (1.0 - p) / 1000.0)) << "drum " << drum << " step " << k + 1;
            }
    EXPECT_GE (chanceSteps, 8);
}

namespace
{
    // A host's play head that the test moves block by block.
    struct TestPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (playing);
            info.setPpqPosition (ppq);
            info.setBpm (bpm);
            return info;
        }
        bool playing = true;
        double ppq = 0.0, bpm = 120.0;
    };

    std::unique_ptr<TamborixAudioProcessor> sequencedProcessor (const PatternBank& bank)
    {
        auto processor = RenderHelpers::makeProcessor();
        processor->getSequencer().getPatterns().set (bank);
        RenderHelpers::setParameter (*processor, "PATTERN_PLAY", 1.0f);
        RenderHelpers::setParameter (*processor, "KICK_DECAY", 0.05f);
        return processor;
    }

} // namespace

// Through the processor, against the same processor playing MIDI notes:
// a step plays its drum exactly as a note on its sample does. The internal
// clock at 120 BPM puts 1/16 steps 6,000 samples apart at 48 kHz; the host's
// transport, once it plays, leads, from its position; stopped, no new step
// plays and the last one rings out. Nothing allocates on the audio thread
// meanwhile, a bank published between blocks included.
TEST (Sequencer, StepsPlayAsNotesOnTheirSamplesFromEitherClockWithoutAllocating)
{
    PatternBank bank;
    for (int k = 0; k < 16; ++k)
        bank.patterns[0].rows[0][(size_t) k] = { true, 127, 100 };
    bank.patterns[0].rows[2][3] = { true, 80, 100 };
    for (int k = 1; k < 16; k += 4)
        bank.patterns[0].rows[3][(size_t) k] = { true, 100, 100 };

    // The notes as an exported file holds them: each note ends where the
    // next of its key starts (the note-off first), which sounds as the
    // plug-in's steps do, a wood block's ring and all.
    auto notesAt = [] (const std::vector<double>& samples, double step)
    {
        std::vector<RenderHelpers::Event> events;
        for (size_t k = 0; k < samples.size(); ++k)
        {
            const auto at = (int) std::llround (samples[k]);
            if (k > 0)
                events.push_back ({ at, juce::MidiMessage::noteOff (10, 36) });
            events.push_back ({ at, juce::MidiMessage::noteOn (10, 36, (juce::uint8) 127) });
            if (k % 16 == 3)
                events.push_back ({ (int) std::llround (samples[k - 3] + 3 * step), juce::MidiMessage::noteOn (10, 42, (juce::uint8) 80) });
            if (k % 4 == 1)
            {
                if (k > 1)
                    events.push_back ({ at, juce::MidiMessage::noteOff (10, 43) });
                events.push_back ({ at, juce::MidiMessage::noteOn (10, 43, (juce::uint8) 100) });
            }
        }
        std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b)
                          {
                              return a.sample < b.sample;
                          });
        return events;
    };
    // A flood of the host's notes that no drum plays, in every tenth block.
    auto flood = [] (int block, juce::MidiBuffer& midi)
    {
        if (block % 10 == 5)
            for (int i = 0; i < 2000; ++i)
                midi.addEvent (juce::MidiMessage::noteOn (1, 100 + i % 28, (juce::uint8) 90), i % 512);
    };
    auto reference = [&] (const std::vector<double>& samples, double step, int length, bool flooded)
    {
        auto plain = RenderHelpers::makeProcessor();
        RenderHelpers::setParameter (*plain, "KICK_DECAY", 0.05f);
        auto events = notesAt (samples, step);
        // The same events split the drums' blocks at the same samples.
        for (int block = 0; flooded && block * 512 < length; ++block)
        {
            juce::MidiBuffer notes;
            flood (block, notes);
            for (const auto m : notes)
                events.push_back ({ block * 512 + m.samplePosition, m.getMessage() });
        }
        std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b)
                          {
                              return a.sample < b.sample;
                          });
        return RenderHelpers::render (*plain, 48000.0, 512, length, events);
    };

    auto processor = sequencedProcessor (bank);
    processor->getSequencer().setInternalPlaying (true);
    const auto internal = RenderHelpers::render (*processor, 48000.0, 512, 6000 * 32, {});
    std::vector<double> grid;
    for (int k = 0; k < 32; ++k)
        grid.push_back (k * 6000.0);
    EXPECT_TRUE (internal.channels == reference (grid, 6000.0, 6000 * 32, false).channels);

    // The host's transport from position 8 (bar 3), at 97.3 BPM.
    processor = sequencedProcessor (bank);
    TestPlayHead head;
    head.ppq = 8.0;
    head.bpm = 97.3;
    processor->setPlayHead (&head);
    processor->setRateAndBufferSizeDetails (48000.0, 512);
    processor->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (1 << 16);
    std::vector<float> out;
    std::size_t allocated = 0;
    const auto step = 0.25 * 60.0 / 97.3 * 48000.0;
    for (int block = 0; block < 300; ++block)
    {
        if (block == 100)
            processor->getSequencer().getPatterns().set (PatternBank (bank)); // a new snapshot, as an edit publishes
        if (block * 512 > (int) (15 * step))
            head.playing = false;
        midi.clear();
        flood (block, midi);
        ScopedAllocationCounter counter;
        processor->processBlock (buffer, midi);
        allocated += counter.count();
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
        head.ppq += 512 * head.bpm / 60.0 / 48000.0;
    }
    processor->setPlayHead (nullptr);
    EXPECT_EQ (allocated, 0u);

    // Sixteen steps played, the last rang out, none came after the stop.
    std::vector<double> hostGrid;
    for (int k = 0; k < 16; ++k)
        hostGrid.push_back (k * step);
    const auto expected = reference (hostGrid, step, 300 * 512, true);
    EXPECT_TRUE (out == expected[0]);
}

// The bank, the tempo and the pattern notes travel in the state, each only
// when not its default; an old state gets the factory bank with the
// sequencer off. Kits and A/B leave the sequencer's parameters alone.
TEST (Sequencer, TheBankTravelsInTheStateAndKitsAndSoundsLeaveItAlone)
{
    auto processor = RenderHelpers::makeProcessor();
    juce::MemoryBlock plain;
    processor->getStateInformation (plain);
    const auto plainText = StateChecks::textOfStateBlock (plain.getData(), (int) plain.getSize()).value_or ("");
    EXPECT_FALSE (plainText.contains (PatternBank::tag));
    EXPECT_FALSE (plainText.contains (StepSequencer::tempoProperty));

    auto bank = PatternBank::factory();
    bank.patterns[6].rows[3][5] = { true, 33, 44 };
    bank.patterns[6].next = 2;
    processor->getSequencer().getPatterns().set (bank);
    processor->getSequencer().setTempo (97.5);
    processor->getSequencer().setFirstPatternNote (60);
    RenderHelpers::setParameter (*processor, "PATTERN_PLAY", 1.0f);
    RenderHelpers::setParameter (*processor, "PATTERN", 7.0f);
    juce::MemoryBlock state;
    processor->getStateInformation (state);

    auto restored = RenderHelpers::makeProcessor();
    restored->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (restored->getSequencer().getPatterns().get() == bank);
    EXPECT_DOUBLE_EQ (restored->getSequencer().getTempo(), 97.5);
    EXPECT_EQ (restored->getSequencer().getFirstPatternNote(), 60);
    EXPECT_FLOAT_EQ (restored->getApvts().getRawParameterValue ("PATTERN")->load(), 7.0f);

    // A kit, a switch to B and back, a roll: the sequencer plays on as it was.
    auto& tree = restored->getApvts();
    Kits::apply (Kits::factoryKits (tree)[3], tree);
    restored->getSounds().switchTo (SoundSlots::Slot::b);
    restored->getSounds().switchTo (SoundSlots::Slot::a);
    restored->getRolls().roll (Rolls::Scope::kit, 5);
    EXPECT_FLOAT_EQ (tree.getRawParameterValue ("PATTERN_PLAY")->load(), 1.0f);
    EXPECT_FLOAT_EQ (tree.getRawParameterValue ("PATTERN")->load(), 7.0f);
    EXPECT_FALSE (Kits::toText ("Mine", {}, tree).contains ("PATTERN"));

    // The state from before the sequencer.
    restored->setStateInformation (plain.getData(), (int) plain.getSize());
    EXPECT_TRUE (restored->getSequencer().getPatterns().get() == PatternBank::factory());
    EXPECT_DOUBLE_EQ (restored->getSequencer().getTempo(), StepSequencer::defaultTempo);
    EXPECT_FLOAT_EQ (tree.getRawParameterValue ("PATTERN_PLAY")->load(), 0.0f);
}

// Notes in the pattern octave choose patterns and play no drum; a drum whose
// key lies in the octave keeps it.
TEST (Sequencer, PatternNotesChooseAndPlayNothingButADrumsOwnKeyStillPlays)
{
    PatternBank bank;
    bank.patterns[0].rows[0][0] = { true, 127, 100 };
    bank.patterns[1].rows[1][0] = { true, 127, 100 };
    auto processor = sequencedProcessor (bank);
    processor->getSetup().setKey (3, 75); // the wood block on the fourth pattern note
    processor->getSequencer().setInternalPlaying (true);

    // 73 chooses pattern 2 for the next round (the snare at beat 4); 75 plays the wood block.
    const auto played = RenderHelpers::render (*processor, 48000.0, 512, 6000 * 24,
                                               { RenderHelpers::noteOn (3000, 73), RenderHelpers::noteOn (3100, 75) });
    const auto hits = [&] (size_t drum)
    {
        return processor->getHitSignal (drum).count.load();
    };
    EXPECT_EQ (hits (0), 1u);
    EXPECT_EQ (hits (1), 1u);
    EXPECT_EQ (hits (3), 1u);
    EXPECT_EQ (hits (2), 0u);
}

// Every bank the plug-in writes reads back as it was, an empty one too
// (a file that names no pattern at all is refused as no bank).
TEST (PatternFiles, EveryBankWrittenReadsBackAsItWas)
{
    const juce::TemporaryFile file (".tamborixpatterns");
    PatternBank empty;
    for (auto& pattern : empty.patterns)
        pattern = Pattern {};
    for (const auto* bank : std::initializer_list<const PatternBank*> { &PatternBank::factory(), &empty })
    {
        ASSERT_TRUE (PatternFiles::write (*bank, file.getFile()).wasOk());
        const auto read = PatternFiles::read (file.getFile());
        ASSERT_TRUE (std::holds_alternative<PatternBank> (read)) << std::get<juce::String> (read);
        EXPECT_TRUE (std::get<PatternBank> (read) == *bank);
    }
}
