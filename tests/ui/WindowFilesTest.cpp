// The receive window's files as users meet them: imports that open untitled, the save that
// asks where, titles and message captions, recent files, earlier versions, and files
// dropped on the window.

#include "tests/ui/WindowFixture.h"
#include "ui/ImportWarningsNote.h"
#include "ui/LogChannelDialog.h"

#include <QDir>
#include <QComboBox>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>

namespace canrx {
namespace {

using namespace windowtest;
using uitest::Telegram;
using uitest::TestStation;
using uitest::Wait;

TEST_F(WindowTest, TraceImportTakesTheReceiveQueueUnderItsProgressWindow)
{
    Open();
    std::vector<uint8_t> trace = TraceHeader(1'000'000'000'000);
    // The progress window must be open as soon as Import returns, while the 250 records still wait
    // in the queue, and closed once all are rows.
    for (uint32_t i = 0; i < 250; ++i)
        AppendTraceRecord(trace, {.offsetMs = i, .dlc = 1, .identifier = 0x300, .data = {uint8_t(i)}});
    const std::string path = QDir::temp().filePath("canrx-window-import.trc").toStdString();
    // The stream is a temporary, so it is flushed and closed before Import reads the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(trace.data()), long(trace.size()));
    frame->Import(path);
    EXPECT_TRUE(frame->LoadProgressOpen()) << "opened before the queue is drained";
    ASSERT_TRUE(WaitRows(250));
    EXPECT_FALSE(frame->LoadProgressOpen()) << "closed when the queue is empty";
    std::remove(path.c_str());
}

// A log opened over a saved recording is a new recording: Save asks where, proposing the
// log's name, and the saved file stays as it was.
TEST_F(WindowTest, SaveAfterOpeningALogAsksWhereAndLeavesTheSavedRecordingAlone)
{
    Open();
    server.SendTelegrams({Telegram(0x100, {1}), Telegram(0x101, {2})});
    ASSERT_TRUE(WaitRows(2));
    const std::string saved = dir.filePath(QStringLiteral("journal.cmr")).toStdString();
    ASSERT_TRUE(document->SaveDocument(saved));
    // These bytes prove the later Save leaves the recording untouched.
    const std::string before = FileBytes(saved);
    const QString log = dir.filePath(QStringLiteral("drive.log"));
    // Three lines of distinct identifiers, so the drop gives exactly three rows.
    std::ofstream(log.toStdString()) << "(1700000000.000100) can0 200#01\n(1700000000.000200) can0 201#02\n"
                                        "(1700000000.000300) can0 202#03\n";
    Drop(log);
    ASSERT_TRUE(WaitRows(3));
    // The title leads with the log's name; the [*] placeholder shows as modified because the
    // imported rows are unsaved.
    EXPECT_TRUE(frame->windowTitle().startsWith(QStringLiteral("drive.log[*] - "))) << frame->windowTitle().toStdString();
    EXPECT_TRUE(frame->isWindowModified());

    // The dialog proposes the log's base name with the recording extension, in the log's folder;
    // cancelled, the document stays untitled.
    EXPECT_EQ(CancelFileDialogOf([&] { frame->Execute(Command::FileSave); }), dir.filePath(QStringLiteral("drive.cmr")));
    EXPECT_EQ(FileBytes(saved), before);
    EXPECT_TRUE(document->PathName().empty());
    EXPECT_EQ(CancelFileDialogOf([&] { frame->Execute(Command::ExportCsv); }), dir.filePath(QStringLiteral("drive.csv")));
    EXPECT_EQ(RecentFiles(*settings, Section).Files().front(), log.toStdString()) << "imported logs are recent files too";
}

TEST_F(WindowTest, TitleAndMessagesNameTheDocumentAndTheStation)
{
    Open();
    // With no file yet, the station's name leads the title.
    const QString station = QStringLiteral("ui-test (T-1) - CAN 1");
    const QString application = QApplication::applicationDisplayName();
    EXPECT_EQ(frame->windowTitle(), station + QStringLiteral("[*] - ") + application);
    EXPECT_FALSE(frame->isWindowModified());
    server.SendTelegrams({Telegram(0x100, {1})});
    ASSERT_TRUE(WaitRows(1));
    EXPECT_TRUE(frame->isWindowModified());

    // Runs File > New against a queued Cancel so nothing is discarded, and returns the one box
    // raised; with none, a default Shown keeps back() off an empty list.
    const auto question = [&] {
        boxes.Clear();
        boxes.QueueAnswer(MessageAnswer::Cancel);
        frame->Execute(Command::FileNew);
        EXPECT_EQ(boxes.ShownMessages().size(), 1u);
        return boxes.ShownMessages().empty() ? RecordingMessageBoxes::Shown{} : boxes.ShownMessages().back();
    };
    const RecordingMessageBoxes::Shown untitled = question();
    EXPECT_EQ(untitled.text, "Save changes to " + station.toStdString() + "?");
    EXPECT_EQ(untitled.caption, (station + QStringLiteral(" - ") + application).toStdString())
        << "boxes say which window speaks";

    ASSERT_TRUE(document->SaveDocument(dir.filePath(QStringLiteral("run.cmr")).toStdString()));
    // Once saved, the file name leads and the station moves after it.
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("run.cmr[*] - ") + station + QStringLiteral(" - ") + application);
    EXPECT_FALSE(frame->isWindowModified());
    server.SendTelegrams({Telegram(0x101, {1})});
    // A new telegram marks the saved document modified again, so New asks once more, now naming
    // the file.
    ASSERT_TRUE(Wait([&] { return frame->isWindowModified(); }));
    EXPECT_EQ(question().text, "Save changes to run.cmr?");
}

TEST_F(WindowTest, RecentFilesMenuOpensWhatItLists)
{
    Open();
    const std::string first = dir.filePath(QStringLiteral("first.cmr")).toStdString();
    const std::string second = dir.filePath(QStringLiteral("second.cmr")).toStdString();
    server.SendTelegrams({Telegram(0x100, {1})});
    ASSERT_TRUE(WaitRows(1));
    ASSERT_TRUE(document->SaveDocument(first));
    ASSERT_TRUE(document->SaveDocument(second));
    RecentFiles recent(*settings, Section);
    // Added oldest first: the last Add becomes entry 1 of the menu.
    recent.Add(first);
    recent.Add(second);

    QMenu& menu = frame->RecentFilesMenu();
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions()[0]->text(), QStringLiteral("&1 ") + QString::fromStdString(second));
    EXPECT_EQ(menu.actions()[1]->text(), QStringLiteral("&2 ") + QString::fromStdString(first));
    // Triggering entry 2 opens the older file and moves it to the front of the list.
    menu.actions()[1]->trigger();
    EXPECT_EQ(document->PathName(), first);
    EXPECT_EQ(recent.Files().front(), first) << "an opened file becomes the newest";
}

