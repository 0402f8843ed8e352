/*
 * Draws one band's steps and turns mouse input into velocity and protection changes. The session's
 * parameters hold the pattern; the grid itself keeps only the hover position, the state of the
 * current drag and the last painted Frame. A press starts with finishGesture, edit then opens a
 * change gesture for each step it touches, and mouseUp or the destructor closes them. For display,
 * currentFrame gathers the values, paint draws and remembers them, and refresh compares a new
 * Frame with the remembered one to decide whether to repaint.
 */
#include "Grid.h"

#include "Drawing.h"
#include "Gestures.h"
#include "Palette.h"

#include <cmath>

namespace
{
constexpr int cellCount = 32;
constexpr float wheelStep = 0.02f;

const juce::String gridTooltip = juce::String::fromUTF8 (
    "Velocity: click at a height, drag to draw, or use the wheel. Right-click clears; Shift "
    "sets 50%; " SORAVIK_ALT_KEY "-click or " SORAVIK_SECOND_KEYS "-click protects from Evolve and "
    "Conversation.\n"
    "力度 0–100%：直接點高度或上下拖曳；橫向拖曳畫曲線。滾輪微調，右鍵清除，Shift "
    "半力度，" SORAVIK_ALT_KEY "＋點或 " SORAVIK_SECOND_KEYS_CJK "＋點保護這格不受演化影響。");
// Plain ASCII, as juce::String expects from a bare char pointer; the Chinese hints below stay raw
// UTF-8 until stepTooltip converts them.
const juce::String stepTooltipEnglish =
    "Step velocity: drag vertically or use the wheel. Right-click clears; " SORAVIK_ALT_KEY
    "-click or " SORAVIK_SECOND_KEYS "-click protects this step from Evolve and Conversation.\n";
const char* const editedHint =
    "。上下拖曳可改力度；右鍵清除，" SORAVIK_ALT_KEY "＋點或 " SORAVIK_SECOND_KEYS_CJK "＋點保護。";
const char* const hoverHint =
    "。點高度／拖曳／滾輪微調；右鍵清除，" SORAVIK_ALT_KEY "＋點或 " SORAVIK_SECOND_KEYS_CJK "＋點保護。";
const juce::String inactiveTooltip =
    juce::String::fromUTF8 ("Increase Steps to activate this cell.\n這格尚未啟用，增加步數就能使用。");

const juce::Colour activeFill{ 0xff232b2f }, inactiveFill{ 0xff0c1012 };
const juce::Colour activeOutline{ 0xff566165 }, inactiveOutline{ 0xff293134 };
const juce::Colour playheadColour{ 0xfff0ba70 };

// The protect mark in the cell's top right corner: a light dot in a dark ring, so it stands out on
// an empty cell and on a full bar of any band colour alike. At least 4.5 device pixels across at
// every scale.
void drawProtectMark (juce::Graphics& g, juce::Rectangle<float> cell)
{
    const float pixelScale = juce::jmax (0.1f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // The mark grows in local units as the scale shrinks: at scale 0.5 the dot is 6 units and the
    // ring 2, so the whole mark spans 10 units or 5 device pixels. The dot is capped at half the
    // cell width so that it fits narrow cells.
    const float dot = juce::jmin (juce::jmax (4.0f, 3.0f / pixelScale), cell.getWidth() * 0.5f);
    const float ring = juce::jmax (1.3f, 1.0f / pixelScale);
    const juce::Point<float> centre{ cell.getRight() - 2.5f - dot / 2.0f, cell.getY() + 3.0f + dot / 2.0f };
    g.setColour (corvanile::palette::screenPanel);
    g.fillEllipse (juce::Rectangle<float> (dot + 2.0f * ring, dot + 2.0f * ring).withCentre (centre));
    g.setColour (corvanile::palette::screenText);
    g.fillEllipse (juce::Rectangle<float> (dot, dot).withCentre (centre));
}
} // namespace

bool corvanile::Grid::Frame::operator== (const Frame& other) const
{
    // A field added to Frame must be compared here too, or refresh will not notice when it
    // changes.
    return steps == other.steps && playingStep == other.playingStep && hoverStep == other.hoverStep &&
           showsEvolution == other.showsEvolution && shown == other.shown && stored == other.stored &&
           locked == other.locked;
}

corvanile::Grid::Grid (Session& sessionToUse, EditorShell& shellToUse, int bandToShow)
    : session (sessionToUse)
    , shell (shellToUse)
    , band (bandToShow)
{
    setName ("pattern_" + juce::String (band));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip (gridTooltip);
}

corvanile::Grid::~Grid()
{
    // Closes gestures still open when the grid is destroyed in the middle of a drag, so the host
    // is not left with a begin that has no end.
    finishGesture();
}

int corvanile::Grid::stepAt (float x) const
{
    const auto width = (float) getWidth();
    if (!(width > 0.0f))
        return 0;
    // With a width of 640, x = 100 falls in step 5. Positions beyond either edge clamp to step 0
    // or 31, so a drag that leaves the grid keeps editing the outer cell if it is active.
    return juce::jlimit (0, cellCount - 1, (int) std::floor (x / width * (float) cellCount));
}

int corvanile::Grid::activeSteps() const
{
    // At least one step counts as active, so the first cell can be edited whatever the parameter
    // holds.
    return juce::jlimit (1, cellCount, session.band (band).steps.whole());
}

float corvanile::Grid::storedVelocity (int step) const
{
    return session.band (band).velocity[(size_t) step].value();
}

bool corvanile::Grid::isProtected (int step) const
{
    return session.band (band).lock[(size_t) step].on();
}

juce::String corvanile::Grid::stepTooltip (int step, const char* chineseHint) const
{
    const int percent = juce::roundToInt (storedVelocity (step) * 100.0f);
    return stepTooltipEnglish + juce::String::fromUTF8 ("第 ") + juce::String (step + 1) +
           juce::String::fromUTF8 (" 格／力度 ") + juce::String (percent) + "%" +
           juce::String::fromUTF8 (chineseHint);
}

void corvanile::Grid::finishGesture()
{
    // Only steps flagged by edit are closed, which keeps begin and end calls paired and makes a
    // second call harmless.
    for (size_t j = 0; j < gestureOpen.size(); ++j)
    {
        if (gestureOpen[j])
            session.band (band).velocity[j].parameter().endChangeGesture();
        gestureOpen[j] = false;
    }
    // Without this the next press would draw a line from the end of the previous drag.
    lastStep = -1;
}

void corvanile::Grid::edit (const juce::MouseEvent& e, bool press)
{
    const int step = stepAt (e.position.x);
    if (!isActive (step))
        return;

    const auto width = (float) getWidth(), height = (float) getHeight();
    // A press has to land on the cells, not in the margin above or the number strip below. Drags
    // skip this test, so the pointer may run past the top or bottom and the velocity clamps to 1
    // or 0.
    if (press && (e.position.x < 0.0f || e.position.x >= width || e.position.y < 3.0f ||
                  e.position.y > height - 12.0f))
        return;

    float target = 0.0f;
    if (e.mods.isRightButtonDown())
        target = 0.0f;
    else if (e.mods.isShiftDown())
        target = 0.5f;
    else
    {
        // The cell starts at y = 5 and ends 14 above the bottom. With a height of 119 the cell is
        // 100 high, so y = 30 gives 1 - 25 / 100 = 0.75.
        const float cellHeight = height - 19.0f;
        target =
            cellHeight > 0.0f ? juce::jlimit (0.0f, 1.0f, 1.0f - (e.position.y - 5.0f) / cellHeight) : 0.0f;
    }

    // A drag draws a straight line from the previous position's step and velocity to this one.
    const int from = lastStep < 0 ? step : lastStep;
    // A fast drag can jump over cells, so the ones between are filled in. Going from step 2 at 0.2
    // to step 6 at 1.0, step 4 has t = 0.5 and gets 0.6; t comes out the same way when dragging
    // left.
    for (int i = juce::jmin (from, step); i <= juce::jmax (from, step); ++i)
    {
        float value = target;
        if (lastStep >= 0)
        {
            const float t = from == step ? 1.0f : (float) (i - from) / (float) (step - from);
            value = lastValue + (target - lastValue) * t;
        }

        auto& parameter = session.band (band).velocity[(size_t) i].parameter();
        // Each step's gesture opens once and stays open until finishGesture, so the host sees one
        // continuous change even when the drag crosses the cell repeatedly.
        if (!gestureOpen[(size_t) i])
        {
            parameter.beginChangeGesture();
            gestureOpen[(size_t) i] = true;
        }
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    }

    lastValue = target;
    lastStep = step;
    // JUCE sends no mouseMove while a button is held, so the drag has to move the hover mark
    // itself.
    hoverStep = step;
    // Has to follow the writes, since stepTooltip reads the stored velocity back.
    setTooltip (stepTooltip (step, editedHint));
    repaint();
}

void corvanile::Grid::mouseDown (const juce::MouseEvent& e)
{
    shell.chooseBand (band);
    // Resets the line start and any gesture left open by a press that never got its mouseUp.
    finishGesture();

    // Decided once per press, so letting go of the keys during the drag does not start drawing. It
    // is also tested before edit, which would otherwise take the Shift of the second key
    // combination as the 50% gesture.
    protectDrag = corvanile::gestures::isAltGesture (e.mods);
    if (!protectDrag)
    {
        edit (e, true);
        return;
    }

    const int step = stepAt (e.position.x);
    if (!isActive (step))
        return;
    session.band (band).lock[(size_t) step].set (!isProtected (step));
    repaint();
}

void corvanile::Grid::mouseDrag (const juce::MouseEvent& e)
{
    if (!protectDrag)
        edit (e, false);
}

void corvanile::Grid::mouseUp (const juce::MouseEvent&)
{
    finishGesture();
}

void corvanile::Grid::mouseMove (const juce::MouseEvent& e)
{
    hoverStep = stepAt (e.position.x);
    setTooltip (isActive (hoverStep) ? stepTooltip (hoverStep, hoverHint) : inactiveTooltip);
    repaint();
}

void corvanile::Grid::mouseExit (const juce::MouseEvent&)
{
    hoverStep = -1;
    repaint();
}

void corvanile::Grid::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const int step = stepAt (e.position.x);
    if (!isActive (step) || wheel.deltaY == 0.0f)
        return;

