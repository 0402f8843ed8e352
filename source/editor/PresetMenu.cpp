#include "PluginEditor.h"

#include "PresetBrowser.h"

void CorvanileEditor::refreshPresets()
{
    const int index = processor.presetIndex.load();
    const bool modified = processor.presetModified.load();
    const auto title = processor.presetName();
    if (index == shownPresetIndex && modified == shownPresetModified && title == shownPresetTitle)
        return;

    shownPresetIndex = index;
    shownPresetModified = modified;
    shownPresetTitle = title;

    const juce::String editedMark = " *";
    for (int j = 0; j < 24; ++j)
        presetBox.changeItemText (j + 1, CorvanileProcessor::factoryName (j) +
                                             (j == index && modified ? editedMark : ""));
    presetBox.setItemEnabled (1001, index < 0);

    juce::String description;
    if (index < 0)
    {
        presetBox.changeItemText (1001, title + (modified ? editedMark : ""));
        presetBox.setSelectedId (1001, juce::dontSendNotification);
    }
    else
    {
        presetBox.setSelectedId (index + 1, juce::dontSendNotification);
        description = CorvanileProcessor::factoryDescription (index) + "\n\n";
    }

    presetBox.setTooltip (description +
                          "Current preset. An asterisk means edited. Use the arrows to browse or Manage to "
                          "import/export.\n" +
                          juce::String::fromUTF8 ("目前音色：") + title +
                          (modified ? juce::String::fromUTF8 ("（已修改，*）") : juce::String()) +
                          juce::String::fromUTF8 ("。左右箭頭切換內建音色；管理可匯入／匯出。"));
}

void CorvanileEditor::navigatePreset (int direction)
{
    const int index = processor.presetIndex.load();
    const int target = index < 0 ? (direction < 1 ? 23 : 0) : (index + direction + 24) % 24;
    processor.preset (target);
    refreshPresets();
    updateMotionControls();
}

void CorvanileEditor::showPresetMenu() {}

void CorvanileEditor::choosePresetFile (bool) {}