TEST_F(WindowTest, EverySaveThatAsksWherePutsTheFileFirstInRecentFiles)
{
    Open();
    server.SendTelegrams({Telegram(0x100, {1})});
    ASSERT_TRUE(WaitRows(1));
    const QString saveAs = dir.filePath(QStringLiteral("saved-as.cmr"));
    // Save As answered with a path: the document takes it and it becomes the newest recent file.
    AnswerFileDialogOf(saveAs, [&] { frame->Execute(Command::FileSaveAs); });
    EXPECT_EQ(document->PathName(), saveAs.toStdString());
    EXPECT_EQ(RecentFiles(*settings, Section).Files().front(), saveAs.toStdString()) << "Save As";

    // A recording saved because File > New asked whether to save its changes.
    const std::string asked = dir.filePath(QStringLiteral("asked.cmr")).toStdString();
    // Saving directly through the document leaves recent files alone, as the check after the next
    // telegram shows.
    ASSERT_TRUE(document->SaveDocument(asked));
    server.SendTelegrams({Telegram(0x101, {1})});
    ASSERT_TRUE(Wait([&] { return document->IsModified(); }));
    EXPECT_NE(RecentFiles(*settings, Section).Files().front(), asked);
    // Yes to New's save question saves to the document's path, and that save still puts the file
    // first.
    boxes.QueueAnswer(MessageAnswer::Yes);
    frame->Execute(Command::FileNew);
    EXPECT_EQ(RecentFiles(*settings, Section).Files().front(), asked) << "the save before New";
}

