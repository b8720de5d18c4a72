// Guards the patterns and where their steps fall: the factory grooves, the
// bank's text in a state (kept whole, repaired where broken), and steps
// placed from a position alone, through chains, swing and any cut of time
// into blocks, none doubled or skipped.
#include <gtest/gtest.h>

#include <set>

#include "Sequencer/Timeline.h"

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
    for (const auto* bank : std::initializer_list<const PatternBank*> { &factory, &edited })
    {
        const auto xml = bank->toXml();
        const auto back = PatternBank::fromXml (*juce::parseXML (xml->toString()));
        ASSERT_TRUE (back.has_value());
        EXPECT_TRUE (*back == *bank);
    }
    EXPECT_EQ (edited.toXml()->getNumChildElements(), 15);
    EXPECT_FALSE (PatternBank::fromXml (juce::XmlElement ("Parameters")).has_value());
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
                                     "<Pattern number=\"17\" length=\"4\"/><Pattern number=\"-2\"/><Pattern number=\"2\" length=\"0\" swing=\"-5\" next=\"2\"/>"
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
