// The log-format table: a file's format comes from its first bytes whatever its name,
// every reader hands out what its format's own reader reads, the candump writer writes
// what the reader reads back with its channels, and a row keeps the channel it came on.

#include "document/CandumpLog.h"
#include "document/DocumentFile.h"
#include "document/JournalFileWalk.h"
#include "document/LogFormat.h"
#include "document/TraceFile.h"
#include "document/XmlReceiveList.h"
#include "store/TelegramStore.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/document/LogTestSupport.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

using namespace test;

std::vector<LogRecord> ReadAll(const std::filesystem::path& path, Result& failure)
{
    Result why;
    const LogFormat* format = DetectLogFormat(path, why);
    EXPECT_TRUE(format) << why.Message();
    if (!format)
        return {};
    std::unique_ptr<LogReader> reader = OpenLogReader(*format, path, FixedTimeZone(0), why);
    EXPECT_TRUE(reader) << why.Message();
    if (!reader)
        return {};
    std::vector<LogRecord> records;
    // A small piece, so that reading across the readers' own pieces is exercised too.
    while (reader->Read(records, 7)) {
    }
    failure = reader->Failure();
    return records;
}

std::vector<RxTelegram> TelegramsOf(const std::vector<LogRecord>& records)
{
    std::vector<RxTelegram> telegrams;
    for (const LogRecord& record : records)
        telegrams.push_back(record.telegram);
    return telegrams;
}

class LogFormatTest : public ::testing::Test {
protected:
    std::vector<uint8_t> Trace(uint32_t records)
    {
        std::vector<uint8_t> trace = TraceHeader(1'000'000'000'000);
        for (uint32_t i = 0; i < records; ++i)
            AppendTraceRecord(trace, {i, i % 3 == 0, false, false, 2, 0x100 + i, {uint8_t(i), 2}, std::nullopt});
        AppendTraceRecord(trace, {records, false, false, false, 0, 0, {}, uint8_t{2}});
        return trace;
    }

    StoreFixture fixture;
    TemporaryFolder folder;
};

