// The ".cmr" document file: exact bytes of schema 6, round trips, older schemas, and
// refused files that leave the open document alone.

#include "document/Archive.h"
#include "document/DocumentFile.h"
#include "tests/document/DocumentTestSupport.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

using namespace test;

// Each load in this file passes this value as the window text colour, and the test of earlier
// schemas expects it as the text colour of rows read from their files.
constexpr uint32_t WindowText = 0x00010203;

// Sample fills a store with the sample telegrams and sets a trigger, a telegram limit and a mark
// colour that all differ from a new document's, so a round trip that dropped any of them would be
// seen.
struct Stores : StoreFixture {
    std::unique_ptr<TelegramStore> Sample(IdentifierFilterBlock* filter = nullptr)
    {
        auto store = MakeStore(true);
        FillSample(*store, *symbols);
        TriggerSettings trigger;
        trigger.enabled = 1;
        trigger.condition = 0;
        trigger.after = 7;
        trigger.identifier = 0x123;
        trigger.dlc = 2;
        trigger.data = {0x11, 0x22};
        store->SetTrigger(trigger);
        store->SetTelegramLimit(1234);
        store->SetMarkColour(0x00ABCDEF);
        // Without a filter only the store is built; tests that need a filter block pass their own
        // and get it enabled with two identifiers moved.
        if (filter) {
            filter->enabled = 1;
            filter->Move(std::vector<uint32_t>{0x100, 0x7FF}, false);
        }
        return store;
    }
};

// Flattens the overwrite groups in the order ForEachOverwriteGroup visits them, so two stores
// compare by one vector equality that covers both the group order and the row order inside each
// group.
std::vector<ListEntry> OverwriteRows(const TelegramStore& store)
{
    std::vector<ListEntry> rows;
    store.ForEachOverwriteGroup([&](const OverwriteGroup& group) {
        for (std::size_t i = 0; i < group.size(); ++i)
            rows.push_back(group[i]);
    });
    return rows;
}

// The expected file is built field by field with the same writer, so any change in the order or
// width of a field in a new document's file fails here.
TEST(DocumentFile, EmptyNewDocumentHasTheDocumentedBytes)
{
    Stores f;
    auto store = f.MakeStore();
    ArchiveWriter expected;
    expected.ClassRecord(6, "CDUVUvarizoZeDocDaten");
    expected.ClassRecord(6, "CDUVUvarizoZeMessageListe");
    expected.U32(0);       // scroll entries
    expected.U32(0);       // telegram counter
    expected.U32(0);       // overwrite rows
    // A new document records interactions and error frames, and keeps at most 10000 telegrams.
    expected.U32(1);       // record interactions
    expected.U32(1);       // record error frames
    expected.U32(10000);   // telegram limit
    expected.U32(0);       // trigger enabled
    expected.U32(2);       // condition: error frame
    expected.U32(0);       // behaviour
    expected.U16(0);       // after
    expected.U32(0);       // identifier type
    expected.U32(0);       // identifier
    expected.U32(0);       // remote
    expected.U8(0);        // dlc
    expected.Bytes(std::vector<uint8_t>(8, 0));
    expected.U32(0xFFFFFFFF);                              // trigger number: none
    expected.U32(1);                                       // mark changes
    // The fixture's highlight colour, so the expected bytes follow the colour table rather than a
    // fixed number.
    expected.U32(f.colours.Colour(SystemColour::Highlight));  // mark colour
    // From here on the fields come from the filter block passed to DocumentBytes, not from the
    // store, which is why the call takes the two apart.
    expected.U8(0);        // mask filter on
    expected.U16(0);
    expected.U16(0);
    expected.U8(0);        // second mask filter on
    expected.U16(0);
    expected.U16(0);
    expected.U8(0);        // list edited
    expected.Bytes(std::vector<uint8_t>(2048, 1));
    expected.U8(0);        // "Enable Filter"
    expected.U32(0);       // statistics: no keys
    EXPECT_EQ(DocumentBytes(*store, IdentifierFilterBlock::Default()), expected.Data());
}

