#include "PluginEditor.h"

#include "AboutPanel.h"
#include "Control.h"
#include "ConversationPanel.h"
#include "Envelope.h"
#include "Fonts.h"
#include "Grid.h"
#include "Guidance.h"
#include "GuideText.h"
#include "HelpPanel.h"
#include "Palette.h"
#include "PresetBrowser.h"
#include "ScaleFit.h"
#include "Spectrum.h"
#include "StagePanel.h"

#include <cmath>

using namespace corvanile;

namespace
{
using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

const juce::StringArray relationNames{ "Independent", "Yield", "Answer", "Accent" };

void addItems (juce::ComboBox& box, const juce::StringArray& items)
{
    box.addItemList (items, 1);
}

juce::String bandText (const char* key, int band)
{
    return guidance::text (key) + names[(size_t) band];
}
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
        if (presetBrowser->isVisible())
        {
            presetBrowser->setVisible (false);
            return;
        }
        if (stagePanel != nullptr)
            stagePanel->setVisible (false);
        helpPanel->setVisible (false);
        aboutPanel->setVisible (false);
        aboutDimmer.setVisible (false);
        presetBrowser->open();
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

    // 6-8: transport.
    syncButton.setName ("host_sync");
    syncButton.setTooltip (guidance::text ("host_sync"));
    syncAttachment = std::make_unique<ButtonAttachment> (tree, "sync", syncButton);
    canvas.addAndMakeVisible (syncButton);

    hostTempoLabel.setFont (fonts::readout (16.0f));
    hostTempoLabel.setColour (juce::Label::textColourId, palette::text);
    hostTempoLabel.setJustificationType (juce::Justification::centred);
    hostTempoLabel.setTooltip (guidance::text ("host_tempo"));
    canvas.addChildComponent (hostTempoLabel);

    restartButton.onClick = [this] { processor.restartRequest.store (true); };
    restartButton.setTooltip (guidance::text ("restart"));
    canvas.addAndMakeVisible (restartButton);

    // 9: global controls.
    for (const auto& [id, caption] : { std::pair{ "bpm", "INTERNAL TEMPO" }, std::pair{ "swing", "SWING" },
                                       std::pair{ "stereo", "STEREO OFFSET / steps" },
                                       std::pair{ "mix", "MIX" }, std::pair{ "output", "OUTPUT / dB" } })
    {
        globalControls.push_back (std::make_unique<Control> (processor, id, caption));
        canvas.addAndMakeVisible (*globalControls.back());
    }