TEST_F(LogFormatTest, AFilesFormatComesFromItsContentNotItsName)
{
    std::unique_ptr<TelegramStore> store = fixture.MakeStore();
    Add(*store, Telegram(0x123, {1, 2}));
    ASSERT_TRUE(SaveDocumentFile(folder / "saved.log", *store, IdentifierFilterBlock()));
    WriteBytes(folder / "trace.xml", Trace(2));
    std::vector<uint8_t> journal(JournalMagic.begin(), JournalMagic.end());
    journal.resize(16, 0);
    WriteBytes(folder / "journal.cmr", journal);
    WriteText(folder / "capture.cmr", "\n(1700000000.000000) can0 123#11\n");
    WriteText(folder / "damaged.txt", "(1700000000.000000) can0 123#1\n");
    WriteText(folder / "list.trc", "\xEF\xBB\xBF <?xml version=\"1.0\"?><L><ScrollList/><OverwriteList/></L>");
    WriteText(folder / "notes.log", "nothing of the kind\n");
    for (const char* empty : {"empty.log", "empty.ASC", "empty.trc", "empty.blf", "empty.cmr", "empty.txt"})
        WriteText(folder / empty, "");
    std::filesystem::create_directory(folder / "folder.trc");

    const struct {
        const char* file;
        const char* format;  // null: none takes it
        const char* cause;
    } cases[] = {
        {"saved.log", "document", ""},
        {"trace.xml", "trace", ""},
        {"journal.cmr", "receive journal", ""},
        {"capture.cmr", "candump", ""},
        {"damaged.txt", "candump", ""},  // a bad frame is the reader's business
        {"list.trc", "receive list", ""},
        {"notes.log", nullptr, "its content is in no format canrx reads (document, trace, receive journal, BLF, MF4, pcap, pcapng, ASC, TRC, candump, receive list)"},
        // A text log that recorded nothing is empty; any other empty file is damaged.
        {"empty.log", "candump", ""},
        {"empty.ASC", "ASC", ""},
        {"empty.trc", "TRC", ""},
        {"empty.blf", nullptr, "its content is in no format canrx reads"},
        {"empty.cmr", nullptr, "its content is in no format canrx reads"},
        {"empty.txt", nullptr, "its content is in no format canrx reads"},
        {"folder.trc", nullptr, "it is a folder"},
        {"absent.log", nullptr, "No such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Result why;
        const LogFormat* format = DetectLogFormat(folder / c.file, why);
        if (c.format) {
            ASSERT_TRUE(format) << why.Message();
            EXPECT_EQ(format->name, c.format);
            EXPECT_EQ(format->isDocument, std::string_view(c.format) == "document");
        } else {
            EXPECT_FALSE(format);
            EXPECT_NE(why.Message().find((folder / c.file).string()), std::string::npos) << why.Message();
            EXPECT_NE(why.Message().find(c.cause), std::string::npos) << why.Message();
        }
    }
}

TEST_F(LogFormatTest, ReadersThroughTheTableGiveWhatTheFormatsOwnReadersGive)
{
    // Trace: records across many of the table reader's pieces, and a stop at an unknown
    // event kind that keeps what came before.
    std::vector<uint8_t> trace = Trace(300);
    WriteBytes(folder / "t.trc", trace);
    Result failure;
    const std::vector<LogRecord> traceRecords = ReadAll(folder / "t.trc", failure);
    EXPECT_TRUE(failure) << failure.Message();
    EXPECT_EQ(TelegramsOf(traceRecords), ReadTrace(trace, FixedTimeZone(0)).records);
    AppendTraceRecord(trace, {400, false, false, false, 0, 0, {}, uint8_t{9}});
    AppendTraceRecord(trace, {401, false, false, false, 1, 0x100, {1}, std::nullopt});
    WriteBytes(folder / "stops.trc", trace);
    EXPECT_EQ(ReadAll(folder / "stops.trc", failure).size(), 301u);
    EXPECT_NE(failure.Message().find("stops.trc: unknown event kind 9"), std::string::npos) << failure.Message();

    // candump: each interface a channel, numbered as they first appear.
    const std::string log = "(1700000000.000100) can1 100#01\n"
                            "(1700000000.000200) can0 101#R2\n"
                            "(1700000000.000300) can1 18DAF110##1" + std::string(24, 'B') + "\n"
                            "(1700000000.000400) vcan0 20000088#0000040A00000000\n";
    WriteText(folder / "run.log", log);
    const std::vector<LogRecord> candump = ReadAll(folder / "run.log", failure);
    EXPECT_EQ(TelegramsOf(candump), ReadCandump(log).records);
    std::vector<uint16_t> channels;
    for (const LogRecord& record : candump)
        channels.push_back(record.channel);
    EXPECT_EQ(channels, (std::vector<uint16_t>{1, 2, 1, 3}));
    EXPECT_EQ(LogChannels(folder / "run.log", failure), (std::vector<uint16_t>{1, 2, 3}));
    EXPECT_EQ(LogChannels(folder / "t.trc", failure), (std::vector<uint16_t>{0})) << "a trace names no channel";

    // Receive list: the scroll list's entries.
    const std::string xml = R"(<L><ScrollList><E FrameType="Message" RxCount="5" TimeMs="1500"><T Identifier="123" DLC="2" D1="7" D2="8"/></E>
<E FrameType="Error" TimeMs="1600"/></ScrollList><OverwriteList/></L>)";
    WriteText(folder / "list.xml", xml);
    const std::vector<LogRecord> listRecords = ReadAll(folder / "list.xml", failure);
    ASSERT_EQ(listRecords.size(), 2u);
    const std::vector<ListEntry> scroll = ParseXmlReceiveList(xml, FixedTimeZone(0), 0).scroll;
    for (std::size_t i = 0; i < scroll.size(); ++i) {
        uint32_t counter = 0;
        const auto row = BuildEntry(listRecords[i].telegram, listRecords[i].telegram.Kind(), counter, {}, 0);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->time, scroll[i].time);
        EXPECT_EQ(row->kind, scroll[i].kind);
        EXPECT_EQ(row->errorCode, scroll[i].errorCode);
        if (row->kind == EntryKind::Message) {
            EXPECT_EQ(row->identifier, scroll[i].identifier);
            EXPECT_EQ(row->dlc, scroll[i].dlc);
            EXPECT_EQ(row->data, scroll[i].data);
        }
    }
}

