/*
 * Gives each signal its own noise generator, seeded randomly or, once seedNewSignals has run, from
 * a shared atomic counter that moves on by one per signal built.
 */
#include "Util/FM/FMSignal.h"

#include <atomic>
#include <iostream>

namespace
{
    std::atomic<bool> seeded { false };
    std::atomic<juce::uint64> nextSeed { 0 };
} // namespace

juce::int64 FMSignal::spreadSeed (juce::int64 seed) noexcept
{
    // Unsigned arithmetic, so that overflow wraps; the added constant keeps seed 0 from staying 0
    // through the steps below.
    auto x = static_cast<juce::uint64> (seed) + 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return static_cast<juce::int64> (x ^ (x >> 31));
}

juce::Random* FMSignal::makeGenerator()
{
    if (seeded.load())
        return new juce::Random (spreadSeed (static_cast<juce::int64> (nextSeed.fetch_add (1))));

    return new juce::Random();
}

void FMSignal::seedNewSignals (juce::int64 seed) noexcept
{
    // Multiplying by 2^32 leaves room for the count: seed 1 starts at 4294967296, seed 2 at
    // 8589934592. The start is stored before the flag, so a thread that sees the flag set by this
    // call also sees the new start.
    nextSeed = static_cast<juce::uint64> (seed) * 0x100000000ull;
    seeded = true;
}

void FMSignal::unseedNewSignals() noexcept { seeded = false; }

FMSignal::FMSignal()
    : random (makeGenerator())
{
    std::cout << "New FMSignal" << std::endl;
}

FMSignal::FMSignal (FMSignal& other)
    : function (other.function)
    , random (makeGenerator())
{
    std::cout << "Copy FM Signal" << std::endl;
}

FMSignal& FMSignal::operator= (const FMSignal& other)
{
    // Only the waveform is taken over; the target's own generator carries on from where it was.
    function = other.function;
    std::cout << "Assign FM Signal" << std::endl;
    return *this;
}

FMSignal::~FMSignal()
{
    delete random;
    std::cout << "Delete FM Signal" << std::endl;
}
