#pragma once

#include "EditorShell.h"
#include "session/Session.h"

// One band's step grid: 32 cells showing the step velocities as bars. The mouse draws velocities
// (press at a height, drag to draw a line across the steps it crosses), the wheel fine-tunes, the
// right button clears, Shift sets 50 % and Option (Alt) toggles a step's protection from evolution.
// While evolution plays it shows the played velocities, the stored ones as markers and the playhead.
// Message thread only.
namespace corvanile
{
class Grid : public juce::Component, public juce::SettableTooltipClient
{
public:
    Grid (Session& session, EditorShell& shell, int band);
    ~Grid() override;

    // The step under a local x: the component's width divided into 32 equal columns.
    int stepAt (float x) const;

    // Writes velocities for a press (`press` true) or a drag of the current gesture.
    void edit (const juce::MouseEvent& e, bool press);

    // Ends every change gesture this grid opened and forgets the line start.
    void finishGesture();

    // Called by the editor's timer: repaints the grid only when something it shows has changed.
    void refresh();

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    // Everything a paint depends on besides the size, so the timer can tell whether to repaint.
    struct Frame
    {
        int steps = 0;
        int playingStep = -1; // -1 unless audio is live
        int hoverStep = -1;
        bool showsEvolution = false;
        std::array<float, 32> shown{};
        std::array<float, 32> stored{};
        std::array<bool, 32> locked{};

        bool operator== (const Frame& other) const;
    };

    Frame currentFrame() const;
    int activeSteps() const;
    bool isActive (int step) const { return step >= 0 && step < activeSteps(); }
    float storedVelocity (int step) const;
    bool isProtected (int step) const;
    juce::String stepTooltip (int step, const char* chineseHint) const;

    Session& session;
    EditorShell& shell;
    int band;

    int lastStep = -1;      // step edited by the previous `edit` of this gesture, -1 when none
    float lastValue = 0.0f; // velocity written at lastStep
    bool protectDrag = false;
    int hoverStep = -1;
    std::array<bool, 32> gestureOpen{};
    Frame painted;
};
} // namespace corvanile
