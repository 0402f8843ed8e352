#pragma once

#include <juce_graphics/juce_graphics.h>

namespace corvanile
{
// The panels that cover part of the canvas; at most one of them is shown at a time.
enum class Overlay
{
    guide,
    about,
    browser,
    conversation,
    stage
};

// What a component of the editor may ask of the editor around it. Components hold one of these
// instead of the editor itself, so each can be built and tested on its own against a stub.
// Message thread only.
class EditorShell
{
public:
    virtual ~EditorShell() = default;

    // The band whose plate is outlined (0..3), and choosing another one.
    virtual int selectedBand() const = 0;
    virtual void chooseBand (int band) = 0;

    // Shows one overlay (hiding the others) in front with the keyboard focus, or hides it.
    virtual void showOverlay (Overlay) = 0;
    virtual void hideOverlay (Overlay) = 0;

    // Invalidates an area of the design canvas, in canvas units.
    virtual void repaintCanvasRegion (juce::Rectangle<float> canvasArea) = 0;

    // True while audio blocks arrive with a signal in them (the live face's lights follow it).
    virtual bool audioLive() const = 0;
};
} // namespace corvanile