    // 10: band rows.
    for (int band = 0; band < 4; ++band)
    {
        const auto b = (size_t) band;
        const auto id = [band] (const char* name) { return CorvanileProcessor::bandId (band, name); };

        timingBoxes[b].setName ("timing_" + juce::String (band));
        rateBoxes[b].setName ("rate_" + juce::String (band));
        addItems (timingBoxes[b], { "Cycle divisions", "Fixed note" });
        addItems (rateBoxes[b], { "1/4", "1/8", "1/16", "1/32", "1/8T", "1/16T" });
        timingBoxes[b].setTooltip (guidance::text ("timing"));
        rateBoxes[b].setTooltip (guidance::text ("rate"));
        timingAttachments[b] = std::make_unique<ComboBoxAttachment> (tree, id ("stepMode"), timingBoxes[b]);
        rateAttachments[b] = std::make_unique<ComboBoxAttachment> (tree, id ("rate"), rateBoxes[b]);
        canvas.addAndMakeVisible (timingBoxes[b]);
        canvas.addChildComponent (rateBoxes[b]);

        stageButtons[b].setName ("stage_" + juce::String (band));
        stageChecks[b].setName ("band_stage_enable_" + juce::String (band));
        canvas.addChildComponent (stageButtons[b]);

        grids[b] = std::make_unique<Grid> (*this, band);
        canvas.addAndMakeVisible (*grids[b]);

        for (const auto& [name, caption] :
             { std::pair{ "steps", "STEPS" }, std::pair{ "phase", "PHASE" },
               std::pair{ "width", "GATE LENGTH" }, std::pair{ "attack", "ATTACK / ms" },
               std::pair{ "release", "RELEASE / ms" }, std::pair{ "depth", "DEPTH" },
               std::pair{ "gain", "GAIN / dB" } })
        {
            auto control = std::make_unique<Control> (processor, id (name), caption);
            control->slider.setColour (juce::Slider::trackColourId, palette::colours[b]);
            canvas.addAndMakeVisible (*control);
            bandControls[b].push_back (std::move (control));
        }

        auto& numerator = numeratorBoxes[b];
        for (int beats = 1; beats <= 16; ++beats)
            numerator.addItem (juce::String (beats), beats);
        numerator.setTooltip (guidance::text ("numerator"));
        denominatorBoxes[b].setTooltip (guidance::text ("denominator"));
        numerator.setJustificationType (juce::Justification::centred);
        numerator.setName ("numerator_" + juce::String (band));
        numeratorAttachments[b] = std::make_unique<juce::ParameterAttachment> (
            *tree.getParameter (id ("num")), [&numerator] (float newValue)
            { numerator.setSelectedId ((int) newValue, juce::dontSendNotification); });
        numerator.onChange = [this, b]
        { numeratorAttachments[b]->setValueAsCompleteGesture ((float) numeratorBoxes[b].getSelectedId()); };
        numeratorAttachments[b]->sendInitialUpdate();
        canvas.addAndMakeVisible (numerator);

        addItems (denominatorBoxes[b], { "/ 4", "/ 8", "/ 16" });
        denominatorBoxes[b].setName ("denominator_" + juce::String (band));
        denominatorAttachments[b] =
            std::make_unique<ComboBoxAttachment> (tree, id ("den"), denominatorBoxes[b]);
        canvas.addAndMakeVisible (denominatorBoxes[b]);

        selectButtons[b].setButtonText (names[b]);
        selectButtons[b].setName ("select_" + juce::String (band));
        selectButtons[b].setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        selectButtons[b].setColour (juce::TextButton::textColourOffId, palette::colours[b]);
        selectButtons[b].onClick = [this, band] { chooseBand (band); };
        canvas.addAndMakeVisible (selectButtons[b]);

        soloButtons[b].setButtonText ("S");
        muteButtons[b].setButtonText ("M");
        soloButtons[b].setClickingTogglesState (true);
        muteButtons[b].setClickingTogglesState (true);
        soloButtons[b].setColour (juce::TextButton::buttonOnColourId, palette::colours[b].darker (0.4f));
        muteButtons[b].setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff99656b));
        soloButtons[b].setTooltip (bandText ("solo", band));
        muteButtons[b].setTooltip (bandText ("mute", band));
        soloAttachments[b] = std::make_unique<ButtonAttachment> (tree, id ("solo"), soloButtons[b]);
        muteAttachments[b] = std::make_unique<ButtonAttachment> (tree, id ("mute"), muteButtons[b]);
        canvas.addAndMakeVisible (soloButtons[b]);
        canvas.addAndMakeVisible (muteButtons[b]);
    }

    // 11-12: spectrum and the motion switch.
    spectrum = std::make_unique<Spectrum> (*this);
    canvas.addAndMakeVisible (*spectrum);

    motionButton.setName ("motion_enable");
    motionButton.setTooltip (guidance::text ("motion_enable"));
    motionAttachment = std::make_unique<ButtonAttachment> (tree, "motion", motionButton);
    canvas.addAndMakeVisible (motionButton);

    // 13: envelopes and the relation rows.
    for (int band = 0; band < 4; ++band)
    {
        const auto b = (size_t) band;
        const auto id = [band] (const char* name) { return CorvanileProcessor::bandId (band, name); };
        const auto suffix = juce::String (band);

        envelopes[b] = std::make_unique<Envelope> (*this, band);
        canvas.addAndMakeVisible (*envelopes[b]);

        relationBoxes[b].setName ("relation_" + suffix);
        sourceBoxes[b].setName ("source_" + suffix);
        replyBoxes[b].setName ("reply_" + suffix);
        addItems (relationBoxes[b], relationNames);
        addItems (sourceBoxes[b], { "BASS", "BODY", "PRESENCE", "AIR" });
        addItems (replyBoxes[b], { "1/2 step", "1 step", "2 steps", "4 steps" });
        sourceBoxes[b].setItemEnabled (band + 1, false);
        relationBoxes[b].setTooltip (guidance::text ("relation"));
        sourceBoxes[b].setTooltip (guidance::text ("source"));
        replyBoxes[b].setTooltip (guidance::text ("reply"));
        relationAttachments[b] =
            std::make_unique<ComboBoxAttachment> (tree, id ("relation"), relationBoxes[b]);
        sourceAttachments[b] = std::make_unique<ComboBoxAttachment> (tree, id ("source"), sourceBoxes[b]);
        replyAttachments[b] = std::make_unique<ComboBoxAttachment> (tree, id ("reply"), replyBoxes[b]);
        relationBoxes[b].setTitle ("Relationship mode");
        sourceBoxes[b].setTitle ("Source band");
        replyBoxes[b].setTitle ("Reply delay");
        canvas.addChildComponent (relationBoxes[b]);
        canvas.addChildComponent (sourceBoxes[b]);
        canvas.addChildComponent (replyBoxes[b]);

        advancedButtons[b].setName ("advanced_toggle_" + suffix);
        advancedButtons[b].setButtonText ("+ ADVANCED RELATIONSHIPS");
        advancedButtons[b].setTooltip (guidance::text ("advanced"));
        advancedButtons[b].onClick = [this, b]
        {
            advancedOpen[b] = !advancedOpen[b];
            resized();
            updateMotionControls();
        };
        canvas.addAndMakeVisible (advancedButtons[b]);

        advancedLabels[b].setName ("advanced_status_" + suffix);
        advancedLabels[b].setFont (fonts::readout (9.0f));
        advancedLabels[b].setInterceptsMouseClicks (true, false);
        advancedLabels[b].setTooltip (advancedButtons[b].getTooltip());
        canvas.addAndMakeVisible (advancedLabels[b]);

        amountControls[b] = std::make_unique<Control> (processor, id ("interaction"), "AMOUNT");
        canvas.addChildComponent (*amountControls[b]);
    }

    // 14-16: the motion strip.
    evolveControl = std::make_unique<Control> (processor, "evolve", "EVOLUTION");
    seedControl = std::make_unique<Control> (processor, "seed", "SEED");
    evolveControl->slider.setTooltip (guidance::text ("evolve_slider"));
    seedControl->slider.setTooltip (guidance::text ("seed_slider"));
    canvas.addAndMakeVisible (*evolveControl);
    canvas.addAndMakeVisible (*seedControl);

    returnBox.setName ("return_period");
    addItems (returnBox, { "2 bars", "4 bars", "8 bars", "16 bars" });
    returnBox.setTooltip (guidance::text ("return_period"));
    returnAttachment = std::make_unique<ComboBoxAttachment> (tree, "returnBars", returnBox);
    canvas.addAndMakeVisible (returnBox);

    autoLevelButton.setName ("auto_level");
    autoLevelButton.setTooltip (guidance::text ("auto_level"));
    autoLevelAttachment = std::make_unique<ButtonAttachment> (tree, "autoLevel", autoLevelButton);
    canvas.addAndMakeVisible (autoLevelButton);
    makeupControl = std::make_unique<Control> (processor, "makeupMax", "MAX MAKEUP / dB");
    canvas.addAndMakeVisible (*makeupControl);

    // The conversation panel is built up front so that its button opens it without delay.
    conversationButton.setName ("conversation_open");
    conversationButton.onClick = [this]
    {
        hideOverlays();
        conversationPanel->open();
    };
    canvas.addAndMakeVisible (conversationButton);

    // 17: overlays, hidden.
    helpPanel = std::make_unique<HelpPanel> (*this);
    canvas.addChildComponent (*helpPanel);
    aboutDimmer.setName ("about_dimmer");
    canvas.addChildComponent (aboutDimmer);
    aboutPanel = std::make_unique<AboutPanel> (*this);
    canvas.addChildComponent (*aboutPanel);
    presetBrowser = std::make_unique<PresetBrowser> (*this);
    canvas.addChildComponent (*presetBrowser);
    conversationPanel = std::make_unique<ConversationPanel> (*this);
    canvas.addChildComponent (*conversationPanel);

    // 18: footer buttons.
    aboutButton.setName ("about_button");
    aboutButton.setTooltip (guide::aboutButtonGuidance());
    aboutButton.onClick = [this] { showOverlay (aboutPanel.get()); };
    canvas.addAndMakeVisible (aboutButton);
    guideButton.setName ("composer_help_button");
    guideButton.onClick = [this] { showOverlay (helpPanel.get()); };
    canvas.addAndMakeVisible (guideButton);

    // 19: handlers that keep the motion controls consistent.
    for (size_t b = 0; b < 4; ++b)
    {
        timingBoxes[b].onChange = [this]
        {
            updateMotionControls();
            repaint();
        };
        relationBoxes[b].onChange = [this]
        {
            updateMotionControls();
            repaint();
        };
    }
    motionButton.onClick = [this] { updateMotionControls(); };
    autoLevelButton.onClick = [this]
    {
        const bool on = autoLevelButton.getToggleState();
        makeupControl->setEnabled (on);
        makeupControl->setAlpha (on ? 1.0f : 0.4f);
    };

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

    // The session keeps the chosen level; the window shows the largest level up to it that fits the
    // screen it is on, and the scale box greys out the levels that do not fit.
    processor.uiScale.store (zoomLevels[chosen]);
    const auto room = screenRoomFor (*this);
    markFittingLevels (scaleBox, room);
    const float level = fittedLevel (zoomLevels[chosen], room);
    while (chosen > 0 && zoomLevels[chosen] > level)
        --chosen;
    zoom = level;
    scaleBox.setSelectedId ((int) chosen + 1, juce::dontSendNotification);
    canvas.setTransform (juce::AffineTransform::scale (level));
    setSize (juce::roundToInt (canvasWidth * level), juce::roundToInt (canvasHeight * level));
    keepWindowOnScreen (*this);
    repaint();
}