// A document read as a log gives its scroll list's telegrams and events, each as it was
// received, channels included; the rows decoding added are not telegrams of their own.
TEST_F(LogFormatTest, ADocumentReadAsALogGivesItsTelegrams)
{
    std::unique_ptr<TelegramStore> store = fixture.MakeStore();
    RxTelegram fd = Telegram(0x18DAF110, std::vector<uint8_t>(64, 0xAB), {7, 1, 2}, RxInfo::Extended | RxInfo::CanFd | RxInfo::BitRateSwitch);
    fd.SetInfo(static_cast<uint16_t>((fd.Info() & ~RxInfo::DlcMask) | 15));
    fd.SetChannel(2);
    const std::vector<RxTelegram> received = {
        Telegram(0x123, {1, 2}, {5, 0, 1}),
        Telegram(0x7FF, {}, {5, 0, 2}, RxInfo::Remote | 4),
        fd,
        EventRecord(EntryKind::Error, {8, 0, 0}, 0x42),
    };
    for (const RxTelegram& record : received)
        Add(*store, record);
    ASSERT_TRUE(SaveDocumentFile(folder / "saved.cmr", *store, IdentifierFilterBlock()));
    Result failure;
    const std::vector<LogRecord> records = ReadAll(folder / "saved.cmr", failure);
    ASSERT_EQ(records.size(), received.size());
    for (std::size_t i = 0; i < received.size(); ++i) {
        SCOPED_TRACE(i);
        RxTelegram expected = received[i];
        expected.SetChannel(0);
        EXPECT_EQ(records[i].telegram, expected);
    }
    EXPECT_EQ(records[2].channel, 0) << "the document file keeps no channel";
}

TEST_F(LogFormatTest, TheCandumpWriterWritesWhatItsReaderReadsBackWithTheChannels)
{
    const std::string log = "(1700000000.000100) can0 100#01\n"
                            "(1700000000.000200) can1 101#R2 T\n"
                            "(1700000000.000300) can1 18DAF110##1" + std::string(24, 'B') + "\n"
                            "(1700000000.000400) can0 20000088#0000040A00000000\n";
    WriteText(folder / "in.log", log);
    Result result;
    const std::vector<LogRecord> records = ReadAll(folder / "in.log", result);
    const LogFormat* format = LogFormatForExtension(folder / "OUT.LOG");
    ASSERT_TRUE(format);
    std::unique_ptr<LogWriter> writer = format->openWriter(folder / "OUT.LOG", result);
    ASSERT_TRUE(writer) << result.Message();
    std::vector<LogRecord> withStart = records;
    withStart.insert(withStart.begin() + 1, {EventRecord(EntryKind::Start), 1});
    ASSERT_TRUE(writer->Write(withStart));
    EXPECT_FALSE(std::filesystem::exists(folder / "OUT.LOG")) << "nothing is final before Finish";
    ASSERT_TRUE(writer->Finish());
    EXPECT_EQ(writer->LeftOutCount(), 1u) << "the controller's start has no candump form";
    EXPECT_EQ(ReadAll(folder / "OUT.LOG", result), records);

    const struct {
        const char* file;
        const char* format;
    } extensions[] = {{"a.log", "candump"}, {"b.CMR", "document"}, {"c.trc", nullptr}, {"d.csv", nullptr},
                      {"e.xml", nullptr},   {"f", nullptr}};
    for (const auto& e : extensions) {
        const LogFormat* found = LogFormatForExtension(e.file);
        EXPECT_EQ(found ? found->name : std::string_view("none"), e.format ? e.format : "none") << e.file;
    }
}

