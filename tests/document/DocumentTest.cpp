// The document class: open by content, load and save with their failures, files of an
// earlier version, and the imports on the road the window takes.

#include "platform/StringTable.h"
#include "document/Archive.h"
#include "document/Document.h"
#include "document/DocumentFile.h"
#include "document/LogFormat.h"
#include "document/TraceFile.h"
#include "link/MainAppLink.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/link/MainAppLinkFixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace canrx {
namespace {

using namespace test;

// Builds a Document over a MainAppLink model with a recording frame as its window. The environment
// gives it a callback that collects the paths handed over for import in requests, and a factory
// for symbol databases. The symbols are attached to the document's store after it exists, and a
// title listener counts title updates. Members are built in declaration order and document comes
// last, so everything its callbacks use exists before it and outlives it.
class DocumentTest : public ::testing::Test {
protected:
    DocumentTest()
    {
        App();
        model.SetWindow(&frame);
        document = std::make_unique<Document>(DocumentEnvironment{
            fixture.Environment(), model,
            [this](const std::filesystem::path& path) { requests.push_back(path); },
            [this] { return fixture.MakeDatabase(); }});
        fixture.symbols->Attach(document->Store());
        document->SetTitleListener([this] { ++titleUpdates; });
    }

    // The saved bytes of the store and receive filter stand for the whole document state in the
    // comparisons below.
    std::vector<uint8_t> Snapshot() { return DocumentBytes(document->Store(), document->ReceiveFilter()); }

