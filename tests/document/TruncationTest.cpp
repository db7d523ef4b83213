// Every prefix of a valid document, trace file and XML receive list is read without a
// crash or a hang, and either succeeds or says why it failed. A refused document leaves
// the store untouched.

#include "document/DocumentFile.h"
#include "document/TraceFile.h"
#include "document/XmlReceiveList.h"
#include "tests/document/DocumentTestSupport.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

using namespace test;

template <typename Read>
void ForEachPrefix(const std::vector<uint8_t>& bytes, Read read)
{
    for (std::size_t n = 0; n <= bytes.size(); ++n)
        read(std::span<const uint8_t>(bytes.data(), n), n);
}

TEST(Truncation, DocumentPrefixes)
{
    StoreFixture f;
    auto sample = f.MakeStore(true);
    FillSample(*sample, *f.symbols);
    IdentifierFilterBlock filter;
    filter.BlockAll();
    const std::vector<uint8_t> bytes = DocumentBytes(*sample, filter);

    StoreFixture g;
    auto store = g.MakeStore();
    Add(*store, Telegram(0x321, {9}, Ms(0)));
    IdentifierFilterBlock target;
    const std::vector<uint8_t> before = DocumentBytes(*store, target);
    std::size_t loaded = 0;
    ForEachPrefix(bytes, [&](std::span<const uint8_t> prefix, std::size_t n) {
        const Result result = LoadDocumentBytes(prefix, *store, target, 0).result;
        if (result) {
            ++loaded;
            // Undo, so that the next prefix meets the same document.
            ASSERT_TRUE(LoadDocumentBytes(before, *store, target, 0).result);
        } else {
            EXPECT_FALSE(result.Message().empty()) << n;
            ASSERT_EQ(DocumentBytes(*store, target), before) << n;
        }
    });
    // The whole file, the file cut after the filter block and the one cut after the
    // statistics (the sample's overrun wrote the reception figures behind them).
    EXPECT_EQ(loaded, 3u);
}

TEST(Truncation, TracePrefixes)
{
    std::vector<uint8_t> bytes = TraceHeader(1'000'000'000'000);
    for (uint32_t i = 0; i < 6; ++i)
        AppendTraceRecord(bytes, {i, i % 2 == 1, i == 2, false, static_cast<uint8_t>(i * 3), 0x100 + i, {1, 2, 3, 4, 5, 6, 7, 8}, std::nullopt});
    AppendTraceRecord(bytes, {9, false, false, false, 0, 0, {}, uint8_t{2}});
    AppendTraceRecord(bytes, {9, false, false, false, 0, 0, {}, uint8_t{8}});
    const FixedTimeZone zone(0);
    ForEachPrefix(bytes, [&](std::span<const uint8_t> prefix, std::size_t n) {
        const TraceRecords trace = ReadTrace(prefix, zone);
        EXPECT_EQ(trace.result.Ok(), n >= TraceHeaderSize) << n;
        EXPECT_EQ(trace.result.Ok(), trace.result.Message().empty()) << n;
        EXPECT_LE(trace.records.size(), 8u);
    });
}

TEST(Truncation, XmlPrefixes)
{
    const std::vector<uint8_t> bytes = FileBytes(std::string(CANRX_TEST_DATA) + "/document/receive-list.xml");
    ASSERT_GT(bytes.size(), 100u);
    const FixedTimeZone zone(0);
    std::size_t succeeded = 0;
    ForEachPrefix(bytes, [&](std::span<const uint8_t> prefix, std::size_t n) {
        const XmlReceiveList list =
            ParseXmlReceiveList(std::string_view(reinterpret_cast<const char*>(prefix.data()), prefix.size()), zone, 0);
        EXPECT_EQ(list.result.Ok(), list.result.Message().empty()) << n;
        if (list.result)
            ++succeeded;
    });
    EXPECT_GE(succeeded, 1u);
    const XmlReceiveList whole = ParseXmlReceiveList(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), zone, 0);
    EXPECT_TRUE(whole.result);
    EXPECT_EQ(whole.scroll.size(), 7u);
    EXPECT_EQ(whole.overwrite.size(), 3u);
}

} // namespace
} // namespace canrx
