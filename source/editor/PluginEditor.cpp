#include "PluginEditor.h"

#include "AboutPanel.h"
#include "BandMenu.h"
#include "BandPlate.h"
#include "Control.h"
#include "ConversationPanel.h"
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
#include "Spectrum.h"
#include "TransportRow.h"

#include <cmath>

using namespace corvanile;

namespace
{
using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
} // namespace

CorvanileEditor::CorvanileEditor (CorvanileProcessor& processorToShow)
    : juce::AudioProcessorEditor (processorToShow)
    , processor (processorToShow)
{
    auto& tree = processor.parameters();

    // 1-2: canvas and look.
    canvas.setName ("interface_canvas");
    addAndMakeVisible (canvas);

    look.setColour (juce::ResizableWindow::backgroundColourId, palette::bg);
    look.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff252a2d));
    look.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff8d601d));
    look.setColour (juce::TextButton::textColourOffId, palette::text);
    look.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    look.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff151a1c));
    look.setColour (juce::ComboBox::outlineColourId, palette::edge);
    look.setColour (juce::ComboBox::textColourId, palette::text);
    look.setColour (juce::PopupMenu::backgroundColourId, palette::panel);
    look.setColour (juce::PopupMenu::textColourId, palette::text);
    look.setColour (juce::ToggleButton::textColourId, palette::text);
    look.setColour (juce::ToggleButton::tickColourId, juce::Colour (0xffffab32));
    look.setColour (juce::ComboBox::arrowColourId, palette::muted);
    look.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff475052));
    look.setColour (juce::PopupMenu::highlightedTextColourId, palette::text);
    look.setColour (juce::TooltipWindow::backgroundColourId, palette::panel);
    look.setColour (juce::TooltipWindow::textColourId, palette::text);
    look.setColour (juce::TooltipWindow::outlineColourId, palette::edge);
    setLookAndFeel (&look);

    // 3: preset selector.
    for (int i = 0; i < 24; ++i)
    {
        const auto category = CorvanileProcessor::factoryCategory (i);
        if (i == 0)
            presetBox.addSectionHeading (category);
        else if (category != CorvanileProcessor::factoryCategory (i - 1))
        {
            presetBox.addSeparator();
            presetBox.addSectionHeading (category);
        }
        presetBox.addItem (CorvanileProcessor::factoryName (i), i + 1);
    }
    presetBox.addSeparator();
    presetBox.addSectionHeading ("USER");
    presetBox.addItem ("Custom / Imported", 1001);
    presetBox.setTextWhenNothingSelected ("Choose a preset");
    presetBox.setName ("presets");
    presetBox.setColour (juce::ComboBox::textColourId, palette::screenText);
    presetBox.onChange = [this]
    {
        const int id = presetBox.getSelectedId();
        if (id >= 1 && id <= 24)
            loadPresetAsAction (id - 1);
    };
    presetBox.onPopup = [this]
    {
        if (overlays.isShown (Overlay::browser))
            hideOverlay (Overlay::browser);
        else
            showOverlay (Overlay::browser);
    };
    canvas.addAndMakeVisible (presetBox);

    // 4: preset navigation and menu.
    previousButton.setName ("preset_previous");
    nextButton.setName ("preset_next");
    manageButton.setName ("preset_manage");
    previousButton.onClick = [this] { navigatePreset (-1); };
    nextButton.onClick = [this] { navigatePreset (1); };
    manageButton.onClick = [this] { showPresetMenu(); };
    previousButton.setTooltip (guidance::text ("preset_previous"));
    nextButton.setTooltip (guidance::text ("preset_next"));
    manageButton.setTooltip (guidance::text ("preset_manage"));
    canvas.addAndMakeVisible (previousButton);
    canvas.addAndMakeVisible (nextButton);
    canvas.addAndMakeVisible (manageButton);

    // 5: interface scale.
    scaleBox.setColour (juce::ComboBox::textColourId, palette::screenText);
    scaleBox.setName ("ui_scale");
    scaleBox.setTooltip (guidance::text ("ui_scale"));
    for (size_t i = 0; i < zoomLevels.size(); ++i)
        scaleBox.addItem ("UI " + juce::String (juce::roundToInt (zoomLevels[i] * 100.0f)) + "%",
                          (int) i + 1);
    scaleBox.onChange = [this]
    {
        const int id = scaleBox.getSelectedId();
        if (id >= 1 && id <= (int) zoomLevels.size())
        {
            applyZoom (zoomLevels[(size_t) id - 1]);
            processor.updateHostDisplay (
                juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
        }
    };
    canvas.addAndMakeVisible (scaleBox);

    // 6-9: transport and global controls.
    transportRow = std::make_unique<TransportRow> (processor.session());
    canvas.addAndMakeVisible (*transportRow);

    // 10: band rows.
    for (int band = 0; band < 4; ++band)
    {
        auto& plate = bandPlates[(size_t) band];
        plate = std::make_unique<BandPlate> (processor.session(), *this, band);
        plate->onMotionChanged = [this]
        {
            updateMotionControls();
            repaint();
        };
        canvas.addAndMakeVisible (*plate);
    }

    // 11-12: spectrum and the motion switch.
    spectrum = std::make_unique<Spectrum> (processor.session(), *this,
                                           [this] (float* left, int maxSamples, float* right)
                                           { return processor.readAnalyzer (left, maxSamples, right); });
    canvas.addAndMakeVisible (*spectrum);

    motionButton.setName ("motion_enable");
    motionButton.setTooltip (guidance::text ("motion_enable"));
    motionAttachment = std::make_unique<ButtonAttachment> (tree, "motion", motionButton);
    canvas.addAndMakeVisible (motionButton);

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
    overlays.add (
        Overlay::browser, *presetBrowser, nullptr,
        [this]
        {
            refreshPresets();
            presetBrowser->showCurrentSound();
        },
        [this] { presetBox.hidePopup(); });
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

    // 19: handlers that keep the motion controls consistent.
    motionButton.onClick = [this] { updateMotionControls(); };

    // 20: scale, presets, selection, mouse and timer.
    const float restoredScale = processor.uiScale.load();
    const bool alreadyRestored = processor.uiScaleRestored.exchange (true);
    float initialScale = restoredScale;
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
    addMouseListener (this, true);
    startTimerHz (30);
}

