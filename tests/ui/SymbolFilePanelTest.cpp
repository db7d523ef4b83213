// The symbol-file panel and the program settings dialog in a real window on the offscreen
// platform: choosing and loading files, the tree and its ticks, the folder watch, the
// layout keys, and the program settings that switch the folder.

#include "tests/ui/SymbolPanelFixture.h"

#include <QToolBar>

namespace canrx {
namespace {

using namespace paneltest;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using uitest::Telegram;
using uitest::Turn;
using uitest::UiApp;
using uitest::Wait;

// The remembered name wins only while that file is still in the folder, and notes.txt is never
// listed because it is not a symbol file. Each case opens and closes its own window, so the
// settings key carries over from one case to the next.
TEST_F(SymbolPanelTest, RemembersTheChosenFileAndFallsBackToTheFirst)
{
    WriteVehicleSymbols(folder / "A.symx");
    WriteVehicleSymbols(folder / "B.symx");
    WriteText(folder / "notes.txt", "not a symbol file");
    struct Case {
        const char* remembered;
        const char* chosen;
    };
    // Case "B.symx" exists and is kept; case "Gone.symx" has no file, so the first listed file,
    // "A.symx", is chosen instead.
    for (const Case& c : {Case{"B.symx", "B.symx"}, Case{"Gone.symx", "A.symx"}}) {
        SCOPED_TRACE(c.remembered);
        settings->SetString(Section, KeySymbolFileName, c.remembered);
        Open();
        EXPECT_EQ(ListedFiles(), (QStringList{"A.symx", "B.symx"}));
        EXPECT_EQ(Panel().SelectedFile(), c.chosen);
        // Both files come from WriteVehicleSymbols, which defines Brake and Engine, so either
        // choice yields two messages.
        EXPECT_EQ(document->Symbols().Messages().size(), 2u);
        // Switching the combo starts a new load; waiting for it before Close makes the switch the
        // state that gets saved.
        Panel().FileList().setCurrentIndex(0);
        ASSERT_TRUE(WaitLoaded());
        Close();
        // "A.symx" is stored in both cases, including the one that first remembered "B.symx", so
        // the key records the selection at close rather than the name read at start.
        EXPECT_EQ(settings->GetString(Section, KeySymbolFileName, ""), "A.symx");
    }
}

// SetUp leaves the folder empty, so the list, the decoder and the tree all start with nothing in
// them.
TEST_F(SymbolPanelTest, EmptyFolderLeavesEditAndDeleteOffAndTheDecoderEmpty)
{
    Open();
    EXPECT_EQ(Panel().FileList().count(), 0);
    // With no file listed there is nothing to edit or delete, but New must still work so a first
    // file can be made.
    EXPECT_FALSE(Panel().Action(SymbolFilePanel::PanelCommand::Edit)->isEnabled());
    EXPECT_FALSE(Panel().Action(SymbolFilePanel::PanelCommand::Delete)->isEnabled());
    EXPECT_TRUE(Panel().Action(SymbolFilePanel::PanelCommand::New)->isEnabled());
    EXPECT_TRUE(document->Symbols().Messages().empty());
    EXPECT_EQ(Panel().TreeModel().rowCount(), 0);
}

// Rows are ordered by identifier, so standard 0x100 comes before extended 0x18FEF100, and the
// extended one carries an "x" suffix. Signal reference 99 names no signal, so Engine shows three
// children, not four.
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
    // The multiplexed signal is prefixed by the multiplexor value it needs, written in the current
    // data format.
    EXPECT_EQ(signalTexts, (QStringList{"Speed", "Mode", "0x5 - Temperature"}));