float CorvanileEditor::value (int band, const char* name) const
{
    if (const auto* raw =
            processor.parameters().getRawParameterValue (CorvanileProcessor::bandId (band, name)))
        return raw->load();
    return 0.0f;
}

void CorvanileEditor::chooseBand (int band)
{
    selectedBand = juce::jlimit (0, 3, band);
    for (auto& controls : bandControls)
        for (auto& control : controls)
            control->setVisible (true);
    updateMotionControls();
    if (spectrum != nullptr)
        spectrum->repaint();
    repaint();
}

void CorvanileEditor::updateMotionControls()
{
    const auto raw = [this] (const char* id)
    { return processor.parameters().getRawParameterValue (id)->load(); };
    const bool motion = raw ("motion") > 0.5f;
    motionButton.setButtonText (motion ? "MOTION ON" : "MOTION OFF");
    const juce::String fallbackSuffix = motion ? " / AMOUNT 0%" : " / MOTION OFF";
    const float motionAlpha = motion ? 1.0f : 0.4f;
    const bool conversation = processor.conversationEnabled();

    for (int band = 0; band < 4; ++band)
    {
        const auto b = (size_t) band;
        const int relation = (int) value (band, "relation");
        const bool fixed = value (band, "stepMode") > 0.5f;
        const float amount = value (band, "interaction");

        numeratorBoxes[b].setVisible (!fixed);
        denominatorBoxes[b].setVisible (!fixed);
        rateBoxes[b].setVisible (fixed);

        const bool open = advancedOpen[b];
        relationBoxes[b].setVisible (open);
        sourceBoxes[b].setVisible (open);
        replyBoxes[b].setVisible (open);
        amountControls[b]->setVisible (open);
        advancedLabels[b].setVisible (!open);

        const bool active = relation != 0 && motion && amount > 0.0f;
        const bool layered = active && conversation;
        auto& button = advancedButtons[b];
        if ((bool) button.getProperties()["layered"] != layered)
        {
            button.getProperties().set ("layered", layered);
            button.repaint();
        }
        button.setButtonText (open ? (layered ? "- ADVANCED / LAYERED / MODE - SOURCE - DELAY"
                                              : "- ADVANCED / MODE - SOURCE - DELAY")
                                   : "+ ADVANCED RELATIONSHIPS");
        button.setToggleState (false, juce::dontSendNotification);

        juce::String status = "Independent";
        if (relation != 0)
        {
            status = relationNames[juce::jlimit (0, 3, relation)] + " / FROM " +
                     names[(size_t) juce::jlimit (0, 3, (int) value (band, "source"))] + " / " +
                     juce::String (juce::roundToInt (amount * 100.0f)) + "%";
            status += active ? (conversation ? " / LAYERED" : " / ENABLED") : fallbackSuffix;
        }
        advancedLabels[b].setText (status, juce::dontSendNotification);
        advancedLabels[b].setColour (juce::Label::textColourId,
                                     active ? palette::screenColours[b] : palette::screenMuted);

        relationBoxes[b].setEnabled (motion);
        relationBoxes[b].setAlpha (motionAlpha);
        const bool related = relation != 0 && motion;
        sourceBoxes[b].setEnabled (related);
        sourceBoxes[b].setAlpha (related ? 1.0f : 0.4f);
        amountControls[b]->setEnabled (related);
        amountControls[b]->setAlpha (related ? 1.0f : 0.4f);
        const bool answering = relation == 2 && motion;
        replyBoxes[b].setEnabled (answering);
        replyBoxes[b].setAlpha (answering ? 1.0f : 0.35f);
    }

    for (juce::Component* motionPart :
         { (juce::Component*) evolveControl.get(), (juce::Component*) seedControl.get(),
           (juce::Component*) &returnBox })
    {
        motionPart->setEnabled (motion);
        motionPart->setAlpha (motionAlpha);
    }
}