CorvanileEditor::~CorvanileEditor()
{
    stopTimer();
    removeMouseListener (this);
    setLookAndFeel (nullptr);
}

float CorvanileEditor::scaleForDisplayArea (const juce::Rectangle<int>* userArea)
{
    if (userArea == nullptr)
        return 1.0f;
    const int w = userArea->getWidth(), h = userArea->getHeight();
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
        for (size_t i = 1; i < zoomLevels.size(); ++i)
            if (std::abs (scale - zoomLevels[i]) < std::abs (scale - zoomLevels[chosen]))
                chosen = i;
    }

    const float level = zoomLevels[chosen];
    zoom = level;
    processor.uiScale.store (level);
    scaleBox.setSelectedId ((int) chosen + 1, juce::dontSendNotification);
    canvas.setTransform (juce::AffineTransform::scale (level));
    setSize (juce::roundToInt (canvasWidth * level), juce::roundToInt (canvasHeight * level));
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
    const bool motion = processor.session().global().motion.on();
    motionButton.setButtonText (motion ? "MOTION ON" : "MOTION OFF");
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

    previousButton.setBounds (layout::previousButton);
    presetBox.setBounds (layout::presetBox);
    nextButton.setBounds (layout::nextButton);
    manageButton.setBounds (layout::manageButton);
    scaleBox.setBounds (layout::scaleBox);
    motionButton.setBounds (layout::motionButton);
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
        if (!isIn (&presetBox))
            hideOverlay (Overlay::browser);
    }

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
        presetBox.showPopup();
    else if (panel == "guide")
        guideButton.triggerClick();
    else if (panel.startsWith ("guide:"))
    {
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
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        conversationPanel->showRelationship (panel.getTrailingIntValue());
    }
    else
        return false;

    // Button clicks arrive asynchronously.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    return true;
}
