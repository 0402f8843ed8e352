/*
 * Gives arbitrary bytes to the processor as a saved host session and compares its recall status
 * with a verdict worked out beforehand without it. A recall moves the shared baseline forward; a
 * refusal must leave the processor equal to it.
 */
#include "FuzzFixture.h"

#include "state/SessionDocument.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& fixture = soravik::fuzz::Fixture::get();
    fixture.prime();

    // The pure path first: screening and checking need no processor, and their verdict is the
    // processor's.
    bool bypassed = false;
    const auto document = corvanile::readSessionBlob (data, (int) size, bypassed);
    // An unreadable blob counts as refused, and the short circuit keeps the empty optional from
    // being dereferenced.
    const bool checked =
        document.has_value() &&
        corvanile::checkDocument (*document, corvanile::DocumentOrigin::hostSession, fixture.before.scale)
            .state.has_value();

    // This call returns nothing, so the recall status is the verdict; it is set to refused on
    // entry, which keeps an earlier input's result from showing.
    fixture.processor.setStateInformation (data, (int) size);

    switch (fixture.processor.session().recallStatus())
    {
        case corvanile::RecallStatus::recalled:
        case corvanile::RecallStatus::repaired:
            if (!checked)
                soravik::fuzz::invariantBroken ("the processor recalled a document the check refused");
            fixture.accept();
            break;
        case corvanile::RecallStatus::refused:
            if (checked)
                soravik::fuzz::invariantBroken ("the processor refused a document the check accepted");
            fixture.expectUnchanged ("a refused session changed the processor");
            break;
        default:
            soravik::fuzz::invariantBroken ("recall status out of range");
    }

    return 0;
}
