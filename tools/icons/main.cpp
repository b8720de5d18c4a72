// Renders the application icon's SVG at the sizes desktops look for:
//   tamborix-icons ICON.svg OUT_DIR NAME SIZE...
// writes OUT_DIR/SIZExSIZE/apps/NAME.png for each size (the layout of an
// icon theme such as hicolor). Drawn with JUCE's own SVG support, with no
// display.
#include "ProgramInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

int main (int argc, char* argv[])
{
    const char* usage = "usage: tamborix-icons ICON.svg OUT_DIR NAME SIZE...\n"
                        "Draws ICON.svg into OUT_DIR/SIZExSIZE/apps/NAME.png for each size (1 to 1024).\n";
    if (const auto answered = answerHelpOrVersion (argc, argv, "tamborix-icons", usage))
        return *answered;
    // Program name, picture, folder, name and at least one size make five.
    if (argc < 5)
    {
        std::cerr << usage;
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    // A relative path is taken from the working directory; an absolute one is used as it is.
    const juce::File svg (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto drawable = juce::Drawable::createFromSVGFile (svg);
    if (drawable == nullptr)
    {
        std::cerr << "cannot read an SVG picture from " << svg.getFullPathName() << "\n";
        return 1;
    }

    const auto outFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
    // Sizes are drawn in the order given, so those before a bad one are already written when the
    // program stops.
    for (int i = 4; i < argc; ++i)
    {
        // Text that does not start with a number gives 0, which the lower limit rejects.
        const auto size = juce::String (argv[i]).getIntValue();
        if (size < 1 || size > 1024)
        {
            std::cerr << "not an icon size: " << argv[i] << "\n";
            return 2;
        }

        // The last argument clears the image, so whatever the picture leaves uncovered stays
        // transparent.
        juce::Image image (juce::Image::ARGB, size, size, true);
        {
            // The inner scope ends the Graphics object, and with it the drawing, before the image
            // is encoded.
            juce::Graphics g (image);
            // Keeps the picture's proportions: one of 200 x 100 at size 64 is drawn 64 x 32, with
            // 16 clear rows above and below.
            drawable->drawWithin (g, { 0.0f, 0.0f, (float) size, (float) size }, juce::RectanglePlacement::centred, 1.0f);
        }

        const auto file = outFolder.getChildFile (juce::String (size) + "x" + juce::String (size)).getChildFile ("apps").getChildFile (juce::String (argv[3]) + ".png");
        juce::PNGImageFormat png;
        juce::MemoryOutputStream encoded;
        // The steps run in this order and stop at the first failure, so an existing icon is
        // replaced only once its PNG is completely encoded.
        if (! file.getParentDirectory().createDirectory() || ! png.writeImageToStream (image, encoded) || ! file.replaceWithData (encoded.getData(), encoded.getDataSize()))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }
    return 0;
}
