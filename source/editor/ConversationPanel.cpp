/*
 * Runs the conversation overlay: five section cards, four band cards, a live diagram, and for each
 * band an inline relationship editor that takes the diagram's place. Widgets write parameters
 * through attachments, and their click handlers call refresh, which reads the session again to set
 * enablement, the notice and the repaints. refresh also counts the eligible bands, a number the
 * diagram and the relay warning reuse, so both depend on it having run. Painting is split between
 * a cached image for fixed artwork and a few state-dependent items drawn over it. The diagram
 * samples the engine's status each time it paints.
 */
#include "ConversationPanel.h"

#include "ParameterValues.h"

#include "Control.h"
#include "Drawing.h"
#include "Fonts.h"
#include "Palette.h"
#include "RelationshipEditor.h"

#include <cmath>

using namespace corvanile;

namespace
{
// Both halves go through fromUTF8 because juce::String's plain char constructor expects ASCII
// text.
juce::String bilingual (const char* english, const char* chinese)
{
    return juce::String::fromUTF8 (english) + "\n" + juce::String::fromUTF8 (chinese);
}

const auto left = juce::Justification::centredLeft;
const auto centred = juce::Justification::centred;

constexpr int sectionCount = 5;
// These indices address sectionTexts and also the sections names and the switch, amount and mode
// arrays, so all of them must keep the same order.
constexpr int relay = 0, pocket = 1, phrase = 2, handoff = 3, ensemble = 4;

// The fixed wording of one section card. The constructor turns a row into a switch, an amount and
// a mode box, and paintStaticLayer draws its card caption.
struct SectionText
{
    const char* caption;       // the switch text
    const char* modeParameter; // the choice the section's mode box shows
    // Item order is the parameter's choice order, because the attachment selects by position.
    std::initializer_list<const char*> modes;
    // Painted into the cached layer, unlike caption, which is the text of a button.
    const char* cardCaption;
    const char* english;
    const char* chinese;
};

const SectionText sectionTexts[sectionCount] = {
    { "RELAY",
      "convStyle",
      { "Echo", "Contrast", "Complete" },
      "ONE SPEAKER AT A TIME",
      "Borrow a previous speaker's motif on the receiving band's own grid. Echo imitates, Contrast replies "
      "half a step later with softer dense motifs, Complete fills and closes the second half. Other speakers "
      "make room.",
      "借用前一位的節奏動機，在接手頻段自己的格子時值上演奏。Echo 模仿，Contrast 晚半格回答並柔化密集動機，"
      "Complete 延續自己再收尾；其他聲部會退讓。" },
    { "POCKET",
      "convCapacity",
      { "1 voice", "2 voices", "3 voices", "4 voices" },
      "LEAVE ROOM FOR THE LEAD",
      "Limit simultaneous gate strength. Priority decides which voices remain forward. Keep Rhythm, "
      "nonparticipants and white protected cells are preserved, so the budget may be exceeded.",
      "限制同時出聲的整體力度；Priority 較高的先保留，其他聲部退讓。Keep Rhythm、不參加的頻段和白點保護格都"
      "不改，因此必要時會超出設定的聲部數。" },
    { "PHRASE",
      "convForm",
      { "Build + Fill", "Call + Rest", "Rise + Reset" },
      "GROW / ANSWER / FILL",
      "Shape a 2/4/8-bar story. Build + Fill grows and adds a soft ending; Call + Rest answers then leaves "
      "space; Rise + Reset swells toward the next phrase.",
      "安排兩、四或八小節的起承轉合。Build + Fill 漸強並加柔和句尾；Call + Rest 前後呼應再留白；Rise + Reset "
      "朝下一句累積。" },
    { "HANDOFF",
      "convPath",
      { "Forward", "Reverse", "Pendulum" },
      "MOVE THE TIMBRE",
      "Pass prominence between frequency bands using smooth equal-power neighbour weights. Changes timbre "
      "without panning or moving crossovers. No gain boost.",
      "把聲音重心平滑地交給下一個頻段，改變音色，不需要左右移動，也不改分頻點。只分配各段份量，不額外放大"
      "。" },
    { "ENSEMBLE",
      "convTogether",
      { "Unison accents", "Shared breath", "Accents + Breath" },
      "ACCENT / BREATHE",
      "Add a shared bar-opening accent and/or a shared breath at the phrase end. Protected pulses keep "
      "playing. Empty patterns never generate sound.",
      "一起在小節開頭重音，或在句尾共同收輕呼吸。保留節奏的頻段照常演奏；完全空白的圖案不會自行發聲。" },
};

// One entry fewer than there are sections: the relay card holds the turn box in this spot. Readers
// use s - 1, so pocket, section 1, takes entry 0.
const char* const sectionHints[sectionCount - 1] = { "Priority below chooses who stays.",
                                                     "Uses the shared phrase length.",
                                                     "Works with Stage OFF too.",
                                                     "Protected pulses keep playing." };

// Replaces the guidance that Control's constructor chose from the identifier. Both parts are set
// so the tooltip is the same wherever the pointer rests.
void setControlGuidance (corvanile::Control& control, const juce::String& text)
{
    control.slider.setTooltip (text);
    control.caption.setTooltip (text);
}

// Disabling reaches the caption and slider as children; the alpha dims the two together.
void enableControl (corvanile::Control& control, bool enabled)
{
    control.setEnabled (enabled);
    control.setAlpha (enabled ? 1.0f : 0.35f);
}
} // namespace

