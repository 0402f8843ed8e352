/*
 * Paints the editor's canvas in two layers and drives its periodic updates. Artwork that depends
 * only on the zoom goes into an image that paint() rebuilds when the zoom changes; readings,
 * meters and the selection are drawn over it at each paint. The timer takes the session's
 * published status, updates meters, child components and the clip deadline, then invalidates the
 * regions that hold live readings. Drawing works in unscaled canvas units: paint() applies the
 * zoom as a transform, and repaintCanvasRegion() makes the same conversion for dirty areas.
 */
#include "PluginEditor.h"

#include "BandPlate.h"
#include "Control.h"
#include "ConversationPanel.h"
#include "Drawing.h"
#include "Envelope.h"
#include "FaceText.h"
#include "Fonts.h"
#include "Gestures.h"
#include "Grid.h"
#include "Palette.h"
#include "ScaleFit.h"
#include "Spectrum.h"
#include "TransportRow.h"

#include <cmath>

using namespace corvanile;

namespace
{
const auto left = juce::Justification::centredLeft;
const auto right = juce::Justification::centredRight;
const auto centred = juce::Justification::centred;

// The screws sit 8 units inside each end of a plate that spans x = 24 to 1136, as the plates here
// do.
void plateScrews (juce::Graphics& g, float top, float bottom)
{
    for (const float x : { 32.0f, 1128.0f })
    {
        screw (g, x, top, 3.5f);
        screw (g, x, bottom, 3.5f);
    }
}

} // namespace

// A stopped host is tested first, so it decides the colour even when the tempo is also marked as
// synced.
juce::Colour CorvanileEditor::indicatorColour() const
{
    const auto tempo = face::tempoReading (processor.session());
    if (tempo.hostStopped)
        return palette::screenColours[0];
    return tempo.hostSynced ? palette::screenColours[1] : palette::screenColours[2];
}

void CorvanileEditor::repaintCanvasRegion (juce::Rectangle<float> area)
{
    // Rounds outward so that partly covered pixels are repainted too. At a zoom of 1.25, x from 31
    // to 80 becomes 38.75 to 100, and the dirty area starts at 38; rounding to the nearest pixel
    // would leave a stale edge.
    const auto scaled = area.transformedBy (juce::AffineTransform::scale (zoom));
    const int x0 = (int) std::floor (scaled.getX()), y0 = (int) std::floor (scaled.getY());
    const int x1 = (int) std::ceil (scaled.getRight()), y1 = (int) std::ceil (scaled.getBottom());
    repaint (x0, y0, x1 - x0, y1 - y0);
}

void CorvanileEditor::timerCallback()
{
    // A host restore of the scale, or a move to a screen where other levels fit.
    const auto room = screenRoomFor (*this);
    // Compares the level that fits now with the zoom in use, with a tolerance for float rounding.
    // Otherwise only the marks in the scale list are updated, since the room may have changed
    // without altering the zoom.
    if (std::abs (fittedLevel (processor.session().interfaceScale(), room) - zoom) > 0.001f)
        applyZoom (processor.session().interfaceScale());
    else
        markFittingLevels (header.scaleSelector(), room);

    const auto status = processor.session().status();
    const auto now = juce::Time::getMillisecondCounter();
    const bool fresh = face::audioIsFresh (now, status.lastBlockMs);
    // inputActive alone could be left over from a block long past, so it counts only while the
    // last block is recent.
    audioActive = fresh && status.inputActive;

    const bool livePanel = overlays.isShown (Overlay::conversation) || overlays.isShown (Overlay::stage);
    const int period = (audioActive || livePanel) ? face::activePeriodMs : face::idlePeriodMs;
    // Restarted only when the period changes. The active rate also runs without audio while the
    // conversation or stage overlay is shown.
    if (getTimerInterval() != period)
        startTimer (period);

    for (size_t b = 0; b < 4; ++b)
    {
        // The shown level is fed back in as the previous one, so bandLevels has to persist between
        // ticks and be updated once per tick.
        bandLevels[b] = face::nextMeterLevel (bandLevels[b], status.bandLevel[b], fresh);
        bandPlates[b]->refresh();
    }

    spectrum->tick();
    updateMotionControls();
    refreshPresets();

    if (overlays.isShown (Overlay::conversation))
        conversationPanel->refresh();

    // Every block that clipped since the session began counts; a new count starts the hold.
    if (status.clipCount != shownClipCount)
    {
        // A further clip during the hold moves the deadline on, so the warning lasts until the
        // hold has passed since the latest one seen.
        shownClipCount = status.clipCount;
        clipUntilMs = juce::Time::getMillisecondCounter() + face::clipHoldMs;
    }

    transportRow->showTempo (face::tempoReading (processor.session()));

    // A changing item that paintLiveFace() draws outside these regions would stay stale until some
    // other repaint covered it. The row regions are relative to a band's top and are shifted for
    // each band.
    for (const auto& region :
         { layout::live::emblem, layout::live::sessionStatus, layout::live::tempoScreen })
        repaintCanvasRegion (region);
    for (int band = 0; band < 4; ++band)
        for (const auto& region : layout::live::row)
            repaintCanvasRegion (region.translated (0.0f, (float) bandRowTop (band)));
    for (const auto& region :
         { layout::live::motionStatus, layout::live::autoLevelStatus, layout::live::versionLine })
        repaintCanvasRegion (region);
}

