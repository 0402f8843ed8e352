#pragma once

// The editor's design rectangles in canvas units (1160 x 936 at 100 %), read from the editor's own layout
// table, as named boxes for the layout test and for the snapshot tool's outline. Each box names the
// component it belongs to: a component name, or
// "control:" + the parameter id of a Control's slider (the box is the Control around it), or one of
// "solo_N", "mute_N", "restart_button", "host_tempo" for the few unnamed shell children.

#include "editor/Layout.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace corvanile::design
{
enum class Overlay
{
    none,
    guide,
    about,
    browser,
    conversation
};

// The state that decides which variant of a rectangle applies and which components are on screen.
struct View
{
    std::array<bool, 4> relationOpen{}; // a band row's relation editor
    std::array<bool, 4> fixedNote{}; // "Fixed note" timing: the rate combo replaces numerator and denominator
    bool hostSynced = false;         // the host tempo read-out replaces the tempo slider
    Overlay overlay = Overlay::none;
    int inlineBand = -1;                     // the conversation panel's inline editor, -1 for its overview
    std::vector<juce::String> browserSounds; // names of the browser's visible sound buttons, top to bottom
};

struct Box
{
    juce::String key;
    juce::Rectangle<int> area;
    bool shown;           // on screen in this view (hidden components keep their rectangle)
    bool overlay = false; // an overlay panel or one of its children, drawn above the canvas's controls
    bool group = false;   // a component that only holds others (the canvas, a band plate): not outlined
};

inline std::vector<Box> layout (const View& view)
{
    namespace row = layout::row;
    std::vector<Box> boxes;
    bool overlays = false; // set once the overlay panels begin
    const auto add = [&boxes, &overlays] (const juce::String& key, juce::Rectangle<int> area,
                                          bool shown = true) {
        boxes.push_back ({ key, area, shown, overlays });
    };
    const auto addGroup = [&boxes] (const juce::String& key, juce::Rectangle<int> area) {
        boxes.push_back ({ key, area, true, false, true });
    };

    addGroup ("interface_canvas", layout::canvas);
    add ("preset_previous", layout::previousButton);
    add ("presets", layout::presetBox);
    add ("preset_next", layout::nextButton);
    add ("preset_manage", layout::manageButton);
    add ("ui_scale", layout::scaleBox);
    add ("motion_enable", layout::motionButton);
    add ("spectrum", layout::spectrum);

    static constexpr std::array<const char*, 6> rowControls{ "phase",   "width", "attack",
                                                             "release", "depth", "gain" };
    for (int band = 0; band < 4; ++band)
    {
        const auto b = (size_t) band;
        const auto n = juce::String (band);
        const auto param = [&n] (const char* name) { return "control:b" + n + "_" + name; };
        const auto inRow = [band] (const layout::Box& box) { return layout::inRow (band, box); };
        const bool open = view.relationOpen[b], fixed = view.fixedNote[b];

        addGroup ("band_plate_" + n, inRow (row::plate));
        add ("select_" + n, inRow (row::select));
        add ("stage_" + n, inRow (row::stage), false); // the Stage control's slot, kept free
        add ("timing_" + n, inRow (row::timing));
        add ("numerator_" + n, inRow (row::numerator), !fixed);
        add ("denominator_" + n, inRow (row::denominator), !fixed);
        add ("rate_" + n, inRow (row::rate), fixed);
        add (param ("steps"), inRow (row::steps));
        add ("pattern_" + n, inRow (row::grid));
        add ("solo_" + n, inRow (row::solo));
        add ("mute_" + n, inRow (row::mute));
        add ("envelope_" + n, inRow (row::envelope));
        for (int k = 1; k <= 6; ++k)
            add (param (rowControls[(size_t) k - 1]), inRow (row::control (k)));

        add ("advanced_toggle_" + n, inRow (open ? row::advancedOpen : row::advancedClosed));
        add ("advanced_status_" + n, inRow (row::advancedStatus), !open);
        add ("relation_" + n, inRow (row::relation), open);
        add ("source_" + n, inRow (row::source), open);
        add ("reply_" + n, inRow (row::reply), open);
        add (param ("interaction"), inRow (row::amount), open);
    }

    addGroup ("motion_strip", layout::motionStrip);
    add ("control:evolve", layout::evolve);
    add ("return_period", layout::returnBox);
    add ("control:seed", layout::seed);
    add ("auto_level", layout::autoLevel);
    add ("control:makeupMax", layout::makeup);
    add ("conversation_open", layout::conversationButton);
    addGroup ("transport_row", layout::transportRow);
    add ("host_sync", layout::sync);
    add ("restart_button", layout::restart);
    add ("host_tempo", layout::hostTempo, view.hostSynced);
    static constexpr std::array<const char*, 4> globals{ "bpm", "swing", "stereo", "mix" };
    for (int k = 0; k < 4; ++k)
        add (juce::String ("control:") + globals[(size_t) k], layout::global (k));
    add ("control:output", layout::output);
    add ("about_button", layout::aboutButton);
    add ("composer_help_button", layout::guideButton);

    // Overlays, then their children (those only in the overlay's own view), translated from the panel's
    // coordinates into the canvas's.
    const auto &guide = layout::guide, &about = layout::about, &browser = layout::browser,
               &conversation = layout::conversation;
    overlays = true;
    add ("composer_help", guide, view.overlay == Overlay::guide);
    add ("about_dimmer", layout::aboutDimmer, view.overlay == Overlay::about);
    add ("about_panel", about, view.overlay == Overlay::about);
    add ("preset_browser", browser, view.overlay == Overlay::browser);
    add ("conversation_panel", conversation, view.overlay == Overlay::conversation);

    const auto inside = [&add] (juce::Rectangle<int> panel, const juce::String& key,
                                juce::Rectangle<int> local, bool shown = true)
    { add (key, local + panel.getPosition(), shown); };
    const int guideW = guide.getWidth(), guideH = guide.getHeight();
    const int aboutW = about.getWidth(), aboutH = about.getHeight();
    const int browserW = browser.getWidth(), browserH = browser.getHeight();
    const int panelW = conversation.getWidth();

    switch (view.overlay)
    {
        case Overlay::guide:
            inside (guide, "help_close", { guideW - 130, 15, 105, 30 });
            inside (guide, "composer_help_text", { 24, 60, guideW - 48, guideH - 84 });
            break;

        case Overlay::about:
            inside (about, "about_close", { aboutW - 114, 22, 90, 30 });
            inside (about, "about_text", { 24, 90, aboutW - 48, aboutH - 114 });
            break;

        case Overlay::browser:
            inside (browser, "preset_browser_close", { browserW - 84, 12, 66, 24 });
            for (int k = 0; k < 7; ++k) // six factory categories and "User"
                inside (browser, "preset_category_" + juce::String (k), { 16, 46 + 33 * k, 194, 29 });
            for (int row = 0; row < (int) view.browserSounds.size(); ++row)
                inside (browser, view.browserSounds[(size_t) row],
                        { 236, 46 + 38 * row, browserW - 254, 32 });
            inside (browser, "preset_browser_description", { 236, 258, browserW - 254, browserH - 276 });
            break;

        case Overlay::conversation:
        {
            const bool overview = view.inlineBand < 0;
            inside (conversation, "conversation_close", { panelW - 114, 14, 90, 28 });
            inside (conversation, "conversation_master", { 308, 14, 154, 28 });
            inside (conversation, "conversation_recipes", { 482, 14, 490, 28 });
            inside (conversation, "conversation_diagram", { 24, 58, 790, 102 }, overview);
            inside (conversation, "conversation_leader", { 844, 82, 240, 27 }, overview);
            inside (conversation, "conversation_bars", { 844, 133, 240, 27 }, overview);
            static constexpr std::array<const char*, 5> sections{ "Relay", "Pocket", "Phrase", "Handoff",
                                                                  "Ensemble" };
            for (int s = 0; s < 5; ++s)
            {
                const juce::String section (sections[(size_t) s]);
                inside (conversation, "conversation_" + section + "_on", { 32 + 214 * s, 184, 186, 28 });
                inside (conversation, "control:conv" + section + "Amount", { 34 + 214 * s, 225, 184, 57 });
                inside (conversation, "conversation_" + section + "_mode", { 34 + 214 * s, 296, 184, 28 });
            }
            inside (conversation, "conversation_turn", { 34, 338, 184, 27 });
            for (int b = 0; b < 4; ++b)
            {
                const auto n = juce::String (b);
                inside (conversation, "conversation_join_" + n, { 33 + 268 * b, 400, 240, 28 });
                inside (conversation, "conversation_protect_" + n, { 33 + 268 * b, 439, 145, 26 });
                inside (conversation, "conversation_advanced_" + n, { 182 + 268 * b, 440, 90, 24 });
                inside (conversation, "control:b" + n + "_convPriority", { 33 + 268 * b, 480, 240, 58 });
                inside (conversation, "inline_relationship_" + n, { 24, 58, 1064, 110 },
                        b == view.inlineBand);
            }
            inside (conversation, "conversation_advanced_notice", { 22, 595, 1068, 20 });

            if (!overview)
            {
                const auto n = juce::String (view.inlineBand);
                const auto editor = juce::Rectangle<int> (24, 58, 1064, 110) + conversation.getPosition();
                inside (editor, "inline_relation_" + n, { 12, 65, 180, 28 });
                inside (editor, "inline_source_" + n, { 208, 65, 180, 28 });
                inside (editor, "inline_reply_" + n, { 404, 65, 150, 28 });
                inside (editor, "control:inline_amount_" + n, { 578, 40, 270, 57 });
                inside (editor, "inline_done_" + n, { 938, 64, 110, 28 });
            }
            break;
        }

        case Overlay::none:
            break;
    }
    return boxes;
}
} // namespace corvanile::design
