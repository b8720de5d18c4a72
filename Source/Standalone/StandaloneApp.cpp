// The standalone app: JUCE's window, audio settings and saved settings, with
// an Options menu of our own. A reset asks first (it throws away both
// sounds, the keys, the outputs, the patterns and the history, and cannot
// be undone), and a state is saved as a .tamborixstate file, offered in the
// folder of the last one (the Documents folder at first) under a name of
// its own.
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
    constexpr const char* stateSuffix = ".tamborixstate";
    constexpr const char* lastStateKey = "lastStateFile"; // JUCE's own key, so an older app's choice is kept

    class TamborixWindow : public juce::StandaloneFilterWindow
    {
    public:
        using juce::StandaloneFilterWindow::StandaloneFilterWindow;

        // The question a reset asks, in front of the window.
        static constexpr const char* resetTitle = "Reset Tamborix";

    private:
        enum MenuItem
        {
            audioSettings = 1,
            saveState,
            loadState,
            reset
        };

        void buttonClicked (juce::Button* button) override
        {
            juce::PopupMenu menu;
            menu.addItem (audioSettings, "Audio/MIDI Settings...");
            menu.addSeparator();
            menu.addItem (saveState, "Save current state...");
            menu.addItem (loadState, "Load a saved state...");
            menu.addSeparator();
            menu.addItem (reset, "Reset to default state...");
            menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (button),
                                [window = juce::Component::SafePointer<TamborixWindow> (this)] (int result)
                                {
                                    if (window != nullptr)
                                        window->choose (result);
                                });
        }

        void choose (int result)
        {
            auto& holder = *getPluginHolder();
            switch (result)
            {
                case audioSettings:
                    holder.showAudioSettingsDialog();
                    break;
                case saveState:
                    askToSave();
                    break;
                case loadState:
                    holder.askUserToLoadState();
                    break;
                case reset:
                    askToReset();
                    break;
                default:
                    break;
            }
        }

        void askToReset()
        {
            auto options = juce::MessageBoxOptions()
                               .withIconType (juce::MessageBoxIconType::QuestionIcon)
                               .withTitle (resetTitle)
                               .withMessage ("Reset to the default state? Both sounds, the keys, the outputs and the patterns go back to how Tamborix starts, "
                                             "and this cannot be undone.")
                               .withButton ("Reset")
                               .withButton ("Cancel")
                               .withAssociatedComponent (this);
            juce::AlertWindow::showAsync (options, [window = juce::Component::SafePointer<TamborixWindow> (this)] (int button)
                                          {
                                              if (window != nullptr && button == 1)
                                                  window->resetToDefaultState();
                                          });
        }

        // The last state file's folder (the Documents folder at first), and
        // a name of the app's own with its suffix.
        juce::File suggestedStateFile() const
        {
            auto* settings = pluginHolder->settings.get();
            const auto last = settings != nullptr ? juce::File (settings->getValue (lastStateKey)) : juce::File();
            const auto lastFolderIsThere = last != juce::File() && last.getParentDirectory().isDirectory();
            if (lastFolderIsThere && last.hasFileExtension (stateSuffix))
                return last;
            const auto folder = lastFolderIsThere ? last.getParentDirectory() : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
            return folder.getChildFile (juce::String ("Tamborix") + stateSuffix);
        }

        void askToSave()
        {
            chooser = std::make_unique<juce::FileChooser> ("Save current state", suggestedStateFile(), juce::String ("*") + stateSuffix);
            chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting,
                                  [this] (const juce::FileChooser& c)
                                  {
                                      if (c.getResult() == juce::File())
                                          return;
                                      const auto file = c.getResult().withFileExtension (stateSuffix);
                                      if (auto* settings = pluginHolder->settings.get())
                                          settings->setValue (lastStateKey, file.getFullPathName());
                                      juce::MemoryBlock data;
                                      pluginHolder->processor->getStateInformation (data);
                                      if (! file.replaceWithData (data.getData(), data.getSize()))
                                          juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Not saved",
                                                                                  "Could not write " + file.getFullPathName() + ".");
                                  });
        }

        std::unique_ptr<juce::FileChooser> chooser;
    };

    // As JUCE's own standalone application, with the window above.
    class TamborixApp : public juce::JUCEApplication
    {
    public:
        TamborixApp()
        {
            juce::PropertiesFile::Options options;
            options.applicationName = getApplicationName();
            options.filenameSuffix = ".settings";
            options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
            options.folderName = "~/.config";
#endif
            properties.setStorageParameters (options);
        }

        const juce::String getApplicationName() override { return JucePlugin_Name; }
        const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
        bool moreThanOneInstanceAllowed() override { return true; }
        void anotherInstanceStarted (const juce::String&) override {}

        void initialise (const juce::String&) override
        {
            window = std::make_unique<TamborixWindow> (getApplicationName(),
                                                       juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                                       properties.getUserSettings(), false);
            window->setVisible (true);
        }

        void shutdown() override
        {
            window = nullptr;
            properties.saveIfNeeded();
        }

        void systemRequestedQuit() override
        {
            if (window != nullptr)
                window->pluginHolder->savePluginState();
            if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
                juce::Timer::callAfterDelay (100, []
                                             {
                                                 if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                     app->systemRequestedQuit();
                                             });
            else
                quit();
        }

    private:
        juce::ApplicationProperties properties;
        std::unique_ptr<TamborixWindow> window;
    };
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new TamborixApp(); }