TEST_F(WindowTest, FileExportWritesEveryFormatTheTableWritesOnTheWindowsChannel)
{
    Open();
    // Length code 9: 12 bytes.
    WireTelegram twelve = Telegram(0x101, {}, uint16_t(WireFlags::CanFd | 9));
    for (uint8_t i = 0; i < 12; ++i)
        twelve.data[i] = uint8_t(0xA0 + i);
    server.SendTelegrams({Telegram(0x100, {1, 2}), twelve});
    ASSERT_TRUE(WaitRows(2));
    // The window says which channel it serves; packages name the station, so only now.
    StationRecord station = model->Station();
    // Zero-based: index 2 is the third channel, so readers that number from 1 report 3, and
    // formats naming interfaces write can2.
    station.channelIndex = 2;  // "CAN 3"
    model->SetStation(station);
    QMenu* exports = nullptr;
    // The Export submenu is looked for by its text among the actions of the first menu-bar menu.
    for (QAction* menu : frame->menuBar()->actions().front()->menu()->actions())
        if (menu->menu() && menu->text() == QStringLiteral("&Export"))
            exports = menu->menu();
    ASSERT_NE(exports, nullptr);
    for (const LogFormat& format : LogFormats()) {
        // Only formats with a writer that are not the document format are expected under Export.
        if (!format.openWriter || format.isDocument)
            continue;
        const QString name = QString::fromUtf8(format.name.data(), qsizetype(format.name.size()));
        SCOPED_TRACE(name.toStdString());
        QAction* action = nullptr;
        for (QAction* offered : exports->actions())
            if (offered->text().remove(QLatin1Char('&')).startsWith(name + QLatin1Char(' ')))
                action = offered;
        ASSERT_NE(action, nullptr) << "File > Export offers it";
        const QString path = dir.filePath(QStringLiteral("export") + QString::fromUtf8(format.extension.data()));
        ASSERT_TRUE(Wait([&] { return action->isEnabled(); })) << "offered while there are rows";
        boxes.Clear();
        // Any message box shown while exporting counts as a failure.
        AnswerFileDialogOf(path, [&] { action->trigger(); });
        EXPECT_TRUE(boxes.ShownMessages().empty()) << boxes.ShownMessages().front().text;
        Result opened;
        std::unique_ptr<LogReader> reader = format.openReader(path.toStdString(), opened);
        ASSERT_TRUE(reader) << opened.Message() << " / " << QDir(dir.path()).entryList().join(QLatin1Char(' ')).toStdString();
        std::vector<LogRecord> records;
        // Reads in batches of up to 100 records until the reader reports nothing more.
        while (reader->Read(records, 100)) {
        }
        // Entries other than messages are dropped so only the two telegrams are counted.
        std::erase_if(records, [](const LogRecord& record) { return record.telegram.Kind() != EntryKind::Message; });
        ASSERT_EQ(records.size(), 2u);
        // A candump log and a pcapng capture name interfaces, which their readers number as
        // they come.
        if (format.name == "candump")
            EXPECT_NE(FileBytes(path.toStdString()).find(" can2 "), std::string::npos);
        else if (format.name == "pcapng")
            EXPECT_NE(FileBytes(path.toStdString()).find("can2"), std::string::npos);
        else if (format.name == "pcap")
            EXPECT_EQ(records[0].channel, 1u) << "a pcap file has one interface";
        else
            EXPECT_EQ(records[0].channel, 3u);
        EXPECT_EQ(records[1].telegram.Identifier(), 0x101u);
        EXPECT_EQ(records[1].telegram.Data()[11], 0xAB) << "all 12 bytes of the CAN FD frame";
    }

    // CSV keeps its 8 byte columns unless the export is asked for every byte.
    // A file of its own each: the save dialog would ask before replacing one.
    for (const auto& [filter, last] : {std::pair{QString(), QStringLiteral(";A7\r\n")},
                                       std::pair{QStringLiteral("CSV files, every"), QStringLiteral(";AB\r\n")}}) {
        const QString csv = dir.filePath(filter.isEmpty() ? QStringLiteral("export.csv") : QStringLiteral("every.csv"));
        AnswerFileDialogOf(csv, [&] { frame->Execute(Command::ExportCsv); }, filter);
        const std::string text = FileBytes(csv.toStdString());
        EXPECT_NE(text.find(last.toStdString()), std::string::npos) << text;
        EXPECT_EQ(text.find("64.Byte") != std::string::npos, !filter.isEmpty()) << text;
    }
}