juce::String CorvanileEditor::advancedSummary() const
{
    juce::StringArray parts;
    for (int band = 0; band < 4; ++band)
    {
        const int relation = (int) value (band, "relation");
        if (relation >= 1)
            parts.add (juce::String (names[(size_t) band]) + " " + relationNames[juce::jmin (relation, 3)]);
    }
    return parts.joinIntoString (", ");
}

void CorvanileEditor::resized()
{
    canvas.setBounds (0, 0, canvasWidth, canvasHeight);

    previousButton.setBounds (470, 28, 26, 32);
    presetBox.setBounds (502, 28, 220, 32);
    nextButton.setBounds (728, 28, 26, 32);
    manageButton.setBounds (762, 28, 54, 32);
    scaleBox.setBounds (830, 28, 82, 32);
    motionButton.setBounds (326, 30, 130, 30);
    spectrum->setBounds (24, 84, 1112, 88);

    for (int band = 0; band < 4; ++band)
    {
        const auto b = (size_t) band;
        const int y0 = bandRowTop (band);
        selectButtons[b].setBounds (71, y0 + 8, 55, 26);
        stageButtons[b].setBounds (110, y0 + 34, 68, 25);
        timingBoxes[b].setBounds (190, y0 + 2, 117, 22);
        numeratorBoxes[b].setBounds (190, y0 + 31, 48, 25);
        denominatorBoxes[b].setBounds (243, y0 + 31, 64, 25);
        rateBoxes[b].setBounds (190, y0 + 31, 117, 25);
        bandControls[b][0]->setBounds (315, y0 + 4, 76, 56);
        grids[b]->setBounds (410, y0 + 15, 610, 48);
        soloButtons[b].setBounds (1035, y0 + 22, 32, 27);
        muteButtons[b].setBounds (1074, y0 + 22, 32, 27);
        envelopes[b]->setBounds (42, y0 + 70, 158, 54);
        for (int k = 1; k <= 6; ++k)
            bandControls[b][(size_t) k]->setBounds (208 + 82 * (k - 1), y0 + 67, 78, 58);

        if (advancedOpen[b])
            advancedButtons[b].setBounds (714, y0 + 67, 296, 18);
        else
            advancedButtons[b].setBounds (714, y0 + 87, 400, 28);
        advancedLabels[b].setBounds (712, y0 + 65, 404, 19);
        relationBoxes[b].setBounds (714, y0 + 87, 108, 28);
        sourceBoxes[b].setBounds (830, y0 + 87, 94, 28);
        replyBoxes[b].setBounds (932, y0 + 87, 78, 28);
        amountControls[b]->setBounds (1018, y0 + 67, 96, 58);
    }

    evolveControl->setBounds (220, 743, 150, 57);
    returnBox.setBounds (400, 764, 145, 28);
    seedControl->setBounds (575, 743, 120, 57);
    autoLevelButton.setBounds (719, 753, 150, 28);
    makeupControl->setBounds (875, 743, 120, 57);
    conversationButton.setBounds (42, 774, 165, 24);
    syncButton.setBounds (40, 851, 139, 30);
    restartButton.setBounds (182, 855, 104, 26);
    hostTempoLabel.setBounds (311, 870, 145, 21);
    for (int k = 0; k < 4; ++k)
        globalControls[(size_t) k]->setBounds (311 + 161 * k, 837, 145, 57);
    globalControls[4]->setBounds (955, 837, 145, 57);
    aboutButton.setBounds (806, 911, 64, 20);
    guideButton.setBounds (878, 911, 104, 20);
    helpPanel->setBounds (24, 84, 1112, 826);
    aboutPanel->setBounds (240, 174, 680, 600);
    aboutDimmer.setBounds (0, 0, canvasWidth, canvasHeight);
    presetBrowser->setBounds (470, 66, 650, 402);
    conversationPanel->setBounds (24, 174, 1112, 640);
    if (stagePanel != nullptr)
        stagePanel->setBounds (24, 184, 1112, 540);
}