    StoreFixture fixture;
    MainAppLink model;
    RecordingFrame frame;
    std::vector<std::filesystem::path> requests;
    TemporaryFolder folder;
    std::unique_ptr<Document> document;
    int titleUpdates = 0;
};

// The window shows one message: the string table's sentence first, then the reader's
// cause, which names the file.
void ExpectTextThenCause(const Result& result, int textId, const std::filesystem::path& file,
                         const std::string& cause)
{
    // rfind with position 0 only matches at the start, so the message has to begin with the string
    // table sentence and a line break; the path and the cause are searched only after that first
    // line.
    EXPECT_FALSE(result);
    const std::string first = LoadString(textId).toStdString() + "\n";
    EXPECT_EQ(result.Message().rfind(first, 0), 0u) << result.Message();
    EXPECT_NE(result.Message().find(file.string(), first.size()), std::string::npos) << result.Message();
    EXPECT_NE(result.Message().find(cause, first.size()), std::string::npos) << result.Message();
}

// Opening a log hands its path to the import callback instead of reading it as a document, and the
// choice is made from the content, not the extension.
TEST_F(DocumentTest, LogsBecomeImportRequestsByTheirContentAndOtherFilesAreRefused)
{
    FillSample(document->Store(), *fixture.symbols);
    // Set first to show that neither the hand-over nor the refusal clears the flag.
    document->SetModifiedFlag(true);
    const std::vector<uint8_t> before = Snapshot();
    WriteText(folder / "LOG.XML", "<L><ScrollList/><OverwriteList/></L>");
    WriteBytes(folder / "trace.Trc", TraceHeader(0));
    // Candump text under a document extension still goes to the import.
    WriteText(folder / "capture.cmr", "(1700000000.000000) can0 123#11\n");
    // A path longer than any fixed buffer travels whole.
    const std::string deep = std::string(200, 'd') + ".txt";
    WriteText(folder / deep, "(1700000000.000000) can0 123#11\n");
    for (const std::string file : {"LOG.XML", "trace.Trc", "capture.cmr", deep.c_str()}) {
        requests.clear();
        const auto path = folder / file;
        EXPECT_TRUE(document->OnOpenDocument(path)) << file;
        // Exactly one request per open, holding the same path.
        EXPECT_EQ(requests, std::vector<std::filesystem::path>{path}) << file;
    }
    requests.clear();
    WriteText(folder / "notes.cmr", "nothing of the kind");
    const Result refused = document->OnOpenDocument(folder / "notes.cmr");
    EXPECT_FALSE(refused);
    // Text that no format takes is refused, and the message names the file.
    EXPECT_NE(refused.Message().find((folder / "notes.cmr").string() + ": its content is in no format"), std::string::npos)
        << refused.Message();
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(Snapshot(), before) << "the open document stays";
    EXPECT_TRUE(document->IsModified());
}

// Loading takes the lists and settings from the file but keeps the display switches and the symbol
// database of the open window.
TEST_F(DocumentTest, LoadReplacesTheDataAndKeepsViewSwitches)
{
    FillSample(document->Store(), *fixture.symbols);
    const auto path = folder / "saved.cmr";
    ASSERT_TRUE(document->OnSaveDocument(path));
    EXPECT_EQ(document->Title(), "saved.cmr");
    const std::vector<uint8_t> saved = Snapshot();

    // A new document is untitled and empty; the display options are changed after it, so the load
    // below has to keep them.
    document->OnNewDocument();
    EXPECT_EQ(document->Title(), "Untitled");
    EXPECT_EQ(document->Store().ScrollSize(), 0u);
    ChangeDisplay(document->Store(), [&](DisplayOptions& d) {
        d.mode = ViewMode::Overwrite;
        d.dataHex = false;
    });
    // Kept to check below that the load does not swap the decoder.
    const TelegramDecoder* decoder = fixture.database;

    ASSERT_TRUE(document->OnOpenDocument(path));
    EXPECT_EQ(Snapshot(), saved);
    EXPECT_EQ(document->PathName(), path);
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(document->Store().Display().mode, ViewMode::Overwrite) << "view switches stay";
    EXPECT_FALSE(document->Store().Display().dataHex);
    EXPECT_EQ(&document->Store().Decoder(), decoder) << "the symbol database stays";
    EXPECT_GT(titleUpdates, 0);
}

// A file that is too new, cut short or missing is refused, and the open document keeps its data,
// its path and its modified flag.
TEST_F(DocumentTest, FailedOpenLeavesTheDocumentAsItWas)
{
    FillSample(document->Store(), *fixture.symbols);
    const auto good = folder / "good.cmr";
    ASSERT_TRUE(document->OnSaveDocument(good));
    document->SetModifiedFlag(true);
    const std::vector<uint8_t> before = Snapshot();

    std::vector<uint8_t> schema7 = FileBytes(good);
    // Offset 2 is the schema of the first class record, as in the file tests.
    schema7[2] = 7;
    WriteBytes(folder / "new.cmr", schema7);
    std::vector<uint8_t> truncated = FileBytes(good);
    // Losing the last five bytes cuts off the end of the file.
    truncated.resize(truncated.size() - 5);
    WriteBytes(folder / "cut.cmr", truncated);
    // missing.cmr is never written.
    for (const char* name : {"new.cmr", "cut.cmr", "missing.cmr"}) {
        const Result result = document->OnOpenDocument(folder / name);
        EXPECT_FALSE(result) << name;
        EXPECT_NE(result.Message().find(name), std::string::npos) << result.Message();
        EXPECT_EQ(Snapshot(), before) << name;
        EXPECT_EQ(document->PathName(), good);
        EXPECT_TRUE(document->IsModified());
    }
}

TEST_F(DocumentTest, EarlierVersionHoldsUntilSavedInTheCurrentOne)
{
    // A schema 1 file: the store object alone, ending after its lists.
    ArchiveWriter old;
    old.ClassRecord(1, "CDUVUvarizoZeDocDaten");
    old.ClassRecord(1, "CDUVUvarizoZeMessageListe");
    // In schema 1 order: an unused word, record interactions 1, no scroll entries, counter 0 and
    // no overwrite rows.
    for (uint32_t value : {0u, 1u, 0u, 0u, 0u})
        old.U32(value);
    const auto oldPath = folder / "old.cmr";
    WriteBytes(oldPath, old.Data());
    ASSERT_TRUE(document->OnOpenDocument(oldPath));
    EXPECT_TRUE(document->EarlierVersion());
    document->SetModifiedFlag(true);

    // Saving in the current schema, even onto the same path, ends the earlier-version state and
    // clears the modified flag.
    ASSERT_TRUE(document->OnSaveDocument(oldPath));
    EXPECT_FALSE(document->EarlierVersion());
    EXPECT_FALSE(document->IsModified());
    // The file on disk is now written in the current schema, not the old bytes.
    EXPECT_NE(FileBytes(oldPath), old.Data());
}

// Importing a trace queues its records for the window, raises the telegram limit to their number,
// and a drain may move them in parts.
TEST_F(DocumentTest, TraceImportQueuesRecordsAndRaisesTheLimit)
{
    fixture.symbols->Decoding(false);
    // More telegrams than the default limit of a reset document: all are kept.
    constexpr uint32_t Telegrams = 10002;
    std::vector<uint8_t> trace = TraceHeader(1'000'000'000'000);
    for (uint32_t i = 0; i < Telegrams; ++i)
        AppendTraceRecord(trace, {i, false, false, false, 2, 0x100 + i % 50, {1, 2}, std::nullopt});
    // A record with the last field set; it ends up as an error row, checked below.
    AppendTraceRecord(trace, {Telegrams, false, false, false, 0, 0, {}, uint8_t{2}});
    WriteBytes(folder / "t.trc", trace);

    const LogImportOutcome imported = document->ImportLogFile(folder / "t.trc", Document::ImportStart::FromOpen);
    ASSERT_TRUE(imported.result) << imported.result.Message();
    EXPECT_TRUE(imported.warnings.empty());
    // 10002 telegrams plus the error record make 10003.
    EXPECT_EQ(model.PendingCount(), Telegrams + 1);
    EXPECT_EQ(document->Store().TelegramLimit(), Telegrams + 1);
    // The window learns of pending telegrams through the frame, not at once, so the test waits for
    // the call.
    EXPECT_TRUE(WaitFor([&] { return frame.Count(Call::TelegramsPending) >= 1; })) << "the window is told";
    bool fired = false;
    EXPECT_EQ(document->AddPendingTelegrams(100, fired), 100u) << "the drain may take a part";
    // The second drain moves the rest: 10003 − 100 = 9903.
    EXPECT_EQ(document->AddPendingTelegrams(SIZE_MAX, fired), Telegrams + 1 - 100);
    EXPECT_EQ(document->Store().ScrollSize(), Telegrams + 1);
    ListEntry error;
    // Index 10002 is the last of the 10003 rows, the error record.
    ASSERT_TRUE(document->Store().GetEntry(Telegrams, error, true));
    EXPECT_EQ(error.kind, EntryKind::Error);
    EXPECT_EQ(error.errorCode, 0xFF);
    EXPECT_TRUE(document->IsModified());

    WriteText(folder / "bad.trc", "@TESKA-CANTRACX" + std::string(17, '\0'));
    std::vector<uint8_t> later = TraceHeader(0);
    // Offset 15 of the header holds the version that the message below names as 2.
    later[15] = 2;
    WriteBytes(folder / "old.trc", later);
    const Result bad = document->ImportLogFile(folder / "old.trc", Document::ImportStart::FromOpen).result;
    ExpectTextThenCause(bad, IDS_IMPORT_TRACE_FAILED, folder / "old.trc", "unsupported trace file version 2");
    // The earlier drain emptied the queue, so this shows that the refused import queued nothing.
    EXPECT_EQ(model.PendingCount(), 0u);

    // What is no file at all cannot be told by its content: the message names it.
    const Result folderRefused = document->ImportLogFile(folder.Path(), Document::ImportStart::FromOpen).result;
    EXPECT_NE(folderRefused.Message().find(folder.Path().string() + ": it is a folder"), std::string::npos)
        << folderRefused.Message();
}

// What a reader could not read is a warning beside what it could: the import succeeds
// with the good telegrams, and only a file that gave nothing before its damage fails.
TEST_F(DocumentTest, TraceEndingAtAnUnknownEventKindKeepsWhatCameBeforeAndSaysSo)
{
    std::vector<uint8_t> trace = TraceHeader(0);
    for (uint32_t i = 0; i < 3; ++i)
        AppendTraceRecord(trace, {i, false, false, false, 1, 0x100, {1}, std::nullopt});
    // The offset where the unknown record starts, which the warning must name.
    const std::size_t stopOffset = trace.size();
    AppendTraceRecord(trace, {3, false, false, false, 0, 0, {}, uint8_t{9}});
    // A good record after the damage is not read: only the three before it count.
    AppendTraceRecord(trace, {4, false, false, false, 1, 0x100, {1}, std::nullopt});
    WriteBytes(folder / "stops.trc", trace);

    const LogImportOutcome imported = document->ImportLogFile(folder / "stops.trc", Document::ImportStart::FromOpen);
    ASSERT_TRUE(imported.result) << imported.result.Message();
    EXPECT_EQ(imported.telegrams, 3u);
    const std::string warnings = imported.WarningText();
    EXPECT_NE(warnings.find("unknown event kind 9 at offset " + std::to_string(stopOffset)), std::string::npos)
        << warnings;
    EXPECT_NE(warnings.find("the 3 records before it were kept"), std::string::npos) << warnings;
    EXPECT_EQ(model.PendingCount(), 3u);

    // The same damage before the first record: nothing could be read, the trace's own
    // message says so.
    std::vector<uint8_t> first = TraceHeader(0);
    // The same unknown kind as the first record, so nothing is read and the import fails.
    AppendTraceRecord(first, {3, false, false, false, 0, 0, {}, uint8_t{9}});
    WriteBytes(folder / "first.trc", first);
    ExpectTextThenCause(document->ImportLogFile(folder / "first.trc", Document::ImportStart::FromOpen).result,
                        IDS_IMPORT_TRACE_FAILED, folder / "first.trc", "unknown event kind 9");
}

TEST_F(DocumentTest, CandumpImportKeepsTheGoodLinesAndNamesTheBadOnes)
{
    fixture.symbols->Decoding(false);
    // More telegrams than a reset document's limit, in more than one of the reader's
    // batches, with bad lines among them.
    constexpr uint32_t Telegrams = 10002;
    std::string log;
    for (uint32_t i = 0; i < Telegrams; ++i) {
        log += "(1700000000.000000) can0 123#0102\n";
        if (i == 3 || i == 5000)
            log += "(1700000000.000000) can0 123#01020\n";
    }
    WriteText(folder / "run.log", log);

    const LogImportOutcome imported = document->ImportLogFile(folder / "run.log", Document::ImportStart::FromOpen);
    ASSERT_TRUE(imported.result) << imported.result.Message();
    ASSERT_EQ(imported.warnings.size(), 1u);
    EXPECT_EQ(imported.warnings[0], (folder / "run.log").string() + ": 2 lines are not candump frames and were "
                                    "left out: lines 5, 5003 (the data are not pairs of hexadecimal digits)");
    EXPECT_EQ(model.PendingCount(), Telegrams);
    // As with the trace, the limit is raised to the number imported.
    EXPECT_EQ(document->Store().TelegramLimit(), Telegrams);
    bool fired = false;
    EXPECT_EQ(document->AddPendingTelegrams(SIZE_MAX, fired), Telegrams);
    EXPECT_TRUE(document->IsModified());
}

// Beyond the limit an import is asked to keep, the rest of the log is still read, and
// what it held is counted in a warning instead of being dropped without a word.
TEST_F(DocumentTest, TelegramsBeyondTheLimitAreCountedInAWarning)
{
    std::string log;
    // 1006 good lines with rising timestamps, then one line with an odd number of hex digits.
    for (int i = 0; i < 1006; ++i)
        log += "(1700000000." + std::to_string(100000 + i) + ") can0 123#01\n";
    log += "(1700000001.000000) can0 123#010\n";
    WriteText(folder / "more.log", log);
    const LogImportOutcome imported =
        document->ImportLogFile(folder / "more.log", Document::ImportStart::FromOpen, {}, 1000);
    ASSERT_TRUE(imported.result) << imported.result.Message();
    EXPECT_EQ(imported.telegrams, 1000u);
    EXPECT_EQ(imported.notKept, 6u);
    EXPECT_EQ(model.PendingCount(), 1000u);
    const std::string warnings = imported.WarningText();
    EXPECT_NE(warnings.find("1 line is not a candump frame"), std::string::npos) << "damage after the limit is named";
    // Which part was kept, the counts grouped as the user's locale groups them.
    EXPECT_NE(warnings.find("more.log: the first 1.000 telegrams were kept, as many as the telegram limit holds; "
                            "the 6 after them were left out."),
              std::string::npos)
        << warnings;
}

// A recording read from its files holds every telegram; its document keeps the first
// of them, as many as a store keeps, and says so; an export writes all of them.
TEST_F(DocumentTest, ARecordingReadFromItsFilesSavesItsFirstTelegramsAndExportsAll)
{
    // 250 more telegrams than a store can keep.
    const auto total = uint32_t(TelegramStore::MaxTelegramLimit + 250);
    {
        std::FILE* log = std::fopen((folder / "long.log").c_str(), "w");
        for (uint32_t i = 0; i < total; ++i)
            std::fprintf(log, "(1700000000.%06u) can0 %03X#%02X\n", i % 1000000, 0x100 + i % 7, i % 256);
        std::fclose(log);
    }
    ASSERT_TRUE(document->OpenRecording({folder / "long.log"}, Document::ImportStart::FromOpen));
    // IndexMore is called until it reports nothing left to index.
    while (document->IndexMore(100000)) {
    }
    TelegramStore& store = document->Store();
    ASSERT_EQ(store.TelegramCounter(), total);
    EXPECT_EQ(store.PagedRecordCount(), total) << "the viewer holds all of them";
    EXPECT_FALSE(document->IsModified()) << "a log shown is not a recording to save";

    ASSERT_TRUE(document->OnSaveDocument(folder / "long.cmr"));
    ASSERT_TRUE(document->LastSavedPart());
    // The save keeps the first MaxTelegramLimit telegrams and reports that out of the full total.
    EXPECT_EQ(document->LastSavedPart()->kept, TelegramStore::MaxTelegramLimit);
    EXPECT_EQ(document->LastSavedPart()->total, total);

    const LogFormat& candump = *LogFormatForExtension("x.log");
    double lastShare = 0;
    // The progress callback returns true to go on and gets the share done; near the end it passes
    // 0.9.
    ASSERT_TRUE(document->ExportLog(folder / "all.log", candump, 1, [&](double done) {
        lastShare = done;
        return true;
    }));
    EXPECT_GT(lastShare, 0.9);
    std::ifstream exported(folder / "all.log");
    std::size_t lines = 0;
    for (std::string line; std::getline(exported, line);)
        ++lines;
    EXPECT_EQ(lines, total);
    // Cancelled: nothing said, nothing written.
    const Result cancelled = document->ExportLog(folder / "none.log", candump, 1, [](double) { return false; });
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(cancelled.Message().empty()) << cancelled.Message();
    EXPECT_FALSE(std::filesystem::exists(folder / "none.log"));

    ASSERT_TRUE(document->OnOpenDocument(folder / "long.cmr"));
    EXPECT_FALSE(store.IsPaged());
    ListEntry last;
    ASSERT_TRUE(store.GetEntry(int(store.ScrollSize()) - 1, last, true));
    // The last row of the reopened file carries the number MaxTelegramLimit, so the kept part is
    // the first telegrams.
    EXPECT_EQ(last.number, TelegramStore::MaxTelegramLimit);
}

// A window holds one channel: the import takes the one asked for, or all of them, each
// row then carrying its channel.
TEST_F(DocumentTest, AnImportTakesTheChannelAskedForOrAllWithTheirNumbers)
{
    fixture.symbols->Decoding(false);
    WriteText(folder / "two.log", "(1700000000.000100) can0 100#01\n"
                                  "(1700000000.000200) can1 200#02\n"
                                  "(1700000000.000300) can1 201#03\n"
                                  "(1700000000.000400) can0 101#04\n");
    // Channels are chosen from 1: 1 takes can0 and 2 takes can1, and rows from a single channel
    // carry channel 0. With no choice all lines come in, in file order, each row carrying 1 or 2.
    const struct {
        LogChannelChoice choice;
        std::vector<uint32_t> identifiers;
        std::vector<uint8_t> channels;
    } cases[] = {
        {{1}, {0x100, 0x101}, {0, 0}},
        {{2}, {0x200, 0x201}, {0, 0}},
        {{}, {0x100, 0x200, 0x201, 0x101}, {1, 2, 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifiers.size());
        ASSERT_TRUE(document->ImportLogFile(folder / "two.log", ImportStart::FromOpen, c.choice).result);
        bool fired = false;
        document->AddPendingTelegrams(SIZE_MAX, fired);
        std::vector<uint32_t> identifiers;
        std::vector<uint8_t> channels;
        for (const ListEntry& row : ScrollRows(document->Store())) {
            identifiers.push_back(row.identifier);
            channels.push_back(row.channel);
        }
        EXPECT_EQ(identifiers, c.identifiers);
        EXPECT_EQ(channels, c.channels);
    }
    const std::size_t rows = document->Store().ScrollSize();
    // The file has two channels, so asking for a third finds nothing and the import fails without
    // touching the store.
    const Result none = document->ImportLogFile(folder / "two.log", ImportStart::FromOpen, {3}).result;
    ExpectTextThenCause(none, IDS_IMPORT_CANDUMP_FAILED, folder / "two.log", "holds no telegram on channel 3");
    EXPECT_EQ(document->Store().ScrollSize(), rows) << "the recording stays";
}

TEST_F(DocumentTest, XmlImportFromTheCommandStartsANewDocument)
{
    FillSample(document->Store(), *fixture.symbols);
    WriteText(folder / "list.xml", R"(<L><ScrollList><E FrameType="Message" RxCount="5"><T Identifier="123" DLC="1" D1="7"/></E></ScrollList>
<OverwriteList><E FrameType="Message" Count="3"><T Identifier="123" DLC="1" D1="7"/></E></OverwriteList></L>)");
    const Result result = document->ImportLogFile(folder / "list.xml", Document::ImportStart::FromCommand).result;
    ASSERT_TRUE(result) << result.Message();
    EXPECT_EQ(document->Store().ScrollSize(), 1u);
    // The telegram counter takes the entry's RxCount of 5.
    EXPECT_EQ(document->Store().TelegramCounter(), 5u);
    EXPECT_EQ(document->Store().OverwriteGroupCount(), 1u);
    EXPECT_TRUE(document->IsModified());

    WriteText(folder / "half.xml", R"(<L><ScrollList><E FrameType="Overrun"/></ScrollList></L>)");
    // A list cut off after its scroll list keeps what was read and says what is missing.
    const LogImportOutcome half = document->ImportLogFile(folder / "half.xml", Document::ImportStart::FromOpen);
    ASSERT_TRUE(half.result) << half.result.Message();
    EXPECT_NE(half.WarningText().find("no element \"OverwriteList\""), std::string::npos) << half.WarningText();
    EXPECT_EQ(document->Store().ScrollSize(), 1u) << "the scroll list read before the failure stays";
}

// A log is never written to, nor is the document it was added to: after an import the
// document has no file, and Save As starts from the first imported file's name.
TEST_F(DocumentTest, AnImportLeavesTheDocumentWithoutAFileAndProposesTheLogsName)
{
    std::vector<uint8_t> trace = TraceHeader(0);
    AppendTraceRecord(trace, {0, false, false, false, 1, 0x100, {1}, std::nullopt});
    WriteBytes(folder / "drive.trc", trace);
    WriteText(folder / "drive.log", "(1700000000.000000) can0 123#11\n");
    WriteText(folder / "drive.xml", R"(<L><ScrollList><E FrameType="Message" RxCount="1"><T Identifier="123" DLC="1" D1="7"/></E></ScrollList><OverwriteList/></L>)");
    // Each log is imported once as opened and once by the command; before each round the document
    // is saved, so it has a path that the import has to clear.
    const auto importFile = [&](const char* name, ImportStart start) {
        return document->ImportLogFile(folder / name, start).result;
    };
    const auto saved = folder / "saved.cmr";
    FillSample(document->Store(), *fixture.symbols);
    for (const char* name : {"drive.trc", "drive.log", "drive.xml"}) {
        for (const ImportStart start : {ImportStart::FromOpen, ImportStart::FromCommand}) {
            SCOPED_TRACE(std::string(name) + (start == ImportStart::FromOpen ? " opened" : " by the command"));
            ASSERT_TRUE(document->OnSaveDocument(saved));
            const int updates = titleUpdates;
            ASSERT_TRUE(importFile(name, start));
            EXPECT_TRUE(document->PathName().empty());
            // The proposal is the log's folder and name with the document extension.
            EXPECT_EQ(document->ProposedPath(), folder / "drive.cmr");
            EXPECT_EQ(document->Title(), name);
            EXPECT_TRUE(document->IsModified());
            EXPECT_GT(titleUpdates, updates);
            bool fired = false;
            // Empties the queue so the next import starts from nothing pending.
            document->AddPendingTelegrams(SIZE_MAX, fired);
        }
    }

    // Added to a saved document, the records make a new recording that starts from the
    // document's name; the name of the first import stays.
    ASSERT_TRUE(document->OnSaveDocument(saved));
    // Added to the current document, the proposal becomes the saved document's path, and a second
    // import does not change it.
    ASSERT_TRUE(importFile("drive.log", ImportStart::IntoCurrent));
    EXPECT_TRUE(document->PathName().empty());
    EXPECT_EQ(document->ProposedPath(), saved);
    ASSERT_TRUE(importFile("drive.trc", ImportStart::IntoCurrent));
    EXPECT_EQ(document->ProposedPath(), saved);
    // A Save As makes the new path both the proposal and the title.
    ASSERT_TRUE(document->OnSaveDocument(folder / "joined.cmr"));
    EXPECT_EQ(document->ProposedPath(), folder / "joined.cmr");
    EXPECT_EQ(document->Title(), "joined.cmr");
}

// A file that holds no telegram is a file: the import succeeds, takes nothing and
// leaves the recording as it was; damaged lines are named beside it. Only a file no
// format takes is refused.
TEST_F(DocumentTest, AFileWithoutOneTelegramTakesNothingAndTheRecordingStays)
{
    FillSample(document->Store(), *fixture.symbols);
    const auto saved = folder / "saved.cmr";
    ASSERT_TRUE(document->OnSaveDocument(saved));
    const std::vector<uint8_t> before = Snapshot();
    const uint32_t limit = document->Store().TelegramLimit();

    // One and three hex digits: both lines are refused, and nothing else is in the file.
    WriteText(folder / "bad.log", "(1700000000.000000) can0 123#1\n(1700000000.000000) can0 123#012\n");
    // A line break alone is in no format, so this file is refused.
    WriteText(folder / "empty.log", "\n");
    WriteBytes(folder / "empty.trc", TraceHeader(0));
    WriteText(folder / "empty.xml", "<L><ScrollList/><OverwriteList/></L>");
    struct Case {
        const char* file;
        bool imports;
        const char* said;  // in the failure or the warnings
    };
    // An empty expected text is found at position 0 of any string, so for the empty trace and XML
    // only the absence of the general error text is checked.
    const Case cases[] = {
        {"bad.log", true, "2 lines are not candump frames"},
        {"empty.log", false, "its content is in no format canrx reads"},
        {"empty.trc", true, ""},
        {"empty.xml", true, ""},
    };
    for (const Case& c : cases) {
        for (const ImportStart start : {ImportStart::FromOpen, ImportStart::FromCommand}) {
            SCOPED_TRACE(c.file);
            const auto path = folder / c.file;
            const LogImportOutcome outcome = document->ImportLogFile(path, start);
            EXPECT_EQ(outcome.result.Ok(), c.imports) << outcome.result.Message();
            EXPECT_EQ(outcome.telegrams, 0u);
            const std::string said = c.imports ? outcome.WarningText() : outcome.result.Message();
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
            EXPECT_EQ(said.find("An error has occurred"), std::string::npos) << said;
            // Whatever the outcome, the document keeps its data, path, flag and limit, and nothing
            // is queued.
            EXPECT_EQ(Snapshot(), before);
            EXPECT_EQ(document->PathName(), saved);
            EXPECT_FALSE(document->IsModified());
            EXPECT_EQ(document->ImportsTaken(), 0u);
            EXPECT_EQ(document->Store().TelegramLimit(), limit);
            EXPECT_EQ(model.PendingCount(), 0u);
        }
    }
}

TEST_F(DocumentTest, CsvExportFailureShowsMessage196)
{
    // The folder missing is never made, so the file cannot be opened, and the system's error text
    // follows the string table sentence.
    const auto result = document->ExportCsv(folder / "missing" / "x.csv", document->Store().CurrentCellFormat(ViewMode::Scroll), CsvTexts{});
    ExpectTextThenCause(result, IDS_EXPORT_CSV_FAILED, folder / "missing" / "x.csv", "No such file or directory");
}

// Exporting onto the file the document was opened from would leave the window showing a
// saved recording whose file now holds CSV text.
TEST_F(DocumentTest, CsvExportRefusesTheDocumentsOwnFile)
{
    FillSample(document->Store(), *fixture.symbols);
    ASSERT_TRUE(document->OnSaveDocument(folder / "own.cmr"));
    const std::vector<uint8_t> saved = FileBytes(folder / "own.cmr");
    // The symbolic link's target is resolved in the link's own folder, and the hard link is the
    // same file under another name, so both lead to the document's file.
    std::filesystem::create_symlink("own.cmr", folder / "link.csv");
    std::filesystem::create_hard_link(folder / "own.cmr", folder / "hard.csv");
    const CellFormat format = document->Store().CurrentCellFormat(ViewMode::Scroll);
    for (const char* name : {"own.cmr", "link.csv", "hard.csv"}) {
        const auto result = document->ExportCsv(folder / name, format, CsvTexts{});
        EXPECT_FALSE(result) << name;
        EXPECT_NE(result.Message().find("the document's own file"), std::string::npos) << result.Message();
        EXPECT_EQ(FileBytes(folder / "own.cmr"), saved) << name;
    }
    // A path that is not the document's file is exported as usual.
    EXPECT_TRUE(document->ExportCsv(folder / "other.csv", format, CsvTexts{}));
}

} // namespace
} // namespace canrx
