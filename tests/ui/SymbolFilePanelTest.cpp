// The symbol-file panel and the program settings dialog in a real window on the offscreen
// platform: real symbol files and the settings in a temporary folder, the symbol editor
// as a recording stand-in (it is a separate program).

#include "app/ProgramFolders.h"
#include "platform/StringTable.h"
#include "platform/Locale.h"
#include "platform/MessageBoxes.h"
#include "platform/SettingsStore.h"
#include "store/TelegramStore.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolFile.h"
#include "tests/ui/LinkedWindow.h"
#include "tests/ui/ModelTesterFindings.h"
#include "ui/MainWindow.h"
#include "ui/ProgramSettingsDialog.h"
#include "ui/SymbolEditor.h"
#include "ui/CollapsibleSection.h"
#include "ui/SignalDetailsList.h"
#include "ui/SymbolFileChoice.h"
#include "ui/SymbolFilePanel.h"
#include "ui/SymbolTreeModel.h"
#include "ui/WindowDocument.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QTreeView>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace canrx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using uitest::Telegram;
using uitest::Turn;
using uitest::UiApp;
using uitest::Wait;

constexpr const char* Section = "Options (panel-test_v1)";
constexpr uint32_t EngineKey = 0x18FEF100u | ExtendedKeyFlag;
constexpr uint32_t BrakeKey = 0x100;
constexpr uint32_t NoneId = SymbolEditorSelection::None;

class RecordingEditor final : public SymbolEditor {
public:
    Result Edit(const SymbolEditorSelection& selection) override
    {
        calls.push_back(selection);
        return answer;
    }
    std::vector<SymbolEditorSelection> calls;
    Result answer;
};

// Brake (standard 0x100): Pressure. Engine (extended 0x18FEF100): Speed, a multiplexor
// Mode and Temperature under mode 5.
void WriteVehicleSymbols(const fs::path& path)
{
    const FixedLocaleFormat locale;
    SymbolDatabase symbols(locale);
    const auto signal = [&](uint32_t id, const char* name, uint8_t length) {
        SymbolSignal s;
        s.name = name;
        s.length = length;
        symbols.AddSignal(id, s);
    };
    signal(1, "Pressure", 8);
    signal(2, "Speed", 16);
    signal(3, "Mode", 8);
    signal(4, "Temperature", 8);
    SymbolMessage brake;
    brake.name = "Brake";
    brake.signalRefs = {{1, 0, SignalKind::Plain, 0}};
    symbols.SetMessage(BrakeKey, brake);
    SymbolMessage engine;
    engine.name = "Engine";
    engine.signalRefs = {{2, 0, SignalKind::Plain, 0},
                         {3, 16, SignalKind::Multiplexor, 0},
                         {4, 24, SignalKind::Multiplexed, 5},
                         {99, 32, SignalKind::Plain, 0}};  // names no signal: no item
    symbols.SetMessage(EngineKey, engine);
    ASSERT_TRUE(WriteSymbolFile(path, symbols, {}, 0));
}

void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Answers the next modal dialog of the type once it shows.
template <typename Dialog>
void AnswerNextDialog(std::function<void(Dialog&)> answer)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<Dialog*>(widget); dialog && dialog->isVisible()) {
                poll->stop();
                poll->deleteLater();
                answer(*dialog);
                return;
            }
    });
    poll->start();
}

class SymbolPanelTest : public ::testing::Test, protected uitest::LinkedWindow {
protected:
    void SetUp() override
    {
        folder = fs::path(dir.path().toStdString()) / "symbols";
        fs::create_directories(folder);
    }

    void TearDown() override
    {
        Close();
        EXPECT_EQ(modelFindings.Text(), "");
    }

