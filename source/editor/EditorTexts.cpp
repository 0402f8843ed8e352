/*
 * Collects into one flat list the wordings that the guidance tables, the status line builders, the
 * factory bank, the guide and the pattern parser can produce. The status lines are built from
 * sample inputs that step through their cases, so no component or session is passed in. A wording
 * that depends on a new input value is collected only if a loop here reaches that value.
 */
#include "EditorTexts.h"

#include "FaceText.h"
#include "Guidance.h"
#include "GuideText.h"
#include "presets/FactoryBank.h"
#include "rhythm/PatternTools.h"

namespace corvanile
{
std::vector<ShownText> editorTexts()
{
    std::vector<ShownText> texts;
    const auto add = [&texts] (const juce::String& origin, const juce::String& text) {
        texts.push_back ({ origin, text });
    };

    for (const auto& text : guidance::all())
        add ("guidance", text);
    add ("control fallback", guidance::forControl ("unlisted", "CAPTION"));

    for (int recall = 0; recall <= 2; ++recall)
        add ("session status", face::sessionStatus (recall));
    for (const bool stopped : { false, true })
        for (const bool synced : { false, true })
            add ("tempo screen", face::tempoScreen (stopped, synced, 128.5f));
    for (const bool eligible : { false, true })
        for (const int relation : { 0, 2 })
            add ("band status", face::bandStatus ({ eligible, true, relation, 1.0f }));
    // Two values for each of four inputs give 16 lines; evolve is sampled at zero and above it,
    // while the phrase stays at bar 3 of 8.
    for (const bool motion : { false, true })
        for (const bool audio : { false, true })
            for (const bool conversation : { false, true })
                for (const float evolve : { 0.0f, 0.5f })
                    add ("motion status", face::motionStatus ({ motion, audio, conversation, evolve, 3, 8 }));
    for (const bool autoLevel : { false, true })
        for (const bool audio : { false, true })
            add ("auto level status", face::autoLevelStatus (autoLevel, audio, 4.5f));
    for (const int revision : { 1, 2 })
        add ("version line", face::versionLine (revision));

    // The bound is a literal and has to follow the size of the factory bank: presets from index 24
    // up would not be collected.
    for (int i = 0; i < 24; ++i)
    {
        const auto preset = "factory preset " + juce::String (i);
        add (preset + " name", juce::CharPointer_UTF8 (corvanile::factoryName (i)));
        add (preset + " category", juce::CharPointer_UTF8 (corvanile::factoryCategory (i)));
        add (preset + " description", juce::String::fromUTF8 (corvanile::factoryDescription (i).c_str()));
    }

    // The guide's whole text and the about panel, scrolled out of view or not.
    for (const auto& text : guide::allTexts())
        add ("guide and about", text);

    // Alerts and refusals the editor shows.
    juce::String refusal;
    // Called for the message it leaves in refusal; the parsed result is dropped.
    patternFromText ("", refusal);
    add ("pattern paste refusal", refusal);
    return texts;
}
} // namespace corvanile
