#pragma once

#include "Components/DragBox.h"
#include "Components/MidiDragHandle.h"
#include "PluginProcessor.h"

// The pattern page, in place of the drum strips and the global effects
// (1000 x 500 in the layout). Top to bottom:
// - the 16 pattern buttons (the one shown and chosen to play lit; the one
//   playing marked), the notes that choose patterns, and saving and loading
//   the bank as a file;
// - "Pattern Play" (the parameter), Play/Stop, the tempo of the internal
//   clock and Tap, then the shown pattern's length, step, swing and the
//   pattern after it, and clear, copy and paste;
// - a row of steps per drum, 16 at a time, numbered and shaded by beats:
//   click a step to turn it on or off, drag along a row to paint steps as
//   the first one turned, drag up or down on it for its velocity, with
//   Shift held for its chance, with Ctrl for its roll (Ctrl and Shift: a
//   fading roll), on the toms' row with Alt for its tom (low, mid, high,
//   shown as L, M, H); the step playing is lit, and while a clock
//   runs the page follows it; beside each row the drum's mute and solo;
// - a line that says what a refused paste or an unread file was, or that
//   the pattern notes cover a drum's key;
// - the pages of a pattern longer than 16 steps; the shown pattern's
//   humanise (how far its steps may play off the grid, in ms, and their
//   velocities move, in percent); the shown pattern as a MIDI file ("Drag MIDI" onto a DAW's track, over the bars chosen beside
//   it, "Export MIDI..." to a file, "Copy path" of a file made for the
//   clipboard), on the keys in force, at the host's tempo or the clock's.
// Every edit is one step of the processor's history (mute and solo, which
// belong to playing, are none). Message thread only.
class PatternView : public juce::Component, private juce::Timer
{
public:
    explicit PatternView (TamborixAudioProcessor& processor);
    ~PatternView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Shows the bank, the chosen pattern, the clock and the light as the
    // processor holds them now (the editor's timer).
    void refresh();

    // The pattern shown (the PATTERN parameter's choice), 0 to 15, and the
    // page of 16 steps shown.
    int getShownPattern() const;
    int getPage() const noexcept { return page; }

    // The grid of steps, and where a drum's step lies on it (for tests,
    // which click and drag there).
    juce::Component& getGrid() noexcept { return grid; }
    juce::Rectangle<int> getStepBounds (int drum, int column) const;

    // The column of the page shown whose step is playing, or -1.
    int getLightColumn() const noexcept { return grid.light; }

    juce::TextButton& getPatternButton (int index) noexcept { return *patternButtons[(size_t) index]; }
    juce::TextButton& getPageButton (int index) noexcept { return *pageButtons[(size_t) index]; }
    juce::ToggleButton& getPlayToggle() noexcept { return playToggle; }
    juce::TextButton& getPlayButton() noexcept { return playButton; }
    juce::TextButton& getTapButton() noexcept { return tapButton; }
    juce::TextButton& getMuteButton (size_t drum) noexcept { return *muteButtons[drum]; }
    juce::TextButton& getSoloButton (size_t drum) noexcept { return *soloButtons[drum]; }

    // Play or Stop, as the button and the Space key do.
    void playOrStop();
    juce::Slider& getTempoSlider() noexcept { return tempo; }
    juce::Slider& getLengthSlider() noexcept { return length; }
    juce::ComboBox& getStepChoice() noexcept { return stepChoice; }
    juce::Slider& getSwingSlider() noexcept { return swing; }
    juce::Slider& getHumaniseTimeSlider() noexcept { return humaniseTime; }
    juce::Slider& getHumaniseVelocitySlider() noexcept { return humaniseVelocity; }
    juce::ComboBox& getNextChoice() noexcept { return nextChoice; }
    juce::ComboBox& getNotesChoice() noexcept { return notesChoice; }
    juce::TextButton& getClearButton() noexcept { return clearButton; }
    juce::TextButton& getCopyButton() noexcept { return copyButton; }
    juce::TextButton& getPasteButton() noexcept { return pasteButton; }

    // What the line under the steps says: the hint, or a word on the
    // pattern notes.
    juce::String getHint() const { return hint.getText(); }

    // What the notice line says, or empty.
    juce::String getNotice() const { return notice.isVisible() ? notice.getText() : juce::String(); }

    // Loads a bank file or saves the bank, as the buttons' file choosers do.
    void loadBankFrom (const juce::File& file);
    void saveBankTo (const juce::File& file);

    // The shown pattern's MIDI file over the bars chosen: written to file
    // (as "Export MIDI..." does; on failure the page says why and nothing is
    // left), or to a new file in the drag folder (an empty File when none
    // can be made), as "Drag MIDI" and "Copy path" do.
    void exportMidiTo (const juce::File& file);
    juce::File makeDragFile();
    int getMidiBars() const; // 1, 2, 4, 8 or the chain's length