//==============================================================================
corvanile::ConversationPanel::ConversationPanel (Session& sessionToUse, EditorShell& shellToUse)
    : session (sessionToUse)
    , shell (shellToUse)
{
    auto& tree = session.tree();
    const auto attachButton = [this, &tree] (const juce::String& id, juce::Button& button)
    { buttonAttachments.push_back (std::make_unique<ButtonAttachment> (tree, id, button)); };
    // Call this only once the box has its items: the attachment selects the current choice as it
    // is created and would find nothing to select in an empty box.
    const auto attachBox = [this, &tree] (const juce::String& id, juce::ComboBox& box)
    { boxAttachments.push_back (std::make_unique<ComboBoxAttachment> (tree, id, box)); };

    setName ("conversation_panel");
    // Without keyboard focus the panel would not receive the Escape key handled in keyPressed.
    setWantsKeyboardFocus (true);

    for (int b = 0; b < 4; ++b)
    {
        relationshipEditors[(size_t) b] = std::make_unique<RelationshipEditor> (session, b);
        // -1 stands for "no editor shown", which brings back the overview.
        relationshipEditors[(size_t) b]->onDone = [this] { showRelationship (-1); };
        addChildComponent (*relationshipEditors[(size_t) b]);
    }

    diagram.setName ("conversation_diagram");
    diagram.setTooltip (bilingual ("Click an unprotected participating band to start the relay there. Lines "
                                   "show the previous speaker and "
                                   "current speaker, not audio routing. Lights stop with silence.",
                                   "點選有參加、未保留節奏的頻段，設定接力從誰開始。連線表示前一位與目前說話"
                                   "的聲部，不是把音訊搬到其他頻段"
                                   "。沒有音訊時不會假裝移動。"));
    addAndMakeVisible (diagram);

    closeButton.setName ("conversation_close");
    closeButton.onClick = [this] { shell.hideOverlay (corvanile::Overlay::conversation); };
    addAndMakeVisible (closeButton);

    motionSwitch.setName ("conversation_master");
    motionSwitch.setTooltip (bilingual (
        "Master Motion switch, shared with the main panel. Off pauses all interactions and keeps settings.",
        "與主畫面共用 Motion 總開關；關閉暫停所有互動，設定仍保留。"));
    attachButton ("motion", motionSwitch);
    // Installed after the attachment, whose first update can itself trigger a click callback.
    // refresh would then run while the amount and priority controls are still null. On later
    // clicks the attachment is notified before onClick, so refresh sees the new value. The
    // section, join and protect switches follow the same order.
    motionSwitch.onClick = [this] { refresh(); };
    addAndMakeVisible (motionSwitch);

    // This box has no attachment: it acts as a menu of commands, and chooseRecipe empties it again
    // after each choice.
    recipeBox.setName ("conversation_recipes");
    recipeBox.addItemList ({ "Relay / Borrowed voices", "Pocket / More breathing room",
                             "Phrase / Four-bar story", "Handoff / Timbre wave",
                             "Ensemble / Breathe together", "Full Conversation" },
                           1);
    recipeBox.setTextWhenNothingSelected ("TRY A COMBINATION...");
    recipeBox.setTooltip (bilingual (
        "Audition Conversation immediately and set all Advanced Relationships to Independent. Drawn gates, "
        "tempo, gains, Stage, and saved source/delay/amount stay unchanged. Export first to keep the current "
        "arrangement.",
        "立即試用 Conversation，並把四段進階關係切回 "
        "Independent，避免兩套互動疊加。原格子、速度、音量、Stage "
        "及原來源／延遲／力度設定保留；要保留目前安排，請先匯出。"));
    recipeBox.onChange = [this] { chooseRecipe(); };
    addAndMakeVisible (recipeBox);

    leaderBox.setName ("conversation_leader");
    leaderBox.addItemList ({ "Bass", "Body", "Presence", "Air" }, 1);
    leaderBox.setTooltip (bilingual ("Start the relay/handoff here, then continue through participating "
                                     "unprotected bands. Muted, solo-excluded and empty bands are skipped.",
                                     "接力與音色交棒從這段開始，接著輪到其他參加且未保留節奏的頻段。靜音、被 "
                                     "Solo 排除與空圖案會跳過。"));
    attachBox ("convLeader", leaderBox);
    addAndMakeVisible (leaderBox);

    turnBox.setName ("conversation_turn");
    turnBox.addItemList ({ "Half bar", "1 bar", "2 bars" }, 1);
    turnBox.setTooltip (
        bilingual ("How long each speaker gets, following the host time signature. Two "
                   "unprotected participants are needed for Relay.",
                   "每位聲部輪流說話多久，跟隨 DAW 拍號。Relay 至少需要兩段參加，而且沒有勾 Keep "
                   "Rhythm。"));
    attachBox ("convTurn", turnBox);
    addAndMakeVisible (turnBox);

    barsBox.setName ("conversation_bars");
    barsBox.addItemList ({ "2 bars", "4 bars", "8 bars" }, 1);
    barsBox.setTooltip (
        bilingual ("Shared musical phrase for Phrase, Handoff and Ensemble breathing. "
                   "Independent from Evolve Return to Base.",
                   "Phrase、Handoff 與 Ensemble 呼吸共用的樂句長度，和 Evolve 的 Return to Base "
                   "分開。"));
    attachBox ("convBars", barsBox);
    addAndMakeVisible (barsBox);

    for (int s = 0; s < sectionCount; ++s)
    {
        const auto& texts = sectionTexts[s];
        // The section name is spliced into parameter identifiers, giving for instance
        // "convRelayOn" and "convRelayAmount", so its spelling and capitals matter.
        const juce::String section (sections[(size_t) s]);
        const auto guidance = bilingual (texts.english, texts.chinese);

        auto& toggle = sectionSwitches[(size_t) s];
        toggle.setButtonText (texts.caption);
        toggle.setName ("conversation_" + section + "_on");
        toggle.setTooltip (guidance);
        attachButton ("conv" + section + "On", toggle);
        toggle.onClick = [this] { refresh(); };
        addAndMakeVisible (toggle);

        auto& amount = sectionAmounts[(size_t) s];
        amount = std::make_unique<Control> (session, "conv" + section + "Amount", "AMOUNT");
        setControlGuidance (*amount, guidance);
        addAndMakeVisible (*amount);

        auto& mode = sectionModes[(size_t) s];
        mode.setName ("conversation_" + section + "_mode");
        // The count is read before each insertion, so the IDs run 1, 2, 3 and stay clear of the
        // reserved 0.
        for (const auto* item : texts.modes)
            mode.addItem (item, mode.getNumItems() + 1);
        mode.setTooltip (guidance);
        attachBox (texts.modeParameter, mode);
        addAndMakeVisible (mode);
    }

    const auto joinGuidance =
        bilingual ("Join the conversation. Off keeps this band's existing gates and old Yield/Answer/Accent "
                   "interaction.",
                   "參加這組互動。關閉後保留這一段原本的節奏，以及既有的 Yield／Answer／Accent。");
    const auto protectGuidance = bilingual (
        "Keep this band's existing rhythm/velocity through all five new functions. Use for a clear sixteenth "
        "pulse. White protected steps also stay unchanged.",
        "讓這段原有的節奏與力度不受五項新功能改寫，適合守住清楚的十六分骨架。白點保護的單格也維持原樣。");
    const auto advancedGuidance = bilingual (
        "Edit this band here, without leaving Conversation. Choose a mode, a source and Amount; Done returns "
        "to the overview. Opening changes no sound.",
        "直接在 Conversation 裡編輯這段，不再跳出去。先選模式、再選來源並調 Amount；Done 回概覽。只打開不會改"
        "聲音。");
    const auto priorityGuidance =
        bilingual ("Higher priority gets the available Pocket space first. Does not add gain.",
                   "Pocket 空間不夠時，優先保留哪一段。數值較高的先留下，不會因此加大音量。");

    for (int b = 0; b < 4; ++b)
    {
        const auto index = (size_t) b;
        const auto suffix = juce::String (b);

        auto& join = joinSwitches[index];
        join.setButtonText (names[index]);
        join.setName ("conversation_join_" + suffix);
        join.setTooltip (joinGuidance);
        attachButton (bandIdentifier (b, "convJoin"), join);
        join.onClick = [this] { refresh(); };
        addAndMakeVisible (join);

        auto& protect = protectSwitches[index];
        protect.setButtonText ("KEEP RHYTHM");
        protect.setName ("conversation_protect_" + suffix);
        protect.setTooltip (protectGuidance);
        attachButton (bandIdentifier (b, "convProtect"), protect);
        protect.onClick = [this] { refresh(); };
        addAndMakeVisible (protect);

        auto& advanced = advancedButtons[index];
        advanced.setButtonText ("ADVANCED");
        advanced.setName ("conversation_advanced_" + suffix);
        advanced.setTooltip (advancedGuidance);
        // Acts as a toggle: pressing the button of the band already shown closes its editor, and
        // another band's button switches straight to that one. The band is captured by value,
        // while shownRelationship is read at the time of the click.
        advanced.onClick = [this, b] { showRelationship (shownRelationship == b ? -1 : b); };
        addAndMakeVisible (advanced);
    }

    notice.setName ("conversation_advanced_notice");
    notice.setFont (fonts::interface (10.0f)); // the face of the KEEP RHYTHM line above it
    notice.setJustificationType (left);
    notice.setInterceptsMouseClicks (false, false);
    notice.setTooltip (bilingual (
        "Advanced Relationships process first, then Conversation. Yield with Pocket can reduce level twice; "
        "Answer with Relay can reshape replies; Accent with Ensemble can reshape accents. Choose Independent "
        "to "
        "use Conversation alone. Old presets/sessions keep their original sound.",
        "進階關係先處理，再套用 Conversation。Yield 加 Pocket 可能退讓兩次；Answer 加 Relay "
        "可能重新安排回答；"
        "Accent 加 Ensemble 可能重排重音。選 Independent 可只用 Conversation；舊音色／工程照原設定播放。"));
    addAndMakeVisible (notice);

    for (int b = 0; b < 4; ++b)
    {
        auto& priority = priorityControls[(size_t) b];
        priority =
            std::make_unique<Control> (session, bandIdentifier (b, "convPriority"), "PRIORITY / POCKET");
        setControlGuidance (*priority, priorityGuidance);
        addAndMakeVisible (*priority);
    }

    // Comes last because refresh dereferences every amount and priority control created above.
    refresh();
}

