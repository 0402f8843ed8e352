/*
 * Runs arbitrary bytes, read as preset text, through the side-effect-free check and the real
 * import, and aborts when the two differ. The processor is shared by all inputs: an accepted
 * preset becomes the baseline for the next one, while a refused preset must leave the processor
 * equal to the baseline and explain itself with a known message.
 */
#include "FuzzFixture.h"

#include "state/PresetFiles.h"

namespace
{
// The whole message must match exactly, case included, so a refusal reworded or added in the
// loader has to be entered here too, or the fuzzer aborts on it.
bool isProductMessage (const juce::String& message)
{
    static const juce::StringArray messages{
        "Preset structure is invalid or too large.",
        "Choose a valid .corvanile preset file.",
        "Preset settings are missing. The current sound was not changed.",
        "Invalid state structure.",
        "Unsupported state version.",
        "Unsupported factory bank.",
        "Invalid spatial version.",
        "Duplicate or invalid parameter.",
        "Invalid parameter value.",
        "No parameters found.",
        "Invalid UI scale.",
    };

    return messages.contains (message);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& fixture = soravik::fuzz::Fixture::get();
    fixture.prime();

    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
    juce::String error;

    // The pure check gives the verdict and the message the processor's import then gives.
    const auto outcome = corvanile::checkPresetText (text, {}, fixture.before.scale);
    const bool loaded = corvanile::loadPresetText (fixture.processor.session(), text, error, {});

    if (loaded != outcome.state.has_value() || error != outcome.error)
        soravik::fuzz::invariantBroken ("the import and the pure check disagree");

    if (loaded)
    {
        // An import must leave the interface scale as it was and mark the sound as an unmodified
        // preset with index -1.
        if (error.isNotEmpty() || fixture.processor.session().presetIdentity().index != -1 ||
            fixture.processor.session().presetIdentity().modified ||
            fixture.processor.session().interfaceScale() != fixture.before.scale)
            soravik::fuzz::invariantBroken ("an accepted preset left the wrong metadata");

        fixture.accept();
        return 0;
    }

    if (!isProductMessage (error))
        soravik::fuzz::invariantBroken ("a refused preset gave no product message");

    fixture.expectUnchanged ("a refused preset changed the processor");
    return 0;
}
