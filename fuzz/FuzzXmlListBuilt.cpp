// XML receive lists as large as the fuzzer's numbers ask for: up to 300,000 entries of
// a few keys, short `<E/>` entries or full ones, nested as deep as 200,000 levels,
// imported into a store. A few bytes of input reach what a byte-for-byte input of a
// bounded length never does: an import that slows with the square of the list (a
// timeout here), or a depth that exhausts the call stack.

#include "document/XmlReceiveList.h"
#include "fuzz/FuzzCheck.h"
#include "platform/Locale.h"
#include "platform/SystemColours.h"
#include "store/TelegramStore.h"

#include <string>

namespace {

struct Environment {
    canrx::FixedLocaleFormat locale{','};
    canrx::FixedTimeZone zone{0};
    canrx::FixedSystemColours colours;
    canrx::StoreEnvironment Get() { return {locale, zone, colours}; }
};

struct Shape {
    uint32_t entries = 0;
    uint32_t keys = 1;
    uint32_t depth = 0;
    bool shortEntries = false;
    bool inScrollList = false;
};

Shape ShapeOf(const uint8_t* data, size_t size)
{
    uint8_t bytes[8] = {};
    for (size_t i = 0; i < size && i < sizeof bytes; ++i)
        bytes[i] = data[i];
    Shape shape;
    shape.entries = (uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16) % 300'001;
    shape.keys = 1 + bytes[3] % 4;
    shape.depth = (uint32_t(bytes[4]) | uint32_t(bytes[5]) << 8) * 3 % 200'001;
    shape.shortEntries = bytes[6] & 1;
    shape.inScrollList = bytes[6] & 2;
    return shape;
}

std::string ListText(const Shape& shape)
{
    std::string entries;
    for (uint32_t i = 0; i < shape.entries; ++i) {
        if (shape.shortEntries) {
            entries += "<E/>";
            continue;
        }
        entries += R"(<E FrameType="Message" Count="1" RxCount="1"><T Identifier=")" + std::to_string(100 + i % shape.keys)
                 + R"(" DLC="1" D1="7"/>)";
        if (i == 0) {
            for (uint32_t d = 0; d < shape.depth; ++d)
                entries += "<n>";
            for (uint32_t d = 0; d < shape.depth; ++d)
                entries += "</n>";
        }
        entries += "</E>";
    }
    std::string text;
    for (uint32_t d = 0; d < shape.depth; ++d)
        text += "<d>";
    text += "<ScrollList>" + (shape.inScrollList ? entries : std::string()) + "</ScrollList><OverwriteList>"
          + (shape.inScrollList ? std::string() : entries) + "</OverwriteList>";
    for (uint32_t d = 0; d < shape.depth; ++d)
        text += "</d>";
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Shape shape = ShapeOf(data, size);
    static Environment environment;
    const auto list = canrx::ParseXmlReceiveList(ListText(shape), environment.zone, 7);
    FUZZ_CHECK(list.result.Ok());
    FUZZ_CHECK((shape.inScrollList ? list.scroll : list.overwrite).size() == shape.entries);

    canrx::TelegramStore store(environment.Get());
    store.SetTelegramLimit(canrx::TelegramStore::MaxTelegramLimit);
    for (const canrx::ListEntry& entry : list.scroll)
        store.AppendLoadedRow(entry);
    for (const canrx::ListEntry& entry : list.overwrite)
        store.AppendLoadedGroup({entry});
    FUZZ_CHECK(store.OverwriteGroupCount() == list.overwrite.size());

    // A telegram of an imported key joins the first group of the key.
    canrx::RxTelegram record;
    record.SetInfo(1);
    record.SetIdentifier(0x100);
    bool fired = false;
    store.AddTelegram(record, fired);
    canrx::ListEntry row;
    FUZZ_CHECK(store.GetOverwriteRow(0, row));
    if (!list.overwrite.empty() && !shape.shortEntries)
        FUZZ_CHECK(row.number == 1 && row.count == 2);
    return 0;
}
