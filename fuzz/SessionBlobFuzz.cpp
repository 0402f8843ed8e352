#include "FuzzFixture.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& fixture = soravik::fuzz::Fixture::get();
    fixture.prime();

    fixture.processor.setStateInformation (data, (int) size);

    switch (fixture.processor.recallStatus.load())
    {
        case 0:
        case 1:
            fixture.accept();
            break;
        case 2:
            fixture.expectUnchanged ("a refused session changed the processor");
            break;
        default:
            soravik::fuzz::invariantBroken ("recall status out of range");
    }

    return 0;
}
