// The candump telegram reader: a telegram it accepts has an identifier of its format
// and a length code the data fill.

#include "cli/FrameText.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto telegram = canrx::ParseFrame(canrx::LastWord(line), error);
    FUZZ_CHECK(telegram.has_value() == error.empty());
    if (!telegram)
        return 0;
    FUZZ_CHECK(telegram->identifier <= (telegram->extended ? 0x1FFFFFFFu : 0x7FFu));
    // A classic frame's code may be 9 to 15 too: candump -8 writes `123#1122334455667788_F`
    // for 8 data bytes sent with such a code.
    FUZZ_CHECK(telegram->dlc <= 15);
    return 0;
}
