#pragma once

#include "EditorShell.h"
#include "session/Session.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

// The preset browser overlay: categories on the left, the sounds of the chosen category on the
// right, a description below them. Browsing a category never changes the sound; only a sound
// button loads one. Message thread only.
namespace corvanile
{
class PresetBrowser : public juce::Component
{
public:
    explicit PresetBrowser (Session& session, EditorShell& shell);

    // Asks the shell to show the browser (in front, with the keyboard focus).
    void open();
    // Shows the category of the current sound ("User" for a custom or imported one); the shell
    // calls it each time the browser is shown.
    void showCurrentSound();

    // Shows category `index` (clamped) with the session's current preset marked; loads nothing.
    void chooseCategory (int index);

    int currentCategory() const noexcept { return current; }

    // Loads factory sound `index` when its button is clicked (the shell records it as an edit).
    std::function<void (int index)> onChooseSound;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    // Sound button 24 stands for the current custom or imported sound.
    static constexpr int customSoundButton = 24;

private:
    void loadSound (int factoryIndex);

    Session& session;
    EditorShell& shell;
    juce::StringArray categories;
    int current = 0;
    std::vector<std::unique_ptr<juce::TextButton>> categoryButtons;
    std::array<juce::TextButton, 25> soundButtons;
    juce::TextEditor description;
    juce::TextButton closeButton{ "CLOSE" };

    // The plate, its fixed caption and the divider at the scale last painted.
    juce::Image plate;
    float plateScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
} // namespace corvanile
