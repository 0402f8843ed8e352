/*
 * Draws one band's gate over a single step and turns drags of its three handles into parameter
 * writes. Positions are not stored: handles() and curve() derive them from the parameters and
 * stepMs() at each call. The editor's timer calls refresh(), which compares the current values
 * with those of the last paint, so automation and tempo changes appear as well. A drag runs from
 * mouseDown to mouseUp as one host change gesture, and each gesture begun has to be ended.
 */
#include "Envelope.h"

#include "FaceText.h"

#include "Drawing.h"
#include "Palette.h"
#include "rhythm/Envelope.h"

#include <cmath>

namespace
{
// Handle order: A, R, G.
constexpr std::array<const char*, 3> handleLetters{ "A", "R", "G" };
constexpr float handleDiameter = 13.0f; // holds its letter at a readable size

constexpr float left = 10.0f, top = 8.0f;
constexpr float grabRadius = 28.0f;

const juce::String envelopeTooltip = juce::String::fromUTF8 (
    "Drag A for attack, R for release, G for gate length. Answer uses the source band "
    "timing.\n"
    "拖 A 調淡入、R 調淡出、G 調發聲長度。接話時以參考段每格時間顯示；其他模式照自己的每格時間。");
} // namespace

// Exact comparison is enough, since unchanged inputs give the same numbers again. ownTiming counts
// separately: own and source steps may both last 125 ms, yet the text changes from "Step" to
// "Reply".
bool corvanile::Envelope::Shape::operator== (const Shape& other) const
{
    return attack == other.attack && release == other.release && width == other.width &&
           stepMs == other.stepMs && ownTiming == other.ownTiming;
}

corvanile::Envelope::Envelope (Session& sessionToUse, EditorShell& shellToUse, int bandToShow)
    : session (sessionToUse)
    , shell (shellToUse)
    , band (bandToShow)
{
    setName ("envelope_" + juce::String (band));
    setTooltip (envelopeTooltip);
}

// Closes the gesture if the component goes away in mid-drag; otherwise the host would see a begin
// without an end. The session must outlive this component, as the parameter is reached through it.
corvanile::Envelope::~Envelope()
{
    if (auto* parameter = handleParameter (draggedHandle))
        parameter->endChangeGesture();
}

// Leaves 10 units at each side, 8 above and 17 below, where the timing text goes. A 200 by 100
// component gives a 180 by 75 plot from (10, 8). The floors at zero keep a very small component
// from yielding a negative size.
juce::Rectangle<float> corvanile::Envelope::plot() const
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    return { left, top, juce::jmax (width - 20.0f, 0.0f),
             juce::jmax (juce::jmax (height - 16.0f, 0.0f) - 9.0f, 0.0f) };
}

int corvanile::Envelope::timingBand() const
{
    // An Answer follows its source's steps only while the relation acts (the session's one rule:
    // motion on, another band as source, that source audible with solo and mute, an amount).
    const auto& parameters = session.band (band);
    if (parameters.relation.choice() != Relation::answer || !session.relationActive (band))
        return band;
    return (int) parameters.source.choice();
}

// Divides the cycle's length in beats by its steps and converts to milliseconds. With fixed note
// lengths the step count cancels out. Otherwise it splits the cycle: 4 over 4 is 4 beats, so 16
// steps last 0.25 beat each, or 125 ms at 120 bpm.
double corvanile::Envelope::stepMs() const
{
    const int timing = timingBand();
    const auto& parameters = session.band (timing);
    const int steps = juce::jlimit (1, 32, parameters.steps.whole());

    double cycleBeats = 0.0;
    if (parameters.stepMode.choice() == choice::fixedNoteLength)
        cycleBeats =
            steps * corvanile::noteBeats[(size_t) juce::jlimit (0, 5, (int) parameters.rate.choice())];
    else
        cycleBeats =
            juce::jlimit (1, 16, parameters.numerator.whole()) * 4.0 /
            corvanile::denominators[(size_t) juce::jlimit (0, 2, (int) parameters.denominator.choice())];

    const double tempo = face::tempoReading (session).bpm;
    // A tempo that is not finite or lies below 1 counts as 1 bpm, so a zero or invalid reading
    // cannot break the division.
    return cycleBeats / steps * 60000.0 / (std::isfinite (tempo) ? juce::jmax (tempo, 1.0) : 1.0);
}

juce::String corvanile::Envelope::timingText() const
{
    return juce::String (timingBand() == band ? "Step " : "Reply ") + juce::String (stepMs(), 1) + " ms";
}

std::array<juce::Point<float>, 3> corvanile::Envelope::handles() const
{
    const auto area = plot();
    const double step = stepMs();
    const double a = session.band (band).attack.value() / step,
                 r = session.band (band).release.value() / step;
    const double w = session.band (band).width.value();
    // When attack and release together exceed the gate, both shrink by the same factor so that A
    // and R meet. With a = 0.4, r = 0.6 and w = 0.5, k is 0.5 and both handles stand at 0.2. If
    // both times are zero, k stays 1 and nothing is divided.
    const double k = w < a + r ? w / (a + r) : 1.0;
    const auto pw = (double) area.getWidth();

    return { juce::Point<float> ((float) (left + k * a * pw), top),
             juce::Point<float> ((float) (left + (w - k * r) * pw), top),
             juce::Point<float> ((float) (left + w * pw), area.getBottom()) };
}

