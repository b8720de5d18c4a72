#pragma once

// The editor tests' shared means: finding components by type, and an editor
// in a real window on the desktop with pointer, wheel and key events sent
// through its peer, as a window system delivers them.
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <vector>

namespace EditorEvents
{
    // The window tests run under Xvfb (EditorWindow.InXvfb); elsewhere they
    // skip.
    inline bool haveDisplay() { return std::getenv ("DISPLAY") != nullptr; }

    template <typename Type>
    std::vector<Type*> findAll (juce::Component& root)
    {
        std::vector<Type*> found;
        std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
        {
            if (auto* t = dynamic_cast<Type*> (&c))
                found.push_back (t);
            for (auto* child : c.getChildren())
                visit (*child);
        };
        visit (root);
        return found;
    }

    // The visible text button that says text, under root.
    inline juce::TextButton& buttonNamed (juce::Component& root, const juce::String& text)
    {
        for (auto* button : findAll<juce::TextButton> (root))
            if (button->getButtonText() == text && button->isVisible())
                return *button;
        throw std::runtime_error (("no visible button " + text).toStdString());
    }

    // A plain taskbar window, as the standalone app makes: JUCE's other
    // styles set window-manager properties that a bare Xvfb does not have.
    struct RealWindow
    {
        explicit RealWindow (juce::AudioProcessorEditor& editorToShow)
            : editor (editorToShow)
        {
            editor.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            editor.setVisible (true);
        }

        // (A test may close the editor first, as a host closes a window.)
        ~RealWindow()
        {
            if (alive != nullptr)
                editor.removeFromDesktop();
        }

        // Events get times of their own, one millisecond apart, so JUCE
        // takes none of them for a repeat of the one before.
        juce::int64 nextTime() { return time = std::max (time + 1, juce::Time::currentTimeMillis()); }

        void mouse (juce::Point<float> position, juce::ModifierKeys modifiers)
        {
            editor.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, modifiers,
                                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                                nextTime());
        }

        void click (juce::Point<float> position)
        {
            mouse (position, {});
            mouse (position, juce::ModifierKeys::leftButtonModifier);
            mouse (position, {});
        }

        void doubleClick (juce::Point<float> position)
        {
            click (position);
            click (position);
        }

        // A press at from, moves steps pixels at a time, the release; keys
        // such as Shift held throughout.
        void drag (juce::Point<float> from, juce::Point<float> step, int moves, juce::ModifierKeys held = {})
        {
            // JUCE reads the keys held from its record of the keyboard, as
            // a window system's key events keep it.
            const auto keys = juce::ModifierKeys::currentModifiers;
            const juce::ScopedValueSetter<juce::ModifierKeys> restore (juce::ModifierKeys::currentModifiers, held, keys);
            const auto left = held.withFlags (juce::ModifierKeys::leftButtonModifier);
            mouse (from, held);
            mouse (from, left);
            for (int i = 1; i <= moves; ++i)
                mouse (from + step * (float) i, left);
            mouse (from + step * (float) moves, held);
        }

        void wheel (juce::Point<float> position, float deltaY)
        {
            juce::MouseWheelDetails details;
            details.deltaX = 0.0f;
            details.deltaY = deltaY;
            details.isReversed = false;
            details.isSmooth = false;
            details.isInertial = false;
            editor.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position, nextTime(), details);
        }

        // A key as the window system hands it over: to the component with
        // the keyboard, or the window.
        bool key (const juce::KeyPress& press) { return editor.getPeer()->handleKeyPress (press); }

        // Where a component's centre is in the window.
        juce::Point<float> centreOf (juce::Component& c) const
        {
            return editor.getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
        }

        juce::AudioProcessorEditor& editor;
        juce::Component::SafePointer<juce::Component> alive { &editor };
        juce::int64 time = 0;
    };
} // namespace EditorEvents
