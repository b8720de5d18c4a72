#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

// The files one run of a tool writes. Before any work, checkPaths refuses
// an output that would replace an input or another output, or that names a
// folder; then each output is written to a temporary file beside its target
// and moved into place by commit, once every one of them is complete. A run
// that fails before commit leaves no new file and changes no existing one.
class OutputFiles
{
public:
    struct Named
    {
        juce::String what; // "the WAV file (-o)", "the MIDI file", ...
        juce::File file;
    };

    // Why these outputs cannot be written, or empty. Paths are compared as
    // the system resolves them (symbolic links, "." and ".." followed, hard
    // links by their inode), so two spellings of one file clash.
    static juce::String checkPaths (const std::vector<Named>& outputs, const std::vector<Named>& inputs);

    // Only the clashes: an output that is a folder, an input or another
    // output (for files whose folder is yet to be made).
    static juce::String checkClashes (const std::vector<Named>& outputs, const std::vector<Named>& inputs);

    // True when both name the same file, as checkPaths compares them.
    static bool sameFile (const juce::File& a, const juce::File& b);

    // "cannot write SHOWNAS: REASON" for a failed write into file, where the
    // reason is the system's for the failed stream (a full disk says "No
    // space left on device"), or, when a write was cut short without one,
    // the state of file's disk. shownAs is the file the user asked for, where
    // file is a temporary one.
    static juce::String writeFailure (const juce::File& file, const juce::File& shownAs, const juce::FileOutputStream* stream);

    // Writes data into file, replacing what it held. Returns writeFailure's
    // message, or empty.
    static juce::String writeData (const juce::File& file, const void* data, size_t size, const juce::File& shownAs);

    // Every temporary file not yet moved into place is deleted with it.
    OutputFiles() = default;

    // A temporary file beside target to write it into; moved onto target by
    // commit.
    juce::File temporaryFor (const juce::File& target);

    // Moves every temporary file onto its target, in the order they were
    // asked for. Returns an error message, or empty.
    juce::String commit();

private:
    std::vector<std::unique_ptr<juce::TemporaryFile>> files;

    JUCE_DECLARE_NON_COPYABLE (OutputFiles)
};