TEST_F(WindowTest, SavingOverAnEarlierVersionAsksOnce)
{
    Open();
    // A schema 1 file: the store object alone, ending after its lists.
    ArchiveWriter old;
    old.ClassRecord(1, "CDUVUvarizoZeDocDaten");
    old.ClassRecord(1, "CDUVUvarizoZeMessageListe");
    for (uint32_t value : {0u, 1u, 0u, 0u, 0u})
        old.U32(value);
    const std::string path = dir.filePath(QStringLiteral("old.cmr")).toStdString();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(old.Data().data()), long(old.Data().size()));
    // Messages raised while opening the old file are cleared so only the save's warning is
    // counted.
    ASSERT_TRUE(document->OpenDocument(path));
    boxes.Clear();

    // Declined, nothing is written: SaveDocument fails and the document still counts as an earlier
    // version.
    boxes.QueueAnswer(MessageAnswer::No);
    EXPECT_FALSE(document->SaveDocument(path));
    ASSERT_EQ(boxes.ShownMessages().size(), 1u);
    EXPECT_EQ(boxes.ShownMessages()[0].text, LoadString(IDS_EARLIER_VERSION).toStdString());
    EXPECT_EQ(boxes.ShownMessages()[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(boxes.ShownMessages()[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(document->Doc().EarlierVersion()) << "declined: nothing written";

    // Accepted, the file is written in the current version, so the next save to the same path asks
    // nothing.
    boxes.QueueAnswer(MessageAnswer::Yes);
    EXPECT_TRUE(document->SaveDocument(path));
    boxes.Clear();
    EXPECT_TRUE(document->SaveDocument(path));
    EXPECT_TRUE(boxes.ShownMessages().empty()) << "asked once";
}

TEST_F(WindowTest, ACandumpLogDroppedOnTheWindowImportsItsGoodLinesAndNamesTheBadOnes)
{
    Open();
    const QString path = dir.filePath(QStringLiteral("drive.log"));
    std::ofstream(path.toStdString()) << "(1700000000.000100) can0 100#01\n"
                                         "(1700000000.000200) can0 100#0\n"
                                         "(1700000000.000300) can0 18DAF110##1" + std::string(24, 'B') + "\n"
                                         "(1700000000.000400) can0 20000088#0000040A00000000\n";
    // Lines left out are a warning, not an error: the status bar says so, and a note
    // that does not stop the user lists them on demand.
    Drop(path);
    QMessageBox* note = nullptr;
    // The note is found by its object name; it is not modal, so the test goes on while it is open.
    ASSERT_TRUE(Wait([&] { return (note = frame->findChild<QMessageBox*>(QStringLiteral("importWarnings"))) != nullptr; }));
    EXPECT_FALSE(note->isModal());
    EXPECT_TRUE(boxes.ShownMessages().empty()) << "no message box";
    const std::string text = note->detailedText().toStdString();
    EXPECT_NE(text.find("drive.log: 1 line is not a candump frame and was left out: line 2 ("), std::string::npos)
        << text;
    // In the message pane: the status bar's own message showed the pane through it.
    EXPECT_TRUE(frame->MessagePaneText().startsWith(QStringLiteral("drive.log imported; some of it was left out")))
        << frame->MessagePaneText().toStdString();
    // The status bar's own message is empty because its text went to the message pane.
    EXPECT_EQ(frame->statusBar()->currentMessage(), "");

    // Where only the telegram limit left telegrams out, the note says which part was kept
    // and does not speak of anything unreadable.
    const std::string kept = "big.log: the first 1.000.000 telegrams were kept, as many as the telegram limit holds; "
                             "the 2.000.000 after them were left out.";
    // The first note is deleted so the lookup below finds only the new one.
    delete note;
    // Only the telegram limit left telegrams out, so the note's headline and the one-line summary
    // speak of the limit alone.
    ShowImportWarnings(*frame, QStringLiteral("big.log"), {kept}, kept);
    note = frame->findChild<QMessageBox*>(QStringLiteral("importWarnings"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), "big.log was imported up to the telegram limit.");
    EXPECT_EQ(note->informativeText().toStdString(), kept);
    EXPECT_EQ(ImportWarningsLine(QStringLiteral("big.log"), {kept}, kept), "big.log imported up to the telegram limit");
    note->close();
    ASSERT_TRUE(WaitRows(3));
    // The 24-digit CAN FD line shows its length as 12.
    EXPECT_EQ(Cell(1, CellColumn::Dlc), "12");
    EXPECT_EQ(Cell(2, CellColumn::Data), "RX: stuff error (data field)");

    // The menus offer the log beside the other formats.
    for (const auto& [command, menu] : {std::pair{Command::ExportCandump, "&Export"}, {Command::ImportCandump, "&Import"}}) {
        QAction* action = frame->Action(command);
        const auto holders = action->associatedObjects();
        EXPECT_TRUE(std::any_of(holders.begin(), holders.end(), [&](QObject* o) {
            auto* m = qobject_cast<QMenu*>(o);
            return m && m->title() == QLatin1String(menu);
        })) << action->text().toStdString();
    }
    EXPECT_EQ(frame->Action(Command::ImportCandump)->text(), QStringLiteral("candump &Log..."));
    EXPECT_EQ(frame->Action(Command::ExportCandump)->isEnabled(), frame->Action(Command::ExportCsv)->isEnabled())
        << "both exports are offered under one rule";
}

// A log of two channels asks which one the window takes: the one chosen alone, or all
// of them with each row's channel in its tooltip; cancelled, nothing changes.
TEST_F(WindowTest, ALogOfTwoChannelsAsksWhichOneTheWindowTakes)
{
    Open();
    const QString path = dir.filePath(QStringLiteral("two buses.log"));
    std::ofstream(path.toStdString()) << "(1700000000.000100) can0 100#01\n"
                                         "(1700000000.000200) vcan1 200#02\n"
                                         "(1700000000.000300) vcan1 201#03\n"
                                         "(1700000000.000400) can0 101#04\n";
    // Answers the question with the choice at `index` (-1: cancels it); what it offered.
    QStringList offered;
    // Index into the dialog's channel list; -1 makes the poll reject the dialog.
    int answer = 0;
    QTimer poll;
    poll.setInterval(10);
    // Polls every 10 ms for the modal channel dialog, which blocks the drop until answered; each
    // time it records the offered items and answers.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<LogChannelDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        offered.clear();
        for (int i = 0; i < dialog->Channels().count(); ++i)
            offered << dialog->Channels().itemText(i);
        if (answer < 0) {
            dialog->reject();
            return;
        }
        dialog->Channels().setCurrentIndex(answer);
        dialog->accept();
    });
    poll.start();

    answer = 2;
    Drop(path);
    ASSERT_TRUE(WaitRows(4));
    // Channels are numbered in order of first appearance: can0 is Channel 1, vcan1 Channel 2, and
    // index 2 takes them all.
    EXPECT_EQ(offered, (QStringList{"Channel 1", "Channel 2", "All channels (each row's channel in its tooltip)"}));
    const auto tip = [&](int row) {
        // The tooltip of a row's first cell; an all-channels import ends it with the row's
        // channel.
        return ListModel().data(ListModel().index(row, 0), Qt::ToolTipRole).toString();
    };
    EXPECT_TRUE(tip(0).endsWith(QStringLiteral("\nChannel 1"))) << tip(0).toStdString();
    EXPECT_TRUE(tip(1).endsWith(QStringLiteral("\nChannel 2"))) << tip(1).toStdString();

    // Channel 2 alone keeps the two vcan1 lines, so the first stored entry has identifier 0x200.
    answer = 1;
    boxes.QueueAnswer(MessageAnswer::No);  // the imported telegrams need not be saved
    Drop(path);
    // Waits until both the list model and the store hold the two rows.
    ASSERT_TRUE(Wait([&] { return ListModel().rowCount() == 2 && Store().ScrollSize() == 2; }));
    ListEntry row;
    ASSERT_TRUE(Store().GetEntry(0, row, true));
    EXPECT_EQ(row.identifier, 0x200u);
    EXPECT_FALSE(tip(0).contains(QStringLiteral("Channel"))) << "a window of one channel needs no word for it";

    answer = -1;
    offered.clear();
    boxes.QueueAnswer(MessageAnswer::No);
    Drop(path);
    // Waits until the dialog has been seen, then lets events run for 100 ms so a change by the
    // cancelled import would show.
    ASSERT_TRUE(Wait([&] { return !offered.isEmpty(); }));
    uitest::Turn(100);
    EXPECT_EQ(Store().ScrollSize(), 2u) << "cancelled, the recording stays";
}

// A folder dropped where a file belongs, under a log's name too (a file's format is told
// by its content, and a folder has none): the window says which and why, and the list
// stays as it was.
TEST_F(WindowTest, DroppedFoldersShowTheReasonAndChangeNothing)
{
    Open();
    for (const char* name : {"recording", "trace.trc"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromLatin1(name)));
        const QString folder = dir.filePath(QString::fromLatin1(name));
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(folder)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        boxes.Clear();
        QApplication::sendEvent(frame.get(), &enter);
        // The drag is accepted on its URL alone; that it is a folder is found only at the drop.
        ASSERT_TRUE(enter.isAccepted());
        QApplication::sendEvent(frame.get(), &drop);
        // The reason comes as a message box, which may follow the drop's return, so the test waits
        // for it.
        ASSERT_TRUE(Wait([&] { return !boxes.ShownMessages().empty(); }));
        const std::string text = boxes.ShownMessages()[0].text;
        EXPECT_NE(text.find(folder.toStdString() + ": it is a folder, not a file"), std::string::npos) << text;
        // Nothing was read and the document was not marked modified.
        EXPECT_EQ(Store().ScrollSize(), 0u);
        EXPECT_FALSE(document->IsModified());
    }
}

} // namespace
} // namespace canrx
