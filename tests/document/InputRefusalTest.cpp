// Every file reader refuses what it cannot read - a folder, /dev/zero, a missing file,
// content that is not its format - with a message that names the file and the reason.
// A refused document leaves the store as it was.

#include "document/DocumentFile.h"
#include "document/TraceFile.h"
#include "document/XmlReceiveList.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolFile.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/platform/InputRefusal.h"

#include <gtest/gtest.h>

#include <functional>

namespace canrx {
namespace {

using namespace test;

TEST(InputRefusal, EveryReaderNamesTheFileAndTheReason)
{
    TemporaryFolder folder;
    StoreFixture fixture;
    auto store = fixture.MakeStore();
    Add(*store, Telegram(0x321, {9}, Ms(0)));
    IdentifierFilterBlock filter;
    const std::vector<uint8_t> before = DocumentBytes(*store, filter);
    SymbolDatabase symbols(fixture.locale);
    SymbolFileSideData sideData;

    const struct {
        const char* name;
        std::function<Result(const std::filesystem::path&)> read;
        std::string badContent;
        std::string reason;
    } readers[] = {
        {"bad.trc", [&](const auto& path) { return ReadTraceFile(path, fixture.timeZone).result; },
         "not a trace file at all, but long enough", "not a trace file"},
        {"cut.xml", [&](const auto& path) { return ReadXmlReceiveList(path, fixture.timeZone, 0).result; },
         "<R><ScrollList><E FrameType=\"Start\"/>", "malformed XML at offset"},
        {"bad.cmr", [&](const auto& path) { return LoadDocumentFile(path, *store, filter, 0).result; }, "nonsense",
         ""},
        {"cut.symx", [&](const auto& path) { return ReadSymbolFile(path, symbols, sideData); }, "<Symbolfile>",
         "not a valid XML document"},
    };
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.name);
        WriteText(folder / reader.name, reader.badContent);
        auto cases = NoFileInputs(folder);
        cases.push_back({folder / reader.name, reader.reason});
        for (const auto& c : cases)
            ExpectRefused(reader.read(c.path), c);
    }
    EXPECT_EQ(DocumentBytes(*store, filter), before);
}

} // namespace
} // namespace canrx