corvanile::ConversationPanel::~ConversationPanel() = default;

// Reads the parameter's current plain value from its atomic. An unknown identifier gives 0, which
// callers take as off or as no amount.
float corvanile::ConversationPanel::raw (const char* id) const
{
    if (const auto* value = session.tree().getRawParameterValue (id))
        return value->load();
    return 0.0f;
}

//==============================================================================
void corvanile::ConversationPanel::open()
{
    shell.showOverlay (corvanile::Overlay::conversation);
}

// Switches between the overview and one band's editor. Anything outside 0 to 3 counts as -1, the
// overview. At most one editor is visible, which matters because all four share the same bounds.
void corvanile::ConversationPanel::showRelationship (int band)
{
    shownRelationship = (band >= 0 && band <= 3) ? band : -1;

    for (size_t b = 0; b < 4; ++b)
    {
        const bool shown = (int) b == shownRelationship;
        relationshipEditors[b]->setVisible (shown);
        advancedButtons[b].setButtonText (shown ? "DONE" : "ADVANCED");
    }

    const bool overview = shownRelationship < 0;
    // The editor covers the area of the diagram and of these two boxes, so they give way while it
    // is open.
    diagram.setVisible (overview);
    leaderBox.setVisible (overview);
    barsBox.setVisible (overview);

    // Runs after shownRelationship has changed, so that the editor now on show is brought up to
    // date and the plate repaints its outline and labels.
    refresh();

    // Focus can only move on screen; a panel drawn off screen (snapshots, tests) keeps none.
    if (overview)
    {
        // Takes the focus back from the closed editor so that Escape reaches the panel again.
        if (isShowing())
            grabKeyboardFocus();
        return;
    }

    auto& shownEditor = *relationshipEditors[(size_t) shownRelationship];
    // Raised without taking focus, which goes to the editor's chosen target below.
    shownEditor.toFront (false);
    if (shownEditor.isShowing())
        shownEditor.focusTarget().grabKeyboardFocus();
}