    // Only the direction of the wheel counts: each event moves the velocity by 0.02 however large
    // deltaY is.
    const float change = wheel.deltaY > 0.0f ? wheelStep : -wheelStep;
    const float velocity = juce::jlimit (0.0f, 1.0f, storedVelocity (step) + change);
    session.band (band).velocity[(size_t) step].set (velocity);
    // Updates the hover step and rebuilds the tooltip with the velocity just set.
    mouseMove (e);
}

corvanile::Grid::Frame corvanile::Grid::currentFrame() const
{
    Frame frame;
    frame.steps = activeSteps();
    frame.hoverStep = hoverStep;

    const auto& global = session.global();
    const bool live = shell.audioLive();
    // The value -1 matches no cell, so the playhead disappears when audio is not live.
    frame.playingStep = live ? session.status().currentStep[(size_t) band] : -1;
    frame.showsEvolution = live && global.motion.on() && global.evolve.value() > 0.001f;

    const auto& played = session.status().evolvedVelocity[(size_t) band];
    for (size_t j = 0; j < (size_t) cellCount; ++j)
    {
        frame.stored[j] = storedVelocity ((int) j);
        // The hovered cell shows its stored velocity even while evolution plays, so its bar agrees
        // with the printed number and with the value an edit would change.
        frame.shown[j] = frame.showsEvolution && (int) j != hoverStep ? played[j] : frame.stored[j];
        frame.locked[j] = isProtected ((int) j);
    }
    return frame;
}

