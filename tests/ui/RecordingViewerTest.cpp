// The viewer shows a log of any size whole: more telegrams than a document keeps are read
// from the file as the list needs them, and the commands reach the file's end.

#include "link/MainAppLink.h"
#include "platform/MessageBoxes.h"
#include "platform/QtPlatform.h"
#include "app/ProgramFolders.h"
#include "document/LogFormat.h"
#include "store/TelegramStore.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolFileKinds.h"
#include "tests/ui/PedalSymbols.h"
#include "tests/ui/WindowTestSupport.h"
#include "ui/Application.h"
#include "ui/BehaviourSearchDialog.h"
#include "ui/ExpressionEdit.h"
#include "ui/FindDialog.h"
#include "ui/GoToDialog.h"
#include "ui/MessagesPanel.h"
#include "tests/ui/SignalExportSupport.h"
#include "ui/SignalExportDialog.h"
#include "ui/SignalWatchPanel.h"
#include "ui/SpanStatisticsDialog.h"
#include "ui/MainWindow.h"
#include "ui/RecordingReader.h"
#include "ui/ShownDocument.h"
#include "ui/TelegramKeyEditor.h"
#include "ui/TelegramListView.h"
#include "controls/NumberEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <set>

namespace canrx {
namespace {

namespace fs = std::filesystem;

using uitest::Pedal;                    // every 100th frame
using uitest::WritePedalSymbols;
using uitest::CsvColumn;
using uitest::CsvLines;
// When count is a multiple of 100, count − 1000 is a pedal slot, so this frame takes the place of
// one pedal telegram.
constexpr uint32_t Once = 0x7AB;        // once, 1,000 frames before the end
// For 1,200,000 frames the last index is 1,199,999, and 0x200 + 1,199,999 % 50 = 0x231 would have
// stood there.
constexpr uint32_t LastFrame = 0x5EE;   // the last frame

// `count` frames 100 µs apart from `startSeconds` on: 50 identifiers in turn, the pedal
// every 100th frame with its number's low byte.
void WriteDrive(const fs::path& path, int count, int startSeconds, bool marks)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    for (int i = 0; i < count; ++i) {
        // Microseconds from the start time: i = 250 from 1700000000 s gives 1700000000.025000.
        const long long micros = (long long)startSeconds * 1000000 + (long long)i * 100;
        uint32_t identifier = 0x200 + uint32_t(i % 50);
        // Every 100th frame is the pedal, whose first byte is i / 100 mod 256. So pedal telegram k
        // carries k % 256.
        if (i % 100 == 0)
            identifier = Pedal;
        if (marks && i == count - 1000)
            identifier = Once;
        if (marks && i == count - 1)
            identifier = LastFrame;
        // A candump line: i = 250 writes "(1700000000.025000) can0 200#0200". The second byte is
        // 0xCA only on the last frame.
        std::fprintf(file, "(%lld.%06lld) can0 %03X#%02X%02X\n", micros / 1000000, micros % 1000000, identifier,
                     unsigned(i / 100 % 256), identifier == LastFrame ? 0xCA : 0x00);
    }
    std::fclose(file);
}

// Each test owns a temporary home, a link that never connects, message boxes that only record, and
// an Application that View creates.
class RecordingViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::UiApp();
        ASSERT_TRUE(home.isValid());
        // Points the program's data folder into the temporary home, so ProgramDataFolder(), where
        // the pedal symbols are written, lies there.
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    }

    fs::path HomeFile(const char* name) const { return fs::path(home.path().toStdString()) / name; }

    // Starts the viewer on the files and waits until it read them.
    void View(const std::vector<fs::path>& files, int expectedRows)
    {
        std::vector<std::string> arguments = {"/LangId=1033"};
        for (const fs::path& file : files)
            arguments.push_back(file.string());
        // Settings go to a file in the temporary home, so no test reads what another wrote.
        application = std::make_unique<Application>(
            link, QSettingsStore::ForFile(home.filePath(QStringLiteral("settings.ini")).toStdString()), &boxes);
        ASSERT_TRUE(application->InitInstance(arguments));
        ASSERT_TRUE(WaitRead(expectedRows));
    }

    bool WaitRead(int expectedRows)
    {
        return uitest::Wait(
            [&] {
                // Done only once the reader has stopped and the model has exactly expectedRows
                // rows. Logs of 1.2 million frames get up to 180 s.
                return !Window().RecordingFiles().Running() && List().model()->rowCount() == expectedRows;
            },
            180000);
    }

    MainWindow& Window() { return *application->Window(); }
    TelegramListView& List() { return Window().CurrentView(); }
    TelegramStore& Store() { return *List().Model().Store(); }

    ListEntry RowAt(int row)
    {
        ListEntry entry;
        EXPECT_TRUE(List().Model().RowEntry(row, entry)) << row;
        return entry;
    }

    int SelectedRow()
    {
        const QModelIndexList rows = List().selectionModel()->selectedRows();
        // Gives -1 when no row or several rows are selected, so a test can tell a missing
        // selection from row 0.
        return rows.size() == 1 ? rows.front().row() : -1;
    }

    // Scans the overwrite list for the identifier's count; 0 when the identifier is not listed.
    uint32_t OverwriteCount(uint32_t identifier)
    {
        ListEntry row;
        for (int i = 0; i < Store().GetOverwriteRowCount(); ++i)
            if (Store().GetOverwriteRow(i, row) && row.identifier == identifier)
                return row.count;
        return 0;
    }

    // Find... for an identifier from the selected row on.
    void FindIdentifier(const QString& identifier)
    {
        bool shown = false;
        // Execute runs the dialog modally and returns only once it closes. A 10 ms timer firing
        // inside the dialog's loop finds it as the active modal widget and fills it in.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<FindDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            // shown records that the dialog appeared at all; it is checked after Execute returns.
            shown = true;
            NumberEdit& edit = dialog->Editor().IdentifierEdit();
            edit.setFocus();
            edit.selectAll();
            QTest::keyClicks(&edit, identifier);
            dialog->FindNextButton().click();
        });
        poll.start();
        Window().Execute(Command::Find);
        EXPECT_TRUE(shown);
    }

    // Go To... with a number or a time; the messages it showed. The dialog stays open on
    // a fault and is closed here then.
    std::vector<std::string> GoTo(GoToDialog::Target target, const QString& entry)
    {
        // Only the messages shown by this Go To are returned.
        const std::size_t before = boxes.ShownMessages().size();
        bool shown = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<GoToDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            shown = true;
            (target == GoToDialog::Target::Time ? dialog->TimeChoice() : dialog->NumberChoice()).setChecked(true);
            dialog->Entry().setText(entry);
            dialog->GoButton().click();
            // A faulty entry leaves the dialog open, so it is rejected here to let Execute return.
            if (dialog->isVisible())
                dialog->reject();
        });
        poll.start();
        Window().Execute(Command::GoTo);
        EXPECT_TRUE(shown);
        std::vector<std::string> messages;
        for (std::size_t i = before; i < boxes.ShownMessages().size(); ++i)
            messages.push_back(boxes.ShownMessages()[i].text);
        return messages;
    }

    void ExportSignals(SignalExportDialog::Signals signalChoice, SignalExportDialog::Span span,
                       SignalExportDialog::Form form, const fs::path& path)
    {
        uitest::ExportSignalsOf(Window(), signalChoice, span, form, path);
    }

    QString TimeText(int row)
    {
        // ListColumn maps the logical Time column to the model's column index.
        const int column = List().Model().ListColumn(int(CellColumn::Time));
        return List().Model().CellString(row, column);
    }

    QTemporaryDir home;
    MainAppLink link;
    RecordingMessageBoxes boxes;
    std::unique_ptr<Application> application;
};

