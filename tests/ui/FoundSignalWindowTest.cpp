// What is done with a signal once it is found: a behaviour-search candidate, a watched
// bit range or the bits chosen on an overwrite row become a signal of a DBC file, a
// skeleton DBC comes from the recording, a candidate is plotted and watched, and plotted
// signals are exported.

#include "tests/ui/FindingWindowFixture.h"
#include "tests/ui/SignalExportSupport.h"
#include "symbols/DbcBitGrid.h"
#include "ui/AddToSymbolFileDialog.h"
#include "ui/DbcBitGridView.h"
#include "ui/RowBitChooser.h"

#include <QLabel>

namespace canrx::findingtest {
namespace {

TEST_F(FindingWindowTest, ABehaviourCandidateAddedToADbcFileDecodesInTheListAndAnOverlapIsRefused)
{
    const fs::path folder = fs::path(dir.path().toStdString()) / "symbols";
    fs::create_directories(folder);
    const std::string body = "VERSION \"\"\n\nBU_: Gateway\n\nBO_ 256 Doors: 1 Gateway\n"
                             " SG_ Open : 0|1@1+ (1,0) [0|1] \"\" Gateway\n\nCM_ BO_ 256 \"kept as written\";\n";
    std::ofstream(folder / "Body.dbc", std::ios::binary) << body;
    Open(folder);
    ASSERT_TRUE(Wait([&] { return !frame->SymbolPanel().Loading(); }));
    const uint64_t start = 1700000000000000ull;
    std::vector<WireTelegram> telegrams;
    for (uint8_t i = 0; i < 40; ++i)
        telegrams.push_back(Telegram(0x321, {0x11, 0x22, uint8_t(5 * i), 0, 0x33}, 0, start + 50000ull * i));
    Receive(telegrams);
    server.SendStatus(false);
    ASSERT_NO_FATAL_FAILURE(SelectIncreasingCandidate(QStringLiteral("321 16|8@1+")));
    BehaviourSearchDialog& search = *frame->BehaviourSearch();
    const auto buttons = search.findChildren<QPushButton*>();
    const auto add = std::find_if(buttons.begin(), buttons.end(),
                                  [](QPushButton* b) { return b->text() == QLatin1String("Add to Symbol &File..."); });
    ASSERT_NE(add, buttons.end());
    QTest::mouseClick(*add, Qt::LeftButton);
    ASSERT_NE(frame->AddToSymbolFile(), nullptr);
    AddToSymbolFileDialog& dialog = *frame->AddToSymbolFile();
    EXPECT_EQ(dialog.FileChoice().currentText(), QStringLiteral("Body.dbc"));
    EXPECT_EQ(dialog.Maximum().text(), QStringLiteral("255"));

    // Named, scaled and saved: the message is created, the rest of the file stays as it was.
    dialog.SignalName().setText(QStringLiteral("Level"));
    dialog.Factor().setText(QStringLiteral("0.5"));
    dialog.Unit().setText(QStringLiteral("%"));
    ASSERT_TRUE(dialog.Save()) << dialog.Status().toStdString();
    std::ifstream in(folder / "Body.dbc", std::ios::binary);
    const std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(saved.substr(0, body.find("\nCM_")), body.substr(0, body.find("\nCM_")));
    EXPECT_NE(saved.find("BO_ 801 Found_321: 8 Vector__XXX\n SG_ Level : 16|8@1+ (0.5,0) [0|255] \"%\" Vector__XXX\n"),
              std::string::npos) << saved;
    EXPECT_NE(saved.find("CM_ BO_ 256 \"kept as written\";"), std::string::npos) << saved;

    // A second signal on the same bits is refused with the reason, and the file stays.
    dialog.SignalName().setText(QStringLiteral("Again"));
    EXPECT_FALSE(dialog.Save());
    EXPECT_TRUE(dialog.Status().contains(QStringLiteral("overlaps signal Level"))) << dialog.Status().toStdString();

    // The file decodes at once in the list.
    ASSERT_NO_FATAL_FAILURE(DecodeWithSymbolFiles());
    uitest::Turn(3 * MainWindow::RefreshPeriodMs);
    const auto shows = [&](const QString& text) { return ListShows(text); };
    EXPECT_TRUE(Wait([&] { return shows(QStringLiteral("Level")); }));
    dialog.close();
    search.close();
}

TEST_F(FindingWindowTest, BitsChosenOnAnOverwriteRowGoToASymbolFileWithTheValuesTheyTook)
{
    const fs::path folder = fs::path(dir.path().toStdString()) / "symbols";
    fs::create_directories(folder);
    // The file that decodes lacks 0x200; another places a signal on its byte 2.
    const auto write = [&](const char* name, const char* message) {
        std::ofstream(folder / name, std::ios::binary) << "VERSION \"\"\n\nBU_:\n\n" << message;
    };
    write("Body.dbc", "BO_ 256 Doors: 1 Vector__XXX\n SG_ Open : 0|1@1+ (1,0) [0|1] \"\" Vector__XXX\n");
    write("Wipers.dbc", "BO_ 512 Wipers: 3 Vector__XXX\n SG_ Mode : 16|8@1+ (1,0) [0|255] \"\" Vector__XXX\n");
    Open(folder);
    ASSERT_TRUE(Wait([&] { return !frame->SymbolPanel().Loading(); }));
    frame->Execute(Command::ModeOverwrite);
    HighlightOptions options = frame->Highlighting().Highlighter().Options();
    options.on = true;
    frame->Highlighting().SetOptions(options);
    const uint64_t start = 1700000000000000ull;
    Receive({Telegram(0x200, {0, 0x40, 7}, 0, start), Telegram(0x300, {1}, 0, start)});
    frame->Highlighting().Highlighter().ResetMarks();
    // Bits 2 to 5 of byte 1 move (4 bits: 1, 15, 2); bit 6 stays set and is no part of it.
    Receive({Telegram(0x200, {0, 0x44, 7}, 0, start + 100000), Telegram(0x200, {0, 0x7C, 7}, 0, start + 200000),
             Telegram(0x200, {0, 0x48, 7}, 0, start + 300000), Telegram(0x300, {1}, 0, start + 300000)});
    const auto select = [&](const QString& identifier) {
        List().selectionModel()->setCurrentIndex(DataCell(identifier),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    // Nothing of 0x300 changed: the grid opens with nothing chosen, and nothing is saved.
    select(QStringLiteral("300"));
    ASSERT_TRUE(frame->AddRowBitsToSymbolFile());
    ASSERT_NE(frame->AddToSymbolFile(), nullptr);
    EXPECT_FALSE(frame->AddToSymbolFile()->SaveButton().isEnabled());
    EXPECT_FALSE(frame->AddToSymbolFile()->Save());
    EXPECT_EQ(frame->AddToSymbolFile()->BitChooser()->Grid().Bits().size(), 8u);

    select(QStringLiteral("200"));
    ASSERT_TRUE(frame->AddRowBitsToSymbolFile());
    AddToSymbolFileDialog& dialog = *frame->AddToSymbolFile();
    RowBitChooser& chooser = *dialog.BitChooser();
    DbcBitGridView& grid = chooser.Grid();
    EXPECT_TRUE(dialog.SaveButton().isEnabled());
    EXPECT_EQ(dialog.FileChoice().currentText(), QStringLiteral("Body.dbc"));
    // The changed bits come chosen; the row before the reset showed 0 in them: the range
    // is what the list holds.
    EXPECT_EQ(dialog.Bits().text(), QStringLiteral("10|4@1+"));
    EXPECT_EQ(dialog.Minimum().text(), QStringLiteral("0"));
    EXPECT_EQ(dialog.Maximum().text(), QStringLiteral("15"));
    for (unsigned bit = 8; bit < 16; ++bit)
        EXPECT_EQ(grid.Bits()[bit].changed, bit >= 10 && bit <= 13) << bit;
    EXPECT_EQ(grid.Bits()[16].use, dbc::BitUse::Free);
    dialog.FileChoice().setCurrentText(QStringLiteral("Wipers.dbc"));
    EXPECT_EQ(grid.Bits()[16].use, dbc::BitUse::Other);

    const auto drag = [&](unsigned from, unsigned to) {
        QTest::mousePress(&grid, Qt::LeftButton, {}, grid.CellRect(from).center());
        QTest::mouseMove(&grid, grid.CellRect(to).center());
        QTest::mouseRelease(&grid, Qt::LeftButton, {}, grid.CellRect(to).center());
    };
    // Into the file's signal: named under the grid and refused.
    drag(10, 17);
    EXPECT_EQ(grid.Bits()[16].use, dbc::BitUse::Overlap);
    EXPECT_TRUE(chooser.Problem().contains(QStringLiteral("overlaps signal Mode"))) << chooser.Problem().toStdString();
    EXPECT_FALSE(dialog.Save());
    EXPECT_TRUE(dialog.Status().contains(QStringLiteral("overlaps signal Mode"))) << dialog.Status().toStdString();

    // Bits 2 to 6 of byte 1, dragged from the top: 16, 17, 31, 18 over the list.
    drag(14, 10);
    EXPECT_EQ(dialog.Bits().text(), QStringLiteral("10|5@1+"));
    EXPECT_EQ(dialog.Minimum().text(), QStringLiteral("16"));
    EXPECT_EQ(dialog.Maximum().text(), QStringLiteral("31"));
    EXPECT_TRUE(chooser.Problem().isEmpty()) << chooser.Problem().toStdString();
    chooser.ByteOrder().setCurrentIndex(1);  // the same bits, numbered from the most significant
    EXPECT_EQ(dialog.Bits().text(), QStringLiteral("14|5@0+"));
    EXPECT_EQ(dialog.Maximum().text(), QStringLiteral("31"));
    chooser.ByteOrder().setCurrentIndex(0);

    // Into a new file: the message is created and the list decodes the signal.
    dialog.FileChoice().setEditText(QStringLiteral("Sweep.dbc"));
    EXPECT_EQ(grid.Bits()[16].use, dbc::BitUse::Free);
    dialog.SignalName().setText(QStringLiteral("Sweep"));
    ASSERT_TRUE(dialog.Save()) << dialog.Status().toStdString();
    std::ifstream in(folder / "Sweep.dbc", std::ios::binary);
    const std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(saved.find("BO_ 512 Found_200: 8 Vector__XXX\n SG_ Sweep : 10|5@1+ (1,0) [16|31] \"\" Vector__XXX"),
              std::string::npos) << saved;
    dialog.close();
    ASSERT_NO_FATAL_FAILURE(DecodeWithSymbolFiles());
    EXPECT_TRUE(Wait([&] { return ListShows(QStringLiteral("Sweep")); }));
}

TEST_F(FindingWindowTest, ANewSymbolFileFromTheRecordingHasAMessagePerIdentifierWithItsCycleTimeAndDecodes)
{
    const fs::path folder = fs::path(dir.path().toStdString()) / "symbols";
    fs::create_directories(folder);
    Open(folder);
    ASSERT_TRUE(Wait([&] { return !frame->SymbolPanel().Loading(); }));
    const uint64_t start = 1700000000000000ull;
    std::vector<WireTelegram> telegrams;
    for (uint8_t i = 0; i < 10; ++i) {
        telegrams.push_back(Telegram(0x321, {i, 0, 0, 0, 0}, 0, start + 50000ull * i));
        telegrams.push_back(Telegram(0x18FEF100 | WireExtendedBit, {i, 1, 2, 3, 4, 5, 6, 7}, 0, start + 100000ull * i + 7));
    }
    Receive(telegrams);
    ASSERT_TRUE(frame->NewSymbolFileFromRecording(folder / "Recording.dbc"));
    std::ifstream in(folder / "Recording.dbc", std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const char* line : {"BO_ 801 Msg_321: 5 Vector__XXX\n", "BO_ 2566844672 Msg_18FEF100: 8 Vector__XXX\n",
                             "BA_ \"GenMsgCycleTime\" BO_ 801 50;\n", "BA_ \"GenMsgCycleTime\" BO_ 2566844672 100;\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line << written;

    ASSERT_TRUE(Wait([&] { return !frame->SymbolPanel().Loading(); }));
    EXPECT_EQ(frame->SymbolPanel().SelectedFile(), "Recording.dbc");
    ASSERT_NO_FATAL_FAILURE(DecodeWithSymbolFiles());
    EXPECT_TRUE(Wait([&] { return ListShows(QStringLiteral("Msg_321"), true); }));
}

TEST_F(FindingWindowTest, ABehaviourCandidatePlottedAndWatchedShowsItsValuesAsWholeNumbers)
{
    Open();
    // 0x321 counts up by 6 or so in its one byte, every 50 ms, through all its bits.
    const uint64_t start = 1700000000000000ull;
    std::vector<WireTelegram> telegrams;
    const auto count = [](std::size_t i) { return 6 * i + i % 2; };
    for (uint8_t i = 0; i < 40; ++i)
        telegrams.push_back(Telegram(0x321, {uint8_t(count(i))}, 0, start + 50000ull * i));
    Receive(telegrams);
    server.SendStatus(false);
    ASSERT_NO_FATAL_FAILURE(SelectIncreasingCandidate(QStringLiteral("321 0|8@1+")));
    BehaviourSearchDialog& dialog = *frame->BehaviourSearch();
    for (const char* text : {"&Plot", "&Watch"}) {
        const auto buttons = dialog.findChildren<QPushButton*>();
        const auto button = std::find_if(buttons.begin(), buttons.end(),
                                         [&](QPushButton* b) { return b->text() == QLatin1String(text); });
        ASSERT_NE(button, buttons.end()) << text;
        QTest::mouseClick(*button, Qt::LeftButton);
    }
    dialog.close();

    const std::string name = "0x321 0|8@1+";
    ASSERT_NE(frame->Plot(), nullptr);
    ASSERT_EQ(frame->Plot()->SignalCount(), 1u);
    EXPECT_EQ(frame->Plot()->Series(0).name().toStdString(), name);
    const SignalSamples& samples = frame->Plot()->Sampler().Samples(0);
    ASSERT_EQ(samples.Size(), 40u);
    for (std::size_t i = 0; i < samples.Size(); ++i)
        EXPECT_EQ(samples.Values()[i], double(count(i)));
    const WatchTableModel& figures = frame->Watch().Model();
    auto cell = [&](int column) { return figures.index(0, column).data().toString().toStdString(); };
    ASSERT_EQ(frame->Watch().List().Count(), 1u);
    EXPECT_EQ(cell(WatchTableModel::Signal), name);
    EXPECT_EQ(cell(WatchTableModel::Value), "235");
    EXPECT_EQ(cell(WatchTableModel::Minimum), "0");
    EXPECT_EQ(cell(WatchTableModel::Changes), "39");

    // Added to a symbol file from the watch panel, its range is the one it showed.
    frame->Watch().Table().setCurrentIndex(figures.index(0, 0));
    ASSERT_TRUE(frame->Watch().AddCurrentToSymbolFile());
    ASSERT_NE(frame->AddToSymbolFile(), nullptr);
    EXPECT_EQ(frame->AddToSymbolFile()->Minimum().text(), QStringLiteral("0"));
    EXPECT_EQ(frame->AddToSymbolFile()->Maximum().text(), QStringLiteral("235"));
    frame->AddToSymbolFile()->close();

    // Kept with the watched signals, it is watched again in the next window, without symbol files.
    Close();
    Open();
    ASSERT_EQ(frame->Watch().List().Count(), 1u);
    EXPECT_EQ(frame->Watch().List().Signal(0).name, name);
}

TEST_F(FindingWindowTest, ThePlottedSignalIsExportedOverTheSpanThePlotShows)
{
    OpenWithPedalSymbols();
    // The pedal at 0, 1, 2, 3 and 4 s of the first second, pressing 10 to 50 bar.
    const uint64_t start = 1700000000000000ull;
    std::vector<WireTelegram> telegrams;
    for (uint8_t i = 0; i < 5; ++i)
        telegrams.push_back(Telegram(Pedal, {uint8_t(10 * (i + 1))}, 0, start + 1000000ull * i));
    Receive(telegrams);
    server.SendStatus(false);
    const std::optional<PlottedSignal> pressure = FindSignalByName(frame->Document()->SymbolFiles(), "Pressure");
    ASSERT_TRUE(pressure);
    frame->PlotSignals({*pressure});
    SignalPlot* plot = frame->Plot();
    ASSERT_NE(plot, nullptr);
    ASSERT_TRUE(Wait([&] { return plot->SignalCount() == 1 && plot->Sampler().Samples(0).Size() == 5; }));
    plot->SetFollowing(false);
    plot->SetTimeRange(0.5, 3.5);

    const fs::path path = fs::path(dir.path().toStdString()) / "shown.csv";
    uitest::ExportSignalsOf(*frame, SignalExportDialog::Signals::Plotted, SignalExportDialog::Span::Plot,
                            SignalExportDialog::Form::Csv, path);
    for (const auto& shown : boxes.ShownMessages())
        ADD_FAILURE() << shown.text;
    const std::vector<std::string> lines = uitest::CsvLines(path);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].substr(lines[0].find(';') + 1), "Brake.Pressure [bar]");
    EXPECT_EQ(uitest::CsvColumn(lines, 1), (std::vector<std::string>{"20", "30", "40"}));
}


// The plot comes back with the signals it showed at the next start, once the symbol files
// are read; a plot closed before the window was comes back closed.
TEST_F(FindingWindowTest, ThePlotComesBackWithItsSignalsAtTheNextStart)
{
    OpenWithPedalSymbols();
    const std::optional<PlottedSignal> pressure = FindSignalByName(frame->Document()->SymbolFiles(), "Pressure");
    ASSERT_TRUE(pressure);
    frame->PlotSignals({*pressure});
    const fs::path folder = fs::path(dir.path().toStdString()) / "symbols";
    const auto restart = [&] {
        Close();
        Show({.section = "Options (finding-test_v1)", .symbolFolder = folder});
        ASSERT_TRUE(Wait([&] { return !frame->SymbolPanel().Loading() && frame->Document()->SymbolFiles().HasMessages(); }));
        uitest::Turn(MainWindow::RefreshPeriodMs);
    };
    restart();
    ASSERT_NE(frame->Plot(), nullptr);
    ASSERT_EQ(frame->Plot()->SignalCount(), 1u);
    EXPECT_EQ(frame->Plot()->Sampler().Signal(0).name, "Pressure");

    frame->Plot()->parentWidget()->close();
    restart();
    EXPECT_EQ(frame->Plot(), nullptr);
}

} // namespace
} // namespace canrx::findingtest