// Applies the chosen combination and returns the box to its prompt. ID 0 means no choice and is
// ignored; the others are shifted by one, so "Phrase / Four-bar story", ID 3, is recipe 2.
void corvanile::ConversationPanel::chooseRecipe()
{
    const int id = recipeBox.getSelectedId();
    if (id <= 0)
        return;

    session.applyConversationRecipe (id - 1);
    // A combo box reports only changes, so without the reset the same recipe could not be chosen
    // twice in a row. No notification is sent, which keeps this from calling itself.
    recipeBox.setSelectedId (0, juce::dontSendNotification);
    refresh();
}

// Brings the whole panel in line with the session without writing any parameter. The order counts:
// the band loop sets eligibleCount, and the leader box and the relay warning further down use the
// new number.
void corvanile::ConversationPanel::refresh()
{
    const bool motion = motionOn();

    // 1-2: the master switch and the sections.
    motionSwitch.setButtonText (motion ? "MOTION ON" : "MOTION OFF");
    for (int s = 0; s < sectionCount; ++s)
    {
        const auto index = (size_t) s;
        const bool on = sectionOn (s);
        // A section's switch needs only motion, so that a section that is off can be turned on;
        // its amount and mode also need the section itself.
        sectionSwitches[index].setEnabled (motion);
        enableControl (*sectionAmounts[index], motion && on);
        sectionModes[index].setEnabled (motion && on);
    }

    // 3: the band cards and the leader choices.
    eligibleCount = 0;
    for (int b = 0; b < 4; ++b)
    {
        const auto index = (size_t) b;
        const bool eligible = session.conversationBandEligible (b);
        eligibleCount += eligible ? 1 : 0;
        joinSwitches[index].setEnabled (motion);
        // Follows the join switch rather than eligibility, so a joined band can still have its
        // protection changed when it is not eligible.
        protectSwitches[index].setEnabled (motion && joinSwitches[index].getToggleState());
        // Priority matters to Pocket alone, so it also waits for that section and for an eligible
        // band.
        enableControl (*priorityControls[index], motion && eligible && sectionOn (pocket));
        // Item IDs are one above the band index: an ineligible band 1 greys out ID 2, Body.
        leaderBox.setItemEnabled (b + 1, eligible);
    }

    // 4: the inline editor on show.
    if (shownRelationship >= 0)
        relationshipEditors[(size_t) shownRelationship]->refresh();

    // 5: the advanced-relationship notice.
    const auto summary = relationSummary (session);
    // anyAmount tells that some band has a relation chosen with an amount above 0, whether or not
    // it is running. Compared with anyActive, it separates a paused source from amounts left at 0.
    bool anyActive = false, anyAmount = false;
    for (int b = 0; b < 4; ++b)
    {
        anyActive = anyActive || session.relationActive (b);
        anyAmount = anyAmount || ((int) bandValue (session, b, "relation") != 0 &&
                                  bandValue (session, b, "interaction") > 0.0f);
    }

    // Describes settings that are saved but not running, with motion off taking precedence. Motion
    // on and one relation at 0.3 that is not active gives "SOURCE PAUSED"; the next test replaces
    // the prefix as soon as any relation is active.
    juce::String prefix = !motion     ? "ADVANCED SAVED / MOTION OFF / "
                          : anyAmount ? "ADVANCED SAVED / SOURCE PAUSED / "
                                      : "ADVANCED SAVED / AMOUNTS 0 / ";
    if (motion && anyActive)
        prefix = session.conversationEnabled() ? "LAYERED / " : "ADVANCED ENABLED / ";
    // An empty summary means there is no relation to report, so the prefix is dropped and the
    // general sentence is shown.
    notice.setText (
        summary.isEmpty()
            ? juce::String ("New combinations use Conversation only; Advanced Relationships start at "
                            "Independent.")
            : prefix + summary + " / Before Conversation. Open ADVANCED to edit.",
        juce::dontSendNotification);
    notice.setColour (juce::Label::textColourId, summary.isNotEmpty() && motion && anyActive
                                                     ? palette::screenColours[0]
                                                     : palette::screenMuted);

    // 6: the shared timing and the diagram.
    const bool relayOn = sectionOn (relay), handoffOn = sectionOn (handoff);
    // Each shared box is enabled only for sections that use it: the leader for relay and handoff,
    // the turn length for relay, the phrase length for phrase, handoff and ensemble. The leader
    // also needs at least one eligible band to choose.
    leaderBox.setEnabled (motion && eligibleCount > 0 && (relayOn || handoffOn));
    turnBox.setEnabled (motion && relayOn);
    barsBox.setEnabled (motion && (sectionOn (phrase) || handoffOn || sectionOn (ensemble)));
    diagram.setEnabled (motion && (relayOn || handoffOn));

    // 7: the diagram is live; the plate repaints only when what it draws over its static layer changes.
    diagram.repaint();
    // Packs what paint depends on into one number: the low three bits hold 0 for the overview or
    // the band plus 1, and 8 marks the relay warning. Band 2 open with the warning gives 3 | 8 =
    // 11.
    const int state = (shownRelationship + 1) | (relayWarning() ? 8 : 0);
    if (state != paintedState)
    {
        paintedState = state;
        repaint();
    }
}

