// The document class: open by extension, load and save with their failures, the
// earlier-version question, and the two imports on the road the window takes.

#include "app/StringTable.h"
#include "document/Archive.h"
#include "document/Document.h"
#include "document/DocumentFile.h"
#include "document/TraceFile.h"
#include "link/MainAppLink.h"
#include "platform/MessageBoxes.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/link/LinkTestSupport.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

using namespace test;

class DocumentTest : public ::testing::Test {
protected:
    DocumentTest()
    {
        App();
        document = std::make_unique<Document>(DocumentEnvironment{
            fixture.Environment(), boxes, model, [this] { return static_cast<QObject*>(&frame); },
            [this] { return fixture.MakeDatabase(); }});
        document->SetTitleListener([this] { ++titleUpdates; });
    }

    std::vector<uint8_t> Snapshot() { return DocumentBytes(document->Store(), document->ReceiveFilter()); }

    std::string Shown(std::size_t index) const { return boxes.ShownMessages().at(index).text; }

    StoreFixture fixture;
    RecordingMessageBoxes boxes;
    MainAppLink model;
    NotificationRecorder frame;
    TemporaryFolder folder;
    std::unique_ptr<Document> document;
    int titleUpdates = 0;
};

TEST_F(DocumentTest, XmlAndTraceFilesArePostedAsImports)
{
    FillSample(document->Store(), *fixture.symbols);
    document->SetModifiedFlag(true);
    const std::vector<uint8_t> before = Snapshot();
    struct Case {
        const char* file;
        unsigned notification;
    };
    const Case cases[] = {
        {"log.xml", Notifications().importXmlFile},
        {"LOG.XML", Notifications().importXmlFile},
        {"trace.Trc", Notifications().importTraceFile},
    };
    for (const Case& c : cases) {
        frame.received.clear();
        const auto path = folder / c.file;
        EXPECT_EQ(document->OnOpenDocument(path), Document::OpenResult::ImportPosted) << c.file;
        ASSERT_TRUE(WaitFor([&] { return frame.Count(c.notification) == 1; })) << c.file;
        EXPECT_EQ(frame.received[0].l, 0) << "from the open path";
        EXPECT_EQ(Document::TakeImportPath(model.BufferPool(), frame.received[0].w), path);
        EXPECT_EQ(model.BufferPool().BytesInUse(), 0u);
    }
    EXPECT_EQ(Snapshot(), before) << "the open document stays";
    EXPECT_TRUE(document->IsModified());
}

TEST_F(DocumentTest, LoadReplacesTheDataAndKeepsViewSwitches)
{
    FillSample(document->Store(), *fixture.symbols);
    const auto path = folder / "saved.cmr";
    ASSERT_EQ(document->OnSaveDocument(path), Document::SaveResult::Saved);
    EXPECT_EQ(document->Title(), "saved.cmr");
    const std::vector<uint8_t> saved = Snapshot();

    document->OnNewDocument();
    EXPECT_EQ(document->Title(), Document::DefaultTitle);
    EXPECT_EQ(document->Store().ScrollSize(), 0u);
    document->Store().SetViewMode(ViewMode::Overwrite);
    document->Store().SetDataHex(false);
    const TelegramDecoder* decoder = fixture.database;

    ASSERT_EQ(document->OnOpenDocument(path), Document::OpenResult::Loaded);
    EXPECT_EQ(Snapshot(), saved);
    EXPECT_EQ(document->PathName(), path);
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(document->Store().GetViewMode(), ViewMode::Overwrite) << "view switches stay";
    EXPECT_FALSE(document->Store().DataHex());
    EXPECT_EQ(&document->Store().Decoder(), decoder) << "the symbol database stays";
    EXPECT_GT(titleUpdates, 0);
}

TEST_F(DocumentTest, FailedOpenLeavesTheDocumentAsItWas)
{
    FillSample(document->Store(), *fixture.symbols);
    const auto good = folder / "good.cmr";
    ASSERT_EQ(document->OnSaveDocument(good), Document::SaveResult::Saved);
    document->SetModifiedFlag(true);
    const std::vector<uint8_t> before = Snapshot();

    std::vector<uint8_t> schema7 = FileBytes(good);
    schema7[2] = 7;
    WriteBytes(folder / "new.cmr", schema7);
    std::vector<uint8_t> truncated = FileBytes(good);
    truncated.resize(truncated.size() - 5);
    WriteBytes(folder / "cut.cmr", truncated);
    for (const char* name : {"new.cmr", "cut.cmr", "missing.cmr"}) {
        boxes.Clear();
        std::string message;
        EXPECT_EQ(document->OnOpenDocument(folder / name, &message), Document::OpenResult::Failed) << name;
        ASSERT_EQ(boxes.ShownMessages().size(), 1u) << name;
        EXPECT_EQ(Shown(0), message);
        EXPECT_NE(message.find(name), std::string::npos) << message;
        EXPECT_EQ(Snapshot(), before) << name;
        EXPECT_EQ(document->PathName(), good);
        EXPECT_TRUE(document->IsModified());
    }
}

