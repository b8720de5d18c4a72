#include "Sequencer/PatternStore.h"

#include <mutex>

PatternStore::PatternStore() { set (PatternBank::factory()); }

PatternStore::~PatternStore() = default;

PatternBank PatternStore::get() const
{
    const std::lock_guard<std::mutex> held (lock);
    return *newest.load();
}

void PatternStore::set (const PatternBank& bank)
{
    const std::lock_guard<std::mutex> held (lock);
    banks.push_back (std::make_unique<PatternBank> (bank));
    newest.store (banks.back().get());
    freeUnused();
}

const PatternBank& PatternStore::acquire() noexcept
{
    // Marked in use before it is read: a bank the message thread sees in
    // use is never freed, and one it freed was replaced as the newest
    // before this looked again.
    auto* bank = newest.load();
    for (;;)
    {
        inUse.store (bank);
        auto* now = newest.load();
        if (now == bank)
            return *bank;
        bank = now;
    }
}

void PatternStore::freeUnused()
{
    const auto* current = newest.load();
    const auto* used = inUse.load();
    banks.erase (std::remove_if (banks.begin(), banks.end(), [&] (const std::unique_ptr<PatternBank>& b)
                                 {
                                     return b.get() != current && b.get() != used;
                                 }),
                 banks.end());
}