// True when relay is on but has nobody to pass to: one eligible band still warns, two do not.
// eligibleCount dates from the last refresh, so call that first after a change.
bool corvanile::ConversationPanel::relayWarning() const
{
    return motionSwitch.getToggleState() && sectionOn (relay) && eligibleCount <= 1;
}

// Escape goes back one level at a time: it closes an open editor first and the overlay on the next
// press. Other keys return false so that they can be handled elsewhere.
bool corvanile::ConversationPanel::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;

    if (shownRelationship >= 0)
        showRelationship (-1);
    else
        shell.hideOverlay (corvanile::Overlay::conversation);
    return true;
}

//==============================================================================
void corvanile::ConversationPanel::paintStaticLayer (juce::Graphics& g)
{
    const float width = (float) getWidth(), height = (float) getHeight();

    surface (g, getLocalBounds().toFloat());
    for (const auto& [x, y] : { std::pair{ 8.0f, 8.0f }, std::pair{ 8.0f, height - 8.0f },
                                std::pair{ width - 8.0f, 8.0f }, std::pair{ width - 8.0f, height - 8.0f } })
        screw (g, x, y, 3.5f);

    label (g, "MOTION / CONVERSATION", { 24, 13, 280, 30 }, 16.0f, palette::text, left);

    for (int s = 0; s < sectionCount; ++s)
    {
        // Cards are 204 wide with a gap of 10, so card 2 starts at 24 + 428 = 452. resized places
        // the section widgets with the same step of 214.
        const juce::Rectangle<float> card ((float) (24 + 214 * s), 174.0f, 204.0f, 204.0f);
        surface (g, card);
        g.setColour (palette::edge);
        g.drawRoundedRectangle (card, 4.0f, 1.0f);
        label (g, sectionTexts[s].cardCaption, { 34 + 214 * s, 215, 184, 13 }, 8.0f, palette::screenMuted,
               centred);
    }
    // Only the relay card has this label; it ends at 337, just above the turn box that resized
    // puts at 338.
    label (g, "TURN LENGTH", { 34, 324, 184, 13 }, 8.0f, palette::muted, left);
    // Starts at the second card, whose text begins at 34 + 214 = 248.
    for (int s = 1; s < sectionCount; ++s)
        label (g, sectionHints[s - 1], { 248 + 214 * (s - 1), 334, 184, 30 }, 9.0f, palette::screenMuted,
               centred);

    for (int b = 0; b < 4; ++b)
    {
        // Band cards are 260 wide and 8 apart. The last one starts at 828 and ends at 1088, level
        // with the right end of the footer line.
        const float x = (float) (24 + 268 * b);
        const auto colour = palette::screenColours[(size_t) b];

        surface (g, { x, 390.0f, 260.0f, 164.0f });
        g.setColour (colour.withAlpha (0.09f));
        g.fillPath (bevel ({ x + 2.0f, 392.0f, 256.0f, 160.0f }, 3.0f));

        g.setGradientFill (juce::ColourGradient (colour.darker (0.65f), x + 2.0f, 392.0f,
                                                 colour.darker (1.6f), x + 258.0f, 434.0f, false));
        g.fillPath (bevel ({ x + 2.0f, 392.0f, 256.0f, 42.0f }, 2.0f));
        grain (g, { x + 2.0f, 392.0f, 256.0f, 42.0f }, 0.09f);

        g.setColour (colour);
        g.fillRect (x + 2.0f, 395.0f, 4.0f, 154.0f);
        g.drawRoundedRectangle ({ x, 390.0f, 260.0f, 164.0f }, 4.0f, 1.1f);
    }

    label (g,
           "KEEP RHYTHM and white protected cells retain the existing rhythm. Pocket gives higher-priority "
           "voices "
           "space first.",
           { 24, 569, 1064, 19 }, 11.0f, palette::screenText, left);
}

