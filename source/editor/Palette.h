#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The instrument's colours and the tables every editor component shares.
namespace corvanile::palette
{
inline const juce::Colour bg{ 0xff25282a };          // window background
inline const juce::Colour panel{ 0xff24282a };       // popup menus, tooltips, button gradients
inline const juce::Colour text{ 0xffe6e5df };        // main text on plates
inline const juce::Colour muted{ 0xffb2b8b9 };       // secondary text on plates
inline const juce::Colour edge{ 0xff51585b };        // outlines, slider ticks, rules
inline const juce::Colour screenPanel{ 0xff0c1012 }; // inside of screens and check boxes
inline const juce::Colour screenText{ 0xffe5e7e5 };  // text on screens
inline const juce::Colour screenMuted{ 0xffa6afb1 }; // secondary text on screens
inline const juce::Colour orange{ 0xffff931f };      // accent

// Band colours on plates, band buttons and slider fills (bands 0..3).
inline const std::array<juce::Colour, 4> colours{ juce::Colour (0xffe7c443), juce::Colour (0xff36c9a0),
                                                  juce::Colour (0xffad89ea), juce::Colour (0xfff17473) };

// Accents on screens: meters, warnings and indicators. Also the indicator set: 0 host sync while
// stopped, 1 host sync and "on" marks, 2 internal tempo, 3 warnings.
inline const std::array<juce::Colour, 4> screenColours{ juce::Colour (0xfff4cf55), juce::Colour (0xff4ae0b3),
                                                        juce::Colour (0xffc5a1ff),
                                                        juce::Colour (0xffff8380) };
} // namespace corvanile::palette

namespace corvanile
{
// The eight interface scales of the design canvas.
inline constexpr std::array<float, 8> zoomLevels{ 0.75f, 0.9f, 1.0f, 1.1f, 1.25f, 1.5f, 1.75f, 2.0f };

// Painted band names, bands 0..3.
inline constexpr std::array<const char*, 4> names{ "BASS", "BODY", "PRESENCE", "AIR" };
} // namespace corvanile
