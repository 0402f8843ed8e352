#pragma once

// The editor's design rectangles in canvas units (1160 x 936 at 100 %), one table for the layout test and
// for the snapshot tool's outline. Each box names the component it belongs to: a component name, or
// "control:" + the parameter id of a Control's slider (the box is the Control around it), or one of
// "solo_N", "mute_N", "restart_button", "host_tempo" for the few unnamed shell children.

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
};

inline int bandRowTop (int band)
{
    return 184 + 136 * band;
}

inline std::vector<Box> layout (const View& view)
{
    std::vector<Box> boxes;
    bool overlays = false; // set once the overlay panels begin
    const auto add = [&boxes, &overlays] (const juce::String& key, juce::Rectangle<int> area,
                                          bool shown = true) {
        boxes.push_back ({ key, area, shown, overlays });
    };

    add ("interface_canvas", { 0, 0, 1160, 936 });
    add ("preset_previous", { 470, 28, 26, 32 });
    add ("presets", { 502, 28, 220, 32 });
    add ("preset_next", { 728, 28, 26, 32 });
    add ("preset_manage", { 762, 28, 54, 32 });
    add ("ui_scale", { 830, 28, 82, 32 });
    add ("motion_enable", { 326, 30, 130, 30 });
    add ("spectrum", { 24, 84, 1112, 88 });

    static constexpr std::array<const char*, 6> rowControls{ "phase",   "width", "attack",
                                                             "release", "depth", "gain" };
    for (int band = 0; band < 4; ++band)
    {
        const auto b = (size_t) band;
        const auto n = juce::String (band);
        const auto param = [&n] (const char* name) { return "control:b" + n + "_" + name; };
        const int y0 = bandRowTop (band);
        const bool open = view.relationOpen[b], fixed = view.fixedNote[b];

        add ("select_" + n, { 71, y0 + 8, 55, 26 });
        add ("stage_" + n, { 110, y0 + 34, 68, 25 }, false); // the Stage control's slot, kept free
        add ("timing_" + n, { 190, y0 + 2, 117, 22 });
        add ("numerator_" + n, { 190, y0 + 31, 48, 25 }, !fixed);
        add ("denominator_" + n, { 243, y0 + 31, 64, 25 }, !fixed);
        add ("rate_" + n, { 190, y0 + 31, 117, 25 }, fixed);
        add (param ("steps"), { 315, y0 + 4, 76, 56 });
        add ("pattern_" + n, { 410, y0 + 15, 610, 48 });
        add ("solo_" + n, { 1035, y0 + 22, 32, 27 });
        add ("mute_" + n, { 1074, y0 + 22, 32, 27 });
        add ("envelope_" + n, { 42, y0 + 70, 158, 54 });
        for (int k = 1; k <= 6; ++k)
            add (param (rowControls[(size_t) k - 1]), { 208 + 82 * (k - 1), y0 + 67, 78, 58 });

        add ("advanced_toggle_" + n, open ? juce::Rectangle<int> (714, y0 + 67, 296, 18)
                                          : juce::Rectangle<int> (714, y0 + 87, 400, 28));
        add ("advanced_status_" + n, { 712, y0 + 65, 404, 19 }, !open);
        add ("relation_" + n, { 714, y0 + 87, 108, 28 }, open);
        add ("source_" + n, { 830, y0 + 87, 94, 28 }, open);
        add ("reply_" + n, { 932, y0 + 87, 78, 28 }, open);
        add (param ("interaction"), { 1018, y0 + 67, 96, 58 }, open);
    }

    add ("control:evolve", { 220, 743, 150, 57 });
    add ("return_period", { 400, 764, 145, 28 });
    add ("control:seed", { 575, 743, 120, 57 });
    add ("auto_level", { 719, 753, 150, 28 });
    add ("control:makeupMax", { 875, 743, 120, 57 });
    add ("conversation_open", { 42, 774, 165, 24 });
    add ("host_sync", { 40, 851, 139, 30 });
    add ("restart_button", { 182, 855, 104, 26 });
    add ("host_tempo", { 311, 870, 145, 21 }, view.hostSynced);
    static constexpr std::array<const char*, 4> globals{ "bpm", "swing", "stereo", "mix" };
    for (int k = 0; k < 4; ++k)
        add (juce::String ("control:") + globals[(size_t) k], { 311 + 161 * k, 837, 145, 57 });
    add ("control:output", { 955, 837, 145, 57 });
    add ("about_button", { 806, 911, 64, 20 });
    add ("composer_help_button", { 878, 911, 104, 20 });

    // Overlays, then their children (those only in the overlay's own view), translated from the panel's
    // coordinates into the canvas's.
    const juce::Rectangle<int> guide (24, 84, 1112, 826), about (240, 174, 680, 600),
        browser (470, 66, 650, 402), conversation (24, 174, 1112, 640);
    overlays = true;
    add ("composer_help", guide, view.overlay == Overlay::guide);
    add ("about_dimmer", { 0, 0, 1160, 936 }, view.overlay == Overlay::about);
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