// A full save, load and save again: every part that Sample sets must come back, and the second
// save must give the first file byte for byte.
TEST(DocumentFile, RoundTripKeepsListsNamesStatisticsSettingsAndFilter)
{
    Stores f;
    IdentifierFilterBlock filter;
    auto original = f.Sample(&filter);
    const std::vector<uint8_t> bytes = DocumentBytes(*original, filter);

    Stores g;
    // The second fixture defines the same sample messages before loading, so both stores see the
    // same symbols.
    auto loaded = g.MakeStore(true);
    DefineSampleMessages(*g.symbols);
    IdentifierFilterBlock loadedFilter;
    const DocumentLoad load = LoadDocumentBytes(bytes, *loaded, loadedFilter, WindowText);
    ASSERT_TRUE(load.result) << load.result.Message();
    EXPECT_FALSE(load.earlierVersion);

    EXPECT_EQ(ScrollRows(*loaded), ScrollRows(*original));
    EXPECT_EQ(OverwriteRows(*loaded), OverwriteRows(*original));
    EXPECT_EQ(loaded->OverwriteGroupCount(), original->OverwriteGroupCount()) << "decoded rows rejoin their key row";
    // Overwrite group numbers run from 1 to the group count, so this compares the statistics of
    // every group.
    for (uint32_t number = 1; number <= original->OverwriteGroupCount(); ++number)
        EXPECT_EQ(loaded->GetStatistics(number), original->GetStatistics(number)) << number;
    // Makes sure the comparison above is not between two empty results.
    ASSERT_TRUE(loaded->GetStatistics(1));
    EXPECT_EQ(loaded->TelegramCounter(), original->TelegramCounter());
    EXPECT_EQ(loaded->Trigger(), original->Trigger());
    EXPECT_EQ(loaded->TelegramLimit(), 1234u);
    EXPECT_EQ(loaded->MarkColour(), 0x00ABCDEFu);
    EXPECT_EQ(loadedFilter, filter);
    EXPECT_EQ(DocumentBytes(*loaded, loadedFilter), bytes) << "saving the loaded document gives the same file";

    // The loaded key rows keep their numbers, so a new telegram joins the right group.
    Add(*loaded, Telegram(0x456, {7}, Ms(200)));
    // The same telegram goes into both stores; if the loaded key rows had lost their numbers, it
    // would land in another group and the rows would differ.
    Add(*original, Telegram(0x456, {7}, Ms(200)));
    EXPECT_EQ(OverwriteRows(*loaded), OverwriteRows(*original));
}

TEST(DocumentFile, CanFdEntriesCarry56MoreBytes)
{
    // Builds a fresh store with one 8-byte telegram per call, so only the extra information
    // decides the size.
    auto sizeWith = [](uint16_t extraInfo) {
        Stores f;
        auto store = f.MakeStore();
        Add(*store, Telegram(0x10, {1, 2, 3, 4, 5, 6, 7, 8}, Ms(0), extraInfo));
        return DocumentBytes(*store, {}).size();
    };
    // One entry in the scroll list and one in the overwrite list.
    EXPECT_EQ(sizeWith(RxInfo::CanFd), sizeWith(0) + 2 * 56);
    // The bit rate switch flag adds nothing beyond the CAN FD size.
    EXPECT_EQ(sizeWith(RxInfo::CanFd | RxInfo::BitRateSwitch), sizeWith(0) + 2 * 56);
}

TEST(DocumentFile, LongAndWideNamesUseTheirStringForms)
{
    Stores f;
    auto store = f.MakeStore(true);
    // 300 characters do not fit a one-byte length.
    const std::string longName(300, 'N');
    const std::string wideName = "Geschwindigkeit \xCE\xA9";  // beyond Latin-1
    f.symbols->Message(0x100, longName, {"x"});
    f.symbols->Message(0x200, wideName, {"y"});
    Add(*store, Telegram(0x100, {1}, Ms(0)));
    Add(*store, Telegram(0x200, {1}, Ms(1)));
    const std::vector<uint8_t> bytes = DocumentBytes(*store, {});
    // The bytes searched for are 0xFF, then 300 = 0x012C written low byte first (0x2C, 0x01), then
    // the start of the long name.
    const std::vector<uint8_t> prefix = {0xFF, 0x2C, 0x01, 'N', 'N'};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), prefix.begin(), prefix.end()), bytes.end());

    Stores g;
    auto loaded = g.MakeStore();
    IdentifierFilterBlock filter;
    ASSERT_TRUE(LoadDocumentBytes(bytes, *loaded, filter, WindowText).result);
    const auto rows = ScrollRows(*loaded);
    // Four rows load, and the two named telegrams sit at indexes 1 and 3.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].name, longName);
    EXPECT_EQ(rows[3].name, wideName);
}