TEST_F(DocumentTest, EarlierVersionAsksBeforeSaving)
{
    // A schema 1 file: the store object alone, ending after its lists.
    ArchiveWriter old;
    old.ClassRecord(1, "CDUVUvarizoZeDocDaten");
    old.ClassRecord(1, "CDUVUvarizoZeMessageListe");
    for (uint32_t value : {0u, 1u, 0u, 0u, 0u})
        old.U32(value);
    const auto oldPath = folder / "old.cmr";
    WriteBytes(oldPath, old.Data());
    ASSERT_EQ(document->OnOpenDocument(oldPath), Document::OpenResult::Loaded);
    EXPECT_TRUE(document->EarlierVersion());
    document->SetModifiedFlag(true);

    boxes.QueueAnswer(MessageAnswer::No);
    EXPECT_EQ(document->OnSaveDocument(oldPath), Document::SaveResult::Cancelled);
    ASSERT_EQ(boxes.ShownMessages().size(), 1u);
    EXPECT_EQ(Shown(0), LoadString(IDS_EARLIER_VERSION).toStdString());
    EXPECT_EQ(boxes.ShownMessages()[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(boxes.ShownMessages()[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(FileBytes(oldPath), old.Data());

    boxes.QueueAnswer(MessageAnswer::Yes);
    EXPECT_EQ(document->OnSaveDocument(oldPath), Document::SaveResult::Saved);
    EXPECT_FALSE(document->EarlierVersion());
    EXPECT_FALSE(document->IsModified());
    boxes.Clear();
    EXPECT_EQ(document->OnSaveDocument(oldPath), Document::SaveResult::Saved);
    EXPECT_TRUE(boxes.ShownMessages().empty()) << "asked once";
}

TEST_F(DocumentTest, TraceImportQueuesRecordsAndRaisesTheLimit)
{
    fixture.symbols->Decoding(false);
    // More telegrams than the default limit of a reset document: all are kept.
    constexpr uint32_t Telegrams = 10002;
    std::vector<uint8_t> trace = TraceHeader(1'000'000'000'000);
    for (uint32_t i = 0; i < Telegrams; ++i)
        AppendTraceRecord(trace, {i, false, false, false, 2, 0x100 + i % 50, {1, 2}, std::nullopt});
    AppendTraceRecord(trace, {Telegrams, false, false, false, 0, 0, {}, uint8_t{2}});
    WriteBytes(folder / "t.trc", trace);

    const auto imported = document->ImportTraceFile(folder / "t.trc", Document::ImportStart::FromOpen);
    ASSERT_TRUE(imported.result) << imported.result.Message();
    EXPECT_EQ(imported.progressRange, Telegrams + 1);
    EXPECT_EQ(document->Store().TelegramLimit(), Telegrams + 1);
    EXPECT_TRUE(WaitFor([&] { return frame.Count(Notifications().canMessageReceived) == 1; }));
    bool fired = false;
    EXPECT_EQ(document->AddPendingTelegrams(100, fired), 100u) << "the drain may take a part";
    EXPECT_EQ(document->AddPendingTelegrams(SIZE_MAX, fired), Telegrams + 1 - 100);
    EXPECT_EQ(document->Store().ScrollSize(), Telegrams + 1);
    ListEntry error;
    ASSERT_TRUE(document->Store().GetEntry(Telegrams, error, true));
    EXPECT_EQ(error.kind, EntryKind::Error);
    EXPECT_EQ(error.errorCode, 0xFF);
    EXPECT_TRUE(document->IsModified());

    WriteText(folder / "bad.trc", "@TESKA-CANTRACX" + std::string(17, '\0'));
    const auto bad = document->ImportTraceFile(folder / "bad.trc", Document::ImportStart::FromOpen);
    EXPECT_FALSE(bad.result);
    EXPECT_EQ(bad.result.Message(), LoadString(IDS_IMPORT_TRACE_FAILED).toStdString());
    EXPECT_EQ(boxes.ShownMessages().back().text, bad.result.Message());
}

TEST_F(DocumentTest, XmlImportFromTheCommandStartsANewDocument)
{
    FillSample(document->Store(), *fixture.symbols);
    WriteText(folder / "list.xml", R"(<L><ScrollList><E FrameType="Message" RxCount="5"><T Identifier="123" DLC="1" D1="7"/></E></ScrollList>
<OverwriteList><E FrameType="Message" Count="3"><T Identifier="123" DLC="1" D1="7"/></E></OverwriteList></L>)");
    const auto result = document->ImportXmlFile(folder / "list.xml", Document::ImportStart::FromCommand);
    ASSERT_TRUE(result) << result.Message();
    EXPECT_EQ(document->Store().ScrollSize(), 1u);
    EXPECT_EQ(document->Store().TelegramCounter(), 5u);
    EXPECT_EQ(document->Store().OverwriteGroupCount(), 1u);
    EXPECT_TRUE(document->IsModified());

    WriteText(folder / "half.xml", R"(<L><ScrollList><E FrameType="Overrun"/></ScrollList></L>)");
    const auto half = document->ImportXmlFile(folder / "half.xml", Document::ImportStart::FromOpen);
    EXPECT_FALSE(half);
    EXPECT_EQ(half.Message(), LoadString(IDS_IMPORT_XML_FAILED).toStdString());
    EXPECT_EQ(document->Store().ScrollSize(), 1u) << "the scroll list read before the failure stays";
}

TEST_F(DocumentTest, CsvExportFailureShowsMessage196)
{
    const auto result = document->ExportCsv(folder / "missing" / "x.csv", CsvTexts{});
    EXPECT_FALSE(result);
    EXPECT_EQ(result.Message(), LoadString(IDS_EXPORT_CSV_FAILED).toStdString());
}

} // namespace
} // namespace canrx