    MidiDragHandle& getMidiDragHandle() noexcept { return dragHandle; }
    juce::ComboBox& getMidiBarsChoice() noexcept { return midiBars; }
    juce::TextButton& getExportMidiButton() noexcept { return exportMidiButton; }
    juce::TextButton& getCopyPathButton() noexcept { return copyPathButton; }

    // The notes that choose patterns as the menu names them: "C5 to D#6".
    static juce::String notesText (int firstNote);

private:
    // The steps: 8 rows of 16, drawn from the shown pattern.
    class Grid : public juce::Component
    {
    public:
        explicit Grid (PatternView& owner);
        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;

        static constexpr int nameWidth = 160, numberHeight = 18, rowHeight = 37, columns = 16;
        juce::Rectangle<int> cellBounds (int drum, int column) const;

        Pattern shown;
        int light = -1; // the column playing, or -1

    private:
        struct Press
        {
            int drum = -1, step = -1;
            PatternStep before;
            bool dragged = false;
            bool painting = false; // along the row, each step as the first turned
        };
        int columnAt (juce::Point<int> position) const;
        void paintStep (int step);
        PatternView& owner;
        Press press;
    };

    void choosePattern (int index);
    juce::String nameOfSetting (const juce::String& setting) const; // "pattern 3 swing"
    juce::String keyWarning() const;                                // what the hint line says when the pattern notes cover a drum's key
    void tap();
    void editShown (const juce::String& setting, const std::function<void (Pattern&)>& change, bool burstsJoin = false);
    void bindDrag (PanelLayout::TypableSlider& slider, const std::function<juce::String()>& name, const std::function<void()>& apply);
    // A box that sets one whole-number setting of the shown pattern (its
    // history step named for it: "pattern 3 swing").
    void bindPatternSetting (DragBox& box, const juce::String& setting, int Pattern::*field);
    void showNotice (const juce::String& text);
    juce::MidiFile shownPatternAsMidi() const;
    void timerCallback() override;

    TamborixAudioProcessor& processor;
    StepSequencer& sequencer;
    EditHistory& history;
    int page = 0;
    int followedStep = -1; // the playing step the page last followed
    int openSteps = 0;     // steps of the history begun by a press or drag not yet released

    std::array<std::unique_ptr<juce::TextButton>, PatternBank::numPatterns> patternButtons;
    juce::Label patternsLabel, notesLabel;
    juce::ComboBox notesChoice;
    juce::TextButton saveBankButton { "Save bank..." }, loadBankButton { "Load bank..." };

    juce::ToggleButton playToggle { "Pattern Play" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> playAttachment;
    juce::TextButton playButton { "Play" }, tapButton { "Tap" };
    juce::uint32 playPressedAt = 0;
    std::vector<double> taps; // the last taps' times, in milliseconds
    // Tempo: 0.2 BPM a pixel (46 pixels move it 9.2 BPM), a tenth of that
    // with Shift; a BPM a wheel notch, a tenth with Shift. Swing: a
    // quarter of a percent a pixel, a percent a notch.
    DragBox tempo { { 0.2, 0.02, 1.0, 0.1 }, "", " BPM" };
    DragBox swing { { 0.25, 0.05, 1.0, 1.0 }, "Swing ", " %" };
    // Humanise: a tenth of a millisecond a pixel, and a sixth of a percent.
    DragBox humaniseTime { { 0.1, 0.02, 1.0, 1.0 }, juce::String::fromUTF8 ("\xc2\xb1"), " ms" };
    DragBox humaniseVelocity { { 1.0 / 6.0, 0.03, 1.0, 1.0 }, juce::String::fromUTF8 ("\xc2\xb1"), " %" };
    juce::Label humaniseLabel;
    PanelLayout::TypableSlider length;
    juce::Label lengthLabel, stepLabel, nextLabel;
    juce::ComboBox stepChoice, nextChoice;
    juce::TextButton clearButton { "Clear" }, copyButton { "Copy" }, pasteButton { "Paste" };

    Grid grid { *this };
    std::array<std::unique_ptr<juce::TextButton>, Pattern::numDrums> muteButtons, soloButtons;
    std::array<std::unique_ptr<juce::TextButton>, Pattern::maxSteps / Grid::columns> pageButtons;
    MidiDragHandle dragHandle;
    juce::ComboBox midiBars;
    juce::TextButton exportMidiButton { "Export MIDI..." }, copyPathButton { "Copy path" };
    juce::Label hint, notice;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternView)
};
