#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// While it lives, an environment variable holds a value of the test's own;
// it is put back as it was when it goes, also when a test stops early at a
// failed assertion.
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* variableName, const juce::String& value)
        : name (variableName)
        , previous (std::getenv (variableName) != nullptr ? std::optional<juce::String> (std::getenv (variableName)) : std::nullopt)
    {
        setenv (name, value.toRawUTF8(), 1);
    }

    ~ScopedEnvironment()
    {
        if (previous)
            setenv (name, previous->toRawUTF8(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    std::optional<juce::String> previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedEnvironment)
};

// While it lives, XDG_DATA_HOME names a folder of the test's own, so user
// kits are read from it and saved into it.
class ScopedDataHome
{
public:
    explicit ScopedDataHome (const juce::File& home)
        : folder (home)
    {
    }

    // Where the plug-in looks for user kits while this lives.
    juce::File userKitFolder() const { return folder.getChildFile ("Tamborix/Kits"); }

private:
    juce::File folder;
    ScopedEnvironment dataHome { "XDG_DATA_HOME", folder.getFullPathName() };

    JUCE_DECLARE_NON_COPYABLE (ScopedDataHome)
};