void CorvanileEditor::paint (juce::Graphics& g)
{
    const int width = juce::roundToInt (canvasWidth * zoom), height = juce::roundToInt (canvasHeight * zoom);
    if (staticFaceZoom != zoom || !staticFace.isValid())
    {
        // Sized in zoomed pixels so that it can be drawn without scaling. The image is not cleared
        // on creation, so paintStaticFace() has to begin by filling the whole canvas.
        staticFace = juce::Image (juce::Image::RGB, width, height, false);
        juce::Graphics faceGraphics (staticFace);
        // The layer is mostly grain noise, which looks the same scaled with nearest-neighbour
        // sampling and builds in about half the time.
        faceGraphics.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        faceGraphics.addTransform (juce::AffineTransform::scale (zoom));
        paintStaticFace (faceGraphics);
        staticFaceZoom = zoom;
    }
    // Comes before the transform: the image already holds zoomed pixels and would otherwise be
    // scaled twice.
    g.drawImageAt (staticFace, 0, 0);

    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::scale (zoom));
    paintLiveFace (g);
}

// Everything that never changes at a given zoom: drawn once into `staticFace`.
void CorvanileEditor::paintStaticFace (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff363b3e), 0.0f, 0.0f, juce::Colour (0xff1c2022),
                                             (float) canvasWidth, (float) canvasHeight, false));
    g.fillRect (0, 0, canvasWidth, canvasHeight);
    grain (g, { 0.0f, 0.0f, (float) canvasWidth, (float) canvasHeight }, 0.12f);

    surface (g, { 24, 5, 1112, 73 });
    plateScrews (g, 13.0f, 70.0f);

    g.setColour (juce::Colour (0xff181c1e));
    g.fillRect (7, 7, 13, 922);
    g.fillRect (1140, 7, 13, 922);
    g.setColour (juce::Colour (0xff454d50));
    g.drawLine (7.0f, 8.0f, 7.0f, 928.0f);
    g.drawLine (1140.0f, 8.0f, 1140.0f, 928.0f);
    for (const float x : { 13.5f, 1146.5f })
        for (const float y : { 17.0f, 178.0f, 730.0f, 919.0f })
            screw (g, x, y, 4.4f);

    label (g, "OSTREL AUDIO", { 95, 9, 300, 14 }, 8.5f, palette::muted, left);

    g.setColour (palette::text);
    g.setFont (fonts::title (31.0f));
    g.drawText ("SORAVIK", juce::Rectangle<int> (91, 22, 225, 35), left, true);

    g.setColour (palette::orange);
    g.fillRect (25, 76, 70, 3);
    g.setColour (palette::edge);
    g.drawLine (98.0f, 77.0f, 1135.0f, 77.0f);

    // Only the empty screen; paintLiveFace() places the tempo light and text inside it at fixed
    // coordinates, so they have to move together.
    screen (g, { 920, 27, 215, 35 });

    for (int band = 0; band < 4; ++band)
    {
        const auto b = (size_t) band;
        const auto y0 = (float) bandRowTop (band);
        surface (g, { 24, y0, 1112, 132 });

        g.setGradientFill (juce::ColourGradient (palette::colours[b].darker (0.65f), 28.0f, y0,
                                                 juce::Colour (0xff171b1d), 178.0f, y0 + 56.0f, false));
        g.fillPath (bevel ({ 28, y0 + 4, 150, 56 }, 2.0f));
        grain (g, { 30, y0 + 6, 146, 52 }, 0.08f);
        g.setColour (palette::colours[b].withAlpha (0.6f));
        g.drawLine (29.0f, y0 + 4.0f, 177.0f, y0 + 4.0f, 0.7f);

        label (g, "LEVEL", { 1110, (int) y0 + 12, 20, 11 }, 6.5f, palette::screenMuted, left);
        plateScrews (g, y0 + 8.0f, y0 + 124.0f);
    }

    surface (g, { 24, 736, 1112, 70 });
    plateScrews (g, 744.0f, 798.0f);
    label (g, "MOTION", { 42, 742, 165, 14 }, 9.5f, palette::text, left);
    label (g, "RETURN TO BASE", { 400, 743, 145, 16 }, 9.0f, palette::muted, left);

    surface (g, { 24, 818, 1112, 84 });
    plateScrews (g, 826.0f, 894.0f);
    label (g,
           "VELOCITY / Drag height / Wheel fine-tune / Right-click clear / " SORAVIK_ALT_KEY
           " or " SORAVIK_SECOND_KEYS " protect / STEREO 2.0",
           { 29, 911, 760, 19 }, 8.0f, palette::muted, left);
}

