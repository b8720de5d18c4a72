#pragma once

#include "Sequencer/Timeline.h"

#include <array>

// Steps played a little off the grid on purpose: each step of each drum of
// a pattern whose humanise amounts are set is moved in time by up to
// humaniseTime ms either way and its velocity by up to humaniseVelocity
// percent, drawn as the players draw them, in the order the steps come
// (the repeats of a rolled step move together, as one hand plays them).
// Each draw is the difference of two uniform ones: small moves are likelier
// than large ones, and early as likely as late. A pattern with neither
// amount set draws nothing, so the draws of the others, and everything
// about a bank without humanise, stay as they were.
class Humanise
{
public:
    struct Played
    {
        juce::int64 ticks = 0; // how far the hit moves, in the pattern's ticks (negative: early)
        int velocity = 0;      // 1 to 127
    };

    // The hit as it plays at bpm: its move in whole ticks, rounded towards
    // the grid (so never more than the time set), and its velocity.
    Played apply (const Timeline::Hit& hit, const Pattern& pattern, double bpm, juce::Random& random);

    // What a player's seed is mixed with for its humanising generator, so
    // that it draws a stream apart from the chances'.
    static constexpr juce::int64 seedStream = 0x48756d616e697365;

    // How far ahead of the grid any pattern of the bank may play, in ms.
    static int leadMs (const PatternBank& bank);

private:
    struct Drawn
    {
        double stepPpq = -1.0;
        float time = 0.0f, velocity = 0.0f; // each -1 to 1
    };
    std::array<Drawn, Pattern::numDrums> drawn {};
};
