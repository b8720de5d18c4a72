#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#if TAMBORIX_TEST_WINDOWS
void createWindowManagerAtoms();
#endif

// JUCE needs its message manager for parameters, editors and plug-in hosting.
int main (int argc, char** argv)
{
#if TAMBORIX_TEST_WINDOWS
    createWindowManagerAtoms(); // before JUCE opens the display
#endif
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