void corvanile::ConversationPanel::paint (juce::Graphics& g)
{
    // The static layer is drawn at the device scale so that it stays sharp at every zoom.
    const float scale = juce::jmax (0.1f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // The small tolerance keeps rounding noise in the scale from forcing a rebuild on each paint.
    // resized clears the image, which makes it invalid and leads here too.
    if (!staticLayer.isValid() || std::abs (staticLayerScale - scale) > 0.001f)
    {
        // Sized in physical pixels: a width of 1000 at scale 1.5 gives 1500. The lower limit of 1
        // avoids an empty image when the panel has no size yet.
        staticLayer =
            juce::Image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) getWidth() * scale)),
                         juce::jmax (1, juce::roundToInt ((float) getHeight() * scale)), true);
        juce::Graphics layer (staticLayer);
        // Lets paintStaticLayer keep working in panel coordinates whatever the scale.
        layer.addTransform (juce::AffineTransform::scale (scale));
        paintStaticLayer (layer);
        staticLayerScale = scale;
    }
    // The inverse scale puts one image pixel on one device pixel.
    g.drawImageTransformed (staticLayer, juce::AffineTransform::scale (1.0f / scale));

    // These two captions belong to the leader and phrase-length boxes, which are hidden while an
    // editor is open, so they cannot be part of the cached layer.
    if (shownRelationship < 0)
    {
        label (g, "STARTING BAND", { 844, 62, 240, 16 }, 9.0f, palette::muted, left);
        label (g, "PHRASE LENGTH / SHARED", { 844, 113, 240, 16 }, 9.0f, palette::muted, left);
    }
    else
    {
        // Redraws the edited band's card outline at 2.3 over the cached line of 1.1, showing which
        // band the editor above belongs to.
        g.setColour (palette::screenColours[(size_t) shownRelationship]);
        g.drawRoundedRectangle ({ (float) (24 + 268 * shownRelationship), 390.0f, 260.0f, 164.0f }, 4.0f,
                                2.3f);
    }

    if (relayWarning())
        label (g,
               "RELAY NEEDS TWO VOICES / Join bands with notes; disable Keep Rhythm and unlock some white "
               "protected cells.",
               { 24, 619, 1064, 15 }, 9.0f, palette::screenColours[0], left);
}

