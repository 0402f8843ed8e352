/*
 * Builds one band's row of controls, ties them to that band's parameters and keeps their places,
 * visibility and status text in step with the session. User edits travel from each widget through
 * its attachment into the parameter tree; the timing and relation combos and the advanced button
 * then report through onMotionChanged. updateMotionControls is the way back: it reads the session
 * and decides what is shown, enabled or dimmed. The constructor does not call it, so the owner has
 * to do so before the row reflects the stored state. The relationOpen flag is shared by the
 * advanced button, resized and updateMotionControls.
 */
#include "BandPlate.h"

#include "Control.h"
#include "Envelope.h"
#include "Fonts.h"
#include "Grid.h"
#include "Guidance.h"
#include "Layout.h"
#include "Palette.h"
#include "ParameterValues.h"

namespace corvanile
{
namespace
{
// Numbers the items from 1, since JUCE keeps ID 0 for "nothing selected". A ComboBoxAttachment
// maps parameter values to items by position, so list order and length must match the parameter's
// choices, and the box must be filled before its attachment selects the initial item.
void addItems (juce::ComboBox& box, const juce::StringArray& items)
{
    box.addItemList (items, 1);
}
} // namespace

BandPlate::BandPlate (Session& sessionToUse, EditorShell& shellToUse, int bandToShow)
    : session (sessionToUse)
    , shell (shellToUse)
    , band (bandToShow)
{
    const auto b = (size_t) band;
    const auto suffix = juce::String (band);
    const auto id = [this] (const char* name) { return bandIdentifier (band, name); };
    auto& tree = session.tree();
    setName ("band_plate_" + suffix);
    setInterceptsMouseClicks (false, true);

    timingBox.setName ("timing_" + suffix);
    rateBox.setName ("rate_" + suffix);
    addItems (timingBox, { "Cycle divisions", "Fixed note" });
    addItems (rateBox, { "1/4", "1/8", "1/16", "1/32", "1/8T", "1/16T" });
    timingBox.setTooltip (guidance::text ("timing"));
    rateBox.setTooltip (guidance::text ("rate"));
    timingAttachment = std::make_unique<ComboBoxAttachment> (tree, id ("stepMode"), timingBox);
    rateAttachment = std::make_unique<ComboBoxAttachment> (tree, id ("rate"), rateBox);
    addAndMakeVisible (timingBox);
    // Starts hidden, unlike the meter boxes below; updateMotionControls swaps the two when the
    // step mode is a fixed note.
    addChildComponent (rateBox);

    stageButton.setName ("stage_" + suffix);
    stageCheck.setName ("band_stage_enable_" + suffix);
    addChildComponent (stageButton);

    stepGrid = std::make_unique<Grid> (session, shell, band);
    addAndMakeVisible (*stepGrid);

    // The order here fixes the indices resized relies on: entry 0 goes to the steps slot and
    // entries 1 to 6 to row::control (1) to row::control (6). Moving an entry moves its control on
    // the plate.
    for (const auto& [name, caption] :
         { std::pair{ "steps", "STEPS" }, std::pair{ "phase", "PHASE" }, std::pair{ "width", "GATE LENGTH" },
           std::pair{ "attack", "ATTACK / ms" }, std::pair{ "release", "RELEASE / ms" },
           std::pair{ "depth", "DEPTH" }, std::pair{ "gain", "GAIN / dB" } })
    {
        auto control = std::make_unique<Control> (session, id (name), caption);
        // Has to follow construction, because Control's own constructor sets the track to orange.
        control->slider.setColour (juce::Slider::trackColourId, palette::colours[b]);
        addAndMakeVisible (*control);
        bandControls.push_back (std::move (control));
    }

    // The item ID is the beat count itself, so a parameter value of 7 selects ID 7 without any
    // offset.
    for (int beats = 1; beats <= 16; ++beats)
        numeratorBox.addItem (juce::String (beats), beats);
    numeratorBox.setTooltip (guidance::text ("numerator"));
    denominatorBox.setTooltip (guidance::text ("denominator"));
    numeratorBox.setJustificationType (juce::Justification::centred);
    numeratorBox.setName ("numerator_" + suffix);
    // A plain ParameterAttachment hands over the real value rather than an item position. The box
    // is set without notification; otherwise a change coming from the host would run onChange and
    // be written back as a user edit.
    numeratorAttachment = std::make_unique<juce::ParameterAttachment> (
        *tree.getParameter (id ("num")),
        [this] (float newValue) { numeratorBox.setSelectedId ((int) newValue, juce::dontSendNotification); });
    // One complete gesture per choice, so the host sees a begin, a value and an end.
    numeratorBox.onChange = [this]
    { numeratorAttachment->setValueAsCompleteGesture ((float) numeratorBox.getSelectedId()); };
    // ParameterAttachment does not send the current value by itself, so the box would stay blank
    // until the first change without this call.
    numeratorAttachment->sendInitialUpdate();
    addAndMakeVisible (numeratorBox);

    addItems (denominatorBox, { "/ 4", "/ 8", "/ 16" });
    denominatorBox.setName ("denominator_" + suffix);
    denominatorAttachment = std::make_unique<ComboBoxAttachment> (tree, id ("den"), denominatorBox);
    addAndMakeVisible (denominatorBox);

    select.setButtonText (names[b]);
    select.setName ("select_" + suffix);
    select.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    select.setColour (juce::TextButton::textColourOffId, palette::colours[b]);
    select.setTooltip (
        juce::String ("Click selects this band. Right-click for its pattern tools: copy, paste, "
                      "rotate, reverse, invert, randomize, clear, restore.\n") +
        juce::String::fromUTF8 ("點一下選擇這一段；按右鍵開啟節奏工具：複製、貼上、旋轉、反轉、"
                                "力度反相、隨機、清除、還原。"));
    select.onClick = [this] { shell.chooseBand (band); };
    addAndMakeVisible (select);

    solo.setButtonText ("S");
    mute.setButtonText ("M");
    // A TextButton does not toggle by default, and the attachment writes the toggle state on a
    // click, so without this a click could not switch the parameter on.
    solo.setClickingTogglesState (true);
    mute.setClickingTogglesState (true);
    solo.setColour (juce::TextButton::buttonOnColourId, palette::colours[b].darker (0.4f));
    mute.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff99656b));
    solo.setTooltip (guidance::text ("solo") + names[b]);
    mute.setTooltip (guidance::text ("mute") + names[b]);
    soloAttachment = std::make_unique<ButtonAttachment> (tree, id ("solo"), solo);
    muteAttachment = std::make_unique<ButtonAttachment> (tree, id ("mute"), mute);
    addAndMakeVisible (solo);
    addAndMakeVisible (mute);

    envelope = std::make_unique<Envelope> (session, shell, band);
    addAndMakeVisible (*envelope);

    relationBox.setName ("relation_" + suffix);
    sourceBox.setName ("source_" + suffix);
    replyBox.setName ("reply_" + suffix);
    addItems (relationBox, relationNames);
    addItems (sourceBox, { "BASS", "BODY", "PRESENCE", "AIR" });
    addItems (replyBox, { "1/2 step", "1 step", "2 steps", "4 steps" });
    // IDs start at 1, so band + 1 is this band's own entry: band 2 disables ID 3, PRESENCE, and
    // the menu does not offer a band as its own source.
    sourceBox.setItemEnabled (band + 1, false);
    relationBox.setTooltip (guidance::text ("relation"));
    sourceBox.setTooltip (guidance::text ("source"));
    replyBox.setTooltip (guidance::text ("reply"));
    relationAttachment = std::make_unique<ComboBoxAttachment> (tree, id ("relation"), relationBox);
    sourceAttachment = std::make_unique<ComboBoxAttachment> (tree, id ("source"), sourceBox);
    replyAttachment = std::make_unique<ComboBoxAttachment> (tree, id ("reply"), replyBox);
    relationBox.setTitle ("Relationship mode");
    sourceBox.setTitle ("Source band");
    replyBox.setTitle ("Reply delay");
    addChildComponent (relationBox);
    addChildComponent (sourceBox);
    addChildComponent (replyBox);

    advancedButton.setName ("advanced_toggle_" + suffix);
    advancedButton.setButtonText ("+ ADVANCED RELATIONSHIPS");
    advancedButton.setTooltip (guidance::text ("advanced"));
    advancedButton.onClick = [this]
    {
        // The flag flips before resized, which picks the button's open or closed rectangle from
        // it. The relation boxes change visibility later, when updateMotionControls runs.
        relationOpen = !relationOpen;
        resized();
        if (onMotionChanged)
            onMotionChanged();
    };
    addAndMakeVisible (advancedButton);

    advancedLabel.setName ("advanced_status_" + suffix);
    advancedLabel.setFont (fonts::readout (9.0f));
    // The label must accept the mouse itself, or its tooltip would not appear.
    advancedLabel.setInterceptsMouseClicks (true, false);
    advancedLabel.setTooltip (advancedButton.getTooltip());
    addAndMakeVisible (advancedLabel);

    amountControl = std::make_unique<Control> (session, id ("interaction"), "AMOUNT");
    addChildComponent (*amountControl);

    // The attachments are listeners of the same boxes and are called before onChange, so the
    // parameter already holds the new choice when the handler reads it. An empty std::function
    // throws when called, hence the test.
    for (auto* box : { &timingBox, &relationBox })
        box->onChange = [this]
        {
            if (onMotionChanged)
                onMotionChanged();
        };
}

