// XML receive lists: any text is imported or refused with a reason; overwrite rows are
// numbered by their position.

#include "document/XmlReceiveList.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const canrx::FixedTimeZone zone(-60);
    const auto list = canrx::ParseXmlReceiveList(std::string_view(reinterpret_cast<const char*>(data), size), zone, 7);
    FUZZ_CHECK(list.result.Ok() == list.result.Message().empty());
    if (!list.result)
        FUZZ_CHECK(list.overwrite.empty());
    for (std::size_t i = 0; i < list.overwrite.size(); ++i)
        FUZZ_CHECK(list.overwrite[i].number == i + 1);
    for (const auto& entry : list.scroll)
        FUZZ_CHECK(entry.textColour == 7);
    return 0;
}