void corvanile::Grid::refresh()
{
    // Before the first paint the remembered Frame has 0 steps, which activeSteps never returns, so
    // the first comparison always asks for a repaint.
    if (!(currentFrame() == painted))
        repaint();
}

void corvanile::Grid::paint (juce::Graphics& g)
{
    using namespace corvanile;

    // Remembers exactly what is drawn, so refresh compares against the picture on screen.
    painted = currentFrame();
    const auto& frame = painted;

    const auto width = (float) getWidth(), height = (float) getHeight();
    const float cw = width / (float) cellCount;
    const float cellWidth = cw - 4.0f, cellHeight = height - 19.0f;
    const auto bandColour = palette::screenColours[(size_t) band];

    screen (g, getLocalBounds().toFloat());

    for (int j = 0; j < cellCount; ++j)
    {
        const auto jj = (size_t) j;
        const bool active = j < frame.steps;
        const bool hovered = j == frame.hoverStep;
        const float shown = frame.shown[jj], stored = frame.stored[jj];
        const juce::Rectangle<float> cell{ (float) j * cw + 2.0f, 5.0f, cellWidth, cellHeight };
        const juce::Rectangle<int> strip{ (int) std::floor ((float) j * cw), getHeight() - 11,
                                          (int) std::floor (cw), 10 };

        g.setColour (active ? activeFill : inactiveFill);
        g.fillRect (cell);
        g.setColour (active ? activeOutline : inactiveOutline);
        g.drawRect (cell, 0.65f);

        if (!active)
            continue;

        if (shown > 0.0f)
        {
            // The bar stays one unit inside the cell. With cellHeight 100 and shown 0.5 it starts
            // at 55 and is 49 high, ending at 104 in a cell that ends at 105.
            const float top = (1.0f - shown) * (cellHeight - 2.0f) + 6.0f;
            const juce::Rectangle<float> bar{ cell.getX() + 1.0f, top, juce::jmax (cellWidth - 2.0f, 0.0f),
                                              shown * (cellHeight - 2.0f) };
            g.setColour (bandColour.withAlpha (0.7f * shown + 0.2f));
            g.fillRect (bar);
            g.setColour (bandColour);
            g.fillRect (bar.withHeight (1.2f));
        }

        if (frame.showsEvolution && !hovered && std::abs (shown - stored) > 0.01f)
        {
            // The same scale as the bar top: a stored 0.5 with cellHeight 100 also gives 55, so
            // marker and bar can be compared directly.
            const float y = cellHeight + 4.0f - (cellHeight - 2.0f) * stored;
            g.setColour (palette::screenText.withAlpha (0.65f));
            g.drawLine (cell.getX() + 2.0f, y, cell.getX() + 5.0f, y, 1.0f);
        }

        if (frame.locked[jj])
            drawProtectMark (g, cell);

        if (j == frame.playingStep)
        {
            g.setColour (playheadColour);
            g.drawRect (juce::Rectangle<float>{ cell.getX() - 0.5f, 4.5f, juce::jmax (cellWidth + 1.0f, 0.0f),
                                                juce::jmax (cellHeight + 1.0f, 0.0f) },
                        1.3f);
            g.fillRect (cell.getX() + cellWidth / 2.0f - 1.0f, 1.0f, 2.0f, 2.0f);
        }

        if (hovered)
        {
            g.setColour (palette::screenText);
            g.drawRect (cell, 1.0f);
            label (g, juce::String (juce::roundToInt (stored * 100.0f)), strip, 7.5f, palette::screenText,
                   juce::Justification::centred);
        }
        else if (j % 4 == 0 || cw > 22.0f)
        {
            // Narrow grids number only steps 1, 5, 9 and so on; every active step gets its number
            // once a column is wider than 22 units.
            label (g, juce::String (j + 1), strip, 7.5f, palette::screenMuted, juce::Justification::centred);
        }
    }
}