// Every writer of the table keeps every time, in whatever order the records come (the
// ASC and BLF writers gave every record earlier than the first the first one's time), up
// to the last microsecond a time stamp holds (which BLF refused to read back), and the
// flags only logs carry: the error state of a CAN FD frame, a classic length code above 8.
TEST_F(LogFormatTest, WrittenLogsKeepEveryTimeInAnyOrderAndEveryFlag)
{
    const auto at = [](uint64_t micros) {
        return TimeStamp{uint32_t(micros / 1000000), uint16_t(micros % 1000000 / 1000), uint16_t(micros % 1000)};
    };
    std::vector<LogRecord> records = {
        {Telegram(0x123, {1, 2}, at(1'700'000'100'500'001)), 1},
        {Telegram(0x124, {3}, at(1'700'000'000'250'002)), 1},
        {Telegram(0x125, {4}, at(1'700'000'000'250'001), RxInfo::SelfReceived), 1, false},
        {Telegram(0x126, {5, 6, 7, 8, 9, 10, 11, 12}, at(1'700'000'050'000'000), RxInfo::CanFd | RxInfo::BitRateSwitch), 1,
         true},
        {Telegram(0x127, {1, 2, 3, 4, 5, 6, 7, 8}, at(1'600'000'000'000'000)), 1},
        {Telegram(0x7FF, {0xFF}, at(0xFFFFFFFFull * 1'000'000 + 999'999)), 1},
    };
    records[3].telegram.SetInfo(records[3].telegram.Info() | 8);
    records[4].telegram.SetInfo(12);
    for (const LogFormat& format : LogFormats()) {
        if (!format.openWriter || format.isDocument)
            continue;
        const auto path = folder / ("out" + std::string(format.extension));
        Result result;
        std::unique_ptr<LogWriter> writer = format.openWriter(path, result);
        ASSERT_TRUE(writer) << result.Message();
        // In two pieces, so that a writer choosing its start from the first piece meets
        // earlier records after it.
        ASSERT_TRUE(writer->Write(std::span(records).first(2)));
        ASSERT_TRUE(writer->Write(std::span(records).subspan(2)));
        ASSERT_TRUE(writer->Finish());
        const std::vector<LogRecord> back = ReadAll(path, result);
        EXPECT_TRUE(result) << format.name << ": " << result.Message();
        ASSERT_EQ(back.size(), records.size()) << format.name;
        for (std::size_t i = 0; i < records.size(); ++i) {
            // A pcap record has no place for the direction (pcapng keeps it in the packet's flags).
            LogRecord expected = records[i];
            if (format.name == "pcap")
                expected.telegram.SetInfo(expected.telegram.Info() & ~RxInfo::SelfReceived);
            EXPECT_EQ(Told(back[i]) + (back[i].errorState ? " esi" : ""),
                      Told(expected) + (expected.errorState ? " esi" : ""))
                << format.name << " " << i;
        }
    }
}

TEST_F(LogFormatTest, ARowKeepsTheChannelItCameOn)
{
    std::unique_ptr<TelegramStore> store = fixture.MakeStore();
    const struct {
        uint16_t channel;
        uint8_t kept;
    } cases[] = {{0, 0}, {1, 1}, {15, 15}, {16, 0}};
    for (const auto& c : cases) {
        RxTelegram record = Telegram(0x18DAF110, {1, 2, 3}, {100, 0, 0}, RxInfo::Extended);
        record.SetChannel(c.channel);
        EXPECT_EQ(record.Identifier(), 0x18DAF110u) << "the channel leaves the frame alone";
        EXPECT_EQ(record.Info() & RxInfo::DlcMask, 3);
        Add(*store, record);
    }
    const std::vector<ListEntry> rows = ScrollRows(*store);
    ASSERT_EQ(rows.size(), std::size(cases));
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].channel, cases[i].kept) << "channel " << cases[i].channel;
}

} // namespace
} // namespace canrx
