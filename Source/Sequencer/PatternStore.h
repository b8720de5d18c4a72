#pragma once

#include "Sequencer/Pattern.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// The bank of patterns, edited on the message thread and played on the
// audio thread. Each edit publishes a whole new bank, never changed after;
// the audio thread takes the newest at the start of a block and marks it in
// use, and a bank is freed on the message thread once it is neither the
// newest nor in use. The audio thread takes no lock and frees nothing.
class PatternStore
{
public:
    PatternStore();
    ~PatternStore();

    // A copy of the bank as it is now. Message thread, or wherever the
    // host saves state.
    PatternBank get() const;

    // Publishes a new bank. Message thread, or wherever the host restores
    // state.
    void set (const PatternBank& bank);

    // The newest bank, valid until the audio thread's next call. Audio
    // thread only: no lock, no allocation.
    const PatternBank& acquire() noexcept;

private:
    void freeUnused();

    std::atomic<const PatternBank*> newest { nullptr };
    std::atomic<const PatternBank*> inUse { nullptr };

    // Every bank published and not yet freed (message side).
    mutable std::mutex lock;
    std::vector<std::unique_ptr<PatternBank>> banks;

    JUCE_DECLARE_NON_COPYABLE (PatternStore)
};
