/*
 * Builds the plug-in's window in the constructor, then routes user input between its components
 * and the processor. The components sit on one canvas laid out in fixed design units; applyZoom
 * scales the canvas transform and the window size, so resized() places children the same way at
 * every scale. Components report back through callbacks or the shell interface, which lead to
 * chooseBand, updateMotionControls, showOverlay and similar methods. Presses on nested children
 * also reach mouseDown, which closes overlays, opens band menus and picks bands. The children must
 * exist before the first applyZoom, because it leads to resized(), which uses them.
 */
#include "PluginEditor.h"

#include "AboutPanel.h"
#include "BandMenu.h"
#include "BandPlate.h"
#include "Control.h"
#include "ConversationPanel.h"
#include "EditorHeader.h"
#include "Envelope.h"
#include "Fonts.h"
#include "Grid.h"
#include "Guidance.h"
#include "GuideText.h"
#include "HelpPanel.h"
#include "MotionStrip.h"
#include "Palette.h"
#include "ParameterValues.h"
#include "PresetBrowser.h"
#include "ScaleFit.h"
#include "Spectrum.h"
#include "TransportRow.h"

#include <cmath>

using namespace corvanile;

CorvanileEditor::CorvanileEditor (CorvanileProcessor& processorToShow)
    : juce::AudioProcessorEditor (processorToShow)
    , processor (processorToShow)
{
    // 1-2: canvas and look.
    canvas.setName ("interface_canvas");
    addAndMakeVisible (canvas);

    setLookAndFeel (&look);

    // 3-5: header: presets, their navigation and menu, the interface scale, the motion switch.
    header.onPresetChosen = [this] (int index) { loadPresetAsAction (index); };
    header.onBrowse = [this]
    {
        // Browse is a toggle. mouseDown leaves presses on the preset selector alone, since closing
        // the browser there first would make this handler find it closed and open it again.
        if (overlays.isShown (Overlay::browser))
            hideOverlay (Overlay::browser);
        else
            showOverlay (Overlay::browser);
    };
    header.onStep = [this] (int direction) { navigatePreset (direction); };
    header.onManage = [this] { showPresetMenu(); };
    header.onScaleChosen = [this] (float scale)
    {
        applyZoom (scale);
        processor.updateHostDisplay (
            juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
    };
    header.onMotionSwitched = [this] { updateMotionControls(); };
    canvas.addAndMakeVisible (header);

    // 6-9: transport and global controls.
    transportRow = std::make_unique<TransportRow> (processor.session());
    canvas.addAndMakeVisible (*transportRow);

    // 10: band rows.
    for (int band = 0; band < 4; ++band)
    {
        auto& plate = bandPlates[(size_t) band];
        plate = std::make_unique<BandPlate> (processor.session(), *this, band);
        // One plate's motion change goes through the editor so that the header, the other plates
        // and the motion strip follow it too.
        plate->onMotionChanged = [this]
        {
            updateMotionControls();
            repaint();
        };
        canvas.addAndMakeVisible (*plate);
    }

    // 11: the input spectrum.
    spectrum = std::make_unique<Spectrum> (processor.session(), *this,
                                           [this] (float* left, int maxSamples, float* right)
                                           { return processor.readAnalyzer (left, maxSamples, right); });
    canvas.addAndMakeVisible (*spectrum);

    // 14-16: the motion strip, with the conversation panel's button.
    motionStrip = std::make_unique<MotionStrip> (processor.session(), *this);
    canvas.addAndMakeVisible (*motionStrip);

    // 17: overlays, hidden.
    helpPanel = std::make_unique<corvanile::HelpPanel> (*this);
    canvas.addChildComponent (*helpPanel);
    aboutDimmer.setName ("about_dimmer");
    canvas.addChildComponent (aboutDimmer);
    aboutPanel = std::make_unique<AboutPanel> (*this);
    canvas.addChildComponent (*aboutPanel);
    presetBrowser = std::make_unique<PresetBrowser> (processor.session(), *this);
    presetBrowser->onChooseSound = [this] (int index) { loadPresetAsAction (index); };
    canvas.addChildComponent (*presetBrowser);
    conversationPanel = std::make_unique<ConversationPanel> (processor.session(), *this);
    canvas.addChildComponent (*conversationPanel);
    overlays.add (Overlay::guide, *helpPanel);
    overlays.add (Overlay::about, *aboutPanel, &aboutDimmer);
    // Each showing rereads the preset state, then moves the browser to the current sound's
    // category. Hiding it also tells the selector to drop its popup, so the two agree.
    overlays.add (
        Overlay::browser, *presetBrowser, nullptr,
        [this]
        {
            refreshPresets();
            presetBrowser->showCurrentSound();
        },
        [this] { header.presetSelector().hidePopup(); });
    // Each opening passes -1, which is no band, so a band picked on an earlier visit does not
    // carry over.
    overlays.add (Overlay::conversation, *conversationPanel, nullptr,
                  [this] { conversationPanel->showRelationship (-1); });

    // 18: footer buttons.
    aboutButton.setName ("about_button");
    aboutButton.setTooltip (guide::aboutButtonGuidance());
    aboutButton.onClick = [this] { showOverlay (Overlay::about); };
    canvas.addAndMakeVisible (aboutButton);
    guideButton.setName ("composer_help_button");
    guideButton.onClick = [this] { showOverlay (Overlay::guide); };
    canvas.addAndMakeVisible (guideButton);

    // 19-20: scale, presets, selection, mouse and timer.
    const float restoredScale = processor.session().interfaceScale();
    const bool alreadyRestored = processor.session().settleInterfaceScale();
    float initialScale = restoredScale;
    // The display decides only when the scale was not settled before and is exactly 1.0; a session
    // holding 1.25 gets 1.25. The display under the mouse is used, because the window has no place
    // on screen yet.
    if (!alreadyRestored && restoredScale == 1.0f)
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (
            juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt());
        initialScale = scaleForDisplayArea (display != nullptr ? &display->userArea : nullptr);
    }

    initialiseEditTools();
    refreshPresets();
    chooseBand (0);
    applyZoom (initialScale);
    // The flag asks for events from all nested children, so a press on a slider inside a band row
    // also reaches mouseDown.
    addMouseListener (this, true);
    startTimerHz (30);
}

