// The tools that help find a signal, in a window linked to the in-test main application:
// changed data bytes light up in the overwrite list (on the light and the dark look) and
// noise stops them, the watch panel follows its signals as telegrams arrive, and Find
// takes a condition on decoded signals; the search by behaviour finds a hidden counter,
// which is then plotted and watched.

#include "controls/NumberEdit.h"
#include "store/TelegramStore.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolFile.h"
#include "tests/ui/DialogTestWindow.h"
#include "tests/ui/PedalSymbols.h"
#include "tests/ui/SignalExportSupport.h"
#include "ui/ExpressionEdit.h"
#include "ui/FindDialog.h"
#include "ui/AddToSymbolFileDialog.h"
#include "ui/BehaviourSearchDialog.h"
#include "ui/ChangeHighlighting.h"
#include "ui/DocumentSettingsDialog.h"
#include "ui/MainWindow.h"
#include "ui/RedecodeRunner.h"
#include "ui/SignalPlot.h"
#include "ui/SignalWatchPanel.h"
#include "ui/SymbolFilePanel.h"
#include "ui/TelegramKeyEditor.h"
#include "ui/TelegramListView.h"
#include "ui/TriggerPage.h"
#include "ui/Themes.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QTreeWidget>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QtCharts/QLineSeries>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <set>

namespace canrx {
namespace {

namespace fs = std::filesystem;
using uitest::Telegram;
using uitest::Wait;

using uitest::Pedal;
using uitest::WritePedalSymbols;

class FindingWindowTest : public uitest::DialogWindowTest {
protected:
    void Open(const fs::path& symbolFolder = {})
    {
        ASSERT_TRUE(LinkedWindow::Open({.section = "Options (finding-test_v1)", .symbolFolder = symbolFolder},
                                       uitest::ControllerAtLinkUp::Started, uitest::LinkUpSettings::Leave));
    }

    // Opens the window on a symbol folder that holds Pedal.symx, once the file is read.
    void OpenWithPedalSymbols()
    {
        const fs::path folder = fs::path(dir.path().toStdString()) / "symbols";
        fs::create_directories(folder);
        WritePedalSymbols(folder / "Pedal.symx");
        Open(folder);
        ASSERT_TRUE(Wait([&] { return !frame->SymbolPanel().Loading(); }));
    }

    void Receive(const std::vector<WireTelegram>& telegrams)
    {
        const uint32_t until = Store().TelegramCounter() + uint32_t(telegrams.size());
        server.SendTelegrams(telegrams);
        ASSERT_TRUE(Wait([&] { return Store().TelegramCounter() == until; }));
        uitest::Turn(3 * MainWindow::RefreshPeriodMs);
    }

    TelegramListView& List() { return frame->CurrentView(); }

    QModelIndex DataCell(const QString& identifier)
    {
        TelegramListModel& list = List().Model();
        int idColumn = -1;
        int dataColumn = -1;
        for (int column = 0; column < list.columnCount(); ++column) {
            if (list.CellColumnOf(column) == CellColumn::IdOrName)
                idColumn = column;
            if (list.CellColumnOf(column) == CellColumn::Data)
                dataColumn = column;
        }
        for (int row = 0; row < list.rowCount(); ++row)
            if (list.index(row, idColumn).data().toString() == identifier)
                return list.index(row, dataColumn);
        return {};
    }

    // The colour of the ground behind data byte `n` of a cell, above its digits.
    QColor ByteGround(const QModelIndex& cell, int n)
    {
        const QImage image = List().viewport()->grab().toImage();
        const QRect rect = List().visualRect(cell);
        const QString text = cell.data().toString();
        const QFontMetricsF metrics(List().font());
        const int margin = List().style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &List()) + 1;
        const qreal x = rect.left() + margin + metrics.horizontalAdvance(text.left(3 * n))
                      + metrics.horizontalAdvance(text.mid(3 * n, 2)) / 2;
        return image.pixelColor(int(x) * image.width() / List().viewport()->width(), (rect.top() + 2) * image.height() / List().viewport()->height());
    }

