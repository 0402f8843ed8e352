#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include "PluginProcessor.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

// The plug-in's editor: a fixed 1160 x 936 design canvas scaled by one of eight interface scales.
// Message thread only. It reads the processor's published atomics and the analyzer queue, and
// writes parameters only through attachments, `CorvanileProcessor::set` or parameter gestures.
class CorvanileEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    // Components, each defined in its own file under editor/.
    class Control;
    class Grid;
    class Envelope;
    class Spectrum;
    class ConversationPanel;
    class StagePanel;
    class HelpPanel;
    class AboutPanel;
    class PresetBrowser;

    // The look of the whole editor; its drawing methods choose styles by component names.
    class InstrumentLook : public juce::LookAndFeel_V4
    {
    public:
        InstrumentLook();

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool highlighted, bool down) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
        void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
        void drawComboBox (juce::Graphics&, int width, int height, bool down, int buttonX, int buttonY,
                           int buttonW, int buttonH, juce::ComboBox&) override;
        juce::Font getComboBoxFont (juce::ComboBox&) override;
        void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
        void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;
        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                               juce::Slider&) override;

        // Every widget's text in the embedded faces (labels, popups, alerts, tooltips), including
        // fonts that widgets build themselves: they resolve through getTypefaceForFont.
        juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
        juce::Font getLabelFont (juce::Label&) override;
        void drawLabel (juce::Graphics&, juce::Label&) override;
        juce::Font getPopupMenuFont() override;
        void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                         const juce::String& sectionName) override;
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
        juce::Font getSliderPopupFont (juce::Slider&) override;
        juce::Font getAlertWindowTitleFont() override;
        juce::Font getAlertWindowMessageFont() override;
        juce::Font getAlertWindowFont() override;

        // Tooltips: every line of the text (the English above the Chinese) wrapped on its own.
        juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                               juce::Rectangle<int> parentArea) override;
        void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    };

    // Full-canvas shade behind the about panel; it blocks every click below it.
    class AboutDimmer : public juce::Component
    {
    public:
        void paint (juce::Graphics&) override;
    };

    // The factory preset selector: its popup opens the preset browser instead of the standard list.
    class PresetSelector : public juce::ComboBox
    {
    public:
        std::function<void()> onPopup;
        void showPopup() override
        {
            if (onPopup)
                onPopup();
        }

        // The popup state stays active while the browser is open, so the base class would ignore
        // this press; it closes the browser instead, and the release that follows opens nothing.
        void mouseDown (const juce::MouseEvent& event) override
        {
            if (isPopupActive() && onPopup)
                onPopup();
            else
                juce::ComboBox::mouseDown (event);
        }
    };

    // A band's Stage switch; the Stage feature is not part of this version.
    class StageCheckButton : public juce::ToggleButton
    {
    };

    explicit CorvanileEditor (CorvanileProcessor&);
    ~CorvanileEditor() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // Snaps `scale` to the nearest interface scale and applies it (a non-finite scale means 1.0).
    void applyZoom (float scale);
    void chooseBand (int band);
    float value (int band, const char* name) const;
    void updateMotionControls();
    juce::String advancedSummary() const;

    // Preset display and actions.
    void refreshPresets();
    void showPresetMenu();
    void choosePresetFile (bool exporting);
    void navigatePreset (int direction);

    // The Manage menu for the current state, and the action of one of its results (0: dismissed).
    juce::PopupMenu presetMenu();
    void presetMenuChosen (int result);

    // The outcome of an import or export dialog; an empty file means it was cancelled.
    void presetFileChosen (bool exporting, const juce::File& file);

    // Shows a failed preset operation's alert (replaceable so that tests see it without a window).
    std::function<void (const juce::MessageBoxOptions&)> showPresetAlert;

    // False: JUCE's own file dialog inside the editor even where zenity or kdialog is installed.
    bool nativeFileDialogs = true;

    // The scale rule for a fresh instance: the display's user area decides, 1.0 without a display.
    static float scaleForDisplayArea (const juce::Rectangle<int>* userArea);

    // One timer tick (also called by tools and tests to drive the live face without waiting).
    void tick() { timerCallback(); }

    // Opens one overlay as its button or click would: "browser", "guide", "about", "conversation",
    // "relation:N" (band N's inline relationship editor), "band_menu:N" (band N's menu, drawn inside
    // the editor; it needs a display) or "band_menu:N:M" (the same after copying band M's pattern).
    // False for an unknown name.
    bool openForSnapshot (const juce::String& panel);

    // The band menu of a select button's right-click (BandMenu.cpp). Item ids of the menu:
    enum BandMenuItem
    {
        copyPatternItem = 1,
        pastePatternItem,
        rotateLeftItem,
        rotateRightItem,
        reverseItem,
        invertItem,
        randomizeItem,
        clearItem,
        restoreItem
    };
    juce::PopupMenu bandMenu (int band);
    // Opens the band menu at the band's select button; `parent` holds the menu window when given.
    // False without a display, where a menu cannot be placed.
    bool showBandMenu (int band, juce::Component* parent = nullptr);
    // Carries out one item as the menu would. False when refused (nothing changes then).
    bool runBandMenuItem (int band, int item);
    // The clipboard text the band menu copies to and pastes from: the system clipboard by default.
    std::function<juce::String()> readClipboardText;
    std::function<void (const juce::String&)> writeClipboardText;
    // The fixed message of the last refused paste, empty after a successful one.
    juce::String bandMenuMessage;

    // Undo and redo of editor actions (EditHistoryKeys.cpp): Ctrl+Z and Ctrl+Shift+Z (Cmd on macOS),
    // the "Undo ..." / "Redo ..." items for the top of the Manage menu, and preset loads as actions.
    // The items carry these result ids and run their own actions when chosen, so a menu's result
    // handler only has to ignore the two ids.
    static constexpr int undoItemId = 9001, redoItemId = 9002;
    bool keyPressed (const juce::KeyPress&) override;
    void addHistoryItems (juce::PopupMenu&);
    bool undoEdit();
    bool redoEdit();
    void loadPresetAsAction (int index);

    CorvanileProcessor& processor;
    int selectedBand = 0;
    bool audioActive = false;
    float zoom = 1.0f;