CorvanileEditor::~CorvanileEditor()
{
    stopTimer();
    removeMouseListener (this);
    // The look is a member and is destroyed before the Component base, so the base must let go of
    // it here.
    setLookAndFeel (nullptr);
}

float CorvanileEditor::scaleForDisplayArea (const juce::Rectangle<int>* userArea)
{
    if (userArea == nullptr)
        return 1.0f;
    const int w = userArea->getWidth(), h = userArea->getHeight();
    // Either dimension can force a smaller scale. A 1920 x 900 area is wide enough but under 968
    // high, which gives 0.9; 1366 x 728 is also under 875 high, which gives 0.75.
    if (w < 1160 || h < 968)
        return (w < 1044 || h < 875) ? 0.75f : 0.9f;
    return 1.0f;
}

void CorvanileEditor::applyZoom (float scale)
{
    size_t chosen = 2;
    if (std::isfinite (scale))
    {
        // 0.75 against 1.0 first (a tie goes to 1.0), then every level in order; a later level
        // wins only when strictly nearer, so other midpoints resolve to the lower level.
        chosen = std::abs (scale - zoomLevels[0]) < std::abs (scale - zoomLevels[2]) ? 0 : 2;
        // For 1.375 the search starts at 1.0, moves to 1.1 and then to 1.25, at a distance of
        // 0.125. 1.5 is equally far, so 1.25 stays.
        for (size_t i = 1; i < zoomLevels.size(); ++i)
            if (std::abs (scale - zoomLevels[i]) < std::abs (scale - zoomLevels[chosen]))
                chosen = i;
    }

    // The session keeps the chosen level; the window shows the largest level up to it that fits the
    // screen it is on, and the scale box greys out the levels that do not fit.
    processor.session().setInterfaceScale (zoomLevels[chosen]);
    const auto room = screenRoomFor (*this);
    markFittingLevels (header.scaleSelector(), room);
    const float level = fittedLevel (zoomLevels[chosen], room);
    // The selector must show the level in use, not the stored one. With 1.5 chosen (index 5) and
    // 1.1 fitting, this walks down to index 3, item id 4, while the session keeps 1.5.
    while (chosen > 0 && zoomLevels[chosen] > level)
        --chosen;
    zoom = level;
    // Ids are the index plus one, since a ComboBox id of 0 means nothing is selected. Sending no
    // notification keeps this from coming back as a user's choice.
    header.scaleSelector().setSelectedId ((int) chosen + 1, juce::dontSendNotification);
    canvas.setTransform (juce::AffineTransform::scale (level));
    setSize (juce::roundToInt (canvasWidth * level), juce::roundToInt (canvasHeight * level));
    keepWindowOnScreen (*this);
    repaint();
}