    QColor Base() { return List().palette().color(QPalette::Base); }
};

TEST_F(FindingWindowTest, AChangedByteIsDrawnLitAndAnUnchangedOneNotOnTheLightAndTheDarkLook)
{
    Open();
    frame->Execute(Command::ModeOverwrite);
    HighlightOptions options = frame->Highlighting().Highlighter().Options();
    options.fadeMs = HighlightOptions::MaxFadeMs;
    frame->Highlighting().SetOptions(options);
    frame->Execute(Command::HighlightChanges);
    ASSERT_TRUE(frame->Action(Command::HighlightChanges)->isChecked());

    for (const uint32_t theme : {ThemedFallbackCode, DarkFallbackCode}) {
        SCOPED_TRACE(theme);
        frame->InstallTheme(theme);
        const uint8_t value = theme == DarkFallbackCode ? 0x20 : 0x10;
        Receive({Telegram(0x123, {1, 2, 3}), Telegram(0x123, {1, value, 3})});
        const QModelIndex cell = DataCell(QStringLiteral("123"));
        ASSERT_TRUE(cell.isValid());
        EXPECT_NE(ByteGround(cell, 1), Base()) << "the changed byte";
        EXPECT_EQ(ByteGround(cell, 0), Base()) << "a byte that kept its value";
        EXPECT_EQ(ByteGround(cell, 2), Base());
        // The palette's text stays readable on the lit ground.
        EXPECT_GE(ContrastRatio(List().palette().color(QPalette::Text), ChangeHighlightColour(List().palette())), 4.5);
    }

    // Off, nothing lights up.
    frame->Execute(Command::HighlightChanges);
    Receive({Telegram(0x123, {1, 0x30, 3})});
    EXPECT_EQ(ByteGround(DataCell(QStringLiteral("123")), 1), Base());
}

TEST_F(FindingWindowTest, ACutDataCellEndsInAnEllipsisAndKeepsItsMarksInsideOnTheLightAndTheDarkLook)
{
    Open();
    frame->Execute(Command::ModeOverwrite);
    HighlightOptions options = frame->Highlighting().Highlighter().Options();
    options.on = true;
    options.bits = true;
    options.fadeMs = HighlightOptions::MaxFadeMs;
    frame->Highlighting().SetOptions(options);
    // Every bit of all 64 bytes changes: far more than the Data column shows.
    const auto fd = [](uint8_t fill) {
        WireTelegram telegram = Telegram(0x500, {}, WireFlags::CanFd | WireFlags::DlcMask);
        telegram.data.fill(fill);
        return telegram;
    };

    for (const uint32_t theme : {ThemedFallbackCode, DarkFallbackCode}) {
        SCOPED_TRACE(theme);
        frame->InstallTheme(theme);
        Receive({fd(0x11), fd(0xEE)});
        const QModelIndex cell = DataCell(QStringLiteral("500"));
        ASSERT_TRUE(cell.isValid());
        const QRect rect = List().visualRect(cell);
        const QFontMetrics metrics(List().font());
        const int margin = List().style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &List()) + 1;
        ASSERT_GT(metrics.horizontalAdvance(cell.data().toString()), rect.width() - 2 * margin) << "the cell is cut";
        const QImage lit = List().viewport()->grab().toImage();
        const auto pixel = [&](const QImage& image, int x, int y) {
            return image.pixelColor(x * image.width() / List().viewport()->width(),
                                    y * image.height() / List().viewport()->height());
        };

        // Behind the ellipsis the cell is bare ground: no half byte runs on to its edge.
        const QString elided = metrics.elidedText(cell.data().toString(), Qt::ElideRight, rect.width() - 2 * margin);
        for (int x = rect.left() + margin + metrics.horizontalAdvance(elided) + 2; x < rect.right() - 1; ++x)
            for (int y = rect.top() + 1; y < rect.bottom(); ++y)
                ASSERT_EQ(pixel(lit, x, y), Base()) << "at " << x << "," << y;

        // Right of the Data cell the row looks as it does with nothing lit.
        frame->Execute(Command::HighlightChanges);
        uitest::Turn(3 * MainWindow::RefreshPeriodMs);
        const QImage plain = List().viewport()->grab().toImage();
        for (int x = rect.right() + 1; x < List().viewport()->width(); ++x)
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                ASSERT_EQ(pixel(lit, x, y), pixel(plain, x, y)) << "at " << x << "," << y;
        frame->Execute(Command::HighlightChanges);
    }
}

