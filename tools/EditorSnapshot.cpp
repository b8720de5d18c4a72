// Pictures of the plug-in's editor, from its real components:
//   TamborixEditorSnapshot OUT.png
//       draws the editor at its default size into a PNG, with no display;
//   TamborixEditorSnapshot --window WIDTH OUT.png
//       opens the editor in a real window WIDTH pixels wide (its height is
//       3/5 of that) on the display in DISPLAY, hovers the kick's Decay knob
//       so that it shows its value, hits the snare so that its light is lit
//       and locks it (its Lock button lit),
//       and saves the window's pixels as the X server shows them (xwd,
//       xwdtopnm and pnmtopng must be on the PATH);
//   TamborixEditorSnapshot --window WIDTH --patterns OUT.png
//       the same window on its patterns' page: pattern 12 shown, playing on
//       the internal clock, its light on the seventh step.
#include "PluginEditor.h"
#include "ProgramInfo.h"

#include <iostream>
#include <sstream>

#if TAMBORIX_WINDOW_MANAGER_ATOMS
void createWindowManagerAtoms(); // tests/WindowManagerAtoms.cpp
#endif

namespace
{
    int writeSnapshot (juce::AudioProcessorEditor& editor, const juce::File& file)
    {
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        if (! out.openedOk() || ! png.writeImageToStream (image, out))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        return 0;
    }

    // Pattern 12 (its steps have velocities, chances and swing) played on the
    // internal clock to its seventh step, and shown.
    void playPatterns (TamborixAudioProcessor& processor, TamborixAudioProcessorEditor& editor)
    {
        auto& pattern = *processor.getApvts().getParameter (SequencerParameters::patternId);
        pattern.setValueNotifyingHost (pattern.convertTo0to1 (12.0f));
        processor.getApvts().getParameter (SequencerParameters::playId)->setValueNotifyingHost (1.0f);
        processor.getSequencer().setInternalPlaying (true);
        juce::AudioBuffer<float> audio (2, 512);
        juce::MidiBuffer midi;
        for (int samples = 0; samples < 6 * 6000 + 3000; samples += 512)
        {
            midi.clear();
            processor.processBlock (audio, midi);
        }
        editor.showPage (TamborixAudioProcessorEditor::Page::patterns);
        editor.refreshLights();
    }

    using Page = TamborixAudioProcessorEditor::Page;

    int writeWindow (TamborixAudioProcessor& processor, juce::AudioProcessorEditor& editor, int width, Page page, const juce::File& file)
    {
        if (std::getenv ("DISPLAY") == nullptr)
        {
            std::cerr << "--window needs a display (run it under scripts/with-display.sh)\n";
            return 2;
        }

        // A plain window, as the standalone app makes: JUCE's other styles
        // set window-manager properties that a bare Xvfb does not have.
        editor.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor.setVisible (true);
        editor.setSize (width, TamborixAudioProcessorEditor::heightForWidth (width));
        auto* peer = editor.getPeer();
        if (peer == nullptr)
        {
            std::cerr << "no window could be opened\n";
            return 1;
        }

        int result = 1;
        const auto scale = (float) width / 1000.0f;
        juce::Timer::callAfterDelay (800, [&]
                                     {
                                         // The kick's Decay knob is the third, its centre at (187, 90), under the top bar.
                                         peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 187.0f * scale, 90.0f * scale }, {},
                                                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                                                 juce::Time::currentTimeMillis());
                                         processor.triggerSnare (1.0f);
                                         // The snare locked, as a person keeps it out of a kit roll.
                                         processor.getRolls().setLocked (1, true);
                                         auto& tamborixEditor = dynamic_cast<TamborixAudioProcessorEditor&> (editor);
                                         if (page == Page::patterns)
                                             playPatterns (processor, tamborixEditor);
                                         if (page == Page::moreSounds)
                                         {
                                             // The mid tom hit, its strip's light lit.
                                             tamborixEditor.showPage (page);
                                             processor.trigger (PlayerSetup::firstKeyOf (PlayerSetup::tomDrum) + 1, 1.0f);
                                             tamborixEditor.refreshLights();
                                         }
                                     });
        juce::Timer::callAfterDelay (870, [&]
                                     {
                                         const auto window = juce::String ((juce::pointer_sized_uint) peer->getNativeHandle());
                                         juce::ChildProcess capture;
                                         const auto command = "xwd -silent -id " + window + " | xwdtopnm 2>/dev/null | pnmtopng > '" + file.getFullPathName() + "'";
                                         if (capture.start (juce::StringArray { "sh", "-c", command }) && capture.waitForProcessToFinish (20000) && capture.getExitCode() == 0)
                                             result = 0;
                                         else
                                             std::cerr << "cannot capture the window into " << file.getFullPathName() << "\n";
                                         juce::MessageManager::getInstance()->stopDispatchLoop();
                                     });
        juce::MessageManager::getInstance()->runDispatchLoop();
        editor.removeFromDesktop();
        return result;
    }
} // namespace

int main (int argc, char** argv)
{
    const char* usage = "usage: TamborixEditorSnapshot [--window WIDTH [--patterns|--more]] OUTPUT.png\n"
                        "Draws the editor into OUTPUT.png: off screen at 1000 x 640, or with --window\n"
                        "from a real window WIDTH pixels wide (750 to 2000), hovered and hit; with\n"
                        "--patterns, its patterns' page with a pattern playing; with --more, the page\n"
                        "of the clap, open hat, toms and cymbal, a tom hit.\n";
    if (const auto answered = answerHelpOrVersion (argc, argv, "TamborixEditorSnapshot", usage))
        return *answered;

    const auto window = (argc == 4 || argc == 5) && juce::String (argv[1]) == "--window";
    const auto pageOption = argc == 5 ? juce::String (argv[3]) : juce::String();
    const auto page = pageOption == "--patterns" ? Page::patterns : pageOption == "--more" ? Page::moreSounds
                                                                                           : Page::sounds;
    if ((argc != 2 && ! window) || (argc == 5 && page == Page::sounds) || juce::String (argv[argc - 1]).startsWith ("-"))
    {
        std::cerr << usage;
        return 2;
    }
    const auto width = window ? juce::String (argv[2]).getIntValue() : TamborixAudioProcessor::defaultEditorWidth;
    if (width < TamborixAudioProcessor::smallestEditorWidth || width > TamborixAudioProcessor::largestEditorWidth)
    {
        std::cerr << "the width must be from 750 to 2000\n";
        return 2;
    }

#if TAMBORIX_WINDOW_MANAGER_ATOMS
    if (window)
        createWindowManagerAtoms();
#endif
    juce::ScopedJuceInitialiser_GUI juce;

    std::ostringstream quiet; // FMSignal's trace lines
    auto* previous = std::cout.rdbuf (quiet.rdbuf());
    auto processor = std::make_unique<TamborixAudioProcessor>();
    processor->setRateAndBufferSizeDetails (48000.0, 512);
    processor->prepareToPlay (48000.0, 512); // so that a hit reaches its voice and its light
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    std::cout.rdbuf (previous);

    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile (argv[argc - 1]);
    const auto result = window ? writeWindow (*processor, *editor, width, page, file) : writeSnapshot (*editor, file);

    editor.reset();
    previous = std::cout.rdbuf (quiet.rdbuf());
    processor.reset();
    std::cout.rdbuf (previous);
    if (result == 0)
        std::cout << file.getFullPathName() << "\n";
    return result;
}