    // These two commands switch identifiers and data to decimal: 0x18FEF100 is 24·2^24 + 254·2^16
    // + 241·2^8 = 419361024, and the mux prefix "0x5" becomes "5".
    frame->Execute(Command::IdentifierHex);
    frame->Execute(Command::DataHex);
    EXPECT_EQ(tree.index(1, 0).data().toString(), "419361024x (Engine)");
    EXPECT_EQ(tree.index(2, 0, tree.index(1, 0)).data().toString(), "5 - Temperature");
}

// Unchecking a message with the keyboard disables it in the database and, after the next rebuild,
// removes its decoded rows while the other message's rows stay.
TEST_F(SymbolPanelTest, UncheckedMessageLosesItsDecodedRowsOnTheNextRebuild)
{
    WriteVehicleSymbols(folder / "Vehicle.symx");
    Open(true);
    frame->Execute(Command::SymbolicDecoding);
    frame->Execute(Command::ShowNone);  // decoded rows only
    // The Engine telegram sets WireExtendedBit on the wire, but rowsOf compares against the bare
    // 0x18FEF100, so store rows carry the identifier without that bit.
    server.SendTelegrams({Telegram(0x100, {1, 2, 3, 4, 5, 6, 7, 8}),
                          Telegram(0x18FEF100 | WireExtendedBit, {1, 2, 3, 4, 5, 6, 7, 8}),
                          Telegram(0x100, {9, 2, 3, 4, 5, 6, 7, 8})});
    // GetEntry returns false past the last row, which ends the walk; rowsOf counts every store row
    // with the given identifier.
    const auto rowsOf = [&](uint32_t identifier) {
        int rows = 0;
        ListEntry entry;
        for (int i = 0; document->Store().GetEntry(i, entry); ++i)
            rows += entry.identifier == identifier ? 1 : 0;
        return rows;
    };
    // The Engine count is measured here rather than fixed, and compared after the rebuild to show
    // it is untouched.
    ASSERT_TRUE(Wait([&] { return rowsOf(0x100) == 2 && rowsOf(0x18FEF100) > 0; }));
    const int engineRows = rowsOf(0x18FEF100);

    const QModelIndex brake = MessageRow(BrakeKey);
    Panel().Tree().setCurrentIndex(brake);
    Panel().Tree().setFocus();
    // Taking the rebuild count before the key press lets the wait see the rebuild that the uncheck
    // caused.
    const int rebuilds = frame->RebuildCount();
    // Space on the focused, checkable row toggles its check state, the same way a user would.
    QTest::keyClick(&Panel().Tree(), Qt::Key_Space);
    EXPECT_EQ(brake.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(document->Symbols().FindMessage(BrakeKey)->enabled, 0);
    ASSERT_TRUE(Wait([&] { return frame->RebuildCount() > rebuilds; }));
    EXPECT_EQ(rowsOf(0x100), 0);
    EXPECT_EQ(rowsOf(0x18FEF100), engineRows);
}

// Timestamps are passed in, so the quiet time is measured from these values rather than from the
// wall clock. Two notifications 10 ms apart give one reload; one 100 ms after the first gives
// another. So 10 ms falls inside the quiet time and 100 ms does not.
TEST_F(SymbolPanelTest, FolderNotificationsWithinTheQuietTimeReloadOnceAndLoseNoChange)
{
    WriteVehicleSymbols(folder / "A.symx");
    Open();
    const auto start = SymbolFilePanel::Clock::now();
    Panel().OnFolderChanged(start);
    Panel().OnFolderChanged(start + 10ms);
    EXPECT_EQ(Panel().ReloadCount(), 1);
    // Turning the event loop for 100 ms lets the delayed check run.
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
    // B.symx is written between two notifications that lie within the quiet time, so it is not
    // listed at once. The delayed check must still pick it up, which shows that a suppressed
    // notification is not lost.
    EXPECT_FALSE(ListedFiles().contains("B.symx"));
    EXPECT_TRUE(Wait([&] { return ListedFiles().contains("B.symx"); }));
}

// Typing into the filter must not rebuild until a pause has passed, and then it rebuilds exactly
// once with the typed text.
TEST_F(SymbolPanelTest, FilterEditRebuildsAfterThePause)
{
    Open();
    frame->Execute(Command::SymbolicDecoding);
    // This lets the rebuild caused by switching decoding on finish before the count is taken.
    Turn(150);
    const int rebuilds = frame->RebuildCount();
    QTest::keyClicks(&Panel().FilterEdit(), "spe");
    // After 200 ms with no rebuild, the pause is known to be longer than that.
    Turn(200);
    EXPECT_EQ(frame->RebuildCount(), rebuilds);
    EXPECT_TRUE(Wait([&] { return frame->RebuildCount() == rebuilds + 1; }));
    EXPECT_EQ(document->Store().Display().filter.text, "spe");
}

TEST_F(SymbolPanelTest, PanelWidthAndSectionsAreKeptBetweenRuns)
{
    WriteVehicleSymbols(folder / "Vehicle.symx");
    // The settings keep the decoding state between runs, so decoding is switched on only when it
    // is off; an unconditional toggle would turn it off on the second run.
    const auto showPanel = [&] {
        Open();
        if (!document->Store().Display().decoding.showDecoded)
            frame->Execute(Command::SymbolicDecoding);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        Turn(50);
    };
    showPanel();
    EXPECT_EQ(Panel().parentWidget()->width(), SymbolFilePanel::DefaultWidth) << "at 96 pixels per inch";
    // Every command of the file bar shows at that width, none behind the bar's extension.
    auto* bar = Panel().findChild<QToolBar*>(QStringLiteral("SymbolFileBar"));
    ASSERT_TRUE(bar);
    // Each button must be visible and end within the bar's width; a button pushed into the
    // extension menu fails one of these checks.
    for (QAction* action : bar->actions()) {
        QWidget* button = bar->widgetForAction(action);
        EXPECT_TRUE(button && button->isVisible()) << action->text().toStdString();
        if (button) {
            EXPECT_LE(button->geometry().right(), bar->width()) << action->text().toStdString();
        }
    }
    EXPECT_TRUE(Panel().MessagesSection().IsExpanded());
    EXPECT_TRUE(Panel().SignalsSection().IsExpanded());
    // Clicking the header collapses the signal section, which hides its details list and is saved
    // as 0 at close.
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
    // Decoding is on after showPanel, so the first command switches it off and the second switches
    // it on again, and that opens the collapsed message section.
    frame->Execute(Command::SymbolicDecoding);
    EXPECT_TRUE(Panel().MessagesSection().IsExpanded());
    EXPECT_TRUE(Panel().Tree().isVisible());
}

// Selecting a signal shows the signals of its message. Each row is name@start bit/length, and the
// start bits 0, 16 and 24 come from the message's signal references in WriteVehicleSymbols.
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
    // A timestamp a second after now lies outside the quiet time, so the folder is reloaded, and
    // the reload leaves no message selected.
    Panel().OnFolderChanged(SymbolFilePanel::Clock::now() + 1s);
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(rows(), QStringList()) << "a reload selects nothing";
}

// ---- program settings ------------------------------------------------------------------

TEST_F(SymbolPanelTest, ProgramSettingsShowOnlyAnExistingFolderAndMarkOnlyAChange)
{
    // The folder is stored with a trailing "/". Choosing the same folder without it still compares
    // equal, so nothing is marked modified and Apply stays off.
    const std::string current = folder.string() + "/";
    ProgramSettingsDialog same(current, {});
    EXPECT_EQ(same.Folder(), current);
    EXPECT_EQ(same.PathEdit().toolTip().toStdString(), current);
    same.ChooseFolder(folder);  // the browser's choice, without the trailing separator
    EXPECT_FALSE(same.Modified());
    EXPECT_FALSE(same.Buttons().button(QDialogButtonBox::Apply)->isEnabled());

    // A folder that does not exist is not shown: both the value and the edit are empty.
    ProgramSettingsDialog missing((folder / "gone/").string(), {});
    EXPECT_EQ(missing.Folder(), "");
    EXPECT_EQ(missing.PathEdit().text(), "");

    const fs::path fallback = fs::path(dir.path().toStdString()) / "data" / "TESKA";
    // The first member supplies the default folder. It does not exist yet, so clicking Default
    // must create it and mark the dialog modified.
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
    // The answer is registered before triggering because the dialog blocks in its own event loop.
    // Clicking OK applies the choice and closes the dialog.
    AnswerNextDialog<ProgramSettingsDialog>([&](ProgramSettingsDialog& dialog) {
        dialog.ChooseFolder(other);
        QTest::mouseClick(dialog.Buttons().button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    frame->Action(Command::Settings)->trigger();
    // Both the stored key and the panel's folder get the trailing "/", even though ChooseFolder
    // was given the path without it.
    EXPECT_EQ(settings->GetString(Section, KeySymbolFilesDir, ""), other.string() + "/");
    EXPECT_EQ(Panel().Folder(), other.string() + "/");
    EXPECT_EQ(ListedFiles(), QStringList{"Other.symx"});
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(document->Symbols().Messages().size(), 2u);
}

TEST(SymbolPanelTranslation, PanelAndProgramSettingsSpeakGerman)
{
    // This test has no fixture, so it makes the application itself. The translator is removed at
    // the end so later tests see the original texts.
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

// A name already taken gets the next number: A and A(1) exist, so A(2); B(9) exists, so B(10).
// "(x)" is not a number, so "(1)" is appended, and a free name such as D is kept as it is.
TEST(SymbolFileNames, CountUpATrailingNumberAndRefuseFolderParts)
{
    const std::vector<std::string> files = {"A.symx", "A(1).symx", "B(9).symx", "C(x).symx"};
    EXPECT_EQ(UniqueSymbolFileName("A", files), "A(2)");
    EXPECT_EQ(UniqueSymbolFileName("B(9)", files), "B(10)");
    EXPECT_EQ(UniqueSymbolFileName("C(x)", files), "C(x)(1)");
    EXPECT_EQ(UniqueSymbolFileName("D", files), "D");
    EXPECT_TRUE(IsPlainFileName("Engine v2.1"));
    // The empty name, either path separator and ".." anywhere in the name are refused, while
    // spaces and single dots are allowed.
    for (const char* name : {"", "a/b", "a\\b", "..", "x..y"})
        EXPECT_FALSE(IsPlainFileName(name)) << name;
}

} // namespace
} // namespace canrx
