/*
 * Edits how one band reacts to another, with the session's parameters as the source of truth. The
 * constructor binds the boxes through attachments and the amount through a Control; refresh then
 * reads the parameters back to decide what is enabled and whether the painted help line is out of
 * date. The constructor does not call refresh itself, so the owner has to do so before showing the
 * editor, and again when motion or the parameters change other than through the mode box.
 */
#include "RelationshipEditor.h"

#include "ParameterValues.h"

#include "Control.h"
#include "Drawing.h"
#include "Palette.h"

using namespace corvanile;

namespace
{
// fromUTF8 is needed because juce::String treats a plain char pointer as ASCII, which would garble
// the Chinese text.
juce::String bilingual (const char* english, const char* chinese)
{
    return juce::String::fromUTF8 (english) + "\n" + juce::String::fromUTF8 (chinese);
}

const auto left = juce::Justification::centredLeft;

// These are the parameter's values, one less than the item identifiers in modeBox: Yield is value
// 1 and item 2. Accent, value 3, has no enumerator; helpLine reaches it as the case left over.
enum Relation
{
    independent = 0,
    yield = 1,
    answer = 2
};
} // namespace

// The band is clamped before anything uses it, since it indexes the palette and the names and
// forms part of the parameter identifiers: 7 becomes 3 and -1 becomes 0.
corvanile::RelationshipEditor::RelationshipEditor (Session& sessionToUse, int bandIndex)
    : session (sessionToUse)
    , band (juce::jlimit (0, 3, bandIndex))
{
    auto& tree = session.tree();
    const auto suffix = juce::String (band);
    const auto outline = palette::screenColours[(size_t) band];

    setName ("inline_relationship_" + suffix);
    // Tab stays inside the editor and follows the explicit order below.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    modeBox.setName ("inline_relation_" + suffix);
    // The attachment maps items to parameter values by position, so their order must match
    // Relation, with Accent last.
    modeBox.addItemList ({ "Independent", "Yield", "Answer", "Accent" }, 1);
    modeBox.setTitle ("Relationship mode");
    modeBox.setExplicitFocusOrder (1);
    modeBox.setTooltip (bilingual (
        "Choose Independent to use Conversation alone. Yield makes room for Source; Answer follows its "
        "delayed rhythm; Accent emphasizes overlap. Opening this editor changes nothing.",
        "先選模式：Independent 只用 Conversation；Yield 對方出聲時退讓；Answer 晚一點接話；Accent "
        "突出交會處。只開編輯器不會改聲音。"));

    sourceBox.setName ("inline_source_" + suffix);
    sourceBox.addItemList ({ "BASS", "BODY", "PRESENCE", "AIR" }, 1);
    // A band cannot be picked as its own source: for band 2, item 3 (PRESENCE) is disabled. The
    // parameter can still hold that value, which is why helpLine has a message for it.
    sourceBox.setItemEnabled (band + 1, false);
    sourceBox.setTitle ("Source band");
    sourceBox.setExplicitFocusOrder (2);
    sourceBox.setTooltip (bilingual ("Choose the OTHER band's rhythm to follow, then raise Amount. It is a "
                                     "rhythm reference, not an audio route.",
                                     "選擇另一個要參考的頻段，再提高 Amount；這是參考節奏，不會把對方音訊送進"
                                     "來。不能參考自己。"));

    replyBox.setName ("inline_reply_" + suffix);
    replyBox.addItemList ({ "1/2 step", "1 step", "2 steps", "4 steps" }, 1);
    replyBox.setTitle ("Reply delay");
    replyBox.setExplicitFocusOrder (3);
    replyBox.setTooltip (bilingual ("Answer only: how many SOURCE steps to wait before replying.",
                                    "只在 Answer 使用：等幾個來源頻段的格子再回答。"));

    amount = std::make_unique<Control> (session, bandIdentifier (band, "interaction"), "AMOUNT");
    amount->slider.setName ("inline_amount_" + suffix);
    // The slider takes focus so that Tab reaches it and the arrow keys move it.
    amount->slider.setWantsKeyboardFocus (true);
    amount->slider.setExplicitFocusOrder (4);
    // Focus order is compared among siblings, so the control itself needs place 4 among the boxes
    // for its slider to be reached between the reply delay and DONE.
    amount->setExplicitFocusOrder (4);
    const auto amountGuidance = bilingual (
        "Raise Amount to hear the fixed relationship. Zero adds none. This processes before Conversation and "
        "can reduce level further.",
        "提高 Amount 才能聽到這個進階關係；0% 不加入效果。它會先處理再套用 "
        "Conversation，可能讓音量進一步降低。");
    amount->slider.setTooltip (amountGuidance);
    amount->caption.setTooltip (amountGuidance);

    doneButton.setName ("inline_done_" + suffix);
    doneButton.setExplicitFocusOrder (5);
    doneButton.setTooltip (bilingual ("Return to the Conversation overview. Your settings keep playing.",
                                      "回到 Conversation 概覽；保留編輯後的設定與聲音。"));
    // onDone is looked up at the click, so the owner may set it after construction.
    doneButton.onClick = [this]
    {
        if (onDone)
            onDone();
    };

    for (auto* box : { &modeBox, &sourceBox, &replyBox })
    {
        box->setColour (juce::ComboBox::outlineColourId, outline);
        addAndMakeVisible (*box);
    }
    addAndMakeVisible (*amount);
    addAndMakeVisible (doneButton);

    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    // The boxes must already have their items here, because an attachment selects the parameter's
    // current item as soon as it is created. modeBox.onChange is set afterwards, so that first
    // selection does not call refresh.
    attachments[0] = std::make_unique<ComboBoxAttachment> (tree, bandIdentifier (band, "relation"), modeBox);
    attachments[1] = std::make_unique<ComboBoxAttachment> (tree, bandIdentifier (band, "source"), sourceBox);
    attachments[2] = std::make_unique<ComboBoxAttachment> (tree, bandIdentifier (band, "reply"), replyBox);

    keepValueBoxOutOfTabOrder();

    // The attachment notifies the parameter first, so the new mode is already readable here.
    modeBox.onChange = [this] { refresh(); };
}