float CorvanileEditor::value (int band, const char* name) const
{
    return bandValue (processor.session(), band, name);
}

void CorvanileEditor::chooseBand (int band)
{
    chosenBand = juce::jlimit (0, 3, band);
    for (auto& plate : bandPlates)
        for (auto& control : plate->controls())
            control->setVisible (true);
    updateMotionControls();
    if (spectrum != nullptr)
        spectrum->repaint();
    repaint();
}

void CorvanileEditor::updateMotionControls()
{
    // The session's motion flag is the source for the header, and the plates and the strip then
    // update themselves. Both must exist before the first call.
    const bool motion = processor.session().global().motion.on();
    header.showMotion (motion);
    for (auto& plate : bandPlates)
        plate->updateMotionControls();

    motionStrip->updateControls();
}

juce::String CorvanileEditor::advancedSummary() const
{
    return relationSummary (processor.session());
}

void CorvanileEditor::resized()
{
    canvas.setBounds (layout::canvas);

    header.setBounds (layout::header);
    spectrum->setBounds (layout::spectrum);

    for (int band = 0; band < 4; ++band)
        bandPlates[(size_t) band]->setBounds (layout::inRow (band, layout::row::plate));

    motionStrip->setBounds (layout::motionStrip);
    transportRow->setBounds (layout::transportRow);
    aboutButton.setBounds (layout::aboutButton);
    guideButton.setBounds (layout::guideButton);
    helpPanel->setBounds (layout::guide);
    aboutPanel->setBounds (layout::about);
    aboutDimmer.setBounds (layout::aboutDimmer);
    presetBrowser->setBounds (layout::browser);
    conversationPanel->setBounds (layout::conversation);
}

void CorvanileEditor::showOverlay (Overlay overlay)
{
    overlays.show (overlay);
}

void CorvanileEditor::hideOverlay (Overlay overlay)
{
    overlays.hide (overlay);
}

void CorvanileEditor::mouseDown (const juce::MouseEvent& event)
{
    const auto isIn = [&event] (const juce::Component* c)
    { return c != nullptr && (event.eventComponent == c || c->isParentOf (event.eventComponent)); };

    // Presses inside JUCE's own file dialog, shown within the editor, belong to the dialog alone.
    if (dynamic_cast<juce::FileChooserDialogBox*> (event.eventComponent) != nullptr ||
        event.eventComponent->findParentComponentOfClass<juce::FileChooserDialogBox>() != nullptr)
        return;

    if (overlays.isShown (Overlay::browser))
    {
        if (isIn (presetBrowser.get()))
            return;
        // A press outside the browser closes it and still goes on to the checks below, so the same
        // press can pick a band.
        if (!isIn (&header.presetSelector()))
            hideOverlay (Overlay::browser);
    }

    // While About is shown, a press stops here and cannot change the chosen band behind it.
    if (overlays.isShown (Overlay::about))
        return;

    if (overlays.isShown (Overlay::conversation))
    {
        if (isIn (conversationPanel.get()))
            return;
        hideOverlay (Overlay::conversation);
    }

    if (isIn (helpPanel.get()))
        return;

    if (openBandMenuFor (event))
        return;

    // Converting to canvas coordinates undoes the zoom, so the limits below are in design units:
    // at 1.5, a point 150 pixels across the canvas reads as 100.
    const auto position = event.getEventRelativeTo (&canvas).position;
    if (position.x < 24.0f || position.x > 1135.0f)
        return;
    for (int band = 0; band < 4; ++band)
    {
        const float top = (float) bandRowTop (band);
        if (position.y >= top && position.y < top + 132.0f)
        {
            chooseBand (band);
            return;
        }
    }
}