// Defined here because the header only forward-declares Control, Envelope and Grid, and unique_ptr
// needs the complete types to delete them.
BandPlate::~BandPlate() = default;

// Subtracts the plate's origin to get local bounds: with a plate at (10, 20), a row box at (30,
// 50) lands at (20, 30).
void BandPlate::place (juce::Component& component, const juce::Rectangle<int>& rowBox)
{
    component.setBounds (rowBox - layout::row::plate.getPosition());
}

void BandPlate::resized()
{
    namespace row = layout::row;
    // Hidden controls are placed too, so a change of visibility needs no new layout.
    place (select, row::select);
    place (stageButton, row::stage);
    place (timingBox, row::timing);
    place (numeratorBox, row::numerator);
    place (denominatorBox, row::denominator);
    place (rateBox, row::rate);
    place (*bandControls[0], row::steps);
    place (*stepGrid, row::grid);
    place (solo, row::solo);
    place (mute, row::mute);
    place (*envelope, row::envelope);
    for (int k = 1; k <= 6; ++k)
        place (*bandControls[(size_t) k], row::control (k));

    // The one rectangle that depends on state, which is why the button's handler calls resized.
    place (advancedButton, relationOpen ? row::advancedOpen : row::advancedClosed);
    place (advancedLabel, row::advancedStatus);
    place (relationBox, row::relation);
    place (sourceBox, row::source);
    place (replyBox, row::reply);
    place (*amountControl, row::amount);
}