// Defined here, where Control is a complete type, because its unique_ptr cannot delete a type that
// is only declared. Members go in reverse order, so the attachments let go of the boxes before
// those are destroyed.
corvanile::RelationshipEditor::~RelationshipEditor() = default;

void corvanile::RelationshipEditor::refresh()
{
    const bool motion = motionOn();
    const int relation = (int) bandValue (session, band, "relation");

    modeBox.setEnabled (motion);

    const bool related = motion && relation != independent;
    sourceBox.setEnabled (related);
    amount->setEnabled (related);
    amount->setAlpha (related ? 1.0f : 0.35f);
    // Has to follow setEnabled, which can make the value box editable and thereby focusable again.
    keepValueBoxOutOfTabOrder();

    replyBox.setEnabled (motion && relation == answer);

    const int inputs = paintedInputs();
    // paintedState starts at -1, which paintedInputs cannot return, so the first refresh always
    // repaints.
    if (inputs != paintedState)
    {
        paintedState = inputs;
        repaint();
    }
}

// Packs motion into bit 0, "source is this band" into bit 1 and the mode into bits 2 and 3. Motion
// on, own band as source and Answer give 1 + 2 + 8 = 11. Anything further that paint comes to read
// from the parameters has to be added here, or its changes will not trigger a repaint.
int corvanile::RelationshipEditor::paintedInputs() const
{
    const bool motion = motionOn();
    const int relation = juce::jlimit (0, 3, (int) bandValue (session, band, "relation"));
    const bool ownSource = (int) bandValue (session, band, "source") == band;
    return (motion ? 1 : 0) | (ownSource ? 2 : 0) | (relation << 2);
}

void corvanile::RelationshipEditor::keepValueBoxOutOfTabOrder()
{
    // The slider makes its value box focusable whenever the box becomes editable; Tab goes from the
    // amount straight to DONE, and the box is still edited by clicking it.
    for (auto* child : amount->slider.getChildren())
        child->setWantsKeyboardFocus (false);
}

// A disabled component cannot take focus. The mode box gets its enabled state from refresh, so
// that has to run first.
juce::Component& corvanile::RelationshipEditor::focusTarget()
{
    if (modeBox.isEnabled())
        return modeBox;
    return doneButton;
}

// The order of the tests matters. Motion off overrides everything, and Independent comes before
// the check for the band's own source, so an unused source setting is not complained about.
juce::String corvanile::RelationshipEditor::helpLine() const
{
    const int relation = (int) bandValue (session, band, "relation");

    if (!motionOn())
        return "Motion is OFF. Enable MOTION ON above to edit; your saved settings remain.";
    if (relation == independent)
        return "1. Choose a mode below.  2. Choose SOURCE.  3. Raise AMOUNT. Independent adds no fixed "
               "relationship.";
    if ((int) bandValue (session, band, "source") == band)
        return "Choose a different SOURCE band; a band cannot follow itself.";
    if (relation == yield)
        return "Yield: make this band quieter when SOURCE plays. Raise AMOUNT for more room.";
    if (relation == answer)
        return "Answer: follow SOURCE after REPLY DELAY. Raise AMOUNT to hear more of the reply.";
    return "Accent: retain overlap with SOURCE and soften other hits. Raise AMOUNT for stronger contrast.";
}

void corvanile::RelationshipEditor::paint (juce::Graphics& g)
{
    const auto colour = palette::screenColours[(size_t) band];
    const float width = (float) getWidth(), height = (float) getHeight();

    screen (g, getLocalBounds().toFloat());

    g.setColour (colour);
    g.fillRect (0.0f, 0.0f, 5.0f, height);
    // The limits keep the size from going negative while the editor still has no bounds.
    g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (width - 2.0f, 0.0f), juce::jmax (height - 2.0f, 0.0f),
                            3.0f, 1.3f);

    label (g, juce::String (names[(size_t) band]) + " / ADVANCED RELATIONSHIP", { 12, 4, 800, 22 }, 13.0f,
           colour, left);
    label (g, helpLine(), { 12, 27, 780, 18 }, 10.0f, palette::screenText, left);

    // The captions share their x positions (12, 208, 404) with the boxes placed in resized and end
    // at y = 63, two pixels above them; move both together.
    label (g, "MODE", { 12, 47, 180, 16 }, 9.0f, palette::screenMuted, left);
    label (g, "SOURCE BAND", { 208, 47, 180, 16 }, 9.0f, palette::screenMuted, left);
    label (g, "REPLY DELAY / ANSWER", { 404, 47, 150, 16 }, 9.0f, palette::screenMuted, left);
}

// Positions are fixed and do not follow the width: DONE ends at 938 + 110 = 1048, so the editor
// must be at least that wide to show it whole.
void corvanile::RelationshipEditor::resized()
{
    modeBox.setBounds (12, 65, 180, 28);
    sourceBox.setBounds (208, 65, 180, 28);
    replyBox.setBounds (404, 65, 150, 28);
    amount->setBounds (578, 40, 270, 57);
    doneButton.setBounds (938, 64, 110, 28);
}
