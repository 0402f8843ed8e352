#pragma once

// The snapshot's "--outline": the design rectangles of the components on screen, drawn over the picture
// in thin magenta, so that each control can be seen inside (or outside) its box.

#include "DesignLayout.h"
#include "editor/FaceText.h"

#include "editor/PluginEditor.h"

namespace snapshot
{
enum class OutlineMode
{
    none,
    over, // the rectangles over the editor's picture
    only  // the rectangles alone, on a transparent picture of the editor's size
};

inline juce::Component* findNamed (juce::Component& root, const juce::String& name)
{
    if (root.getName() == name)
        return &root;
    for (auto* child : root.getChildren())
        if (auto* found = findNamed (*child, name))
            return found;
    return nullptr;
}

inline bool visibleNamed (juce::Component& root, const juce::String& name)
{
    auto* found = findNamed (root, name);
    return found != nullptr && found->isVisible();
}

// The layout variant the editor shows after "--open PANEL" ("menu" opens no overlay of the canvas).
inline corvanile::design::View viewOf (CorvanileEditor& editor, const juce::String& panel)
{
    using corvanile::design::Overlay;
    corvanile::design::View view;
    for (int band = 0; band < 4; ++band)
    {
        const auto b = (size_t) band;
        view.fixedNote[b] = editor.value (band, "stepMode") > 0.5f;
        view.relationOpen[b] = !visibleNamed (editor, "advanced_status_" + juce::String (band));
    }
    view.hostSynced = corvanile::face::tempoReading (editor.processor.session()).hostSynced;

    if (panel.startsWith ("guide"))
        view.overlay = Overlay::guide;
    else if (panel == "about")
        view.overlay = Overlay::about;
    else if (panel == "browser")
        view.overlay = Overlay::browser;
    else if (panel == "conversation" || panel.startsWith ("relation:"))
        view.overlay = Overlay::conversation;
    if (panel.startsWith ("relation:"))
        view.inlineBand = panel.getTrailingIntValue();

    for (int j = 0; j <= 24; ++j)
        if (visibleNamed (editor, "preset_sound_" + juce::String (j)))
            view.browserSounds.push_back ("preset_sound_" + juce::String (j));
    return view;
}

inline void drawOutline (juce::Image& image, const corvanile::design::View& view, float zoom)
{
    const auto boxes = corvanile::design::layout (view);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xffff00ff));

    // The controls an open overlay covers are not outlined through it.
    {
        const juce::Graphics::ScopedSaveState below (g);
        for (const auto& box : boxes)
            if (box.overlay && box.shown && box.key != "about_dimmer")
                g.excludeClipRegion ((box.area.toFloat() * zoom).getSmallestIntegerContainer());
        for (const auto& box : boxes)
            if (!box.overlay && box.shown && !box.group)
                g.drawRect (box.area.toFloat() * zoom, 1.0f);
    }
    for (const auto& box : boxes)
        if (box.overlay && box.shown && box.key != "about_dimmer")
            g.drawRect (box.area.toFloat() * zoom, 1.0f);
}
} // namespace snapshot
