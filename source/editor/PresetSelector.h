#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvanile
{
// The factory preset selector: its popup opens the preset browser instead of the standard list.
class PresetSelector : public juce::ComboBox
{
public:
    std::function<void()> onPopup;
    void showPopup() override
    {
        if (onPopup)
            onPopup();
    }

    // The popup state stays active while the browser is open, so the base class would ignore
    // this press; it closes the browser instead, and the release that follows opens nothing.
    void mouseDown (const juce::MouseEvent& event) override
    {
        if (isPopupActive() && onPopup)
            onPopup();
        else
            juce::ComboBox::mouseDown (event);
    }
};
} // namespace corvanile
