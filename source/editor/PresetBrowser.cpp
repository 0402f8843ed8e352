/*
 * Shows the factory sounds by category and passes a chosen one on to its owner. The constructor
 * makes one button per category and a fixed set of sound buttons; chooseCategory decides which
 * sound buttons are visible, rereads the session's current preset on each call and has resized()
 * place the rows. The session is only read here: a sound click goes through loadSound to
 * onChooseSound, and closing goes through the shell. paint keeps its fixed background in an image
 * that is rebuilt when the scale or size changes.
 */
#include "PresetBrowser.h"

#include "ParameterValues.h"

#include "ConversationPanel.h"
#include "Drawing.h"
#include "Fonts.h"
#include "Palette.h"
#include "presets/FactoryBank.h"

#include <cmath>

namespace
{
constexpr const char* userCategory = "User";

const char* const categoryTooltip = "Browse this category without changing the sound.\n"
                                    "瀏覽這個分類，不會改變目前聲音。";

constexpr const char* userHint = "Manage imports or exports .corvanile presets. The current custom/imported "
                                 "sound appears here; this is not a saved user library.";
constexpr const char* factoryHint = "Choose a sound on the right to load it. Category selection leaves your "
                                    "current sound unchanged. Export edited settings with Manage before "
                                    "loading another sound.";
} // namespace

corvanile::PresetBrowser::PresetBrowser (Session& sessionToUse, EditorShell& shellToUse)
    : session (sessionToUse)
    , shell (shellToUse)
{
    setName ("preset_browser");
    setWantsKeyboardFocus (true);

    // Categories appear in the order the factory bank first uses them, with User added last. A
    // category's place in this list is also its button's number.
    for (int i = 0; i < corvanile::factoryPresetCount; ++i)
        categories.addIfNotAlreadyThere (presetCategory (i));
    categories.add (userCategory);

    for (int k = 0; k < categories.size(); ++k)
    {
        auto button = std::make_unique<juce::TextButton> (categories[k]);
        button->setName ("preset_category_" + juce::String (k));
        // The tooltip has characters outside ASCII, so it must be decoded as UTF-8 explicitly; a
        // String built straight from a char pointer expects plain ASCII.
        button->setTooltip (juce::String::fromUTF8 (categoryTooltip));
        button->onClick = [this, k] { chooseCategory (k); };
        addAndMakeVisible (*button);
        categoryButtons.push_back (std::move (button));
    }

    for (int j = 0; j < (int) soundButtons.size(); ++j)
    {
        auto& button = soundButtons[(size_t) j];
        button.setName ("preset_sound_" + juce::String (j));
        // Button j loads factory sound j. The custom button gets no click action, because its
        // sound is already the current one. Its index, 24, must stay above the factory indexes, so
        // the bank can hold at most 24 sounds here.
        if (j != customSoundButton)
            button.onClick = [this, j] { loadSound (j); };
        addChildComponent (button);
    }

    description.setName ("preset_browser_description");
    description.setMultiLine (true, true);
    description.setReadOnly (true);
    description.setScrollbarsShown (true);
    description.setCaretVisible (false);
    description.setFont (corvanile::fonts::readout (12.0f));
    description.setColour (juce::TextEditor::backgroundColourId, corvanile::palette::screenPanel);
    description.setColour (juce::TextEditor::textColourId, corvanile::palette::screenMuted);
    description.setColour (juce::TextEditor::outlineColourId, corvanile::palette::edge);
    description.setColour (juce::TextEditor::focusedOutlineColourId, corvanile::palette::edge);
    addAndMakeVisible (description);

    closeButton.setName ("preset_browser_close");
    closeButton.onClick = [this] { shell.hideOverlay (corvanile::Overlay::browser); };
    addAndMakeVisible (closeButton);
}

void corvanile::PresetBrowser::open()
{
    shell.showOverlay (corvanile::Overlay::browser);
}

void corvanile::PresetBrowser::showCurrentSound()
{
    const int index = session.presetIdentity().index;
    // A negative index marks a sound from outside the factory bank.
    chooseCategory (index < 0 ? categories.indexOf (userCategory)
                              : categories.indexOf (presetCategory (index)));
}