void BandPlate::refresh()
{
    envelope->refresh();
    stepGrid->refresh();
}

void BandPlate::updateMotionControls()
{
    const auto& parameters = session.band (band);
    const bool motion = session.global().motion.on();
    const bool conversation = session.conversationEnabled();
    const int relation = (int) parameters.relation.choice();
    const bool fixed = parameters.stepMode.choice() == choice::fixedNoteLength;
    const float amount = parameters.interaction.value();

    numeratorBox.setVisible (!fixed);
    denominatorBox.setVisible (!fixed);
    rateBox.setVisible (fixed);

    relationBox.setVisible (relationOpen);
    sourceBox.setVisible (relationOpen);
    replyBox.setVisible (relationOpen);
    amountControl->setVisible (relationOpen);
    advancedLabel.setVisible (!relationOpen);

    const bool active = session.relationActive (band);
    const bool layered = active && conversation;
    // A property that was never set reads as false. Comparing first limits the repaint to real
    // changes, however often this method runs.
    if ((bool) advancedButton.getProperties()["layered"] != layered)
    {
        advancedButton.getProperties().set ("layered", layered);
        advancedButton.repaint();
    }
    advancedButton.setButtonText (relationOpen ? (layered ? "- ADVANCED / LAYERED / MODE - SOURCE - DELAY"
                                                          : "- ADVANCED / MODE - SOURCE - DELAY")
                                               : "+ ADVANCED RELATIONSHIPS");
    advancedButton.setToggleState (false, juce::dontSendNotification);

    juce::String status = "Independent";
    if (relation != 0)
    {
        // Used when a relation is chosen but inactive and the source is not the cause. Motion off
        // is reported whatever the amount.
        const juce::String fallbackSuffix = motion ? " / AMOUNT 0%" : " / MOTION OFF";
        status = relationNames[juce::jlimit (0, 3, relation)] + " / FROM " +
                 names[(size_t) juce::jlimit (0, 3, (int) parameters.source.choice())] + " / " +
                 juce::String (juce::roundToInt (amount * 100.0f)) + "%";
        // Found by elimination: motion is on and the amount is above 0, yet the relation is
        // inactive. An amount of 0 gives " / AMOUNT 0%" instead.
        const bool sourcePaused = motion && amount > 0.0f && !active;
        status += active ? (conversation ? " / LAYERED" : " / ENABLED")
                         : (sourcePaused ? " / SOURCE PAUSED" : fallbackSuffix);
    }
    advancedLabel.setText (status, juce::dontSendNotification);
    advancedLabel.setColour (juce::Label::textColourId,
                             active ? palette::screenColours[(size_t) band] : palette::screenMuted);

    // Each level needs the one before: the mode needs motion, source and amount also need a
    // relation other than 0, and the reply delay needs relation 2. Relation 1 with motion on
    // therefore enables source and amount but leaves the reply dimmed.
    relationBox.setEnabled (motion);
    relationBox.setAlpha (motion ? 1.0f : 0.4f);
    const bool related = relation != 0 && motion;
    sourceBox.setEnabled (related);
    sourceBox.setAlpha (related ? 1.0f : 0.4f);
    amountControl->setEnabled (related);
    amountControl->setAlpha (related ? 1.0f : 0.4f);
    const bool answering = relation == 2 && motion;
    replyBox.setEnabled (answering);
    replyBox.setAlpha (answering ? 1.0f : 0.35f);
}
} // namespace corvanile