void CorvanileEditor::initialiseEditTools()
{
    setWantsKeyboardFocus (true);

    bandMenu.alertParent = this;
    bandMenu.look = &look;
    bandMenu.onPatternChanged = [this] (int band) { bandPlates[(size_t) band]->grid().refresh(); };
}

bool CorvanileEditor::openBandMenuFor (const juce::MouseEvent& event)
{
    if (!event.mods.isPopupMenu())
        return false;
    // Only the select button itself counts, not the rest of the plate. The band is chosen first,
    // so the selection matches the menu that opens.
    for (int band = 0; band < 4; ++band)
        if (event.eventComponent == &bandPlates[(size_t) band]->selectButton())
        {
            chooseBand (band);
            showBandMenu (band);
            return true;
        }
    return false;
}

bool CorvanileEditor::showBandMenu (int band, juce::Component* parent)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        return false;

    band = juce::jlimit (0, 3, band);
    auto options =
        juce::PopupMenu::Options().withTargetComponent (&bandPlates[(size_t) band]->selectButton());
    if (parent != nullptr)
        options = options.withParentComponent (parent);

    // The menu call returns at once and the editor may be deleted before an item is chosen, so the
    // callback holds a SafePointer, which then turns null. Item 0 means the menu was dismissed.
    bandMenu.menu (band).showMenuAsync (
        options,
        [safe = juce::Component::SafePointer<CorvanileEditor> (this), band] (int item)
        {
            if (safe != nullptr && item > 0)
                safe->bandMenu.run (band, item);
        });
    return true;
}

// "N" opens band N's menu inside the editor; "N:M" first copies band M's pattern, as that band's
// Copy pattern item would, so the menu shows its paste rule.
bool CorvanileEditor::openBandMenuForSnapshot (const juce::String& bands)
{
    const auto parts = juce::StringArray::fromTokens (bands, ":", "");
    if (parts.isEmpty() || parts.size() > 2)
        return false;
    // All parts are checked before anything runs, so a bad value leaves no copied pattern behind.
    // For 2:1, band 1 is copied and then band 2's menu opens.
    for (const auto& part : parts)
        if (part.length() != 1 || !part.containsOnly ("0123"))
            return false;

    if (parts.size() == 2)
        bandMenu.run (parts[1].getIntValue(), BandMenu::copyPatternItem);
    chooseBand (parts[0].getIntValue());
    return showBandMenu (chosenBand, this);
}

bool CorvanileEditor::openForSnapshot (const juce::String& panel)
{
    if (panel == "browser")
        header.presetSelector().showPopup();
    else if (panel == "guide")
        guideButton.triggerClick();
    else if (panel.startsWith ("guide:"))
    {
        // The overlay is shown directly, not by a posted click, so the guide is open before the
        // section is picked. An unknown section returns false with the guide left open.
        showOverlay (Overlay::guide);
        if (!helpPanel->showSection (panel.fromFirstOccurrenceOf (":", false, false)))
            return false;
    }
    else if (panel.startsWith ("band_menu:"))
    {
        if (!openBandMenuForSnapshot (panel.fromFirstOccurrenceOf (":", false, false)))
            return false;
    }
    else if (panel == "about")
        aboutButton.triggerClick();
    else if (panel == "conversation")
        motionStrip->conversationButton().triggerClick();
    else if (panel.startsWith ("relation:") &&
             panel.fromFirstOccurrenceOf (":", false, false).containsOnly ("0123"))
    {
        motionStrip->conversationButton().triggerClick();
        // The click is only posted, and opening the panel calls showRelationship with -1. The loop
        // lets that happen first; otherwise it would replace the band chosen on the next line.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        conversationPanel->showRelationship (panel.getTrailingIntValue());
    }
    else
        return false;

    // Button clicks arrive asynchronously.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    return true;
}
