#pragma once

// The editor's design rectangles in canvas units (1160 x 936 at 100 %): the shell and its components
// place their children from this table, the timer repaints its live regions from it, and the
// snapshot tool outlines it. Rectangles are (x, y, width, height); a band row's are relative to the
// row's top, `bandRowTop (band)`.

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace corvanile
{
// Design canvas size in design units.
inline constexpr int canvasWidth = 1160;
inline constexpr int canvasHeight = 936;

// Top of band N's row on the canvas.
inline constexpr int bandRowTop (int band) noexcept
{
    return 184 + 136 * band;
}
} // namespace corvanile

namespace corvanile::layout
{
using Box = juce::Rectangle<int>;

inline const Box canvas{ 0, 0, canvasWidth, canvasHeight };

// Header: preset selector and its buttons, the interface scale, the motion switch; the spectrum.
inline const Box previousButton{ 470, 28, 26, 32 };
inline const Box presetBox{ 502, 28, 220, 32 };
inline const Box nextButton{ 728, 28, 26, 32 };
inline const Box manageButton{ 762, 28, 54, 32 };
inline const Box scaleBox{ 830, 28, 82, 32 };
inline const Box motionButton{ 326, 30, 130, 30 };
inline const Box spectrum{ 24, 84, 1112, 88 };

// One band row, relative to its top.
namespace row
{
inline const Box plate{ 24, 0, 1112, 132 };
inline const Box select{ 71, 8, 55, 26 };
inline const Box stage{ 110, 34, 68, 25 }; // the band's Stage control, kept free
inline const Box timing{ 190, 2, 117, 22 };
inline const Box numerator{ 190, 31, 48, 25 };
inline const Box denominator{ 243, 31, 64, 25 };
inline const Box rate{ 190, 31, 117, 25 };
inline const Box steps{ 315, 4, 76, 56 };
inline const Box grid{ 410, 15, 610, 48 };
inline const Box solo{ 1035, 22, 32, 27 };
inline const Box mute{ 1074, 22, 32, 27 };
inline const Box envelope{ 42, 70, 158, 54 };
inline const Box advancedClosed{ 714, 87, 400, 28 }; // the relation editor's toggle while it is closed
inline const Box advancedOpen{ 714, 67, 296, 18 };   // ... and while it is open
inline const Box advancedStatus{ 712, 65, 404, 19 };
inline const Box relation{ 714, 87, 108, 28 };
inline const Box source{ 830, 87, 94, 28 };
inline const Box reply{ 932, 87, 78, 28 };
inline const Box amount{ 1018, 67, 96, 58 };

// The row's lower controls k = 1..6: PHASE, GATE LENGTH, ATTACK, RELEASE, DEPTH, GAIN.
inline Box control (int k)
{
    return { 208 + 82 * (k - 1), 67, 78, 58 };
}
} // namespace row

// A band row's rectangle on the canvas.
inline Box inRow (int band, const Box& box)
{
    return box.translated (0, bandRowTop (band));
}

// Motion strip, on its plate.
inline const Box motionStrip{ 24, 736, 1112, 70 };
inline const Box evolve{ 220, 743, 150, 57 };
inline const Box returnBox{ 400, 764, 145, 28 };
inline const Box seed{ 575, 743, 120, 57 };
inline const Box autoLevel{ 719, 753, 150, 28 };
inline const Box makeup{ 875, 743, 120, 57 };
inline const Box conversationButton{ 42, 774, 165, 24 };

// Transport row: sync, restart, the host tempo read-out over the tempo slider, the global controls
// k = 0..3 (tempo, swing, stereo offset, mix) and the output, on its plate.
inline const Box transportRow{ 24, 818, 1112, 84 };
inline const Box sync{ 40, 851, 139, 30 };
inline const Box restart{ 182, 855, 104, 26 };
inline const Box hostTempo{ 311, 870, 145, 21 };
inline Box global (int k)
{
    return { 311 + 161 * k, 837, 145, 57 };
}
inline const Box output{ 955, 837, 145, 57 };

// Footer.
inline const Box aboutButton{ 806, 911, 64, 20 };
inline const Box guideButton{ 878, 911, 104, 20 };

// Overlays.
inline const Box guide{ 24, 84, 1112, 826 };
inline const Box about{ 240, 174, 680, 600 };
inline const Box aboutDimmer = canvas;
inline const Box browser{ 470, 66, 650, 402 };
inline const Box conversation{ 24, 174, 1112, 640 };
inline const Box stage{ 24, 184, 1112, 540 };

// The live face's regions that the timer repaints, in canvas units.
namespace live
{
inline const juce::Rectangle<float> emblem{ 30, 17, 52, 46 };
inline const juce::Rectangle<float> sessionStatus{ 94, 55, 392, 18 };
inline const juce::Rectangle<float> tempoScreen{ 920, 27, 215, 35 };
// Per band row, relative to its top: the frequency range, the status line, the meter.
inline const std::array<juce::Rectangle<float>, 3> row{ juce::Rectangle<float> (40, 37, 70, 19),
                                                        juce::Rectangle<float> (410, 0, 611, 14),
                                                        juce::Rectangle<float> (1118, 30, 8, 36) };
inline const juce::Rectangle<float> motionStatus{ 42, 757, 165, 14 };
inline const juce::Rectangle<float> autoLevelStatus{ 1002, 749, 111, 45 };
inline const juce::Rectangle<float> versionLine{ 990, 911, 142, 19 };
} // namespace live
} // namespace corvanile::layout
