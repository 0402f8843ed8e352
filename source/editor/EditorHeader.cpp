/*
 * Builds the header's preset, interface scale and motion controls and turns user choices into
 * calls on callbacks such as `onPresetChosen`. Each callback is tested first, so an unset one is
 * simply skipped. Motion differs: an attachment ties its switch straight to the parameter, and the
 * callback only follows the click.
 */
#include "EditorHeader.h"

#include "Guidance.h"
#include "Layout.h"
#include "Palette.h"
#include "ParameterValues.h"

namespace corvanile
{
EditorHeader::EditorHeader (Session& session)
{
    setName ("header");
    // Clicks on the bare strip pass through to what lies behind, while the child controls still
    // receive theirs.
    setInterceptsMouseClicks (false, true);

    for (int i = 0; i < 24; ++i)
    {
        // A heading appears whenever the category changes from the preset before, so presets of
        // one category must be adjacent or its heading repeats.
        const auto category = presetCategory (i);
        if (i == 0)
            presets.addSectionHeading (category);
        else if (category != presetCategory (i - 1))
        {
            presets.addSeparator();
            presets.addSectionHeading (category);
        }
        presets.addItem (presetName (i), i + 1);
    }
    presets.addSeparator();
    presets.addSectionHeading ("USER");
    presets.addItem ("Custom / Imported", 1001);
    presets.setTextWhenNothingSelected ("Choose a preset");
    presets.setName ("presets");
    presets.setColour (juce::ComboBox::textColourId, palette::screenText);
    presets.onChange = [this]
    {
        // Item ids are the preset index plus one, because a combo box reserves 0 for no selection.
        // Id 5 reports preset 4, while 0 and the custom entry's 1001 report nothing.
        const int id = presets.getSelectedId();
        if (id >= 1 && id <= 24 && onPresetChosen)
            onPresetChosen (id - 1);
    };
    presets.onPopup = [this]
    {
        if (onBrowse)
            onBrowse();
    };
    addAndMakeVisible (presets);

    previous.setName ("preset_previous");
    next.setName ("preset_next");
    manage.setName ("preset_manage");
    previous.onClick = [this]
    {
        if (onStep)
            onStep (-1);
    };
    next.onClick = [this]
    {
        if (onStep)
            onStep (1);
    };
    manage.onClick = [this]
    {
        if (onManage)
            onManage();
    };
    previous.setTooltip (guidance::text ("preset_previous"));
    next.setTooltip (guidance::text ("preset_next"));
    manage.setTooltip (guidance::text ("preset_manage"));
    addAndMakeVisible (previous);
    addAndMakeVisible (next);
    addAndMakeVisible (manage);

    scale.setColour (juce::ComboBox::textColourId, palette::screenText);
    scale.setName ("ui_scale");
    scale.setTooltip (guidance::text ("ui_scale"));
    for (size_t i = 0; i < zoomLevels.size(); ++i)
        scale.addItem ("UI " + juce::String (juce::roundToInt (zoomLevels[i] * 100.0f)) + "%", (int) i + 1);
    scale.onChange = [this]
    {
        // The range check also rejects 0, which would otherwise index before the first zoom level.
        const int id = scale.getSelectedId();
        if (id >= 1 && id <= (int) zoomLevels.size() && onScaleChosen)
            onScaleChosen (zoomLevels[(size_t) id - 1]);
    };
    addAndMakeVisible (scale);

    motionSwitch.setName ("motion_enable");
    motionSwitch.setTooltip (guidance::text ("motion_enable"));
    motionAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        session.tree(), "motion", motionSwitch);
    // Button listeners run before `onClick`, so the attachment has already passed on the new state
    // when this callback fires.
    motionSwitch.onClick = [this]
    {
        if (onMotionSwitched)
            onMotionSwitched();
    };
    addAndMakeVisible (motionSwitch);
}

EditorHeader::~EditorHeader() = default;

// Changes only the caption; the toggle state belongs to the attachment.
void EditorHeader::showMotion (bool motion)
{
    motionSwitch.setButtonText (motion ? "MOTION ON" : "MOTION OFF");
}

void EditorHeader::resized()
{
    // The layout rectangles share the header's parent space, so its origin is subtracted: with the
    // header at x = 10, a button at 110 lands at 100.
    const auto origin = layout::header.getPosition();
    previous.setBounds (layout::previousButton - origin);
    presets.setBounds (layout::presetBox - origin);
    next.setBounds (layout::nextButton - origin);
    manage.setBounds (layout::manageButton - origin);
    scale.setBounds (layout::scaleBox - origin);
    motionSwitch.setBounds (layout::motionButton - origin);
}
} // namespace corvanile