std::array<juce::Point<float>, corvanile::Envelope::curvePointCount> corvanile::Envelope::curve() const
{
    // The audio thread's own gate function, over one step of the timing band.
    const auto area = plot();
    const double stepSeconds = stepMs() / 1000.0;
    // Units differ: the gate length is passed in seconds, attack and release in the milliseconds
    // their parameters hold.
    const corvanile::GateShape shape (session.band (band).width.value() * stepSeconds,
                                      session.band (band).attack.value(),
                                      session.band (band).release.value());

    std::array<juce::Point<float>, curvePointCount> points;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const double p = (double) i / (double) (curvePointCount - 1);
        points[i] = { (float) (left + p * area.getWidth()),
                      area.getBottom() - shape.at (p * stepSeconds) * area.getHeight() };
    }
    return points;
}

corvanile::Envelope::Shape corvanile::Envelope::currentShape() const
{
    return { session.band (band).attack.value(), session.band (band).release.value(),
             session.band (band).width.value(), stepMs(), timingBand() == band };
}

void corvanile::Envelope::refresh()
{
    if (!(currentShape() == painted))
        repaint();
}

void corvanile::Envelope::paint (juce::Graphics& g)
{
    using namespace corvanile;

    // Taken in the paint itself, so refresh() keeps asking for a repaint until one has really
    // happened.
    painted = currentShape();
    const auto area = plot();
    const float pw = area.getWidth(), bottom = area.getBottom();
    const auto bandColour = palette::screenColours[(size_t) band];

    screen (g, getLocalBounds().toFloat());

    g.setColour (palette::screenMuted.withAlpha (0.8f));
    for (int k = 0; k <= 4; ++k)
    {
        const float x = left + (float) k * pw / 4.0f;
        g.drawLine (x, top, x, bottom, 1.0f);
    }
    g.setColour (palette::screenMuted);
    g.drawLine (left, bottom, left + pw, bottom, 1.0f);

    juce::Path stroke, fill;
    const auto points = curve();
    stroke.startNewSubPath (points.front());
    for (size_t i = 1; i < points.size(); ++i)
        stroke.lineTo (points[i]);
    // The copy is closed along the base line for filling; stroke stays open, so the base is not
    // outlined in the band's colour.
    fill = stroke;
    fill.lineTo (points.back().x, bottom);
    fill.lineTo (points.front().x, bottom);
    fill.closeSubPath();

    g.setGradientFill (juce::ColourGradient (bandColour.withAlpha (0.21f), 0.0f, top,
                                             bandColour.withAlpha (0.02f), 0.0f, bottom, false));
    g.fillPath (fill);
    g.setColour (bandColour);
    g.strokePath (stroke, juce::PathStrokeType (1.8f));

    const auto positions = handles();
    for (size_t h = 0; h < positions.size(); ++h)
    {
        const auto centre = positions[h];
        // The letter sits inside its handle, where the curve never covers it.
        const auto circle = juce::Rectangle<float> (handleDiameter, handleDiameter).withCentre (centre);
        g.setColour (palette::screenPanel);
        g.fillEllipse (circle);
        g.setColour (bandColour);
        g.drawEllipse (circle, 1.5f);
        label (g, handleLetters[h], circle.toNearestInt(), 8.5f, palette::screenText,
               juce::Justification::centred);
    }

    label (g, timingText(), { 7, getHeight() - 15, getWidth() - 14, 13 }, 7.0f, palette::screenMuted,
           juce::Justification::centredRight);
}

// Maps 0, 1 and 2 to attack, release and width, the order that handles() and the letters also use.
// Returns null when no handle is held, so callers test the pointer instead of the indexes.
juce::RangedAudioParameter* corvanile::Envelope::handleParameter (int handle) const
{
    if (handle < 0 || handle > 2 || draggedBand < 0)
        return nullptr;
    const auto& parameters = session.band (draggedBand);
    const std::array<const ParameterHandle*, 3> handleParameters{ &parameters.attack, &parameters.release,
                                                                  &parameters.width };
    return &handleParameters[(size_t) handle]->parameter();
}

void corvanile::Envelope::mouseDown (const juce::MouseEvent& e)
{
    // A new press may arrive before the last one was released; the old gesture is ended first so
    // that begins and ends stay paired.
    if (auto* parameter = handleParameter (draggedHandle))
        parameter->endChangeGesture();
    draggedHandle = -1;

    const auto positions = handles();
    float nearest = grabRadius;
    int chosen = -1;
    for (int h = 0; h < 3; ++h)
    {
        const float distance = e.position.getDistanceFrom (positions[(size_t) h]);
        // On equal distances the lower index stays chosen, so A goes before R.
        if (distance < nearest)
        {
            nearest = distance;
            chosen = h;
        }
    }
    if (chosen < 0)
        return;

    draggedHandle = chosen;
    draggedBand = band;
    if (auto* parameter = handleParameter (draggedHandle))
        parameter->beginChangeGesture();
}

void corvanile::Envelope::mouseDrag (const juce::MouseEvent& e)
{
    auto* parameter = handleParameter (draggedHandle);
    if (parameter == nullptr)
        return;

    const float pw = plot().getWidth();
    const double f = pw > 0.0f ? juce::jlimit (0.0, 1.0, (double) (e.position.x - left) / pw) : 0.0;

    // Inverse of handles() while k is 1. With a 125 ms step, f = 0.4 sets an attack of 50 ms; with
    // a width of 0.5, f = 0.3 sets a release of 25 ms. Dragging R past G gives 0, not a negative
    // time.
    double newValue = f;
    if (draggedHandle == 0)
        newValue = stepMs() * f;
    else if (draggedHandle == 1)
        newValue = stepMs() * juce::jmax (session.band (draggedBand).width.value() - f, 0.0);

    // convertTo0to1 also limits the value to the parameter's range, so a long step cannot push a
    // time beyond its maximum.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) newValue));
    repaint();
}

void corvanile::Envelope::mouseUp (const juce::MouseEvent&)
{
    if (auto* parameter = handleParameter (draggedHandle))
        parameter->endChangeGesture();
    draggedHandle = -1;
}
