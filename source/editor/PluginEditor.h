#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include "AboutPanel.h"
#include "BandMenu.h"
#include "EditorShell.h"
#include "InstrumentLook.h"
#include "Layout.h"
#include "Overlays.h"
#include "PluginProcessor.h"
#include "PresetSelector.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace corvanile
{
class AboutPanel;
class BandPlate;
class MotionStrip;
class TransportRow;
class Control;
class ConversationPanel;
class Envelope;
class Grid;
class HelpPanel;
class PresetBrowser;
class Spectrum;
} // namespace corvanile

// The plug-in's editor: a fixed 1160 x 936 design canvas scaled by one of eight interface scales.
// Message thread only. It reads the processor's published atomics and the analyzer queue, and
// writes parameters only through attachments, `CorvanileProcessor::set` or parameter gestures.
class CorvanileEditor : public juce::AudioProcessorEditor, public corvanile::EditorShell, private juce::Timer
{
public:
    explicit CorvanileEditor (CorvanileProcessor&);
    ~CorvanileEditor() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // Snaps `scale` to the nearest interface scale and applies it (a non-finite scale means 1.0).
    void applyZoom (float scale);
    // The shell's services to its components.
    int selectedBand() const override { return chosenBand; }
    void chooseBand (int band) override;
    void showOverlay (corvanile::Overlay) override;
    void hideOverlay (corvanile::Overlay) override;
    void repaintCanvasRegion (juce::Rectangle<float> canvasArea) override;
    bool audioLive() const override { return audioActive; }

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

    // The pattern tools of each band's select button (its right-click menu).
    corvanile::BandMenu& bandTools() noexcept { return bandMenu; }
    // Opens band `band`'s menu at its select button; `parent` holds the menu window when given.
    // False without a display, where a menu cannot be placed.
    bool showBandMenu (int band, juce::Component* parent = nullptr);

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
    bool audioActive = false;
    float zoom = 1.0f;

private:
    void timerCallback() override;
    void paintStaticFace (juce::Graphics&);
    void paintLiveFace (juce::Graphics&);
    juce::Colour indicatorColour() const;
    void initialiseEditTools();
    bool openBandMenuFor (const juce::MouseEvent&);
    bool openBandMenuForSnapshot (const juce::String& bands);

    friend struct CorvanileEditorTestAccess;

    corvanile::InstrumentLook look;
    juce::TooltipWindow tooltipWindow{ this, 700 };
    corvanile::OverlayManager overlays;
    corvanile::BandMenu bandMenu{ processor.session() };
    int chosenBand = 0;
    juce::Component canvas;
    corvanile::AboutDimmer aboutDimmer;
    corvanile::PresetSelector presetBox;
    juce::ComboBox scaleBox;
    juce::TextButton previousButton{ juce::CharPointer_UTF8 ("\xe2\x80\xb9") };
    juce::TextButton nextButton{ juce::CharPointer_UTF8 ("\xe2\x80\xba") };
    juce::TextButton manageButton{ "Manage" };
    juce::TextButton guideButton{ "Guide" };
    juce::TextButton aboutButton{ "About" };
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::unique_ptr<corvanile::ConversationPanel> conversationPanel;
    std::unique_ptr<corvanile::HelpPanel> helpPanel;
    std::unique_ptr<corvanile::AboutPanel> aboutPanel;
    std::unique_ptr<corvanile::PresetBrowser> presetBrowser;
    int shownPresetIndex = -2;
    bool shownPresetModified = false;
    juce::String shownPresetTitle;
    juce::uint32 clipUntilMs = 0;
    juce::uint32 shownClipCount = 0; // the status board's clip count last shown
    std::array<float, 4> bandLevels{};
    juce::ToggleButton motionButton{ "MOTION ON" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> motionAttachment;
    std::unique_ptr<corvanile::TransportRow> transportRow;
    std::array<std::unique_ptr<corvanile::BandPlate>, 4> bandPlates;
    std::unique_ptr<corvanile::MotionStrip> motionStrip;
    std::unique_ptr<corvanile::Spectrum> spectrum;

    // The face's static layers (plates, rails, fixed labels) at the current zoom, built on demand.
    juce::Image staticFace;
    float staticFaceZoom = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvanileEditor)
};
