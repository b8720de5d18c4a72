// Draws the plug-in's editor, from its real components, into a PNG:
//   TamborixEditorSnapshot out.png
#include "PluginEditor.h"

#include <iostream>
#include <sstream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: TamborixEditorSnapshot OUTPUT.png\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;

    std::ostringstream quiet; // FMSignal's trace lines
    auto* previous = std::cout.rdbuf (quiet.rdbuf());
    auto processor = std::make_unique<TamborixAudioProcessor>();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    std::cout.rdbuf (previous);

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;

    if (! out.openedOk() || ! png.writeImageToStream (image, out))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return 1;
    }

    editor.reset();
    std::cout << file.getFullPathName() << "\n";
    return 0;
}