TEST(DocumentFile, FileEndingAfterTheFilterBlockLoadsWithoutNames)
{
    Stores f;
    IdentifierFilterBlock filter;
    auto original = f.Sample(&filter);
    original->SetLosses({});  // no reception figures behind the statistics
    const std::vector<uint8_t> bytes = DocumentBytes(*original, filter);
    // The longest shorter prefix that loads ends right after the filter block.
    std::size_t cut = 0;
    // Walks down from the full length; the first prefix that loads, other than the whole file, is
    // the longest shorter one. Each length gets its own fixture, so a refused load cannot leave
    // state for the next.
    for (std::size_t n = bytes.size(); n > 0; --n) {
        Stores g;
        auto loaded = g.MakeStore();
        IdentifierFilterBlock loadedFilter;
        const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<long>(n));
        if (LoadDocumentBytes(prefix, *loaded, loadedFilter, WindowText).result && n < bytes.size()) {
            cut = n;
            EXPECT_EQ(loadedFilter, filter);
            EXPECT_EQ(ScrollRows(*loaded).size(), ScrollRows(*original).size());
            const auto rows = ScrollRows(*loaded);
            // A row from the sample whose name comes from the file now has none.
            EXPECT_TRUE(rows[2].name.empty()) << "no names in the file";
            EXPECT_FALSE(loaded->GetStatistics(1));
            break;
        }
    }
    // Fails if no shorter prefix loaded at all.
    EXPECT_GT(cut, 0u) << "the prefix that ends after the filter block loads";
}

TEST(DocumentFile, RefusedFilesLeaveTheStoreAsItWas)
{
    Stores f;
    IdentifierFilterBlock filter;
    auto original = f.Sample(&filter);
    const std::vector<uint8_t> good = DocumentBytes(*original, filter);

    std::vector<uint8_t> schema7 = good;
    // Offset 2 holds the schema of the first class record.
    schema7[2] = 7;  // the document data's schema
    std::vector<uint8_t> storeSchema7 = good;
    // Records differ only in their names, so a record takes 6 bytes plus its name; the first name
    // has 21 characters, so the second record starts at 27 and its schema sits at 2 + 27 = 29.
    storeSchema7[2 + 6 + 21] = 7;
    std::vector<uint8_t> wrongClass = good;
    // Offset 6 is the first character of the first class name, so the name no longer matches.
    wrongClass[6] = 'X';
    const std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* errorPart;
    };
    const Case cases[] = {
        {"schema 7 document data", schema7, "newer"},
        {"schema 7 store", storeSchema7, "newer"},
        {"wrong class", wrongClass, "not a CMR document"},
        {"truncated", truncated, "damaged or truncated"},
        {"empty", {}, "not a CMR document"},
    };
    // Each case starts from a sample store and a filter that blocks everything, both unlike the
    // file, and the bytes saved before the load must equal those saved after it.
    for (const Case& c : cases) {
        Stores g;
        IdentifierFilterBlock kept;
        kept.BlockAll();
        auto store = g.Sample();
        const std::vector<uint8_t> before = DocumentBytes(*store, kept);
        IdentifierFilterBlock target = kept;
        const Result result = LoadDocumentBytes(c.bytes, *store, target, WindowText).result;
        EXPECT_FALSE(result) << c.name;
        EXPECT_NE(result.Message().find(c.errorPart), std::string::npos) << c.name << ": " << result.Message();
        EXPECT_EQ(DocumentBytes(*store, target), before) << c.name;
    }
}

