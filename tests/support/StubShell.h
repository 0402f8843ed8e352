/*
 * Stands in for the editor when one component is tested. Calls from the component land in public
 * fields the test reads afterwards, while `selected` and `live` are set by the test to steer the
 * answers.
 */
#pragma once

#include "editor/EditorShell.h"

#include <optional>
#include <vector>

namespace soravik::test
{
// The editor around one component under test: it records what the component asks of it.
struct StubShell final : corvanile::EditorShell
{
    int selected = 0;
    bool live = false;
    std::vector<int> chosenBands;
    std::optional<corvanile::Overlay> shownOverlay;
    std::vector<juce::Rectangle<float>> repaintedRegions;

    int selectedBand() const override { return selected; }
    void chooseBand (int band) override
    {
        chosenBands.push_back (band);
        selected = band;
    }
    void showOverlay (corvanile::Overlay overlay) override { shownOverlay = overlay; }
    void hideOverlay (corvanile::Overlay overlay) override
    {
        // Hiding an overlay other than the shown one changes nothing, as does hiding when none is
        // shown.
        if (shownOverlay == overlay)
            shownOverlay.reset();
    }
    void repaintCanvasRegion (juce::Rectangle<float> area) override { repaintedRegions.push_back (area); }
    bool audioLive() const override { return live; }
};
} // namespace soravik::test
