#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the Manage menu's file dialogs ask for, as plain data so that it can be checked without
// opening a dialog.
namespace corvanile
{
// Result identifiers of the Manage menu's entries.
namespace presetMenuId
{
constexpr int importFile = 1;
constexpr int exportFile = 2;
constexpr int resetFactory = 3;
constexpr int openGuide = 4;
constexpr int precisionCrossover = 10;
constexpr int legacyCrossover = 11;
} // namespace presetMenuId

struct PresetFileDialog
{
    juce::String title;
    juce::File suggestedFile;
    juce::String wildcards;
    int flags = 0; // juce::FileBrowserComponent::FileChooserFlags
};

// The import or export dialog for the sound titled `presetTitle`, suggesting a file in `folder`.
PresetFileDialog presetFileDialog (bool exporting, const juce::String& applicationName,
                                   const juce::String& presetTitle, const juce::File& folder);
} // namespace corvanile