// Places the widgets on the fixed grid that paintStaticLayer draws. Apart from the close button,
// which follows the right edge, positions do not depend on the panel's width.
void corvanile::ConversationPanel::resized()
{
    const int width = getWidth();
    // paint compares only the scale, so a new size has to discard the image here or the old one
    // would be drawn again.
    staticLayer = {};

    closeButton.setBounds (width - 114, 14, 90, 28);
    motionSwitch.setBounds (308, 14, 154, 28);
    recipeBox.setBounds (482, 14, 490, 28);
    diagram.setBounds (24, 58, 790, 102);
    leaderBox.setBounds (844, 82, 240, 27);
    barsBox.setBounds (844, 133, 240, 27);

    for (int s = 0; s < sectionCount; ++s)
    {
        // The widgets sit 8 or 10 pixels inside their card and move with it by 214 per section.
        sectionSwitches[(size_t) s].setBounds (32 + 214 * s, 184, 186, 28);
        sectionAmounts[(size_t) s]->setBounds (34 + 214 * s, 225, 184, 57);
        sectionModes[(size_t) s].setBounds (34 + 214 * s, 296, 184, 28);
    }
    turnBox.setBounds (34, 338, 184, 27);

    for (int b = 0; b < 4; ++b)
    {
        const auto index = (size_t) b;
        joinSwitches[index].setBounds (33 + 268 * b, 400, 240, 28);
        protectSwitches[index].setBounds (33 + 268 * b, 439, 145, 26);
        advancedButtons[index].setBounds (182 + 268 * b, 440, 90, 24);
        priorityControls[index]->setBounds (33 + 268 * b, 480, 240, 58);
        // All four editors get the same place over the diagram; showRelationship sees to it that
        // only one is visible.
        relationshipEditors[index]->setBounds (24, 58, 1064, 110);
    }
    notice.setBounds (22, 595, 1068, 20);
}

//==============================================================================
corvanile::ConversationPanel::Diagram::Diagram (ConversationPanel& owner)
    : panel (owner)
{
}

// Takes one reading of what the diagram may show. Speaker and previous band are read from the
// engine only when the lights are on, so a silent or unheard conversation shows no movement.
corvanile::ConversationPanel::Diagram::Live corvanile::ConversationPanel::Diagram::live() const
{
    auto& session = panel.session;
    Live state;
    // The lights follow the engine only while audio arrives and the conversation is heard.
    state.lights = panel.shell.audioLive() && session.conversationEnabled() && panel.raw ("mix") > 1.0e-6f;
    if (state.lights)
    {
        // Limits the engine's number to -1, meaning nobody, or a band index that can address the
        // name and colour arrays.
        state.speaker = juce::jlimit (-1, 3, session.status().conversationSpeaker);
        state.previous = juce::jlimit (-1, 3, session.status().conversationPrevious);
    }
    // The relay arrow needs the section on, an amount above 0 and two eligible bands. It does not
    // depend on the lights; paint adds the test for valid speakers.
    state.relayDisplay =
        panel.raw ("convRelayOn") > 0.5f && panel.raw ("convRelayAmount") > 0.0f && panel.eligibleCount >= 2;
    return state;
}