// Files of earlier versions, written field by field as those versions did.
std::vector<uint8_t> OldFile(uint16_t schema, bool withSettings, bool trailing)
{
    // Same two class records as schema 6, but the store's fields follow in the order and widths of
    // the given schema.
    ArchiveWriter out;
    out.ClassRecord(schema, "CDUVUvarizoZeDocDaten");
    out.ClassRecord(schema, "CDUVUvarizoZeMessageListe");
    out.U32(0xDEAD);  // unused
    out.U32(0);       // record interactions off
    out.U32(2);       // scroll entries
    for (uint32_t i = 0; i < 2; ++i) {
        out.U32(i + 1);   // number
        out.U32(1000 + i);
        out.U16(500);
        out.U32(0);
        out.U16(10);
        // From schema 4 an entry carries a word and a byte; schema 3 has an extra error flag word;
        // below that a single overrun flag. In each form only the second entry has the flag or
        // code set.
        if (schema >= 4) {
            out.U32(i == 0 ? 0 : 2);
            out.U8(i == 0 ? 0 : 0x33);
        } else if (schema == 3) {
            out.U32(0);
            out.U32(i);  // error flag on the second
            out.U8(i == 0 ? 0 : 0x33);
        } else {
            out.U32(i);  // overrun flag on the second
        }
        out.U32(0);
        out.U32(0x123);
        out.U32(0);
        out.U8(2);
        out.Bytes(std::vector<uint8_t>{0xA1, 0xA2, 0, 0, 0, 0, 0, 0});
    }
    out.U32(2);  // counter
    out.U32(0);  // overwrite rows
    // Below schema 4 the settings end after the identifier; from 4 on they also carry a word, the
    // data length and eight data bytes.
    if (withSettings) {
        out.U32(0);     // record error frames
        out.U32(500);   // limit
        out.U32(1);     // trigger enabled
        out.U32(0);
        out.U32(1);
        out.U16(3);
        out.U32(0);
        out.U32(0x55);
        if (schema >= 4) {
            out.U32(0);
            out.U8(1);
            out.Bytes(std::vector<uint8_t>{0x66, 0, 0, 0, 0, 0, 0, 0});
        }
    }
    // Four more bytes after everything the given schema defines.
    if (trailing)
        out.U32(0);  // a section this program does not know
    return out.Data();
}

TEST(DocumentFile, EarlierSchemasLoadAsFarAsKnown)
{
    struct Case {
        uint16_t schema;
        bool withSettings;
        bool trailing;
        bool loads;
        EntryKind secondKind;
        bool recordErrorFrames;
    };
    // Schema 1 has no settings, so the limit stays the new document's 10000. Schema 5 keeps the 0
    // written for error frames; schemas 2 and 3 read it as on. Schema 4 with trailing bytes is
    // refused, and the message names the schema.
    const Case cases[] = {
        {1, false, false, true, EntryKind::Overrun, true},
        {2, true, false, true, EntryKind::Overrun, true},   // forced on below schema 5
        {3, true, false, true, EntryKind::Error, true},
        {5, true, false, true, EntryKind::Error, false},
        {4, true, true, false, EntryKind::Error, true},     // unknown sections follow
    };
    for (const Case& c : cases) {
        Stores f;
        auto store = f.MakeStore();
        IdentifierFilterBlock filter;
        // Blocking everything first shows that the load puts in the default filter and does not
        // just leave the block untouched.
        filter.BlockAll();
        const DocumentLoad load =
            LoadDocumentBytes(OldFile(c.schema, c.withSettings, c.trailing), *store, filter, WindowText);
        ASSERT_EQ(load.result.Ok(), c.loads) << "schema " << c.schema << ": " << load.result.Message();
        if (!c.loads) {
            EXPECT_NE(load.result.Message().find("schema 4"), std::string::npos) << load.result.Message();
            continue;
        }
        EXPECT_TRUE(load.earlierVersion);
        EXPECT_EQ(filter, IdentifierFilterBlock::Default()) << "no filter block in these files";
        const auto rows = ScrollRows(*store);
        ASSERT_EQ(rows.size(), 2u);
        // The first entry's 1000 + 0, 500 and 0 from the file.
        EXPECT_EQ(rows[0].time, (TimeStamp{1000, 500, 0}));
        EXPECT_EQ(rows[0].identifier, 0x123u);
        EXPECT_EQ(rows[0].data[1], 0xA2);
        EXPECT_EQ(rows[0].textColour, WindowText);
        EXPECT_EQ(rows[1].kind, c.secondKind) << "schema " << c.schema;
        // The file writes 0 for record interactions in every case.
        EXPECT_FALSE(store->RecordInteractions());
        EXPECT_EQ(store->RecordErrorFrames(), c.recordErrorFrames) << "schema " << c.schema;
        EXPECT_EQ(store->TelegramLimit(), c.withSettings ? 500u : 10000u);
    }
}

