#pragma once
// A window linked to the in-test main application, as the tests of the tools that find a
// signal and of what is done with a found one use it: the pedal's symbol file in the
// symbol folder, telegrams received, cells of the lists and their colours.

#include "controls/NumberEdit.h"
#include "store/TelegramStore.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolFile.h"
#include "tests/ui/DialogTestWindow.h"
#include "tests/ui/PedalSymbols.h"
#include "ui/ExpressionEdit.h"
#include "ui/FindDialog.h"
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

namespace canrx::findingtest {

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

    // Whether a cell of the list shows `text` (is `text`, with `whole`).
    bool ListShows(const QString& text, bool whole = false)
    {
        const TelegramListModel& list = List().Model();
        for (int row = 0; row < list.rowCount(); ++row)
            for (int column = 0; column < list.columnCount(); ++column) {
                const QString cell = list.index(row, column).data().toString();
                if (whole ? cell == text : cell.contains(text))
                    return true;
            }
        return false;
    }

    // Decoding turned on once the symbol files are read, the list decoded afresh.
    void DecodeWithSymbolFiles()
    {
        ASSERT_TRUE(Wait([&] { return !frame->SymbolPanel().Loading(); }));
        frame->Execute(Command::SymbolicDecoding);
        ASSERT_TRUE(Wait([&] { return !frame->Redecoding().Busy(); }));
    }

    // The behaviour search for values that increased from 0.2 s to 1.8 s, `candidate`
    // selected in its list.
    void SelectIncreasingCandidate(const QString& candidate)
    {
        frame->Execute(Command::BehaviourSearch);
        BehaviourSearchDialog& search = *frame->BehaviourSearch();
        search.FromEdit().setValue(0.2);
        search.ToEdit().setValue(1.8);
        search.BehaviourChoice().setCurrentIndex(search.BehaviourChoice().findData(int(Behaviour::Increased)));
        ASSERT_TRUE(search.Narrow()) << search.Status().toStdString();
        const auto found = search.List().findItems(candidate, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        search.List().setCurrentItem(found.front());
    }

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

} // namespace canrx::findingtest
