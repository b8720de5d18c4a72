#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// While it lives, XDG_DATA_HOME names a folder of the test's own, so user
// kits are read from it and saved into it. The variable is put back as it
// was when it goes, also when a test stops early at a failed assertion.
class ScopedDataHome
{
public:
    explicit ScopedDataHome (const juce::File& home)
        : folder (home)
    {
        setenv ("XDG_DATA_HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedDataHome()
    {
        if (previous.isEmpty())
            unsetenv ("XDG_DATA_HOME");
        else
            setenv ("XDG_DATA_HOME", previous.toRawUTF8(), 1);
    }

    // Where the plug-in looks for user kits while this lives.
    juce::File userKitFolder() const { return folder.getChildFile ("Tamborix/Kits"); }

private:
    juce::String previous = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (ScopedDataHome)
};