// Each test gets its own temporary folder, so counting its entries tells whether a save left a
// file behind.
class SaveFile : public ::testing::Test {
protected:
    TemporaryFolder folder;
    Stores f;
};

TEST_F(SaveFile, WritesAndReplacesWithoutLeftovers)
{
    auto store = f.Sample();
    const auto path = folder / "a.cmr";
    // An existing file, so the save has to replace it.
    WriteText(path, "old");
    ASSERT_TRUE(SaveDocumentFile(path, *store, {}));
    EXPECT_EQ(FileBytes(path), DocumentBytes(*store, {}));
    // The folder holds only the saved file afterwards.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1) << "no temporary file left";

    Stores g;
    auto loaded = g.MakeStore();
    IdentifierFilterBlock filter;
    EXPECT_TRUE(LoadDocumentFile(path, *loaded, filter, WindowText).result);
}

TEST_F(SaveFile, FailedWriteKeepsTheOldFile)
{
    auto store = f.Sample();
    const auto path = folder / "a.cmr";
    WriteText(path, "old");
    Result result;
    {
        // The limit holds only inside this block, so reading the old file back below is not
        // affected by it.
        const FileSizeLimit limit(64);
        result = SaveDocumentFile(path, *store, {});
    }
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.Message().empty());
    // A failed save leaves the old content, not a part of the new file.
    EXPECT_EQ(FileBytes(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1) << "temporary file removed";
}

TEST_F(SaveFile, ReadOnlyFolderKeepsTheOldFile)
{
    // Permissions do not stop root, so the expected failure would not happen.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    auto store = f.Sample();
    const auto path = folder / "a.cmr";
    WriteText(path, "old");
    // Read and search only: no file can be created or renamed in the folder.
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_FALSE(SaveDocumentFile(path, *store, {}));
    // Restored straight after the save, before anything else touches the folder.
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(FileBytes(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

TEST_F(SaveFile, MissingFileIsReported)
{
    auto store = f.MakeStore();
    IdentifierFilterBlock filter;
    const Result result = LoadDocumentFile(folder / "missing.cmr", *store, filter, WindowText).result;
    EXPECT_FALSE(result);
    // The failure names the file that was asked for.
    EXPECT_NE(result.Message().find("missing.cmr"), std::string::npos);
}

} // namespace
} // namespace canrx

namespace canrx {
namespace {

// A file written before the code took its present names must load and save byte for byte
// as it was: the class names and fields inside it are a file format, not code.
TEST(StoredFixture, SchemaSixFileFromEarlierCodeLoadsAndSavesUnchanged)
{
    // A schema 6 file stored with the tests, not written by this run.
    const std::vector<uint8_t> stored = FileBytes(std::string(CANRX_TEST_DATA) + "/document/sample-schema6.cmr");
    Stores f;
    auto loaded = f.MakeStore();
    IdentifierFilterBlock filter;
    ASSERT_TRUE(LoadDocumentBytes(stored, *loaded, filter, WindowText).result);
    // Saving what was loaded must give the stored file byte for byte.
    EXPECT_EQ(DocumentBytes(*loaded, filter), stored);

    IdentifierFilterBlock sampleFilter;
    // The stored file holds what Sample builds today, so its lists and filter are compared with a
    // fresh sample.
    auto sample = f.Sample(&sampleFilter);
    EXPECT_EQ(ScrollRows(*loaded), ScrollRows(*sample));
    EXPECT_EQ(OverwriteRows(*loaded), OverwriteRows(*sample));
    // The filter blocks are compared by the bytes they write.
    EXPECT_EQ(filter.ToBytes(), sampleFilter.ToBytes());
}

} // namespace
} // namespace canrx