void corvanile::ConversationPanel::Diagram::paint (juce::Graphics& g)
{
    auto& session = panel.session;
    const float cardStep = (float) getWidth() / 4.0f;
    // The middle of a band's quarter: at a width of 790 the step is 197.5, so band 0 is centred on
    // 98.75 and its 128-wide card starts at 35.
    const auto centre = [cardStep] (int b) { return ((float) b + 0.5f) * cardStep; };
    const auto state = live();

    screen (g, getLocalBounds().toFloat());

    // Both ends must be real bands, as -1 would index outside the colours, and they must differ,
    // or there would be no path to draw.
    if (state.relayDisplay && state.speaker >= 0 && state.previous >= 0 && state.speaker != state.previous)
    {
        const float from = centre (state.previous), to = centre (state.speaker);
        g.setColour (palette::screenColours[(size_t) state.speaker].withAlpha (0.7f));
        // The line leaves the top edge of the previous card at 17, runs along 8 and comes down as
        // an arrow on the speaker's card.
        g.drawLine (from, 17.0f, from, 8.0f, 1.5f);
        g.drawLine (from, 8.0f, to, 8.0f, 1.5f);
        g.drawArrow ({ to, 8.0f, to, 17.0f }, 1.5f, 6.0f, 6.0f);
    }

    for (int b = 0; b < 4; ++b)
    {
        const auto colour = palette::screenColours[(size_t) b];
        const bool joined = bandValue (session, b, "convJoin") > 0.5f;
        // Zero without lights, which removes both the extra tint and the level bar below.
        const float level = state.lights ? session.status().conversationLevel[(size_t) b] : 0.0f;
        const int cardX = juce::roundToInt (centre (b) - 64.0f);
        const juce::Rectangle<float> card ((float) cardX, 17.0f, 128.0f, 52.0f);

        // A joined card brightens with its level: 0.5 gives 0.08 + 0.08 = 0.16. A band that has
        // not joined stays at a faint fixed tint.
        g.setColour (colour.withAlpha (joined ? 0.08f + 0.16f * level : 0.025f));
        g.fillRoundedRectangle (card, 4.0f);
        g.setColour (colour.withAlpha (joined ? 0.7f : 0.2f));
        g.drawRoundedRectangle (card, 4.0f, b == state.speaker ? 2.0f : 1.0f);

        label (g, names[(size_t) b], { cardX, 17, 128, 25 }, 12.0f, joined ? colour : palette::screenMuted,
               centred);
        label (g, statusWord (b), { cardX, 44, 128, 25 }, 8.0f, palette::screenMuted, centred);

        if (level > 0.0f)
        {
            g.setColour (colour);
            // The bar is capped at the card's width, so a level above 1 cannot run past it; 0.5
            // draws 64 pixels.
            g.fillRect ((float) cardX, 66.0f, 128.0f * juce::jmin (level, 1.0f), 2.0f);
        }
    }

    label (g, bottomLine(), { 10, 78, getWidth() - 20, 16 }, 9.0f, palette::screenMuted, centred);
}

// The first matching test decides, so the order sets what the user reads. A protected band says
// "KEEP RHYTHM" even when it is not eligible, and the hint to check the gates is left for joined,
// unprotected bands.
juce::String corvanile::ConversationPanel::Diagram::statusWord (int band) const
{
    auto& session = panel.session;
    if (bandValue (session, band, "convJoin") <= 0.5f)
        return "OWN PATTERN";
    if (bandValue (session, band, "convProtect") > 0.5f)
        return "KEEP RHYTHM";
    if (!session.conversationBandEligible (band))
        return "SKIPPED / CHECK GATES";
    // With nobody speaking the speaker is -1, which matches no band, so the card reads
    // "PARTICIPATING".
    return band == live().speaker ? "SPEAKING" : "PARTICIPATING";
}

// Names the first thing still missing before movement can be seen: motion, then an enabled
// section, then sound. Only after these does it report the speaker and the bar.
juce::String corvanile::ConversationPanel::Diagram::bottomLine() const
{
    auto& session = panel.session;
    if (!panel.motionOn())
        return "MOTION OFF / Enable Motion or try a combination above";
    if (!session.conversationEnabled())
        return "READY / Enable a section or try a combination";

    const auto state = live();
    if (!state.lights)
        return "READY / Play a sustained chord to hear the conversation";
    // The conversation is heard but no band holds the lead, so there is no name or bar to show.
    if (state.speaker < 0)
        return "LIVE / Shared dynamics";

    // The engine counts bars from 0; the display counts from 1.
    const int bar = session.status().conversationBar;
    // Bar 0 shows as 1 and bar 3 as 4; a negative count also shows as 1.
    const juce::String barText = " / BAR " + juce::String (bar < 1 ? 1 : bar + 1);
    // The "from > to" form needs a previous speaker and an active relay display; otherwise the
    // line names just the band in focus.
    if (state.previous >= 0 && state.relayDisplay)
        return juce::String ("RELAY / ") + names[(size_t) state.previous] + " > " +
               names[(size_t) state.speaker] + barText;
    return juce::String ("LIVE / Focus ") + names[(size_t) state.speaker] + barText;
}

// Makes the clicked band the leader. The full quarter of the width counts, not only the drawn
// card: x = 500 at a width of 790 gives 2.53, so band 2. The early return avoids dividing by a
// zero width.
void corvanile::ConversationPanel::Diagram::mouseDown (const juce::MouseEvent& event)
{
    if (getWidth() <= 0)
        return;

    // A click on the far right edge computes to 4, and a captured pointer can lie outside the
    // component; the limit keeps both within 0 to 3.
    const int band = juce::jlimit (0, 3, (int) std::floor (event.position.x / (float) getWidth() * 4.0f));
    // Clicks on ineligible bands do nothing, in line with the entries refresh disables in the
    // leader box.
    if (panel.session.conversationBandEligible (band))
        panel.session.global().leader.set ((choice::Band) band);
}
