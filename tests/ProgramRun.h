#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

// Runs one of our programs as a person would and collects what it printed,
// and a folder of a test's own for the files it reads and writes.
namespace ProgramRun
{
    struct Run
    {
        int exitCode;
        juce::String output; // standard output and standard error together
    };

    // The program with its arguments, from workingFolder when given (a
    // program that should write nothing is run from a folder of the test's
    // own: ChildProcess starts in this process's folder).
    inline Run run (const juce::String& program, const juce::StringArray& arguments, const juce::File& workingFolder = {})
    {
        juce::StringArray command { program };
        command.addArray (arguments);

        const auto previous = juce::File::getCurrentWorkingDirectory();
        if (workingFolder != juce::File())
            workingFolder.setAsCurrentWorkingDirectory();
        juce::ChildProcess process;
        const auto started = process.start (command);
        previous.setAsCurrentWorkingDirectory();
        if (! started)
            return { -1, "could not start " + program };

        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (120000);
        return { (int) process.getExitCode(), output };
    }
} // namespace ProgramRun

// A fixture whose folder is made for each test and removed afterwards.
class ScratchFolderTest : public ::testing::Test
{
protected:
    juce::TemporaryFile folderFile;
    juce::File folder = folderFile.getFile();

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::String path (const char* name) const { return folder.getChildFile (name).getFullPathName(); }
};