    // The window on the folder; with a link, the in-test main application feeds it.
    void Open(bool link = false)
    {
        Show({.section = Section, .symbolFolder = folder}, [&](MainWindow& window) {
            auto recording = std::make_unique<RecordingEditor>();
            editor = recording.get();
            window.SetSymbolEditor(std::move(recording));
            tester = std::make_unique<QAbstractItemModelTester>(&Panel().TreeModel(),
                                                                QAbstractItemModelTester::FailureReportingMode::Warning);
        });
        ASSERT_TRUE(WaitLoaded());
        if (!link)
            return;
        StartLink();
        ASSERT_TRUE(Connect(uitest::ControllerAtLinkUp::Started, uitest::LinkUpSettings::Leave));
    }

    void Close()
    {
        tester.reset();
        LinkedWindow::Close();
    }

    SymbolFilePanel& Panel() { return frame->SymbolPanel(); }
    bool WaitLoaded() { return Wait([&] { return !Panel().Loading(); }); }

    QStringList ListedFiles()
    {
        QStringList files;
        for (int i = 0; i < Panel().FileList().count(); ++i)
            files << Panel().FileList().itemText(i);
        return files;
    }

    QStringList FolderFiles()
    {
        QStringList files;
        for (const auto& entry : fs::directory_iterator(folder))
            files << QString::fromStdString(entry.path().filename().string());
        files.sort();
        return files;
    }

    QModelIndex MessageRow(uint32_t key)
    {
        SymbolTreeModel& tree = Panel().TreeModel();
        for (int row = 0; row < tree.rowCount(); ++row)
            if (tree.MessageKeyAt(tree.index(row, 0)) == key)
                return tree.index(row, 0);
        return {};
    }

    // New, answering the name dialog; returns what it proposed.
    QString RunNew(const QString& answer)
    {
        QString proposed;
        AnswerNextDialog<QInputDialog>([&](QInputDialog& dialog) {
            proposed = dialog.textValue();
            dialog.setTextValue(answer);
            dialog.accept();
        });
        Panel().Execute(SymbolFilePanel::PanelCommand::New);
        return proposed;
    }

    fs::path folder;
    std::unique_ptr<QAbstractItemModelTester> tester;
    RecordingEditor* editor = nullptr;
    uitest::ModelTesterFindings modelFindings;
};

TEST_F(SymbolPanelTest, RemembersTheChosenFileAndFallsBackToTheFirst)
{
    WriteVehicleSymbols(folder / "A.symx");
    WriteVehicleSymbols(folder / "B.symx");
    WriteText(folder / "notes.txt", "not a symbol file");
    struct Case {
        const char* remembered;
        const char* chosen;
    };
    for (const Case& c : {Case{"B.symx", "B.symx"}, Case{"Gone.symx", "A.symx"}}) {
        SCOPED_TRACE(c.remembered);
        settings->SetString(Section, KeySymbolFileName, c.remembered);
        Open();
        EXPECT_EQ(ListedFiles(), (QStringList{"A.symx", "B.symx"}));
        EXPECT_EQ(Panel().SelectedFile(), c.chosen);
        EXPECT_EQ(document->Symbols().Messages().size(), 2u);
        Panel().FileList().setCurrentIndex(0);
        ASSERT_TRUE(WaitLoaded());
        Close();
        EXPECT_EQ(settings->GetString(Section, KeySymbolFileName, ""), "A.symx");
    }
}

TEST_F(SymbolPanelTest, EmptyFolderLeavesEditAndDeleteOffAndTheDecoderEmpty)
{
    Open();
    EXPECT_EQ(Panel().FileList().count(), 0);
    EXPECT_FALSE(Panel().Action(SymbolFilePanel::PanelCommand::Edit)->isEnabled());
    EXPECT_FALSE(Panel().Action(SymbolFilePanel::PanelCommand::Delete)->isEnabled());
    EXPECT_TRUE(Panel().Action(SymbolFilePanel::PanelCommand::New)->isEnabled());
    EXPECT_TRUE(document->Symbols().Messages().empty());
    EXPECT_EQ(Panel().TreeModel().rowCount(), 0);
}

