#pragma once

#include "EditorShell.h"
#include "session/Session.h"

// One band's envelope editor: the gate shape over one step (the very function the audio thread
// applies) with three handles, A (end of the attack), R (start of the release) and G (gate length).
// An answering band shows its source band's step time, which its reply gates follow. Writes the
// band's "attack" and "release" (ms) and "width" (fraction of a step). Message thread only.
namespace corvanile
{
class Envelope : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr int curvePointCount = 181;

    Envelope (Session& session, EditorShell& shell, int band);
    ~Envelope() override;

    // The area the step's time axis spans: a step fraction f sits at x = 10 + f * width.
    juce::Rectangle<float> plot() const;

    // The band whose step timing is shown: the source band of a sounding Answer relation, else this band.
    int timingBand() const;

    // One step of the timing band, in milliseconds, at the tempo the session last published.
    double stepMs() const;

    // "Step 125.0 ms" for the band's own timing, "Reply ..." for a source band's.
    juce::String timingText() const;

    // The A, R and G handle positions in local coordinates.
    std::array<juce::Point<float>, 3> handles() const;

    // The drawn curve: the level at p = i / 180 mapped into the plot, i = 0..180.
    std::array<juce::Point<float>, curvePointCount> curve() const;

    // Called by the editor's timer: repaints only when the shape or the timing text has changed.
    void refresh();

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    // Everything a paint depends on besides the size.
    struct Shape
    {
        float attack = 0.0f, release = 0.0f, width = 0.0f;
        double stepMs = 0.0;
        bool ownTiming = true;

        bool operator== (const Shape& other) const;
    };

    Shape currentShape() const;
    juce::RangedAudioParameter* handleParameter (int handle) const;

    Session& session;
    EditorShell& shell;
    int band;
    int draggedHandle = -1; // 0 A, 1 R, 2 G; -1 none
    int draggedBand = -1;   // the band whose parameter the current drag writes
    Shape painted;
};
} // namespace corvanile
