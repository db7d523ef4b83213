/*
 * Sets up each symbol-panel test with an empty symbols folder in the temporary directory. Open
 * shows the main window on that folder, installs a RecordingEditor, places the panel's tree model
 * under QAbstractItemModelTester, waits for the first load and, if asked, brings up the link.
 * Close drops the tester before the window, and TearDown then requires the model findings to be
 * empty. Helpers write symbol and text files, read the panel's lists and tree, and answer modal
 * dialogs by polling for them.
 */
#pragma once
// The symbol-file panel's test fixture: a real window on the offscreen platform with real
// symbol files and the settings in a temporary folder, the symbol editor as a recording
// stand-in (it is a separate program), and the panel's model under the model tester.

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
#include "app/SymbolEditor.h"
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

namespace canrx::paneltest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using uitest::Telegram;
using uitest::Turn;
using uitest::UiApp;
using uitest::Wait;

constexpr const char* Section = "Options (panel-test_v1)";
// The tree and the database key extended messages with ExtendedKeyFlag added, while store rows
// carry the bare 0x18FEF100.
constexpr uint32_t EngineKey = 0x18FEF100u | ExtendedKeyFlag;
constexpr uint32_t BrakeKey = 0x100;
constexpr uint32_t NoneId = SymbolEditorSelection::None;

// RecordingEditor keeps every selection it is given and returns the preset answer, so a test can
// check what the panel asked for and control the outcome.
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
inline void WriteVehicleSymbols(const fs::path& path)
{
    const FixedLocaleFormat locale;
    SymbolDatabase symbols(locale);
    // The lambda registers each signal under a numeric id. Each message signal reference then
    // gives the id, the start bit, the kind and the multiplexor value, so Temperature, id 4,
    // starts at bit 24 under mode 5.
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
    // ASSERT_TRUE returns only from this helper, and the failure is recorded against the calling
    // test.
    ASSERT_TRUE(WriteSymbolFile(path, symbols, {}, 0));
}

inline void WriteText(const fs::path& path, const std::string& text)
{
    // The stream is a temporary, so the text is written in binary, unchanged, and the file is
    // closed by the end of the statement.
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Answers the next modal dialog of the type once it shows.
template <typename Dialog>
inline void AnswerNextDialog(std::function<void(Dialog&)> answer)
{
    // A modal dialog blocks the caller in its own event loop, so a 5 ms timer running in that loop
    // looks for the dialog. This helper must be called before the action that opens the dialog.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<Dialog*>(widget); dialog && dialog->isVisible()) {
                // Stopping the timer before the answer runs makes each call answer only one
                // dialog; the timer has no parent and deletes itself.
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
            // The tester only reports warnings, so a broken model shows up as findings instead of
            // aborting the test.
            tester = std::make_unique<QAbstractItemModelTester>(&Panel().TreeModel(),
                                                                QAbstractItemModelTester::FailureReportingMode::Warning);
        });
        // The first load finishes before any link starts, so the tests begin from a loaded
        // decoder.
        ASSERT_TRUE(WaitLoaded());
        if (!link)
            return;
        StartLink();
        ASSERT_TRUE(Connect(uitest::ControllerAtLinkUp::Started, uitest::LinkUpSettings::Leave));
    }

    void Close()
    {
        // The tester holds the model that the window owns, so it is dropped before the window
        // closes.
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

    // Only top-level rows are searched, so this finds messages only while the tree shows a single
    // file; if no row matches, an invalid index is returned.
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
        // proposed is captured by reference, so the answer has to run before RunNew returns, which
        // holds when New opens the dialog modally inside Execute.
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

} // namespace canrx::paneltest
