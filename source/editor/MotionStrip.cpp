/*
 * Creates the strip's widgets, ties them to session parameters, dims those whose switch is off and
 * places them from the shared layout table. The constructor leaves the enabled states alone;
 * updateControls() sets them from two session switches. Only the auto-level button calls it from
 * here, so a change of motion needs a call from outside.
 */
#include "MotionStrip.h"

#include "Control.h"
#include "Guidance.h"
#include "Layout.h"

namespace corvanile
{
MotionStrip::MotionStrip (Session& sessionToUse, EditorShell& shell)
    : session (sessionToUse)
{
    setName ("motion_strip");
    setInterceptsMouseClicks (false, true);
    auto& tree = session.tree();

    evolve = std::make_unique<Control> (session, "evolve", "EVOLUTION");
    seed = std::make_unique<Control> (session, "seed", "SEED");
    evolve->slider.setTooltip (guidance::text ("evolve_slider"));
    seed->slider.setTooltip (guidance::text ("seed_slider"));
    addAndMakeVisible (*evolve);
    addAndMakeVisible (*seed);

    returnBox.setName ("return_period");
    // Filled before the attachment exists, which spreads the parameter's normalised range over the
    // items present and selects one at once: with four items, 1/3 picks index 1, "4 bars".
    returnBox.addItemList ({ "2 bars", "4 bars", "8 bars", "16 bars" }, 1);
    returnBox.setTooltip (guidance::text ("return_period"));
    returnAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
        tree, "returnBars", returnBox);
    addAndMakeVisible (returnBox);

    autoLevel.setName ("auto_level");
    autoLevel.setTooltip (guidance::text ("auto_level"));
    autoLevelAttachment =
        std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (tree, "autoLevel", autoLevel);
    // Set after the attachment, whose constructor can fire a click while syncing the button;
    // updateControls() would then dereference makeup, which is still null.
    autoLevel.onClick = [this] { updateControls(); };
    addAndMakeVisible (autoLevel);
    makeup = std::make_unique<Control> (session, "makeupMax", "MAX MAKEUP / dB");
    addAndMakeVisible (*makeup);

    // The conversation panel is built up front by the shell, so this opens it without delay.
    conversation.setName ("conversation_open");
    conversation.onClick = [&shell] { shell.showOverlay (Overlay::conversation); };
    addAndMakeVisible (conversation);
}

// Defined here because unique_ptr needs the complete Control type to delete it.
MotionStrip::~MotionStrip() = default;

void MotionStrip::updateControls()
{
    const bool motion = session.global().motion.on();
    for (juce::Component* motionPart :
         { (juce::Component*) evolve.get(), (juce::Component*) seed.get(), (juce::Component*) &returnBox })
    {
        motionPart->setEnabled (motion);
        motionPart->setAlpha (motion ? 1.0f : 0.4f);
    }

    const bool levelling = session.global().autoLevel.on();
    makeup->setEnabled (levelling);
    makeup->setAlpha (levelling ? 1.0f : 0.4f);
}

void MotionStrip::resized()
{
    // Child bounds are relative to the strip: evolve at (220, 743) less (24, 736) lands at (196,
    // 7).
    const auto origin = layout::motionStrip.getPosition();
    evolve->setBounds (layout::evolve - origin);
    returnBox.setBounds (layout::returnBox - origin);
    seed->setBounds (layout::seed - origin);
    autoLevel.setBounds (layout::autoLevel - origin);
    makeup->setBounds (layout::makeup - origin);
    conversation.setBounds (layout::conversationButton - origin);
}
} // namespace corvanile