private:
    void timerCallback() override;
    void showOverlay (juce::Component* overlay);
    void hideOverlays();
    void repaintCanvasRegion (juce::Rectangle<float> canvasArea);
    void paintStaticFace (juce::Graphics&);
    void paintLiveFace (juce::Graphics&);
    juce::Colour indicatorColour() const;
    void initialiseEditTools();
    bool openBandMenuFor (const juce::MouseEvent&);
    bool openBandMenuForSnapshot (const juce::String& bands);

    friend struct CorvanileEditorTestAccess;

    InstrumentLook look;
    juce::TooltipWindow tooltipWindow{ this, 700 };
    juce::Component canvas;
    AboutDimmer aboutDimmer;
    PresetSelector presetBox;
    juce::ComboBox scaleBox;
    juce::TextButton previousButton{ juce::CharPointer_UTF8 ("\xe2\x80\xb9") };
    juce::TextButton nextButton{ juce::CharPointer_UTF8 ("\xe2\x80\xba") };
    juce::TextButton manageButton{ "Manage" };
    juce::TextButton conversationButton{ "CONVERSATION" };
    juce::TextButton guideButton{ "Guide" };
    juce::TextButton aboutButton{ "About" };
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::unique_ptr<ConversationPanel> conversationPanel;
    std::unique_ptr<StagePanel> stagePanel;
    std::unique_ptr<HelpPanel> helpPanel;
    std::unique_ptr<AboutPanel> aboutPanel;
    std::unique_ptr<PresetBrowser> presetBrowser;
    int shownPresetIndex = -2;
    bool shownPresetModified = false;
    juce::String shownPresetTitle;
    juce::ToggleButton autoLevelButton{ "AUTO LEVEL" };
    std::unique_ptr<Control> makeupControl;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> autoLevelAttachment;
    juce::uint32 clipUntilMs = 0;
    std::array<float, 4> bandLevels{};
    std::array<StageCheckButton, 4> stageChecks;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>, 4>
        stageCheckAttachments;
    juce::ToggleButton motionButton{ "MOTION ON" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> motionAttachment;
    std::array<juce::ComboBox, 4> relationBoxes;
    std::array<juce::ComboBox, 4> sourceBoxes;
    std::array<juce::ComboBox, 4> replyBoxes;
    std::array<juce::TextButton, 4> advancedButtons;
    std::array<juce::Label, 4> advancedLabels;
    std::array<bool, 4> advancedOpen{};
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>, 4>
        relationAttachments, sourceAttachments, replyAttachments;
    std::array<std::unique_ptr<Control>, 4> amountControls;
    std::unique_ptr<Control> evolveControl;
    std::unique_ptr<Control> seedControl;
    juce::ComboBox returnBox;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> returnAttachment;
    juce::ToggleButton syncButton{ "HOST SYNC" };
    juce::Label hostTempoLabel;
    juce::TextButton restartButton{ "RESTART" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> syncAttachment;
    std::vector<std::unique_ptr<Control>> globalControls;
    std::array<std::unique_ptr<Grid>, 4> grids;
    std::array<std::vector<std::unique_ptr<Control>>, 4> bandControls;
    std::array<juce::ComboBox, 4> numeratorBoxes;
    std::array<juce::ComboBox, 4> denominatorBoxes;
    std::array<juce::ComboBox, 4> timingBoxes;
    std::array<juce::ComboBox, 4> rateBoxes;
    std::array<juce::TextButton, 4> stageButtons;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>, 4> timingAttachments,
        rateAttachments, denominatorAttachments;
    std::array<std::unique_ptr<juce::ParameterAttachment>, 4> numeratorAttachments;
    std::array<juce::TextButton, 4> soloButtons;
    std::array<juce::TextButton, 4> muteButtons;
    std::array<juce::TextButton, 4> selectButtons;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>, 4> soloAttachments,
        muteAttachments;
    std::unique_ptr<Spectrum> spectrum;
    std::array<std::unique_ptr<Envelope>, 4> envelopes;

    // The face's static layers (plates, rails, fixed labels) at the current zoom, built on demand.
    juce::Image staticFace;
    float staticFaceZoom = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvanileEditor)
};
