#pragma once
// The receive window's test fixture as users run it: real widgets on the offscreen
// platform, a real TCP link to an in-test main application, settings in a temporary file,
// and both lists' models under the model tester.

#include "platform/StringTable.h"
#include "document/Archive.h"
#include "document/Document.h"
#include "document/ReceiveJournal.h"
#include "document/TraceFile.h"
#include "platform/MessageBoxes.h"
#include "store/TelegramStore.h"
#include "symbols/SymbolDatabase.h"
#include "tests/ui/LinkedWindow.h"
#include "tests/ui/ModelTesterFindings.h"
#include "ui/ClipboardBlock.h"
#include "ui/ColumnLayout.h"
#include "ui/MainWindow.h"
#include "ui/RecentFiles.h"
#include "ui/TelegramListView.h"
#include "ui/WindowDocument.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <QDir>
#include <QHeaderView>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

namespace canrx::windowtest {

using uitest::Telegram;
using uitest::TestStation;
using uitest::Wait;

constexpr const char* Section = "Options (ui-test_v1)";

inline std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class WindowTest : public ::testing::Test, protected uitest::LinkedWindow {
protected:
    void TearDown() override
    {
        Close();
        EXPECT_EQ(modelFindings.Text(), "");
    }

    // Opens the window on a link to the in-test main application; the controller runs.
    void Open(std::string versionGuid = InterfaceVersionGuid, uint16_t port = 0, bool expectLink = true)
    {
        Show({.section = Section, .debugMode = true, .journalFolder = journalFolder, .versionGuid = versionGuid,
              .port = port});
        testers.clear();
        for (int page = 0; page < 2; ++page)
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                &frame->View(page).Model(), QAbstractItemModelTester::FailureReportingMode::Warning));
        StartLink();
        if (!expectLink)
            return;
        ASSERT_TRUE(Connect(uitest::ControllerAtLinkUp::Started, uitest::LinkUpSettings::Leave));
    }

    void Close()
    {
        testers.clear();
        LinkedWindow::Close();
    }

    TelegramListModel& ListModel() { return frame->CurrentView().Model(); }

    // Cell text by the store's logical column of the current mode.
    QString Cell(int row, CellColumn column)
    {
        TelegramListModel& list = ListModel();
        for (int c = 0; c < list.columnCount(); ++c)
            if (list.CellColumnOf(c) == column)
                return list.index(row, c).data().toString();
        return QStringLiteral("<absent>");
    }

    bool WaitRows(int rows, int timeoutMs = 3000)
    {
        return Wait([&] { return ListModel().rowCount() == rows; }, timeoutMs);
    }

    // Drops a file on the window, as the file manager does.
    void Drop(const QString& path)
    {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame.get(), &enter);
        QApplication::sendEvent(frame.get(), &drop);
    }

    // Runs the command, cancels the file dialog it opens and returns the file the dialog
    // proposed; nothing when no dialog came.
    static std::optional<QString> CancelFileDialogOf(const std::function<void()>& command)
    {
        std::optional<QString> proposed;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                proposed = dialog->selectedFiles().value(0);
                dialog->reject();
            }
        });
        poll.start();
        command();
        return proposed;
    }

    static void AnswerFileDialogOf(const QString& path, const std::function<void()>& command,
                                   const QString& filterStart = {})
    {
        uitest::AnswerFileDialogOf(path, command, filterStart);
    }

    std::filesystem::path journalFolder;  // empty: the window keeps no journal
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    uitest::ModelTesterFindings modelFindings;
};

} // namespace canrx::windowtest