TEST_F(FindingWindowTest, BitsMarkedAsNoiseNoLongerLightUp)
{
    Open();
    frame->Execute(Command::ModeOverwrite);
    HighlightOptions options = frame->Highlighting().Highlighter().Options();
    options.on = true;
    options.fadeMs = HighlightOptions::MinFadeMs;
    frame->Highlighting().SetOptions(options);

    // Byte 0 counts up on its own: reset, let it move, and call what moved noise. The
    // light fades on the telegrams' clock.
    const uint64_t start = 1700000000000000ull;
    Receive({Telegram(0x200, {0, 7}, 0, start)});
    frame->Highlighting().Highlighter().ResetMarks();
    Receive({Telegram(0x200, {1, 7}, 0, start + 100000), Telegram(0x200, {2, 7}, 0, start + 200000)});
    List().selectionModel()->setCurrentIndex(DataCell(QStringLiteral("200")),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_TRUE(frame->Highlighting().MarkChangedBitsAsNoise());
    List().selectionModel()->clear();  // a selected row is drawn as selected, not lit
    Receive({Telegram(0x200, {3, 8}, 0, start + 2000000)});
    const QModelIndex cell = DataCell(QStringLiteral("200"));
    EXPECT_EQ(ByteGround(cell, 0), Base()) << "noise";
    EXPECT_NE(ByteGround(cell, 1), Base()) << "the signal looked for";
}

TEST_F(FindingWindowTest, TheWatchPanelFollowsItsSignalLiveAndKeepsItInTheSettings)
{
    auto openDecoding = [&] {
        OpenWithPedalSymbols();
        frame->Execute(Command::SymbolicDecoding);
        ASSERT_TRUE(Wait([&] { return !frame->Redecoding().Busy(); }));
        frame->WatchDock().show();
    };
    openDecoding();
    SignalWatchPanel& watch = frame->Watch();

    // A typed name the symbol files do not know is named, and the list stays as it was.
    watch.NameEdit().setText(QStringLiteral("Presure"));
    QTest::keyClick(&watch.NameEdit(), Qt::Key_Return);
    EXPECT_EQ(watch.List().Count(), 0u);
    EXPECT_TRUE(watch.Message().contains(QStringLiteral("Presure"))) << watch.Message().toStdString();
    EXPECT_EQ(watch.NameEdit().text(), QStringLiteral("Presure")) << "what was typed stays to be corrected";

    watch.NameEdit().setText(QStringLiteral("Brake.Pressure"));
    QTest::keyClick(&watch.NameEdit(), Qt::Key_Return);
    ASSERT_EQ(watch.List().Count(), 1u);
    EXPECT_EQ(watch.Message(), QString());

    Receive({Telegram(Pedal, {10}), Telegram(Pedal, {20}), Telegram(Pedal, {20}), Telegram(Pedal, {5})});
    const WatchTableModel& figures = watch.Model();
    auto cell = [&](int column) { return figures.index(0, column).data().toString().toStdString(); };
    EXPECT_EQ(cell(WatchTableModel::Signal), "Pressure");
    // Every figure with the places the signal's scale has (none here), the unit after a blank.
    EXPECT_EQ(cell(WatchTableModel::Value), "5 bar");
    EXPECT_EQ(cell(WatchTableModel::Minimum), "5");
    EXPECT_EQ(cell(WatchTableModel::Maximum), "20");
    EXPECT_EQ(cell(WatchTableModel::Mean), "14");
    EXPECT_EQ(cell(WatchTableModel::Changes), "2");
    EXPECT_EQ(cell(WatchTableModel::Telegrams), "4");
    EXPECT_FALSE(cell(WatchTableModel::LastChange).empty());

    // Reset starts the figures afresh; what arrives then counts.
    watch.ResetFigures();
    Receive({Telegram(Pedal, {40})});
    EXPECT_EQ(cell(WatchTableModel::Telegrams), "1");
    EXPECT_EQ(cell(WatchTableModel::Minimum), "40");

    // A double click plots the signal.
    emit watch.Table().doubleClicked(figures.index(0, 0));
    ASSERT_NE(frame->Plot(), nullptr);

    // The next window of the same settings watches it again.
    Close();
    openDecoding();
    ASSERT_TRUE(Wait([&] { return frame->Watch().List().Count() == 1; }));
    EXPECT_EQ(frame->Watch().List().Signal(0).name, "Pressure");
}

TEST_F(FindingWindowTest, FindTakesAConditionOnSignalsAndNamesItsFaultWithItsColumn)
{
    OpenWithPedalSymbols();
    Receive({Telegram(Pedal, {10}), Telegram(0x300, {99}), Telegram(Pedal, {20}), Telegram(Pedal, {30})});
    server.SendStatus(false);

    QString fault;
    ASSERT_TRUE(RunModal<FindDialog>(Command::Find, [&](FindDialog& dialog) {
        ASSERT_NE(dialog.Condition(), nullptr);
        // Unknown signal: the dialog stays open and names it with its column.
        dialog.Condition()->Line().setText(QStringLiteral("Pressure > 15 and Presure < 3"));
        dialog.FindNextButton().click();
        EXPECT_TRUE(dialog.isVisible());
        fault = dialog.Condition()->Error();
        EXPECT_EQ(dialog.Condition()->Line().cursorPosition(), 18);
        EXPECT_FALSE(dialog.Editor().isEnabled()) << "the condition stands for the key";
        dialog.Condition()->Line().setText(QStringLiteral("Pressure > 15"));
        dialog.FindNextButton().click();
    }));
    EXPECT_TRUE(fault.contains(QStringLiteral("Presure")) && fault.contains(QStringLiteral("19")))
        << fault.toStdString();
    ListEntry found;
    const QModelIndexList selected = List().selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    ASSERT_TRUE(List().Model().RowEntry(selected.front().row(), found));
    EXPECT_EQ(found.data[0], 20);
    // Find Next goes on with the condition, Find Previous goes back.
    frame->Execute(Command::FindNext);
    ASSERT_TRUE(List().Model().RowEntry(List().selectionModel()->selectedRows().front().row(), found));
    EXPECT_EQ(found.data[0], 30);
    frame->Execute(Command::FindPrevious);
    ASSERT_TRUE(List().Model().RowEntry(List().selectionModel()->selectedRows().front().row(), found));
    EXPECT_EQ(found.data[0], 20);
    EXPECT_TRUE(boxes.ShownMessages().empty());
}

TEST_F(FindingWindowTest, TheSearchByBehaviourFindsAHiddenRisingValueAndKeepsTheListWhenNothingFits)
{
    Open();
    // 0x321 carries a value rising by 5 in bits 16-25 (Intel); 0x100 a byte that toggles.
    const uint64_t start = 1700000000000000ull;
    std::vector<WireTelegram> telegrams;
    for (uint8_t i = 0; i < 40; ++i) {
        const unsigned value = 5u * i;
        telegrams.push_back(Telegram(0x321, {0x11, 0x22, uint8_t(value), uint8_t(value >> 8), 0x33}, 0, start + 50000ull * i));
        telegrams.push_back(Telegram(0x100, {uint8_t(i % 2 ? 0xFF : 0)}, 0, start + 50000ull * i + 1000));
    }
    Receive(telegrams);
    server.SendStatus(false);

    frame->Execute(Command::BehaviourSearch);
    ASSERT_NE(frame->BehaviourSearch(), nullptr);
    BehaviourSearchDialog& dialog = *frame->BehaviourSearch();
    EXPECT_EQ(dialog.Recording().TelegramCount(), 80u);
    dialog.FromEdit().setValue(0.2);
    dialog.ToEdit().setValue(1.8);
    dialog.BehaviourChoice().setCurrentIndex(dialog.BehaviourChoice().findData(int(Behaviour::Increased)));
    ASSERT_TRUE(dialog.Narrow()) << dialog.Status().toStdString();
    // The value never reaches bit 24: the bits that changed are the finding, listed first,
    // and the ranges adding bits that stayed 0 go with it.
    const BitRange hidden{MakeMessageKey(0x321, false), 16, 8, false, false};
    const auto candidates = dialog.Search().Candidates();
    ASSERT_FALSE(candidates.empty());
    EXPECT_EQ(candidates.front().range, hidden) << CandidateText(candidates.front().range);
    EXPECT_GT(candidates.front().equivalents, 0u);
    EXPECT_TRUE(dialog.Status().endsWith(QStringLiteral("after 1 condition"))) << dialog.Status().toStdString();
    EXPECT_FALSE(std::any_of(candidates.begin(), candidates.end(), [](const BehaviourSearch::Candidate& c) {
        return c.range.messageKey == 0x100;
    })) << "a toggling byte never rose steadily";
    EXPECT_GT(dialog.List().topLevelItemCount(), 0);

    // A value that is no number, and a condition no candidate meets: named, list kept.
    const std::size_t kept = dialog.Search().CandidateCount();
    dialog.BehaviourChoice().setCurrentIndex(dialog.BehaviourChoice().findData(int(Behaviour::Equals)));
    dialog.ValueEdit().setText(QStringLiteral("5x"));
    EXPECT_FALSE(dialog.Narrow());
    EXPECT_TRUE(dialog.Status().contains(QStringLiteral("5x"))) << dialog.Status().toStdString();
    dialog.BehaviourChoice().setCurrentIndex(dialog.BehaviourChoice().findData(int(Behaviour::Unchanged)));
    dialog.FromEdit().setValue(0.0);
    dialog.ToEdit().setValue(2.0);
    EXPECT_FALSE(dialog.Narrow());
    EXPECT_FALSE(dialog.Status().isEmpty());
    EXPECT_EQ(dialog.Search().CandidateCount(), kept);
    EXPECT_EQ(dialog.Search().Conditions().size(), 1u);

    // The current candidate goes out as a DBC signal line.
    EXPECT_TRUE(dialog.CurrentDbcLine().startsWith(QStringLiteral(" SG_ "))) << dialog.CurrentDbcLine().toStdString();

    // Start Over: the span is the whole recording again, and with no candidate listed
    // nothing acts on one.
    dialog.FromEdit().setValue(0.5);
    const auto buttons = dialog.findChildren<QPushButton*>();
    const auto restart = std::find_if(buttons.begin(), buttons.end(),
                                      [](QPushButton* b) { return b->text() == QLatin1String("Start &Over"); });
    ASSERT_NE(restart, buttons.end());
    QTest::mouseClick(*restart, Qt::LeftButton);
    EXPECT_EQ(dialog.FromEdit().value(), 0.0);
    EXPECT_EQ(dialog.List().topLevelItemCount(), 0);
    for (QPushButton* button : buttons) {
        if (button->text() == QLatin1String("&Plot") || button->text() == QLatin1String("&Watch")
            || button->text() == QLatin1String("&Copy as DBC Line")) {
            EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
        }
    }

    dialog.close();
}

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
    frame->Execute(Command::BehaviourSearch);
    BehaviourSearchDialog& search = *frame->BehaviourSearch();
    search.FromEdit().setValue(0.2);
    search.ToEdit().setValue(1.8);
    search.BehaviourChoice().setCurrentIndex(search.BehaviourChoice().findData(int(Behaviour::Increased)));
    ASSERT_TRUE(search.Narrow()) << search.Status().toStdString();
    const auto found = search.List().findItems(QStringLiteral("321 16|8@1+"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    search.List().setCurrentItem(found.front());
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
    ASSERT_TRUE(Wait([&] { return !frame->SymbolPanel().Loading(); }));
    frame->Execute(Command::SymbolicDecoding);
    ASSERT_TRUE(Wait([&] { return !frame->Redecoding().Busy(); }));
    uitest::Turn(3 * MainWindow::RefreshPeriodMs);
    const TelegramListModel& list = List().Model();
    const auto shows = [&](const QString& text) {
        for (int row = 0; row < list.rowCount(); ++row)
            for (int column = 0; column < list.columnCount(); ++column)
                if (list.index(row, column).data().toString().contains(text))
                    return true;
        return false;
    };
    EXPECT_TRUE(Wait([&] { return shows(QStringLiteral("Level")); }));
    dialog.close();
    search.close();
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
    frame->Execute(Command::SymbolicDecoding);
    ASSERT_TRUE(Wait([&] { return !frame->Redecoding().Busy(); }));
    const TelegramListModel& list = List().Model();
    EXPECT_TRUE(Wait([&] {
        for (int row = 0; row < list.rowCount(); ++row)
            for (int column = 0; column < list.columnCount(); ++column)
                if (list.index(row, column).data().toString() == QStringLiteral("Msg_321"))
                    return true;
        return false;
    }));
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
    frame->Execute(Command::BehaviourSearch);
    BehaviourSearchDialog& dialog = *frame->BehaviourSearch();
    dialog.FromEdit().setValue(0.2);
    dialog.ToEdit().setValue(1.8);
    dialog.BehaviourChoice().setCurrentIndex(dialog.BehaviourChoice().findData(int(Behaviour::Increased)));
    ASSERT_TRUE(dialog.Narrow()) << dialog.Status().toStdString();
    const auto found = dialog.List().findItems(QStringLiteral("321 0|8@1+"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    dialog.List().setCurrentItem(found.front());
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

TEST_F(FindingWindowTest, TheDisplayFilterTakesAConditionOnSignalsAndKeepsTheLastGoodOneOnAFault)
{
    OpenWithPedalSymbols();
    frame->Execute(Command::SymbolicDecoding);
    ASSERT_TRUE(Wait([&] { return !frame->Redecoding().Busy(); }));
    Receive({Telegram(Pedal, {10}), Telegram(Pedal, {20}), Telegram(Pedal, {30})});
    auto shownPressures = [&] {
        std::set<int> values;
        ListEntry row;
        for (int i = 0; i < List().Model().rowCount(); ++i)
            if (List().Model().RowEntry(i, row) && row.kind == EntryKind::Message && row.identifier == Pedal)
                values.insert(row.data[0]);
        return values;
    };
    ASSERT_EQ(shownPressures(), (std::set<int>{10, 20, 30}));

    ExpressionEdit& entry = frame->DisplayCondition();
    entry.Line().setText(QStringLiteral("Pressure > 15"));
    QTest::keyClick(&entry.Line(), Qt::Key_Return);
    ASSERT_TRUE(Wait([&] { return shownPressures() == std::set<int>{20, 30}; }));

    // A fault is named with its column; the list keeps the condition it had.
    entry.Line().setText(QStringLiteral("Pressure >"));
    QTest::keyClick(&entry.Line(), Qt::Key_Return);
    EXPECT_TRUE(entry.Error().contains(QStringLiteral("column"))) << entry.Error().toStdString();
    uitest::Turn(3 * MainWindow::FilterRebuildDelayMs);
    EXPECT_EQ(shownPressures(), (std::set<int>{20, 30}));

    entry.Line().clear();
    QTest::keyClick(&entry.Line(), Qt::Key_Return);
    ASSERT_TRUE(Wait([&] { return shownPressures() == std::set<int>{10, 20, 30}; }));
}

TEST_F(FindingWindowTest, ATriggerWithASignalConditionFiresInTheWindowAndStopsReceivingAfterItsCount)
{
    OpenWithPedalSymbols();

    DocumentSettingsDialog dialog(frame->DocumentSettings(), DocumentSettingsDialog::Page::Trigger, frame.get());
    dialog.show();
    TriggerPage& page = dialog.TriggerSettingsPage();
    page.EnableTrigger().setChecked(true);
    TelegramKeyEditor& editor = page.Condition();
    editor.KindCombo().setCurrentIndex(editor.KindCombo().findData(int(FindKind::Identifier)));
    editor.IdentifierEdit().setText(QStringLiteral("100"));
    page.AfterEdit().setText(QStringLiteral("1"));
    // A fault is named and nothing is taken over.
    page.SignalCondition().Line().setText(QStringLiteral("Presure > 15"));
    dialog.ApplyButton().click();
    EXPECT_TRUE(page.SignalCondition().Error().contains(QStringLiteral("Presure"))) << page.SignalCondition().Error().toStdString();
    EXPECT_EQ(document->Trigger().enabled, 0u);

    page.SignalCondition().Line().setText(QStringLiteral("Pressure > 15"));
    dialog.ApplyButton().click();
    EXPECT_EQ(page.SignalCondition().Error(), QString());
    EXPECT_EQ(document->Trigger().enabled, 1u);
    // The main application knows no symbol files: it gets the trigger switched off.
    const auto sent = ReceivedTrigger();
    ASSERT_TRUE(sent);
    EXPECT_EQ((*sent)[0], 0);
    dialog.close();

    Receive({Telegram(Pedal, {10}), Telegram(0x300, {99}), Telegram(Pedal, {20}), Telegram(0x300, {1})});
    EXPECT_EQ(Store().TriggerNumber(), 3);
    EXPECT_TRUE(frame->MessagePaneText().startsWith(QStringLiteral("Trigger fired at No. 3"))) << frame->MessagePaneText().toStdString();
    // One telegram after it, reception ends as the main application would have ended it.
    const auto pause = server.ReceiveType(PackageType::ReceivePause);
    ASSERT_TRUE(pause);
    // What still arrives before the main application stopped is not recorded.
    server.SendTelegrams({Telegram(Pedal, {30})});
    uitest::Turn(3 * MainWindow::RefreshPeriodMs);
    EXPECT_EQ(Store().TelegramCounter(), 4u);
    QAction* pauseCommand = frame->Action(Command::PauseReceiving);
    server.SendStatus(true, true);
    ASSERT_TRUE(Wait([&] { return pauseCommand->text() == QStringLiteral("Continue Receiving"); }));
    server.SendStatus(true, false);
    ASSERT_TRUE(Wait([&] { return pauseCommand->text() == QStringLiteral("Stop Receiving"); }));
    Receive({Telegram(Pedal, {40})});
    EXPECT_EQ(Store().TelegramCounter(), 5u) << "received again once the main application stopped and went on";
}

// The rows in memory of a live window: the plotted signal over the span the plot shows.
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

} // namespace
} // namespace canrx
