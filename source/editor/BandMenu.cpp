/*
 * Builds a band's pattern popup menu and carries out the item chosen from it. Both paths begin by
 * reading the band's parameters into a Pattern. Apart from copying, an item turns that snapshot,
 * the clipboard or a factory preset into a new Pattern, which is written back to the parameters
 * inside one history action. Refusals return before the action opens, so they leave the parameters
 * and the history alone. The last copied pattern is held once per process and shared by every
 * BandMenu, next to the text that went to the clipboard.
 */
#include "BandMenu.h"

#include "ParameterValues.h"

#include "Palette.h"
#include "presets/FactoryBank.h"
#include "rhythm/PatternTools.h"

#include <cstring>
#include <optional>

namespace corvanile
{

namespace
{
// Step numbers in parameter names count from zero, so the first step is "s0"; bandIdentifier adds
// the band.
juce::String stepParameter (int step)
{
    return "s" + juce::String (step);
}

juce::String lockParameter (int step)
{
    return "lock" + juce::String (step);
}

// Gives the value in the parameter's own units, not normalised. The pointer is used unchecked, so
// the name must belong to an existing parameter of the band.
float raw (const Session& session, int band, const juce::String& name)
{
    return session.tree().getRawParameterValue (bandIdentifier (band, name))->load();
}

// Reads all maxSteps slots, including those past the pattern's length, because writePattern writes
// them all back and would otherwise lose the hidden tail.
Pattern readPattern (const Session& session, int band)
{
    Pattern pattern;
    // The length is held as a float; rounding and clamping give a whole count of at least 1.
    pattern.steps = juce::jlimit (1, maxSteps, juce::roundToInt (raw (session, band, "steps")));
    for (int j = 0; j < maxSteps; ++j)
    {
        pattern.velocity[(size_t) j] = raw (session, band, stepParameter (j));
        pattern.protect[(size_t) j] = raw (session, band, lockParameter (j)) > 0.5f;
    }
    return pattern;
}

// Writes every parameter of the band whose value would change, each in its own gesture; the rest
// stay untouched, so the host sees only what the tool really did.
void writePattern (Session& session, int band, const Pattern& pattern)
{
    const auto write = [&session, band] (const juce::String& name, float value)
    {
        auto* parameter = session.tree().getParameter (bandIdentifier (band, name));
        // Pattern values are in the parameter's own units, while getValue and
        // setValueNotifyingHost work from 0 to 1, so the conversion must come before the
        // comparison.
        const float normalised = parameter->convertTo0to1 (value);
        if (parameter->getValue() == normalised)
            return;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (normalised);
        parameter->endChangeGesture();
    };

    write ("steps", (float) pattern.steps);
    for (int j = 0; j < maxSteps; ++j)
    {
        write (stepParameter (j), pattern.velocity[(size_t) j]);
        write (lockParameter (j), pattern.protect[(size_t) j] ? 1.0f : 0.0f);
    }
}

// The band's pattern as loading factory preset `index` sets it: the bank's digits, silent steps
// past its length, and the protect flags of a factory load (with evolution: the downbeat and the
// half-pattern step, the whole BASS line of the motion sixteenths; without: the flags' defaults).
Pattern factoryPattern (const Session& session, int index, int band)
{
    const auto& sound = factoryPreset (index);
    const char* digits = sound.bands[(size_t) band].pattern;
    const int length = juce::jlimit (1, maxSteps, (int) std::strlen (digits));
    const bool wholeBand = band == 0 && isMotionSixteenthsPreset (index);

    Pattern pattern;
    pattern.steps = length;
    for (int j = 0; j < maxSteps; ++j)
    {
        // A digit maps to ninths: '9' gives 1.0 and '3' gives about 0.33. The length test comes
        // first so that digits beyond the string are not read.
        pattern.velocity[(size_t) j] = j < length ? (float) (digits[j] - '0') / 9.0f : 0.0f;
        // The half-pattern step rounds down: 16 steps protect indices 0 and 8, 7 steps protect 0
        // and 3. In the other branch the default is a normalised value, hence the 0.5 threshold.
        if (sound.evolve > 0.0f)
            pattern.protect[(size_t) j] = wholeBand || j == 0 || j == length / 2;
        else
            pattern.protect[(size_t) j] =
                session.tree().getParameter (bandIdentifier (band, lockParameter (j)))->getDefaultValue() >
                0.5f;
    }
    return pattern;
}

// The text form keeps velocities in ninths. A paste of the text this process copied last gets the
// exact pattern back instead, so copying between bands or instances here loses nothing.
// Message thread only.
struct LastCopy
{
    juce::String text;
    Pattern pattern;
};

// The static is built on first use and then shared, which is how a pattern copied in one plugin
// instance can be pasted exactly in another within the same process.
LastCopy& lastCopy()
{
    static LastCopy copy;
    return copy;
}

// Only the clipboard side is trimmed before comparing, so the exact path relies on patternToText
// returning text without surrounding whitespace. Text that differs from the last copy is parsed
// instead, and error then comes from the parser.
std::optional<Pattern> patternOnClipboard (const juce::String& text, juce::String& error)
{
    if (text.isNotEmpty() && text.trim() == lastCopy().text)
    {
        error.clear();
        return lastCopy().pattern;
    }
    return patternFromText (text, error);
}

juce::String stepCount (int steps)
{
    return juce::String (steps) + (steps == 1 ? " step" : " steps");
}

// Names the history action. Copying has no case because run returns before it opens one.
const char* actionName (int item)
{
    switch (item)
    {
        case BandMenu::pastePatternItem:
            return "Paste pattern";
        case BandMenu::rotateLeftItem:
            return "Rotate left";
        case BandMenu::rotateRightItem:
            return "Rotate right";
        case BandMenu::reverseItem:
            return "Reverse";
        case BandMenu::invertItem:
            return "Invert velocities";
        case BandMenu::randomizeItem:
            return "Randomize";
        case BandMenu::clearItem:
            return "Clear";
        case BandMenu::restoreItem:
            return "Restore";
        default:
            return "";
    }
}
} // namespace

// Both clipboard functions can be replaced or emptied by the owner; an empty reader counts as
// empty text, and an empty writer is skipped.
BandMenu::BandMenu (Session& sessionToUse)
    : readClipboardText ([] { return juce::SystemClipboard::getTextFromClipboard(); })
    , writeClipboardText ([] (const juce::String& text)
                          { juce::SystemClipboard::copyTextToClipboard (text); })
    , session (sessionToUse)
{
}

juce::PopupMenu BandMenu::menu (int band) const
{
    band = juce::jlimit (0, 3, band);
    const auto current = readPattern (session, band);

    juce::String error;
    // Parsed here only to enable and label the paste item; the error is dropped, and run reads the
    // clipboard again because it may change while the menu is open. With 16 current steps, a
    // copied 12 reads "(takes its 12 steps)".
    const auto copied = patternOnClipboard (readClipboardText ? readClipboardText() : juce::String(), error);
    juce::String pasteText = "Paste pattern";
    if (copied.has_value())
        pasteText << (copied->steps == current.steps ? " (" + stepCount (copied->steps) + ")"
                                                     : " (takes its " + stepCount (copied->steps) + ")");

    // A negative index means there is no factory preset to restore from, so the item stays visible
    // but disabled.
    const int index = session.presetIdentity().index;
    const juce::String restoreText =
        index < 0 ? juce::String ("Restore from the current factory preset")
                  : "Restore from the current factory preset (" + presetName (index) + ")";

    juce::PopupMenu menu;
    menu.setLookAndFeel (look); // the Manage menu's and the combo lists' font
    menu.addSectionHeader (juce::String (names[(size_t) band]) + " PATTERN (" + stepCount (current.steps) +
                           ")");
    menu.addItem (copyPatternItem, "Copy pattern");
    menu.addItem (pastePatternItem, pasteText, copied.has_value());
    menu.addSeparator();
    menu.addItem (rotateLeftItem, "Rotate left");
    menu.addItem (rotateRightItem, "Rotate right");
    menu.addItem (reverseItem, "Reverse");
    menu.addItem (invertItem, "Invert velocities");
    menu.addItem (randomizeItem, "Randomize unprotected steps");
    menu.addItem (clearItem, "Clear");
    menu.addSeparator();
    menu.addItem (restoreItem, restoreText, index >= 0);
    return menu;
}

bool BandMenu::run (int band, int item)
{
    // Unlike menu, which clamps, this refuses a band out of range, so a wrong index cannot edit
    // another band.
    if (band < 0 || band > 3)
        return false;

    const auto current = readPattern (session, band);
    std::optional<Pattern> result;

    switch (item)
    {
        case copyPatternItem:
            // Remembered even when there is no clipboard writer. Text and pattern must be replaced
            // together, since a match on the text hands out the pattern.
            lastCopy() = { patternToText (current), current };
            if (writeClipboardText)
                writeClipboardText (lastCopy().text);
            return true;

        case pastePatternItem:
        {
            juce::String error;
            const auto copied =
                patternOnClipboard (readClipboardText ? readClipboardText() : juce::String(), error);
            if (!copied.has_value())
            {
                message = error;
                // The alert is asynchronous, so run returns false at once without waiting for it
                // to be dismissed.
                if (alertParent != nullptr && alertParent->isShowing())
                    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                                      .withTitle ("Paste pattern")
                                                      .withMessage (error)
                                                      .withButton ("OK")
                                                      .withAssociatedComponent (alertParent),
                                                  nullptr);
                return false;
            }
            message.clear();
            result = pasted (*copied);
            break;
        }

        case rotateLeftItem:
            result = rotated (current, true);
            break;
        case rotateRightItem:
            result = rotated (current, false);
            break;
        case reverseItem:
            result = reversed (current);
            break;
        case invertItem:
            result = inverted (current);
            break;
        case randomizeItem:
            // The seed is one parameter for the whole session, not one per band, so the band index
            // is passed along with it.
            result = randomized (
                current, juce::roundToInt (session.tree().getRawParameterValue ("seed")->load()), band);
            break;
        case clearItem:
            result = cleared (current);
            break;

        case restoreItem:
        {
            // Looked up again rather than taken from the menu, as the preset may have changed
            // since the menu was built.
            const int index = session.presetIdentity().index;
            if (index < 0)
                return false;
            result = factoryPattern (session, index, band);
            break;
        }

        default:
            return false;
    }

    // Every refusal has returned by now, so beginAction is always paired with endAction. The pair
    // encloses all the parameter gestures, making them one undo step.
    auto& history = session.history();
    history.beginAction (juce::String (actionName (item)) + " " + names[(size_t) band]);
    writePattern (session, band, *result);
    history.endAction();

    // Called after the action is closed, and also when the result equals the old pattern, as when
    // a symmetrical one is reversed.
    if (onPatternChanged)
        onPatternChanged (band);
    return true;
}
} // namespace corvanile