TEST_F(SymbolPanelTest, TreeListsMessagesByIdentifierWithTheirSignalsInEitherNumberFormat)
{
    WriteVehicleSymbols(folder / "Vehicle.symx");
    Open();
    frame->Execute(Command::SymbolicDecoding);
    SymbolTreeModel& tree = Panel().TreeModel();
    ASSERT_EQ(tree.rowCount(), 2);
    const QModelIndex engine = tree.index(1, 0);
    EXPECT_EQ(tree.index(0, 0).data().toString(), "0x100 (Brake)");
    EXPECT_EQ(engine.data().toString(), "0x18FEF100x (Engine)");
    QStringList signalTexts;
    for (int row = 0; row < tree.rowCount(engine); ++row)
        signalTexts << tree.index(row, 0, engine).data().toString();
    EXPECT_EQ(signalTexts, (QStringList{"Speed", "Mode", "0x5 - Temperature"}));

    frame->Execute(Command::IdentifierHex);
    frame->Execute(Command::DataHex);
    EXPECT_EQ(tree.index(1, 0).data().toString(), "419361024x (Engine)");
    EXPECT_EQ(tree.index(2, 0, tree.index(1, 0)).data().toString(), "5 - Temperature");
}

TEST_F(SymbolPanelTest, UncheckedMessageLosesItsDecodedRowsOnTheNextRebuild)
{
    WriteVehicleSymbols(folder / "Vehicle.symx");
    Open(true);
    frame->Execute(Command::SymbolicDecoding);
    frame->Execute(Command::ShowNone);  // decoded rows only
    server.SendTelegrams({Telegram(0x100, {1, 2, 3, 4, 5, 6, 7, 8}),
                          Telegram(0x18FEF100 | WireExtendedBit, {1, 2, 3, 4, 5, 6, 7, 8}),
                          Telegram(0x100, {9, 2, 3, 4, 5, 6, 7, 8})});
    const auto rowsOf = [&](uint32_t identifier) {
        int rows = 0;
        ListEntry entry;
        for (int i = 0; document->Store().GetEntry(i, entry); ++i)
            rows += entry.identifier == identifier ? 1 : 0;
        return rows;
    };
    ASSERT_TRUE(Wait([&] { return rowsOf(0x100) == 2 && rowsOf(0x18FEF100) > 0; }));
    const int engineRows = rowsOf(0x18FEF100);

    const QModelIndex brake = MessageRow(BrakeKey);
    Panel().Tree().setCurrentIndex(brake);
    Panel().Tree().setFocus();
    const int rebuilds = frame->RebuildCount();
    QTest::keyClick(&Panel().Tree(), Qt::Key_Space);
    EXPECT_EQ(brake.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(document->Symbols().FindMessage(BrakeKey)->enabled, 0);
    ASSERT_TRUE(Wait([&] { return frame->RebuildCount() > rebuilds; }));
    EXPECT_EQ(rowsOf(0x100), 0);
    EXPECT_EQ(rowsOf(0x18FEF100), engineRows);
}

TEST_F(SymbolPanelTest, NewProposesAFreeNameCreatesTheFileAndOpensTheEditor)
{
    Open();
    EXPECT_EQ(RunNew("NewSymbolFile"), "NewSymbolFile");
    ASSERT_TRUE(WaitLoaded());
    EXPECT_TRUE(fs::is_regular_file(folder / "NewSymbolFile.symx"));
    EXPECT_EQ(RunNew("NewSymbolFile"), "NewSymbolFile(1)");
    ASSERT_TRUE(WaitLoaded());
    // A name the folder holds already is made unique as well.
    EXPECT_EQ(Panel().SelectedFile(), "NewSymbolFile(1).symx");
    EXPECT_EQ(RunNew("Gearbox"), "NewSymbolFile(2)");
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(ListedFiles(), (QStringList{"Gearbox.symx", "NewSymbolFile(1).symx", "NewSymbolFile.symx"}));
    EXPECT_EQ(Panel().SelectedFile(), "Gearbox.symx");
    ASSERT_EQ(editor->calls.size(), 3u);
    EXPECT_EQ(editor->calls.back().file, folder / "Gearbox.symx");
    EXPECT_EQ(editor->calls.back().messageKey, NoneId);
    EXPECT_TRUE(boxes.ShownMessages().empty());
}

TEST_F(SymbolPanelTest, NewRefusesNamesThatLeaveTheFolder)
{
    Open();
    for (const char* name : {"../Escaped", "sub/Inner", "..", ""}) {
        SCOPED_TRACE(name);
        boxes.Clear();
        RunNew(name);
        ASSERT_EQ(boxes.ShownMessages().size(), 1u);
        EXPECT_NE(boxes.ShownMessages()[0].text.find("must not contain a folder separator"), std::string::npos);
        EXPECT_EQ(boxes.ShownMessages()[0].icon, MessageIcon::Warning);
    }
    EXPECT_TRUE(FolderFiles().isEmpty());
    EXPECT_FALSE(fs::exists(folder.parent_path() / "Escaped.symx"));
    EXPECT_TRUE(editor->calls.empty());
}

TEST_F(SymbolPanelTest, DeleteAsksAndRemovesOnlyTheSelectedSymbolFile)
{
    WriteVehicleSymbols(folder / "A.symx");
    WriteVehicleSymbols(folder / "B.symx");
    WriteText(folder / "notes.txt", "kept");
    Open();
    boxes.QueueAnswer(MessageAnswer::No);
    Panel().Execute(SymbolFilePanel::PanelCommand::Delete);
    ASSERT_EQ(boxes.ShownMessages().size(), 1u);
    EXPECT_EQ(boxes.ShownMessages()[0].text, LoadString(IDS_REMOVE_SYMBOL_FILE).toStdString());
    EXPECT_EQ(boxes.ShownMessages()[0].buttons, MessageButtons::YesNoDefaultNo);
    EXPECT_EQ(FolderFiles(), (QStringList{"A.symx", "B.symx", "notes.txt"}));

    boxes.QueueAnswer(MessageAnswer::Yes);
    Panel().Execute(SymbolFilePanel::PanelCommand::Delete);
    EXPECT_EQ(FolderFiles(), (QStringList{"B.symx", "notes.txt"}));
    EXPECT_EQ(ListedFiles(), QStringList{"B.symx"});
    EXPECT_EQ(Panel().SelectedFile(), "B.symx");
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(document->Symbols().Messages().size(), 2u);
}

TEST_F(SymbolPanelTest, AfterDeleteTheNextFileOfTheListIsSelectedNotTheRememberedOne)
{
    for (const char* name : {"A.symx", "B.symx", "C.symx", "D.symx"})
        WriteVehicleSymbols(folder / name);
    settings->SetString(Section, KeySymbolFileName, "D.symx");
    Open();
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
    deleteFile(0);
    deleteFile(0);  // the only one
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
    EXPECT_EQ(ListedFiles(), QStringList{"Body.SYMX"});
    EXPECT_EQ(document->Symbols().Messages().size(), 2u);
    std::vector<std::string> warnings;
    const Result added = Panel().AddFile(outside / "Chassis.Symx", warnings);
    ASSERT_TRUE(added) << added.Message();
    EXPECT_TRUE(Wait([&] { return ListedFiles() == QStringList({"Body.SYMX", "Chassis.Symx"}); }));
    ASSERT_TRUE(WaitLoaded());
    Panel().FileList().setCurrentIndex(0);
    ASSERT_TRUE(WaitLoaded());
    boxes.QueueAnswer(MessageAnswer::Yes);
    Panel().Execute(SymbolFilePanel::PanelCommand::Delete);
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
        std::vector<std::string> warnings;
        const Result added = Panel().AddFile(outside / c.source, warnings);
        ASSERT_FALSE(added);
        EXPECT_NE(added.Message().find(c.cause), std::string::npos) << added.Message();
    }
    EXPECT_EQ(ReadText(outside / "Target.symx"), untouched);
    EXPECT_EQ(FolderFiles(), QStringList{"Target.symx"});

    // Through the file dialog, as the user adds one.
    AnswerNextDialog<QFileDialog>([&](QFileDialog& dialog) {
        dialog.selectFile(QString::fromStdString((outside / "Vehicle.symx").string()));
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    Panel().Execute(SymbolFilePanel::PanelCommand::Add);
    for (const auto& shown : boxes.ShownMessages())
        ADD_FAILURE() << shown.text;
    EXPECT_EQ(ReadText(folder / "Vehicle.symx"), ReadText(outside / "Vehicle.symx"));
    EXPECT_FALSE(fs::is_symlink(folder / "Vehicle.symx"));
    EXPECT_TRUE(ListedFiles().contains("Vehicle.symx"));
}

TEST_F(SymbolPanelTest, AddConvertsADbcFileIntoTheFolderAndReportsWhatWasLeftOut)
{
    const fs::path outside = fs::path(dir.path().toStdString()) / "outside";
    fs::create_directories(outside);
    WriteText(outside / "Powertrain.dbc", "VERSION \"\"\n"
                                          "BO_ 256 Engine: 8 ECU\n"
                                          " SG_ Speed : 0|16@1+ (0.5,0) [0|0] \"rpm\" Vector__XXX\n"
                                          "SIG_GROUP_ 256 Group 1 : Speed;\n");
    WriteText(outside / "Broken.dbc", "BO_ 256 Engine 8 ECU\n");
    Open();

    AnswerNextDialog<QFileDialog>([&](QFileDialog& dialog) {
        dialog.selectFile(QString::fromStdString((outside / "Powertrain.dbc").string()));
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    Panel().Execute(SymbolFilePanel::PanelCommand::Add);
    ASSERT_EQ(boxes.ShownMessages().size(), 1u);
    EXPECT_EQ(boxes.ShownMessages()[0].icon, MessageIcon::Information);
    EXPECT_NE(boxes.ShownMessages()[0].text.find("line 4"), std::string::npos) << boxes.ShownMessages()[0].text;
    ASSERT_TRUE(Wait([&] { return ListedFiles().contains("Powertrain.symx"); }));

    std::vector<std::string> warnings;
    const Result broken = Panel().AddFile(outside / "Broken.dbc", warnings);
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.Message().find("line 1"), std::string::npos) << broken.Message();
    EXPECT_EQ(FolderFiles(), QStringList{"Powertrain.symx"}) << "a DBC file that does not convert writes nothing";
}

TEST_F(SymbolPanelTest, EditHandsTheSelectionToTheEditorAndShowsItsFailure)
{
    WriteVehicleSymbols(folder / "Vehicle.symx");
    Open();
    frame->Execute(Command::SymbolicDecoding);
    QTreeView& tree = Panel().Tree();
    const QModelIndex engine = MessageRow(EngineKey);
    tree.expand(engine);
    const QModelIndex temperature = Panel().TreeModel().index(2, 0, engine);
    tree.setCurrentIndex(temperature);
    Panel().Execute(SymbolFilePanel::PanelCommand::Edit);
    tree.setCurrentIndex(engine);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    Turn(50);
    // An item view takes a double click only after the press that selected the item.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(engine).center());
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(engine).center());
    ASSERT_EQ(editor->calls.size(), 2u);
    EXPECT_EQ(editor->calls[0].file, folder / "Vehicle.symx");
    EXPECT_EQ(editor->calls[0].messageKey, EngineKey);
    EXPECT_EQ(editor->calls[0].signalId, 4u);
    EXPECT_EQ(editor->calls[1].messageKey, EngineKey);
    EXPECT_EQ(editor->calls[1].signalId, NoneId);

    editor->answer = Result::Failure("The symbol editor could not be started.");
    Panel().Execute(SymbolFilePanel::PanelCommand::Edit);
    ASSERT_EQ(boxes.ShownMessages().size(), 1u);
    EXPECT_EQ(boxes.ShownMessages()[0].text, "The symbol editor could not be started.");

    frame->SetSymbolEditor(nullptr);
    Panel().Execute(SymbolFilePanel::PanelCommand::Edit);
    ASSERT_EQ(boxes.ShownMessages().size(), 2u);
    EXPECT_EQ(boxes.ShownMessages()[1].text, "The symbol editor is not installed.");
}

TEST_F(SymbolPanelTest, FailedReadShowsTheErrorBoxUnlessAMessageBoxIsOpenAlready)
{
    WriteText(folder / "Broken.symx", "<CANdb><Messages><Message");
    Open();
    ASSERT_EQ(boxes.ShownMessages().size(), 1u);
    EXPECT_EQ(boxes.ShownMessages()[0].text.rfind(LoadString(IDS_SYMBOL_READ_FAILED).toStdString(), 0), 0u);
    EXPECT_EQ(boxes.ShownMessages()[0].icon, MessageIcon::Stop);

    // A box waiting for the user (the folder watcher reloads while it is open): no second one.
    boxes.Clear();
    QMessageBox open(QMessageBox::Critical, QApplication::applicationDisplayName(), "earlier");
    open.show();
    Panel().OnFolderChanged(SymbolFilePanel::Clock::now() + 1s);
    ASSERT_TRUE(WaitLoaded());
    EXPECT_TRUE(boxes.ShownMessages().empty());
    open.hide();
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
    EXPECT_EQ(texts(true), (QStringList{"Edit", "Plot", "-", "New", "Add", "Delete", "-", "Open folder"}));
    EXPECT_EQ(texts(false), (QStringList{"New", "Edit", "Add", "Delete", "-", "Open folder"}));
}

TEST_F(SymbolPanelTest, FolderNotificationsWithinTheQuietTimeReloadOnceAndLoseNoChange)
{
    WriteVehicleSymbols(folder / "A.symx");
    Open();
    const auto start = SymbolFilePanel::Clock::now();
    Panel().OnFolderChanged(start);
    Panel().OnFolderChanged(start + 10ms);
    EXPECT_EQ(Panel().ReloadCount(), 1);
    Turn(100);  // the check after the quiet time finds nothing new
    EXPECT_EQ(Panel().ReloadCount(), 1);
    Panel().OnFolderChanged(start + 100ms);
    EXPECT_EQ(Panel().ReloadCount(), 2);
    ASSERT_TRUE(WaitLoaded());

    // A change whose notification falls into the quiet time still arrives.
    const auto later = SymbolFilePanel::Clock::now();
    Panel().OnFolderChanged(later);
    WriteVehicleSymbols(folder / "B.symx");
    Panel().OnFolderChanged(later + 10ms);
    EXPECT_FALSE(ListedFiles().contains("B.symx"));
    EXPECT_TRUE(Wait([&] { return ListedFiles().contains("B.symx"); }));
}

TEST_F(SymbolPanelTest, FilterEditRebuildsAfterThePause)
{
    Open();
    frame->Execute(Command::SymbolicDecoding);
    Turn(150);
    const int rebuilds = frame->RebuildCount();
    QTest::keyClicks(&Panel().FilterEdit(), "spe");
    Turn(200);
    EXPECT_EQ(frame->RebuildCount(), rebuilds);
    EXPECT_TRUE(Wait([&] { return frame->RebuildCount() == rebuilds + 1; }));
    EXPECT_EQ(document->Store().Display().filter.text, "spe");
}

TEST_F(SymbolPanelTest, PanelWidthAndSectionsAreKeptBetweenRuns)
{
    WriteVehicleSymbols(folder / "Vehicle.symx");
    const auto showPanel = [&] {
        Open();
        if (!document->Store().Display().decoding.showDecoded)
            frame->Execute(Command::SymbolicDecoding);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        Turn(50);
    };
    showPanel();
    EXPECT_EQ(Panel().parentWidget()->width(), SymbolFilePanel::DefaultWidth) << "at 96 pixels per inch";
    EXPECT_TRUE(Panel().MessagesSection().IsExpanded());
    EXPECT_TRUE(Panel().SignalsSection().IsExpanded());
    QTest::mouseClick(&Panel().SignalsSection().Header(), Qt::LeftButton);
    EXPECT_FALSE(Panel().SignalDetails().isVisible());
    Close();
    EXPECT_EQ(settings->GetInt(Section, SymbolFilePanel::KeyWidth, 0), SymbolFilePanel::DefaultWidth);
    EXPECT_EQ(settings->GetInt(Section, SymbolFilePanel::KeyMessagesExpanded, -1), 1);
    EXPECT_EQ(settings->GetInt(Section, SymbolFilePanel::KeySignalsExpanded, -1), 0);

    // The key decides the width, also over the bar state the window saved.
    settings->SetInt(Section, SymbolFilePanel::KeyWidth, 280);
    settings->SetInt(Section, SymbolFilePanel::KeyMessagesExpanded, 0);
    showPanel();
    EXPECT_EQ(Panel().parentWidget()->width(), 280);
    EXPECT_FALSE(Panel().SignalsSection().IsExpanded());
    EXPECT_FALSE(Panel().MessagesSection().IsExpanded());
    // Switching decoding on opens the message section, where the file's messages are.
    frame->Execute(Command::SymbolicDecoding);
    frame->Execute(Command::SymbolicDecoding);
    EXPECT_TRUE(Panel().MessagesSection().IsExpanded());
    EXPECT_TRUE(Panel().Tree().isVisible());
}

TEST_F(SymbolPanelTest, TheSignalSectionShowsTheSelectedMessagesSignals)
{
    WriteVehicleSymbols(folder / "Vehicle.symx");
    Open();
    frame->Execute(Command::SymbolicDecoding);
    const auto rows = [&] {
        QStringList shown;
        const QTreeWidget& details = Panel().SignalDetails();
        for (int row = 0; row < details.topLevelItemCount(); ++row)
            shown << details.topLevelItem(row)->text(SignalDetailsList::Name) + "@"
                         + details.topLevelItem(row)->text(SignalDetailsList::StartBit) + "/"
                         + details.topLevelItem(row)->text(SignalDetailsList::Length);
        return shown;
    };
    const QModelIndex engine = MessageRow(EngineKey);
    Panel().Tree().expand(engine);
    Panel().Tree().setCurrentIndex(Panel().TreeModel().index(1, 0, engine));  // a signal: its message
    EXPECT_EQ(rows(), (QStringList{"Speed@0/16", "Mode@16/8", "Temperature@24/8"}));
    Panel().Tree().setCurrentIndex(MessageRow(BrakeKey));
    EXPECT_EQ(rows(), QStringList{"Pressure@0/8"});
    Panel().OnFolderChanged(SymbolFilePanel::Clock::now() + 1s);
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(rows(), QStringList()) << "a reload selects nothing";
}

// ---- program settings ------------------------------------------------------------------

TEST_F(SymbolPanelTest, ProgramSettingsShowOnlyAnExistingFolderAndMarkOnlyAChange)
{
    const std::string current = folder.string() + "/";
    ProgramSettingsDialog same(current, {});
    EXPECT_EQ(same.Folder(), current);
    EXPECT_EQ(same.PathEdit().toolTip().toStdString(), current);
    same.ChooseFolder(folder);  // the browser's choice, without the trailing separator
    EXPECT_FALSE(same.Modified());
    EXPECT_FALSE(same.Buttons().button(QDialogButtonBox::Apply)->isEnabled());

    ProgramSettingsDialog missing((folder / "gone/").string(), {});
    EXPECT_EQ(missing.Folder(), "");
    EXPECT_EQ(missing.PathEdit().text(), "");

    const fs::path fallback = fs::path(dir.path().toStdString()) / "data" / "TESKA";
    ProgramSettingsDialog defaults(current, {[&] { return fallback; }, {}});
    defaults.show();
    QTest::mouseClick(&defaults.DefaultButton(), Qt::LeftButton);
    EXPECT_TRUE(fs::is_directory(fallback));
    EXPECT_EQ(defaults.Folder(), fallback.string() + "/");
    EXPECT_TRUE(defaults.Modified());
    EXPECT_TRUE(defaults.Buttons().button(QDialogButtonBox::Apply)->isEnabled());
}

TEST_F(SymbolPanelTest, ProgramSettingsApplySwitchesThePanelToTheNewFolderAndStoresIt)
{
    const fs::path other = fs::path(dir.path().toStdString()) / "other";
    fs::create_directories(other);
    WriteVehicleSymbols(other / "Other.symx");
    Open();
    ASSERT_TRUE(frame->Action(Command::Settings)->isEnabled());
    AnswerNextDialog<ProgramSettingsDialog>([&](ProgramSettingsDialog& dialog) {
        dialog.ChooseFolder(other);
        QTest::mouseClick(dialog.Buttons().button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    frame->Action(Command::Settings)->trigger();
    EXPECT_EQ(settings->GetString(Section, KeySymbolFilesDir, ""), other.string() + "/");
    EXPECT_EQ(Panel().Folder(), other.string() + "/");
    EXPECT_EQ(ListedFiles(), QStringList{"Other.symx"});
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(document->Symbols().Messages().size(), 2u);
}

TEST(SymbolPanelTranslation, PanelAndProgramSettingsSpeakGerman)
{
    UiApp();
    QTranslator translator;
    ASSERT_TRUE(LoadGermanCatalogue(translator));
    QCoreApplication::installTranslator(&translator);
    MemorySettingsStore settings;
    RecordingMessageBoxes boxes;
    {
        SymbolFilePanel panel(settings, Section, boxes, {});
        EXPECT_EQ(panel.FileList().toolTip(), QStringLiteral("Wählen Sie eine Symboldatei aus."));
        QAction* edit = panel.Action(SymbolFilePanel::PanelCommand::Edit);
        EXPECT_EQ(edit->statusTip(), QStringLiteral("Den CAN-Symbol-Editor zum Bearbeiten der Symboldatei öffnen."));
        EXPECT_EQ(edit->toolTip(), QStringLiteral("Bearbeiten"));
        ProgramSettingsDialog dialog({}, {});
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Programmspezifische Einstellungen"));
    }
    QCoreApplication::removeTranslator(&translator);
}

TEST(SymbolFileNames, CountUpATrailingNumberAndRefuseFolderParts)
{
    const std::vector<std::string> files = {"A.symx", "A(1).symx", "B(9).symx", "C(x).symx"};
    EXPECT_EQ(UniqueSymbolFileName("A", files), "A(2)");
    EXPECT_EQ(UniqueSymbolFileName("B(9)", files), "B(10)");
    EXPECT_EQ(UniqueSymbolFileName("C(x)", files), "C(x)(1)");
    EXPECT_EQ(UniqueSymbolFileName("D", files), "D");
    EXPECT_TRUE(IsPlainFileName("Engine v2.1"));
    for (const char* name : {"", "a/b", "a\\b", "..", "x..y"})
        EXPECT_FALSE(IsPlainFileName(name)) << name;
}

} // namespace
} // namespace canrx
