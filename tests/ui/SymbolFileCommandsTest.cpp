// The symbol-file panel's commands in a real window on the offscreen platform: New, Add
// (with DBC conversion), Edit through the editor stand-in, Delete, and the tree's
// context menu that offers them.

#include "tests/ui/SymbolPanelFixture.h"

namespace canrx {
namespace {

using namespace paneltest;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using uitest::Telegram;
using uitest::Turn;
using uitest::UiApp;
using uitest::Wait;

TEST_F(SymbolPanelTest, NewProposesAFreeNameCreatesTheFileAndOpensTheEditor)
{
    Open();
    // RunNew returns the name the panel proposed; the file itself is created under the name passed
    // in.
    EXPECT_EQ(RunNew("NewSymbolFile"), "NewSymbolFile");
    ASSERT_TRUE(WaitLoaded());
    EXPECT_TRUE(fs::is_regular_file(folder / "NewSymbolFile.symx"));
    EXPECT_EQ(RunNew("NewSymbolFile"), "NewSymbolFile(1)");
    ASSERT_TRUE(WaitLoaded());
    // A name the folder holds already is made unique as well.
    EXPECT_EQ(Panel().SelectedFile(), "NewSymbolFile(1).symx");
    // The proposal is the next free default, NewSymbolFile(2), yet the file is created as
    // Gearbox.symx.
    EXPECT_EQ(RunNew("Gearbox"), "NewSymbolFile(2)");
    ASSERT_TRUE(WaitLoaded());
    // The list is sorted: "(" sorts before ".", so NewSymbolFile(1).symx comes before
    // NewSymbolFile.symx.
    EXPECT_EQ(ListedFiles(), (QStringList{"Gearbox.symx", "NewSymbolFile(1).symx", "NewSymbolFile.symx"}));
    EXPECT_EQ(Panel().SelectedFile(), "Gearbox.symx");
    // Each of the three News opened the editor, and the last call names no message.
    ASSERT_EQ(editor->calls.size(), 3u);
    EXPECT_EQ(editor->calls.back().file, folder / "Gearbox.symx");
    EXPECT_EQ(editor->calls.back().messageKey, NoneId);
    EXPECT_TRUE(boxes.ShownMessages().empty());
}

TEST_F(SymbolPanelTest, NewRefusesNamesThatLeaveTheFolder)
{
    Open();
    // These cover a parent path, a subfolder, the parent folder itself and an empty name; each
    // must produce the same separator warning.
    for (const char* name : {"../Escaped", "sub/Inner", "..", ""}) {
        SCOPED_TRACE(name);
        // Clearing the boxes for each name makes the assertion below count only this name's box.
        boxes.Clear();
        RunNew(name);
        ASSERT_EQ(boxes.ShownMessages().size(), 1u);
        EXPECT_NE(boxes.ShownMessages()[0].text.find("must not contain a folder separator"), std::string::npos);
        EXPECT_EQ(boxes.ShownMessages()[0].icon, MessageIcon::Warning);
    }
    EXPECT_TRUE(FolderFiles().isEmpty());
    // Nothing may be created beside the symbol folder either.
    EXPECT_FALSE(fs::exists(folder.parent_path() / "Escaped.symx"));
    EXPECT_TRUE(editor->calls.empty());
}

TEST_F(SymbolPanelTest, DeleteAsksAndRemovesOnlyTheSelectedSymbolFile)
{
    WriteVehicleSymbols(folder / "A.symx");
    WriteVehicleSymbols(folder / "B.symx");
    WriteText(folder / "notes.txt", "kept");
    Open();
    // The first answer is No, so the files stay as they were.
    boxes.QueueAnswer(MessageAnswer::No);
    Panel().Execute(SymbolFilePanel::PanelCommand::Delete);
    ASSERT_EQ(boxes.ShownMessages().size(), 1u);
    EXPECT_EQ(boxes.ShownMessages()[0].text, LoadString(IDS_REMOVE_SYMBOL_FILE).toStdString());
    EXPECT_EQ(boxes.ShownMessages()[0].buttons, MessageButtons::YesNoDefaultNo);
    EXPECT_EQ(FolderFiles(), (QStringList{"A.symx", "B.symx", "notes.txt"}));

    boxes.QueueAnswer(MessageAnswer::Yes);
    Panel().Execute(SymbolFilePanel::PanelCommand::Delete);
    // Only A.symx goes; notes.txt stays in the folder but is never listed, because only symbol
    // files are.
    EXPECT_EQ(FolderFiles(), (QStringList{"B.symx", "notes.txt"}));
    EXPECT_EQ(ListedFiles(), QStringList{"B.symx"});
    EXPECT_EQ(Panel().SelectedFile(), "B.symx");
    ASSERT_TRUE(WaitLoaded());
    // B.symx is now loaded, and it holds the two messages that WriteVehicleSymbols wrote.
    EXPECT_EQ(document->Symbols().Messages().size(), 2u);
}

TEST_F(SymbolPanelTest, AfterDeleteTheNextFileOfTheListIsSelectedNotTheRememberedOne)
{
    for (const char* name : {"A.symx", "B.symx", "C.symx", "D.symx"})
        WriteVehicleSymbols(folder / name);
    // The settings remember D.symx, but the selection after a delete must ignore it.
    settings->SetString(Section, KeySymbolFileName, "D.symx");
    Open();
    // Selects a row, waits for its file to load, confirms Delete and waits until that name leaves
    // the list.
    const auto deleteFile = [&](int row) {
        Panel().FileList().setCurrentIndex(row);
        ASSERT_TRUE(WaitLoaded());
        const QString name = Panel().FileList().currentText();
        boxes.QueueAnswer(MessageAnswer::Yes);
        Panel().Execute(SymbolFilePanel::PanelCommand::Delete);
        // A reload within the quiet time of the previous one comes a moment later.
        ASSERT_TRUE(Wait([&] { return !ListedFiles().contains(name); }));
        ASSERT_TRUE(WaitLoaded());
    };
    deleteFile(1);  // B: C follows it
    EXPECT_EQ(ListedFiles(), (QStringList{"A.symx", "C.symx", "D.symx"}));
    EXPECT_EQ(Panel().SelectedFile(), "C.symx");
    EXPECT_EQ(Panel().FileList().currentText(), "C.symx");
    deleteFile(2);  // D, the last: the one before it
    EXPECT_EQ(Panel().SelectedFile(), "C.symx");
    // The list is now A, C, so row 0 is A and C is left.
    deleteFile(0);
    deleteFile(0);  // the only one
    // With no file left there is no selection, and Edit is disabled.
    EXPECT_EQ(Panel().SelectedFile(), "");
    EXPECT_FALSE(Panel().Action(SymbolFilePanel::PanelCommand::Edit)->isEnabled());
}

TEST_F(SymbolPanelTest, UpperCaseSymbolFilesAreListedAddedAndDeleted)
{
    const fs::path outside = fs::path(dir.path().toStdString()) / "outside";
    fs::create_directories(outside);
    WriteVehicleSymbols(folder / "Body.SYMX");
    WriteVehicleSymbols(outside / "Chassis.Symx");
    Open();
    // The upper-case extension still counts, while the file outside the folder is not listed.
    EXPECT_EQ(ListedFiles(), QStringList{"Body.SYMX"});
    EXPECT_EQ(document->Symbols().Messages().size(), 2u);
    const Result added = Panel().AddFile(outside / "Chassis.Symx");
    ASSERT_TRUE(added) << added.Message();
    // The list is refreshed only a moment after the copy, hence the wait.
    EXPECT_TRUE(Wait([&] { return ListedFiles() == QStringList({"Body.SYMX", "Chassis.Symx"}); }));
    ASSERT_TRUE(WaitLoaded());
    // Row 0 is Body.SYMX, so it is the file that Delete removes.
    Panel().FileList().setCurrentIndex(0);
    ASSERT_TRUE(WaitLoaded());
    boxes.QueueAnswer(MessageAnswer::Yes);
    Panel().Execute(SymbolFilePanel::PanelCommand::Delete);
    // The only box expected is the confirmation; any other box's text is printed.
    EXPECT_TRUE(boxes.ShownMessages().size() == 1u) << boxes.ShownMessages().back().text;
    EXPECT_EQ(FolderFiles(), QStringList{"Chassis.Symx"});
}

TEST_F(SymbolPanelTest, AddCopiesRegularFilesAndRefusesLinksAndOtherKinds)
{
    const fs::path outside = fs::path(dir.path().toStdString()) / "outside";
    fs::create_directories(outside);
    WriteVehicleSymbols(outside / "Vehicle.symx");
    WriteVehicleSymbols(outside / "Target.symx");
    const std::string untouched = ReadText(outside / "Target.symx");
    // The cases below include a link, a FIFO and a file whose name already exists in the folder as
    // a link pointing back to outside/Target.symx.
    fs::create_symlink(outside / "Vehicle.symx", outside / "Link.symx");
    ASSERT_EQ(mkfifo((outside / "Pipe.symx").c_str(), 0600), 0);
    fs::create_symlink(outside / "Target.symx", folder / "Target.symx");
    fs::create_directories(outside / "other");
    WriteText(outside / "other" / "Target.symx", "replacement");
    Open();

    struct Case {
        const char* source;
        const char* cause;
    };
    for (const Case& c : {Case{"Link.symx", "is a link"}, Case{"Pipe.symx", "not a regular file"},
                          Case{"other/Target.symx", "in the symbol folder is not a regular file"}}) {
        SCOPED_TRACE(c.source);
        const Result added = Panel().AddFile(outside / c.source);
        ASSERT_FALSE(added);
        EXPECT_NE(added.Message().find(c.cause), std::string::npos) << added.Message();
    }
    // The target of that link must not have been written through it.
    EXPECT_EQ(ReadText(outside / "Target.symx"), untouched);
    EXPECT_EQ(FolderFiles(), QStringList{"Target.symx"});

    // Through the file dialog, as the user adds one.
    AnswerNextDialog<QFileDialog>([&](QFileDialog& dialog) {
        dialog.selectFile(QString::fromStdString((outside / "Vehicle.symx").string()));
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    Panel().Execute(SymbolFilePanel::PanelCommand::Add);
    // Any box shown during the add fails the test.
    for (const auto& shown : boxes.ShownMessages())
        ADD_FAILURE() << shown.text;
    EXPECT_EQ(ReadText(folder / "Vehicle.symx"), ReadText(outside / "Vehicle.symx"));
    // The folder receives a real copy, not a link to the source.
    EXPECT_FALSE(fs::is_symlink(folder / "Vehicle.symx"));
    EXPECT_TRUE(ListedFiles().contains("Vehicle.symx"));
}

// A DBC file lands as it is and decodes by the DBC rules: a Motorola signal from the middle
// of byte 1 to the middle of byte 4, a value beyond its range shown as it is, a unit that
// begins with a digit set off by a blank.
TEST_F(SymbolPanelTest, AddCopiesADbcFileAsItIsAndTheWindowDecodesThroughIt)
{
    const fs::path outside = fs::path(dir.path().toStdString()) / "outside";
    fs::create_directories(outside);
    const std::string dbc = "VERSION \"\"\n\nBU_: Ecu\n\n"
                            "BO_ 256 Engine: 8 Ecu\n"
                            " SG_ Distance : 12|24@0+ (0.01,0) [0|100] \"km\" Vector__XXX\n"
                            " SG_ Speed : 0|8@1+ (10,0) [0|2550] \"1/min\" Vector__XXX\n"
                            "\nCM_ BO_ 256 \"Engine status\";\n"
                            "CM_ SG_ 256 Distance \"Since the last service\";\n";
    WriteText(outside / "Powertrain.dbc", dbc);
    Open(true);

    AnswerNextDialog<QFileDialog>([&](QFileDialog& dialog) {
        dialog.selectFile(QString::fromStdString((outside / "Powertrain.dbc").string()));
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    Panel().Execute(SymbolFilePanel::PanelCommand::Add);
    for (const auto& shown : boxes.ShownMessages())
        ADD_FAILURE() << shown.text;
    EXPECT_EQ(ReadText(folder / "Powertrain.dbc"), dbc);
    ASSERT_TRUE(Wait([&] { return ListedFiles().contains("Powertrain.dbc"); }));
    Panel().FileList().setCurrentIndex(int(ListedFiles().indexOf("Powertrain.dbc")));
    // This waits until loading is finished and the message with identifier 0x100 is in the tree.
    ASSERT_TRUE(Wait([&] { return !Panel().Loading() && MessageRow(0x100).isValid(); }));
    // The tooltip joins the CM_ BO_ comment with the sending node Ecu.
    EXPECT_EQ(MessageRow(0x100).data(Qt::ToolTipRole).toString(), "Engine status\nSent by Ecu");
    Panel().Tree().expand(MessageRow(0x100));
    // Child row 1 of the message shows the Distance comment and its layout.
    EXPECT_TRUE(Panel().TreeModel().index(1, 0, MessageRow(0x100)).data(Qt::ToolTipRole).toString()
                    .startsWith("Since the last service\nStart bit 12, 24 bits, Motorola"));

    frame->Execute(Command::SymbolicDecoding);
    frame->Execute(Command::ShowNone);  // decoded rows only
    server.SendTelegrams({Telegram(0x100, {0x79, 0xA5, 0x3C, 0xF0, 0x96, 0, 0, 0})});
    // Walks the store until GetEntry fails and keeps the decoded text of each 0x100 row.
    const auto decodedTexts = [&] {
        QStringList texts;
        ListEntry entry;
        for (int i = 0; document->Store().GetEntry(i, entry); ++i)
            if (entry.identifier == 0x100 && !entry.decodedText.empty())
                texts << QString::fromStdString(entry.decodedText);
        return texts;
    };
    ASSERT_TRUE(Wait([&] { return !decodedTexts().isEmpty(); }));
    // Speed is byte 0, 0x79 = 121, times 10 = 1210. Distance starts at bit 4 of byte 1 and takes
    // its low 5 bits (5), then bytes 2 and 3 (0x3C, 0xF0), then the top 3 bits of byte 4 (0x96,
    // giving 4). That is 5·2^19 + 60·2^11 + 240·2^3 + 4 = 2746244, and times 0.01 this is
    // 27462.44, far beyond [0|100], with a comma as the decimal separator.
    EXPECT_EQ(decodedTexts().join(" | ").toStdString(), "Speed = 1210 1/min | Distance = 27462,44km");
}

TEST_F(SymbolPanelTest, EditHandsTheSelectionToTheEditorAndShowsItsFailure)
{
    WriteVehicleSymbols(folder / "Vehicle.symx");
    Open();
    frame->Execute(Command::SymbolicDecoding);
    QTreeView& tree = Panel().Tree();
    const QModelIndex engine = MessageRow(EngineKey);
    tree.expand(engine);
    // Child row 2 of the engine message is the signal with id 4, as the first editor call shows.
    const QModelIndex temperature = Panel().TreeModel().index(2, 0, engine);
    tree.setCurrentIndex(temperature);
    // With a signal selected, Edit passes the message and the signal.
    Panel().Execute(SymbolFilePanel::PanelCommand::Edit);
    tree.setCurrentIndex(engine);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    Turn(50);
    // An item view takes a double click only after the press that selected the item.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(engine).center());
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(engine).center());
    // The double click on the message row gives the second call, which names no signal.
    ASSERT_EQ(editor->calls.size(), 2u);
    EXPECT_EQ(editor->calls[0].file, folder / "Vehicle.symx");
    EXPECT_EQ(editor->calls[0].messageKey, EngineKey);
    EXPECT_EQ(editor->calls[0].signalId, 4u);
    EXPECT_EQ(editor->calls[1].messageKey, EngineKey);
    EXPECT_EQ(editor->calls[1].signalId, NoneId);

    editor->answer = Result::Failure("The symbol editor could not be started.");
    Panel().Execute(SymbolFilePanel::PanelCommand::Edit);
    ASSERT_EQ(boxes.ShownMessages().size(), 1u);
    // The editor's failure text is shown as it is.
    EXPECT_EQ(boxes.ShownMessages()[0].text, "The symbol editor could not be started.");

    frame->SetSymbolEditor(nullptr);
    // With no editor set, a fixed text is shown instead.
    Panel().Execute(SymbolFilePanel::PanelCommand::Edit);
    ASSERT_EQ(boxes.ShownMessages().size(), 2u);
    EXPECT_EQ(boxes.ShownMessages()[1].text, "The symbol editor is not installed.");
}

TEST_F(SymbolPanelTest, FailedReadShowsTheErrorBoxUnlessAMessageBoxIsOpenAlready)
{
    // This truncated markup makes the read fail while the panel opens.
    WriteText(folder / "Broken.symx", "<CANdb><Messages><Message");
    Open();
    ASSERT_EQ(boxes.ShownMessages().size(), 1u);
    // An rfind at position 0 that returns 0 means the text starts with the read-failed string.
    EXPECT_EQ(boxes.ShownMessages()[0].text.rfind(LoadString(IDS_SYMBOL_READ_FAILED).toStdString(), 0), 0u);
    EXPECT_EQ(boxes.ShownMessages()[0].icon, MessageIcon::Stop);

    // A box waiting for the user (the folder watcher reloads while it is open): no second one.
    boxes.Clear();
    QMessageBox open(QMessageBox::Critical, QApplication::applicationDisplayName(), "earlier");
    open.show();
    // Each call passes a time later than now, first 1s and then 2s ahead.
    Panel().OnFolderChanged(SymbolFilePanel::Clock::now() + 1s);
    ASSERT_TRUE(WaitLoaded());
    EXPECT_TRUE(boxes.ShownMessages().empty());
    open.hide();
    // Once the box is hidden, the next reload shows its error box again.
    Panel().OnFolderChanged(SymbolFilePanel::Clock::now() + 2s);
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(boxes.ShownMessages().size(), 1u);
}

TEST_F(SymbolPanelTest, TheTreesContextMenuBeginsWithEdit)
{
    WriteVehicleSymbols(folder / "Vehicle.symx");
    Open();
    const auto texts = [&](bool onItem) {
        QStringList shown;
        // The menu must outlive the loop: its actions go with it.
        const auto menu = Panel().MakeContextMenu(onItem);
        for (const QAction* action : menu->actions())
            shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return shown;
    };
    // On an item, Edit comes first, followed by Plot and Watch; off an item, Plot and Watch are
    // missing and Edit follows New.
    EXPECT_EQ(texts(true), (QStringList{"Edit", "Plot", "Watch", "-", "New", "Add", "Delete", "-", "Open folder"}));
    EXPECT_EQ(texts(false), (QStringList{"New", "Edit", "Add", "Delete", "-", "Open folder"}));
}

} // namespace
} // namespace canrx