void CorvanileEditor::hideOverlays()
{
    if (conversationPanel != nullptr)
        conversationPanel->setVisible (false);
    presetBrowser->setVisible (false);
    if (stagePanel != nullptr)
        stagePanel->setVisible (false);
    helpPanel->setVisible (false);
    aboutPanel->setVisible (false);
    aboutDimmer.setVisible (false);
}

void CorvanileEditor::showOverlay (juce::Component* overlay)
{
    hideOverlays();
    if (overlay == aboutPanel.get())
    {
        aboutDimmer.setVisible (true);
        aboutDimmer.toFront (false);
    }
    overlay->setVisible (true);
    overlay->toFront (true);
}

void CorvanileEditor::mouseDown (const juce::MouseEvent& event)
{
    const auto isIn = [&event] (const juce::Component* c)
    { return c != nullptr && (event.eventComponent == c || c->isParentOf (event.eventComponent)); };

    // Presses inside JUCE's own file dialog, shown within the editor, belong to the dialog alone.
    if (dynamic_cast<juce::FileChooserDialogBox*> (event.eventComponent) != nullptr ||
        event.eventComponent->findParentComponentOfClass<juce::FileChooserDialogBox>() != nullptr)
        return;

    if (presetBrowser->isVisible())
    {
        if (isIn (presetBrowser.get()))
            return;
        if (!isIn (&presetBox))
            presetBrowser->setVisible (false);
    }

    if (aboutPanel->isVisible())
        return;

    if (conversationPanel != nullptr && conversationPanel->isVisible())
    {
        if (isIn (conversationPanel.get()))
            return;
        conversationPanel->setVisible (false);
    }

    if (stagePanel != nullptr && isIn (stagePanel.get()))
        return;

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

bool CorvanileEditor::openForSnapshot (const juce::String& panel)
{
    if (panel == "browser")
        presetBox.showPopup();
    else if (panel == "guide")
        guideButton.triggerClick();
    else if (panel.startsWith ("guide:"))
    {
        showOverlay (helpPanel.get());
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
        conversationButton.triggerClick();
    else if (panel.startsWith ("relation:") &&
             panel.fromFirstOccurrenceOf (":", false, false).containsOnly ("0123"))
    {
        conversationButton.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        conversationPanel->showRelationship (panel.getTrailingIntValue());
    }
    else
        return false;

    // Button clicks arrive asynchronously.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    return true;
}