void corvanile::PresetBrowser::chooseCategory (int index)
{
    current = juce::jlimit (0, categories.size() - 1, index);
    const auto& category = categories[current];
    const bool user = category == userCategory;

    const int presetIndex = session.presetIdentity().index;
    const bool modified = session.presetIdentity().modified;

    for (int k = 0; k < (int) categoryButtons.size(); ++k)
        categoryButtons[(size_t) k]->setToggleState (k == current, juce::dontSendNotification);

    for (int j = 0; j < corvanile::factoryPresetCount; ++j)
    {
        auto& button = soundButtons[(size_t) j];
        button.setVisible (presetCategory (j) == category);
        button.setButtonText (presetName (j) + (j == presetIndex && modified ? " *" : ""));
        button.setToggleState (j == presetIndex, juce::dontSendNotification);
        button.setTooltip (presetDescription (j));
    }

    auto& custom = soundButtons[customSoundButton];
    // This button shows only under User and only while no factory preset is current; otherwise
    // User lists no sounds.
    custom.setVisible (user && presetIndex < 0);
    custom.setButtonText (session.presetTitle());
    custom.setToggleState (presetIndex < 0, juce::dontSendNotification);

    juce::String text = user ? userHint : factoryHint;
    // The current preset's description replaces the hint only in its own category. Just its first
    // line is used; the button's tooltip holds the full text.
    if (presetIndex >= 0 && presetCategory (presetIndex) == category)
        text = presetDescription (presetIndex).upToFirstOccurrenceOf ("\n", false, false);
    description.setText (text, false);

    // The size has not changed, so JUCE would not call this by itself, yet the rows depend on
    // which buttons are now visible.
    resized();
    repaint();
}

void corvanile::PresetBrowser::loadSound (int factoryIndex)
{
    if (onChooseSound)
        onChooseSound (factoryIndex);
}

void corvanile::PresetBrowser::paint (juce::Graphics& g)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The plate is drawn at device resolution: 600 units at a scale of 1.5 need 900 pixels. The
    // lower limit of 1 keeps the image valid when the component has no size.
    if (!plate.isValid() || plateScale != scale)
    {
        const int w = getWidth(), h = getHeight();
        plate = juce::Image (juce::Image::ARGB, juce::jmax (1, (int) std::ceil ((float) w * scale)),
                             juce::jmax (1, (int) std::ceil ((float) h * scale)), true);
        juce::Graphics plateGraphics (plate);
        plateGraphics.addTransform (juce::AffineTransform::scale (scale));
        corvanile::surface (plateGraphics, getLocalBounds().toFloat());
        corvanile::label (plateGraphics, "CATEGORIES", { 18, 12, 196, 24 }, 11.0f,
                          corvanile::palette::screenMuted, juce::Justification::centredLeft);
        plateGraphics.setColour (corvanile::palette::edge);
        plateGraphics.drawVerticalLine (220, 44.0f, (float) (h - 16));
        plateScale = scale;
    }
    g.drawImageTransformed (plate, juce::AffineTransform::scale (1.0f / plateScale));

    corvanile::label (g, categories[current].toUpperCase(), { 236, 12, 280, 24 }, 13.0f,
                      corvanile::palette::screenText, juce::Justification::centredLeft);
}

void corvanile::PresetBrowser::resized()
{
    const int w = getWidth(), h = getHeight();
    // A plate of the right pixel size is kept, so switching category, which also comes through
    // here, does not redraw it.
    if (plate.isValid() && (plate.getWidth() != (int) std::ceil ((float) w * plateScale) ||
                            plate.getHeight() != (int) std::ceil ((float) h * plateScale)))
        plate = {};

    closeButton.setBounds (w - 84, 12, 66, 24);
    for (int k = 0; k < (int) categoryButtons.size(); ++k)
        categoryButtons[(size_t) k]->setBounds (16, 46 + 33 * k, 194, 29);

    // Rows count visible buttons only, so hidden ones leave no gaps. Row 4 ends at 46 + 152 + 32 =
    // 230, above the description at 258; a sixth row would end at 268 and run into it.
    int row = 0;
    for (auto& button : soundButtons)
        if (button.isVisible())
            button.setBounds (236, 46 + 38 * row++, w - 254, 32);

    description.setBounds (236, 258, w - 254, h - 276);
}

bool corvanile::PresetBrowser::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        shell.hideOverlay (corvanile::Overlay::browser);
        return true;
    }
    return false;
}