// Everything the timer, a selection or a parameter can change.
void CorvanileEditor::paintLiveFace (juce::Graphics& g)
{
    const auto indicator = indicatorColour();
    // The id has to exist in the tree, since JUCE returns a null pointer for an unknown one and it
    // is dereferenced at once.
    const auto raw = [this] (const char* id)
    { return processor.session().tree().getRawParameterValue (id)->load(); };

    // Emblem: the eyes show the tempo source.
    g.setColour (juce::Colour (0xff50595c));
    g.fillPath (bevel ({ 31, 18, 49, 43 }, 8.0f));
    g.setColour (palette::screenPanel);
    g.fillPath (bevel ({ 34, 21, 43, 37 }, 6.0f));
    g.setColour (indicator);
    g.fillRect (39, 31, 11, 4);
    g.fillRect (60, 31, 11, 4);
    g.setColour (juce::Colour (0xff525e62));
    g.drawLine (48.0f, 45.0f, 62.0f, 45.0f, 2.0f);
    g.setColour (palette::screenMuted);
    for (const int x : { 50, 55, 60 })
        g.fillRect (x, 49, 2, 2);

    const auto status = processor.session().status();
    // editorTexts() collects this line for 0, 1 and 2; a further recall state has to be added
    // there too.
    const int recall = (int) processor.session().recallStatus();
    label (g, face::sessionStatus (recall), { 95, 56, 390, 16 }, 8.5f, palette::muted, left);

    g.setColour (indicator);
    g.fillRect (932, 41, 5, 7);
    const auto tempo = face::tempoReading (processor.session());
    label (g, face::tempoScreen (tempo.hostStopped, tempo.hostSynced, tempo.bpm), { 946, 28, 182, 33 }, 9.0f,
           indicator, left);

    const float cuts[3] = { raw ("cut1"), raw ("cut2"), raw ("cut3") };
    const bool conversation = processor.session().conversationEnabled();
    const bool motion = raw ("motion") > 0.5f;

    for (int band = 0; band < 4; ++band)
    {
        const auto b = (size_t) band;
        const int y0 = bandRowTop (band);
        const auto top = (float) y0;
        const bool selected = band == chosenBand;

        g.setColour (selected ? palette::colours[b] : palette::colours[b].darker (0.5f));
        g.fillRect (25, y0 + 5, 4, 54);

        g.setColour (selected ? palette::colours[b].darker (0.45f) : palette::screenPanel);
        g.fillPath (bevel ({ 39, top + 10, 25, 22 }, 3.0f));
        label (g, juce::String (band + 1).paddedLeft ('0', 2), { 39, y0 + 10, 25, 22 }, 10.0f,
               juce::Colours::white, centred);

        // Three cut frequencies bound four bands: band 1 lies between cuts[0] and cuts[1]. The
        // outer bands are singled out first because cuts[band - 1] or cuts[band] would fall
        // outside the array for them.
        const juce::String range = band == 0   ? "< " + frequency (cuts[0])
                                   : band == 3 ? "> " + frequency (cuts[2])
                                               : frequency (cuts[band - 1]) + " - " + frequency (cuts[band]);
        label (g, range, { 42, y0 + 38, 66, 17 }, 8.5f, palette::text, left);

        if (selected)
        {
            g.setColour (palette::colours[b]);
            // Inset by 0.8 so that the 1.5-wide stroke, reaching 0.75 to each side, stays within
            // the 1112 by 132 plate.
            g.strokePath (bevel ({ 24.8f, top + 0.8f, 1110.4f, 130.4f }, 4.0f), juce::PathStrokeType (1.5f));
            for (const float x : { 149.0f, 154.0f, 159.0f, 164.0f, 169.0f })
                g.drawLine (x, top + 8.0f, x + 3.0f, top + 4.0f, 1.2f);
        }

        const face::BandStatusInputs statusInputs{ conversation &&
                                                       processor.session().conversationBandEligible (band),
                                                   motion, (int) value (band, "relation"),
                                                   value (band, "interaction") };
        label (g, face::bandStatus (statusInputs), { 410, y0 + 1, 385, 12 }, 8.0f, palette::screenMuted,
               left);

        if (value (band, "depth") < 0.001f)
            label (g, "DEPTH 0% / BASE GATES OPEN", { 800, y0 + 1, 220, 12 }, 8.0f, palette::screenColours[b],
                   right);

        // Segments stack upward from y0 + 60 in steps of 4, the eighth at y0 + 32. With lit = 7,
        // the first six take the band's colour, the seventh is brighter and the eighth stays dark.
        const int lit = face::litMeterSegments (bandLevels[b]);
        for (int segment = 0; segment < 8; ++segment)
        {
            g.setColour (segment >= lit ? juce::Colour (0xff323a3d)
                         : segment < 6  ? palette::screenColours[b]
                                        : palette::screenColours[b].brighter (0.2f));
            g.fillRect (1120, y0 + 60 - 4 * segment, 4, 3);
        }
    }

    const face::MotionStatusInputs motionInputs{ motion,         audioActive,      conversation,
                                                 raw ("evolve"), status.phraseBar, status.phraseLength };
    label (g, face::motionStatus (motionInputs), { 42, 757, 165, 13 }, 8.0f,
           motion ? palette::screenText : palette::muted, left);
    label (g, face::autoLevelStatus (raw ("autoLevel") > 0.5f, audioActive, status.makeupDb),
           { 1002, 749, 110, 21 }, 10.0f, palette::screenText, left);

    // The timer sets only the deadline. Comparing the clock at each paint lets the warning lapse
    // by itself, with no flag to reset.
    if (juce::Time::getMillisecondCounter() < clipUntilMs)
        label (g, "CLIP / LOWER OUTPUT", { 1002, 775, 110, 18 }, 9.0f, palette::screenColours[3], left);

    // editorTexts() collects this line for revisions 1 and 2; a new revision belongs there too.
    label (g, face::versionLine (processor.session().processingRevision()), { 990, 911, 142, 19 }, 8.5f,
           palette::text, right);
}
