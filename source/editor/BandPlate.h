#pragma once

#include "EditorShell.h"
#include "session/Session.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace corvanile
{
class Control;
class Envelope;
class Grid;

// One band's row on its plate: the select button, the timing combos, the step count and the six
// shape controls, the step grid, solo and mute, the envelope editor and the relation editor (its
// status line, or the mode, source and reply combos with the amount). The plate itself is drawn by
// the shell's face; this component only holds the controls, and clicks between them pass through
// to the canvas. Rectangles come from the layout table, relative to the plate. Message thread only.
class BandPlate : public juce::Component
{
public:
    BandPlate (Session& session, EditorShell& shell, int band);
    ~BandPlate() override;

    // Shows what the band's timing mode, relation and the motion switch allow, and the relation's
    // status line ("Answer / FROM BASS / 50% / ENABLED").
    void updateMotionControls();

    // Called by the editor's timer: the grid and the envelope repaint what changed.
    void refresh();

    bool relationEditorOpen() const noexcept { return relationOpen; }

    // Every Control of the row: STEPS, then PHASE, GATE LENGTH, ATTACK, RELEASE, DEPTH, GAIN.
    const std::vector<std::unique_ptr<Control>>& controls() const noexcept { return bandControls; }
    juce::TextButton& selectButton() noexcept { return select; }
    juce::TextButton& soloButton() noexcept { return solo; }
    juce::TextButton& muteButton() noexcept { return mute; }
    Grid& grid() noexcept { return *stepGrid; }

    // A timing or relation combo changed, or the relation editor opened or closed: the shell brings
    // every motion control up to date.
    std::function<void()> onMotionChanged;

    void resized() override;

private:
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    void place (juce::Component&, const juce::Rectangle<int>& rowBox);

    Session& session;
    EditorShell& shell;
    const int band;
    bool relationOpen = false;

    juce::TextButton select;
    juce::TextButton stageButton; // the band's Stage control, kept in its slot, hidden
    juce::ToggleButton stageCheck;
    juce::ComboBox timingBox, rateBox, numeratorBox, denominatorBox;
    std::unique_ptr<Grid> stepGrid;
    std::vector<std::unique_ptr<Control>> bandControls;
    juce::TextButton solo, mute;
    std::unique_ptr<Envelope> envelope;
    juce::TextButton advancedButton;
    juce::Label advancedLabel;
    juce::ComboBox relationBox, sourceBox, replyBox;
    std::unique_ptr<Control> amountControl;

    std::unique_ptr<ComboBoxAttachment> timingAttachment, rateAttachment, denominatorAttachment;
    std::unique_ptr<juce::ParameterAttachment> numeratorAttachment;
    std::unique_ptr<ButtonAttachment> soloAttachment, muteAttachment;
    std::unique_ptr<ComboBoxAttachment> relationAttachment, sourceAttachment, replyAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandPlate)
};
} // namespace corvanile