// The same recording as a log of another format the viewer reads in pieces.
fs::path Converted(const fs::path& log, std::string_view formatName)
{
    // Looks the format up by name; when several match, the last one wins.
    const LogFormat* format = nullptr;
    for (const LogFormat& candidate : LogFormats())
        if (candidate.name == formatName)
            format = &candidate;
    EXPECT_NE(format, nullptr) << formatName;
    fs::path path = log;
    path.replace_extension(std::string(format->extension));
    Result result;
    // The source is read in pieces of at most 100,000 records, each written at once. Read
    // returning false marks the last piece, which is still written.
    auto reader = DetectLogFormat(log)->openReader(log, result);
    auto writer = format->openWriter(path, result);
    EXPECT_TRUE(reader && writer) << result.Message();
    std::vector<LogRecord> piece;
    bool more = true;
    while (more) {
        piece.clear();
        more = reader->Read(piece, 100000);
        EXPECT_TRUE(writer->Write(piece));
    }
    EXPECT_TRUE(writer->Finish());
    return path;
}

// The parameter names the log format; "candump" uses the written log unchanged.
class RecordingViewerFormats : public RecordingViewerTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(RecordingViewerFormats, ShowsEveryTelegramOfALogLongerThanTheLimitToItsEnd)
{
    constexpr int Frames = 1'200'000;
    // The log must exceed the store's limit so that the list reads rows from the file.
    static_assert(Frames > int(TelegramStore::MaxTelegramLimit));
    fs::path log = HomeFile("drive.log");
    WriteDrive(log, Frames, 1'700'000'000, true);
    if (GetParam() != "candump")
        log = Converted(log, GetParam());
    WritePedalSymbols(ProgramDataFolder() / "Pedal.symx");
    View({log}, Frames);
    // A shown message means something was left out, so each one fails the test.
    for (const auto& message : boxes.ShownMessages())
        ADD_FAILURE() << "nothing was left out, so nothing is said: " << message.text;

    // Ctrl+End shows the last telegram of the file, and Copy gives it.
    List().setFocus();
    List().selectRow(0);
    // Row Frames − 1 is zero-based, while telegram numbers count from 1.
    QTest::keyClick(&List(), Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(SelectedRow(), Frames - 1);
    EXPECT_EQ(RowAt(Frames - 1).identifier, LastFrame);
    EXPECT_EQ(RowAt(Frames - 1).number, uint32_t(Frames));
    QTest::keyClick(&List(), Qt::Key_C, Qt::ControlModifier);
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(QString::number(Frames) + "\t")) << copied.toStdString();
    EXPECT_TRUE(copied.contains(QStringLiteral("5EE"))) << copied.toStdString();

    // Find from the top reaches the one telegram near the end.
    List().selectRow(0);
    FindIdentifier(QStringLiteral("7AB"));
    // Searching from row 0 must reach row 1,199,000, near the file's end.
    EXPECT_EQ(SelectedRow(), Frames - 1000);
    EXPECT_EQ(RowAt(Frames - 1000).identifier, Once);

    // The overwrite list counted every telegram of the file (the telegram near the end
    // stands where a pedal telegram would, the last where a 0x231 would).
    EXPECT_EQ(OverwriteCount(Pedal), uint32_t(Frames / 100 - 1));
    EXPECT_EQ(OverwriteCount(0x231), uint32_t(Frames / 50 - 1));

    // Decoded, a condition on the pedal's signal lists exactly the pedal's telegrams. The
    // decoded rows are counted from what the pages noted, not by reading the file again.
    Window().Execute(Command::SymbolicDecoding);
    // Turning decoding on must not start reading the file again.
    EXPECT_FALSE(Window().RecordingFiles().Running());
    EXPECT_EQ(Store().PagedRecordCount(), uint64_t(Frames));
    EXPECT_GT(List().model()->rowCount(), Frames) << "decoded rows beside the telegrams";
    auto* condition = Window().findChild<ExpressionEdit*>(QStringLiteral("DisplayCondition"));
    ASSERT_NE(condition, nullptr);
    // Notes the rebuild count so the wait below sees the rebuild the new condition starts.
    const int rebuilds = Window().RebuildCount();
    condition->Line().setText(QStringLiteral("Pressure >= 0"));
    QTest::keyClick(&condition->Line(), Qt::Key_Return);
    ASSERT_TRUE(uitest::Wait([&] { return Window().RebuildCount() > rebuilds; }, 180000));
    // Two refresh periods let the list take over the filtered rows.
    uitest::Turn(2 * MainWindow::RefreshPeriodMs);
    ASSERT_TRUE(Store().IsDisplayFilterInUse());
    EXPECT_EQ(Store().GetItemCount(), List().model()->rowCount());
    EXPECT_GT(List().model()->rowCount(), 0) << Store().FilteredScrollSize() << " of " << Store().ScrollSize();
    std::set<uint32_t> telegrams;
    for (int row = 0; row < List().model()->rowCount(); ++row) {
        const ListEntry entry = RowAt(row);
        ASSERT_EQ(entry.identifier, Pedal) << row;
        telegrams.insert(entry.number);
    }
    // 11,999 pedal telegrams; the last is frame 1,199,900, numbered 1,199,901 = Frames − 99.
    EXPECT_EQ(telegrams.size(), std::size_t(Frames / 100 - 1));
    EXPECT_EQ(*telegrams.rbegin(), uint32_t(Frames - 99)) << "the last pedal telegram is the filter's last";
}

INSTANTIATE_TEST_SUITE_P(Logs, RecordingViewerFormats, ::testing::Values("candump", "BLF", "pcapng", "MF4"));

TEST_F(RecordingViewerTest, TwoFilesAreOneRecordingMergedByTime)
{
    // The second file starts half a second into the first: their telegrams interleave.
    const fs::path first = HomeFile("first.log");
    const fs::path second = HomeFile("second.log");
    WriteDrive(first, 60000, 1'700'000'000, false);
    // Both files start at the same second. The second is shifted by 50 µs below so the two
    // interleave with no shared time.
    WriteDrive(second, 40000, 1'700'000'000, false);
    {
        // Shift the second file by 50 µs so that no two telegrams share a time.
        std::ifstream in(second);
        std::ofstream out(HomeFile("second-shifted.log"));
        std::string line;
        while (std::getline(in, line)) {
            const std::size_t dot = line.find('.');
            // The six digits after the dot are the fraction of a second. Its largest value here is
            // 999,900, and 999,950 stays below a second, so the seconds never need a carry.
            const long long micros = std::stoll(line.substr(dot + 1, 6)) + 50;
            char stamp[32];
            std::snprintf(stamp, sizeof stamp, "%06lld", micros % 1000000);
            // dot + 7 skips the dot and the six fraction digits that were replaced.
            out << line.substr(0, dot + 1) << stamp << line.substr(dot + 7) << '\n';
        }
    }
    View({first, HomeFile("second-shifted.log")}, 100000);
    TelegramStore& store = Store();
    // 60,000 / 100 = 600 pedal telegrams from the first file and 40,000 / 100 = 400 from the
    // second.
    EXPECT_EQ(OverwriteCount(Pedal), 600u + 400u);
    // In time order: the merged list never goes back in time.
    TimeStamp previous{};
    // Samples every 997th row instead of all 100,000 rows.
    for (int row = 0; row < 100000; row += 997) {
        const ListEntry entry = RowAt(row);
        EXPECT_FALSE(entry.time.TotalMicros() < previous.TotalMicros()) << row;
        previous = entry.time;
    }
    // The last row is the first file's last frame at 5.9999 s, later than the second file's last
    // frame at 3.99995 s.
    EXPECT_EQ(RowAt(99999).time.TotalMicros(), 1'700'000'000ull * 1000000 + 59999 * 100);
    // The merged recording is expected to be read in pages.
    EXPECT_TRUE(store.IsPaged());
}

TEST_F(RecordingViewerTest, GoesToATelegramNumberOrTimeOfALogLongerThanTheLimit)
{
    constexpr int Frames = 1'200'000;
    const fs::path log = HomeFile("drive.log");
    WriteDrive(log, Frames, 1'700'000'000, true);
    View({log}, Frames);
    List().setFocus();
    List().selectRow(0);

    // Spaces around the number are accepted; telegram 1,100,000 is row 1,099,999.
    EXPECT_TRUE(GoTo(GoToDialog::Target::Number, QStringLiteral(" 1100000 ")).empty());
    ASSERT_EQ(SelectedRow(), 1'099'999);
    EXPECT_EQ(RowAt(1'099'999).number, 1'100'000u);

    // As the list shows the time, with its date or without.
    const QString shown = TimeText(1'150'000);
    EXPECT_TRUE(GoTo(GoToDialog::Target::Time, shown).empty()) << shown.toStdString();
    EXPECT_EQ(SelectedRow(), 1'150'000);
    List().selectRow(0);
    // The last space-separated part is the time of day without the date.
    const QString timeOfDay = shown.section(QLatin1Char(' '), -1);
    EXPECT_TRUE(GoTo(GoToDialog::Target::Time, timeOfDay).empty()) << timeOfDay.toStdString();
    EXPECT_EQ(SelectedRow(), 1'150'000);
    // With relative times: seconds from the first telegram, 100 µs apart.
    Window().Execute(Command::TimeRelative);
    // At 100 µs per frame, 100 s after the first telegram is frame 1,000,000, which is row
    // 1,000,000.
    EXPECT_TRUE(GoTo(GoToDialog::Target::Time, QStringLiteral("100")).empty());
    EXPECT_EQ(SelectedRow(), 1'000'000);
    // Executing the command a second time switches back to absolute times.
    Window().Execute(Command::TimeRelative);

    // Bad entries are named; the list stays where it was.
    List().selectRow(5);
    struct Case {
        GoToDialog::Target target;
        QString entry;
        const char* named;
    };
    // A number past the end, a word, an impossible time, 31 February, and the shown time moved
    // into 2099 (the shown text must contain 2023 for the replace to change it).
    const Case faults[] = {
        {GoToDialog::Target::Number, "1200001", "There is no telegram 1200001: the list shows the telegrams 1 to 1200000."},
        {GoToDialog::Target::Number, "twelve", "\"twelve\" is not a telegram number."},
        {GoToDialog::Target::Time, "25:61", "\"25:61\" is not a time"},
        {GoToDialog::Target::Time, "31.02.2023 10:00", "holds no date of the form"},
        {GoToDialog::Target::Time, QString(shown).replace("2023", "2099"), "No telegram came at"},
    };
    for (const Case& c : faults) {
        const std::vector<std::string> messages = GoTo(c.target, c.entry);
        ASSERT_EQ(messages.size(), 1u) << c.entry.toStdString();
        EXPECT_NE(messages.front().find(c.named), std::string::npos) << messages.front();
        // After a fault the selection stays on row 5.
        EXPECT_EQ(SelectedRow(), 5) << c.entry.toStdString();
    }
}

TEST_F(RecordingViewerTest, RefreshReadsALogStillBeingWrittenOnToItsNewEnd)
{
    const fs::path log = HomeFile("growing.log");
    WriteDrive(log, 1000, 1'700'000'000, false);
    View({log}, 1000);
    // Refresh is enabled, and Start is disabled so that F5 can only mean refresh.
    QAction& refresh = *Window().Action(Command::RefreshRecording);
    ASSERT_TRUE(refresh.isEnabled());
    ASSERT_FALSE(Window().Action(Command::StartController)->isEnabled()) << "F5 is the refresh's alone";

    List().setFocus();
    QTest::keyClick(&List(), Qt::Key_F5);
    // With the file unchanged, F5 only reports that nothing changed.
    EXPECT_TRUE(Window().MessagePaneText().contains(QStringLiteral("did not change"))) << Window().MessagePaneText().toStdString();

    {
        // Appends 500 frames of 0x123 at 1700000001 s, after the first 1000 frames, which end at
        // 0.0999 s.
        std::ofstream out(log, std::ios::app);
        for (int i = 0; i < 500; ++i)
            out << "(1700000001." << std::setw(6) << std::setfill('0') << i * 100 << ") can0 123#" << std::setw(2)
                << std::hex << (i % 256) << std::dec << '\n';
    }
    QTest::keyClick(&List(), Qt::Key_F5);
    // F5 starts reading at once.
    EXPECT_TRUE(Window().RecordingFiles().Running()) << "read on at once, not at the next look of the follow timer";
    ASSERT_TRUE(WaitRead(1500));
    EXPECT_EQ(RowAt(1499).identifier, 0x123u);
    // The appended last row carries number 1500.
    EXPECT_EQ(RowAt(1499).number, 1500u);
}

// The tools that read the whole recording: the statistics of a span (summed as the
// recording is read, never copied), and the watch panel, which reads it in slices while
// the window answers.
TEST_F(RecordingViewerTest, SpanStatisticsAndTheWatchPanelCoverALogLongerThanTheLimit)
{
    constexpr int Frames = 1'200'000;
    const fs::path log = HomeFile("drive.log");
    WriteDrive(log, Frames, 1'700'000'000, true);
    WritePedalSymbols(ProgramDataFolder() / "Pedal.symx");
    View({log}, Frames);

    List().selectRow(0);
    Window().Execute(Command::SpanStatistics);
    SpanStatisticsDialog* span = Window().SpanStatistics();
    ASSERT_NE(span, nullptr);
    // The statistics of the whole recording are summed as the file is read; up to 60 s are
    // allowed.
    ASSERT_TRUE(uitest::Wait([&] { return !span->Computing(); }, 60000));
    ASSERT_TRUE(span->Statistics());
    const SpanStatistics& figures = *span->Statistics();
    EXPECT_EQ(figures.telegrams, uint64_t(Frames));
    EXPECT_EQ(figures.firstNumber, 1u);
    EXPECT_EQ(figures.lastNumber, uint32_t(Frames));
    // 1,199,999 gaps of 100 µs give 119,999,900 µs.
    EXPECT_EQ(figures.SpanMicros(), uint64_t(Frames - 1) * 100);
    EXPECT_EQ(figures.keys.size(), 53u) << "50 identifiers in turn, the pedal, and the two marks";
    const auto pedal = std::find_if(figures.keys.begin(), figures.keys.end(),
                                    [](const KeyStatistics& key) { return key.key.identifier == Pedal; });
    ASSERT_NE(pedal, figures.keys.end());
    EXPECT_EQ(pedal->count, uint64_t(Frames / 100 - 1));
    // A span within: from a telegram typed in.
    span->Compute(1'000'001, 1'000'100);
    EXPECT_EQ(span->Statistics()->telegrams, 100u);
    span->close();

    SignalWatchPanel& watch = Window().Watch();
    // AddTyped is retried until it succeeds, once the name Pressure can be resolved.
    ASSERT_TRUE(uitest::Wait([&] { return watch.AddTyped(QStringLiteral("Pressure")); }, 20000));
    // Before the dock is shown, the panel is expected to have read only part of the recording.
    EXPECT_LT(watch.List().RowsRead(), Store().ScrollSize()) << "a slice, not the whole recording at once";
    Window().WatchDock().show();
    // Showing the dock lets the panel read on to the recording's end.
    ASSERT_TRUE(uitest::Wait([&] { return watch.List().RowsRead() == Store().ScrollSize(); }, 120000));
    uitest::Turn(2 * MainWindow::RefreshPeriodMs);
    const WatchStatistics& pressure = watch.List().Statistics(0);
    EXPECT_EQ(pressure.telegrams, uint64_t(Frames / 100 - 1));
    // The byte counts k % 256, so it reaches 255.
    EXPECT_EQ(pressure.maximum, 255.0);
    // The last pedal telegram is k = 11,999, and 11,999 % 256 = 223.
    EXPECT_EQ(pressure.current, double((Frames - 100) / 100 % 256)) << "the last pedal telegram's";
}

TEST_F(RecordingViewerTest, ExportsTheWatchedSignalsOfALogLongerThanTheLimit)
{
    constexpr int Frames = 1'200'000;
    const fs::path log = HomeFile("drive.log");
    WriteDrive(log, Frames, 1'700'000'000, true);
    WritePedalSymbols(ProgramDataFolder() / "Pedal.symx");
    View({log}, Frames);
    // Decoded rows repeat their telegram: each telegram still gives one sample.
    Window().Execute(Command::SymbolicDecoding);
    SignalWatchPanel& watch = Window().Watch();
    // AddTyped is retried until it succeeds; the export then takes the watched signal.
    ASSERT_TRUE(uitest::Wait([&] { return watch.AddTyped(QStringLiteral("Pressure")); }, 20000));

    using Dialog = SignalExportDialog;
    const fs::path whole = HomeFile("pedal.csv");
    ExportSignals(Dialog::Signals::Watched, Dialog::Span::Whole, Dialog::Form::Csv, whole);
    for (const auto& message : boxes.ShownMessages())
        ADD_FAILURE() << message.text;
    std::vector<std::string> lines = CsvLines(whole);
    ASSERT_FALSE(lines.empty());
    // The header's second column names the signal with its message and unit.
    EXPECT_EQ(lines[0].substr(lines[0].find(';') + 1), "Brake.Pressure [bar]") << lines[0];
    const std::vector<std::string> pressures = CsvColumn(lines, 1);
    ASSERT_EQ(pressures.size(), std::size_t(Frames / 100 - 1)) << "every pedal telegram to the file's end, once";
    // The pedal's number k is its value's low byte; the frame near the end took one's place.
    std::vector<std::string> expected;
    // k runs from 0 to 11,999 and skips k = 11,990, the slot Once took, which leaves 11,999
    // values.
    for (int k = 0; k < Frames / 100; ++k)
        if (k != (Frames - 1000) / 100)
            expected.push_back(std::to_string(k % 256));
    EXPECT_EQ(pressures, expected);

    // The selected stretch: telegrams 1,000,001 to 1,000,250 hold three pedal telegrams.
    ASSERT_TRUE(Window().SelectTelegrams({1'000'001, 1'000'250}));
    const fs::path selected = HomeFile("selected.csv");
    ExportSignals(Dialog::Signals::Watched, Dialog::Span::Selection, Dialog::Form::Csv, selected);
    lines = CsvLines(selected);
    EXPECT_EQ(CsvColumn(lines, 1), (std::vector<std::string>{"16", "17", "18"})) << "pedal telegrams 10,000 to 10,002";

    // Signal-level MF4.
    const fs::path mf4 = HomeFile("pedal.mf4");
    ExportSignals(Dialog::Signals::Watched, Dialog::Span::Whole, Dialog::Form::Mf4, mf4);
    std::ifstream written(mf4, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>()};
    // The file has to begin with the MDF identification of version 4.10.
    EXPECT_EQ(bytes.substr(0, 12), "MDF     4.10");
    EXPECT_NE(bytes.find("Pressure"), std::string::npos);
    // At least 9 bytes per pedal telegram, so no samples were left out.
    EXPECT_GT(bytes.size(), std::size_t(Frames / 100) * 9) << "a time and a value per pedal telegram";
    EXPECT_TRUE(boxes.ShownMessages().empty());
}

// The behaviour search reads only the spans its conditions name of a recording read from
// its files: what it holds is bounded by them, not by the recording.
TEST_F(RecordingViewerTest, TheBehaviourSearchReadsTheSpansOfALogLongerThanTheLimit)
{
    constexpr int Frames = 1'200'000;
    const fs::path log = HomeFile("drive.log");
    WriteDrive(log, Frames, 1'700'000'000, true);
    View({log}, Frames);
    Window().Execute(Command::BehaviourSearch);
    BehaviourSearchDialog* search = Window().BehaviourSearch();
    ASSERT_NE(search, nullptr);
    // Before narrowing, the search holds no telegrams but already knows 53 identifiers.
    EXPECT_EQ(search->Recording().TelegramCount(), 0u);
    EXPECT_EQ(search->Recording().IdentifierCount(), 53u);
    // The end defaults to the recording's length: 1,199,999 × 100 µs ≈ 119.9999 s.
    EXPECT_NEAR(search->ToEdit().value(), (Frames - 1) * 100e-6, 1e-3);

    // Near the end the pedal's byte counts on every 100th frame.
    search->FromEdit().setValue(119.0);
    // 119.0 s to 119.9 s covers frames 1,190,000 to 1,199,000 inclusive, which is 9001 telegrams.
    search->ToEdit().setValue(119.9);
    ASSERT_TRUE(search->Narrow()) << search->Status().toStdString();
    EXPECT_EQ(search->Recording().TelegramCount(), 9001u) << "the span's telegrams only";
    const std::vector<BehaviourSearch::Candidate> found = search->Search().Candidates();
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](const BehaviourSearch::Candidate& candidate) {
        return candidate.range.messageKey == Pedal && candidate.range.startBit == 0 && candidate.range.length == 8;
    }));
    // A second span early on: both are held, and the pedal's byte still counted.
    search->FromEdit().setValue(1.0);
    // 1.0 s to 1.5 s covers frames 10,000 to 15,000, which is 5001 telegrams. This span is held
    // beside the first.
    search->ToEdit().setValue(1.5);
    ASSERT_TRUE(search->Narrow()) << search->Status().toStdString();
    EXPECT_EQ(search->Recording().TelegramCount(), 9001u + 5001u);
    search->close();
}

// The Messages view reads a recording of any size in slices while the window answers.
TEST_F(RecordingViewerTest, TheMessagesViewReadsALogLongerThanTheLimitToItsEnd)
{
    constexpr int Frames = 1'200'000;
    const fs::path log = HomeFile("obd.log");
    {
        // An OBD-II request and its answer every 1,000 frames, other traffic between.
        std::ofstream out(log);
        char line[96];
        for (int i = 0; i < Frames; ++i) {
            const long long micros = 1'700'000'000LL * 1'000'000 + i * 100LL;
            const int step = i % 1000;
            // Step 0 of each thousand frames is the request on 7DF, step 1 the answer on 7E8, and
            // every other frame is 231.
            const char* frame = step == 0 ? "7DF#02010CAAAAAAAAAA" : step == 1 ? "7E8#04410C1AF8AAAAAA" : "231#00";
            std::snprintf(line, sizeof line, "(%lld.%06lld) can0 %s\n", micros / 1'000'000, micros % 1'000'000, frame);
            out << line;
        }
    }
    View({log}, Frames);
    MessagesPanel& messages = Window().Messages();
    Window().ShowMessagesView(true);
    // Right after the view opens, only part of the recording has been read, and a reading note is
    // shown.
    EXPECT_LT(messages.Log().RowsRead(), Store().ScrollSize()) << "a slice, not the whole recording at once";
    EXPECT_TRUE(messages.ReadingNote().startsWith(QStringLiteral("Reading the recording:")))
        << messages.ReadingNote().toStdString();
    ASSERT_TRUE(uitest::Wait([&] { return messages.Log().RowsRead() == Store().ScrollSize(); }, 120000));
    uitest::Turn(2 * MainWindow::RefreshPeriodMs);
    // The note goes once the whole recording has been read.
    EXPECT_TRUE(messages.ReadingNote().isEmpty());
    const MessageLog& read = messages.Log();
    // Two messages per 1000 frames give 2400 entries.
    ASSERT_EQ(read.End() - read.Begin(), uint64_t(2 * Frames / 1000));
    // The last answer is frame 1,199,001, numbered 1,199,002.
    EXPECT_EQ(read.At(read.End() - 1).frames, std::vector<uint32_t>{uint32_t(Frames - 1000 + 2)})
        << "the last answer, numbered from 1";
}

} // namespace
} // namespace canrx
