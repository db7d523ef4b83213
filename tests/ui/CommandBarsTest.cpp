// What the menus, the tool bar and the status bar show of the window's state: check and
// radio marks, the telegram pop-up, the bar's buttons and icons, the controller state and
// the bus load, the font choice, the Help menu, and numbers in the user's convention.

#include "link/Packages.h"
#include "store/RxTelegram.h"
#include "store/SpanStatistics.h"
#include "tests/ui/DialogTestWindow.h"
#include "ui/HelpMenu.h"
#include "ui/MainMenus.h"
#include "ui/MainToolBar.h"
#include "ui/SpanStatisticsDialog.h"
#include "ui/StatusPanes.h"
#include "ui/Themes.h"
#include "store/TelegramLosses.h"

#include <QAction>
#include <QDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace canrx {
namespace {

using uitest::Wait;

class CommandBarsTest : public uitest::DialogWindowTest {
protected:
    void SetUp() override
    {
        // Every test starts with the dialog test window opened, so frame with its actions, menus
        // and tool bar is ready.
        DialogWindowTest::SetUp();
        Open();
    }

    QAction* Action(Command command) { return frame->Action(command); }

    QMenu* TopMenu(const QString& title)
    {
        // Mnemonic ampersands are stripped before comparing, so "&View" matches "View".
        for (QAction* action : frame->menuBar()->actions())
            if (action->menu() && action->text().remove(QLatin1Char('&')) == title)
                return action->menu();
        // Null when no top-level menu has the title.
        return nullptr;
    }

    QToolButton* Button(Command command)
    {
        // Null when the command has no widget on the tool bar or its widget is not a QToolButton.
        return qobject_cast<QToolButton*>(frame->ToolBar().widgetForAction(Action(command)));
    }
};

TEST_F(CommandBarsTest, ViewCommandsCarryTheirMarksAndTheMenuShowsMarksNotIcons)
{
    frame->Execute(Command::ModeOverwrite);
    EXPECT_TRUE(Action(Command::ModeOverwrite)->isChecked());
    EXPECT_FALSE(Action(Command::ModeScroll)->isChecked()) << "the two modes are a radio pair";
    frame->Execute(Command::ModeScroll);
    EXPECT_TRUE(Action(Command::ModeScroll)->isChecked());
    EXPECT_FALSE(Action(Command::ModeOverwrite)->isChecked());
    // Clicking the checked mode again keeps it: a radio item cannot be switched off.
    Action(Command::ModeScroll)->trigger();
    EXPECT_TRUE(Action(Command::ModeScroll)->isChecked());

    // Decoding is toggled from whatever state it starts in, so only the flip is checked.
    const bool decoding = Action(Command::SymbolicDecoding)->isChecked();
    frame->Execute(Command::SymbolicDecoding);
    EXPECT_NE(Action(Command::SymbolicDecoding)->isChecked(), decoding);

    // A menu draws an item's icon in place of its mark: switches show marks in menus and
    // icons on the bar.
    for (Command command : {Command::ModeScroll, Command::ModeOverwrite, Command::SymbolicDecoding,
                            Command::TimeRelative, Command::MostRecent, Command::IdentifierHex, Command::DataHex,
                            Command::ShowTelegrams, Command::ShowUndefined, Command::StartController,
                            Command::Filter, Command::Trigger, Command::HighlightChanges}) {
        // Names the command in any failure inside the loop.
        SCOPED_TRACE(Action(command)->text().toStdString());
        EXPECT_TRUE(Action(command)->isCheckable());
        EXPECT_FALSE(Action(command)->isIconVisibleInMenu());
        ASSERT_TRUE(Button(command)) << "on the tool bar";
        EXPECT_FALSE(Button(command)->icon().isNull());
    }
    EXPECT_TRUE(Action(Command::FileOpen)->isIconVisibleInMenu()) << "a plain command keeps its icon";
}

TEST_F(CommandBarsTest, MostRecentLosesItsMarkAsSoonAsTheListScrollsAway)
{
    std::vector<RxTelegram> telegrams;
    // 300 rows, each one second later than the last, make a list long enough to scroll away from
    // the newest row.
    for (int i = 0; i < 300; ++i) {
        RxTelegram record;
        record.SetInfo(1);
        record.SetIdentifier(0x123);
        record.SetTime({100 + uint32_t(i), 0, 0});
        bool fired = false;
        Store().AddTelegram(record, fired);
    }
    // The view is told its row count changed before the mark is checked.
    View().OnUpdate(TelegramListView::HintRowCount);
    ASSERT_TRUE(Action(Command::MostRecent)->isChecked());
    View().setFocus();
    // Home moves the view to the first row, away from the newest telegram. Wait then polls for up
    // to 1000 ms until the view no longer follows the newest row.
    QTest::keyClick(&View(), Qt::Key_Home);
    ASSERT_TRUE(Wait([&] { return !frame->View().MostRecent(); }, 1000));
    EXPECT_FALSE(Action(Command::MostRecent)->isChecked()) << "without waiting for another command";
    // Running the command again returns to the newest row and sets the mark.
    frame->Execute(Command::MostRecent);
    EXPECT_TRUE(Action(Command::MostRecent)->isChecked());
}

TEST_F(CommandBarsTest, TheTelegramPopUpOffersItsThreeChoicesWhileDecodingIsOn)
{
    QMenu* view = TopMenu(QStringLiteral("View"));
    ASSERT_TRUE(view);
    QMenu* popup = view->findChild<QMenu*>(QStringLiteral("ShowTelegramsMenu"));
    ASSERT_TRUE(popup);
    QToolButton* button = Button(Command::ShowTelegrams);
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->menu()) << "the bar's button opens the same choices";
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);

    // Decoding is switched off first whatever its state, so the pop-up is checked hidden from a
    // known start, and the next Execute turns decoding on.
    if (Action(Command::SymbolicDecoding)->isChecked())
        frame->Execute(Command::SymbolicDecoding);
    EXPECT_FALSE(popup->menuAction()->isVisible()) << "no empty pop-up while decoding is off";
    frame->Execute(Command::SymbolicDecoding);
    ASSERT_TRUE(popup->menuAction()->isVisible());
    for (QAction* choice : popup->actions())
        EXPECT_TRUE(choice->isVisible() && choice->isEnabled()) << choice->text().toStdString();

    button->menu()->actions().at(2)->trigger();  // Decoded CAN Telegrams
    EXPECT_EQ(frame->View().Display().decoding.showRaw, ShowRawMode::DecodedOnly);
    EXPECT_TRUE(Action(Command::ShowDecoded)->isChecked());
    EXPECT_FALSE(Action(Command::ShowAll)->isChecked());
    EXPECT_TRUE(Action(Command::ShowTelegrams)->isChecked()) << "decoded telegrams are shown";
    // Index 0 of the menu's own actions, the same choices that the bar's button offers.
    popup->actions().at(0)->trigger();  // No CAN Telegrams
    EXPECT_TRUE(Action(Command::ShowNone)->isChecked());
    EXPECT_FALSE(Action(Command::ShowTelegrams)->isChecked());
}

TEST_F(CommandBarsTest, TheToolBarCarriesEveryCommandOfTheListWithAnIcon)
{
    for (Command command : {Command::ShowTelegrams, Command::ShowUndefined, Command::IdentifierHex, Command::DataHex,
                            Command::Font, Command::Find, Command::FindNext, Command::FindPrevious, Command::Filter,
                            Command::Trigger, Command::StartController, Command::StopController,
                            Command::PauseReceiving}) {
        SCOPED_TRACE(Action(command)->text().toStdString());
        ASSERT_TRUE(Button(command));
        EXPECT_FALSE(Button(command)->icon().isNull());
        EXPECT_EQ(Button(command)->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }
}

TEST_F(CommandBarsTest, TheStatusBarShowsTheControllerStateAndTheInterfaceKind)
{
    ControllerStatus status;
    status.available = 1;
    status.started = 1;
    // Available, started and bus off are sent together, and the bus-off state must win over a
    // started controller.
    status.busOff = 1;
    server.Send(MakeControllerStatusPackage(uitest::TestStation(), status));
    ASSERT_TRUE(Wait([&] { return frame->ToolBar().ShownState() == ControllerState::BusOff; }));
    EXPECT_EQ(frame->MessagePaneText(), "Bus off") << "not Ready while the bus is off";
    // Clearing bus off and raising the warning moves the message to the warning text. Clearing
    // that too returns it to Ready.
    status.busOff = 0;
    status.busWarning = 1;
    server.Send(MakeControllerStatusPackage(uitest::TestStation(), status));
    ASSERT_TRUE(Wait([&] { return frame->MessagePaneText() == "Bus status warning"; }));
    status.busWarning = 0;
    server.Send(MakeControllerStatusPackage(uitest::TestStation(), status));
    ASSERT_TRUE(Wait([&] { return frame->MessagePaneText() == "Ready"; }));

    // The interface icon is a label found by object name, and its tool tip names the station's
    // interface kind.
    auto* icon = frame->statusBar()->findChild<QLabel*>(QStringLiteral("InterfaceIcon"));
    ASSERT_TRUE(icon);
    EXPECT_FALSE(icon->pixmap().isNull());
    EXPECT_EQ(icon->toolTip(), "Ostrel 2") << "the kind of the test station";
}

TEST(StatusPanes, ALoadAboveWhatTheBusCarriesIsRedAndSaysWhereTheBitRateIsSet)
{
    uitest::UiApp();
    QStatusBar bar;
    StatusPanes panes(bar);
    auto* load = bar.findChild<QLabel*>(QStringLiteral("BusLoadPane"));
    ASSERT_TRUE(load);
    // The loads tested sit well on either side of a full bus. 57.2 % and 80 % stay plain. 571.6 %
    // raises the alarm, colours the text and says where the bit rate is set, and a later plain
    // value clears both.
    panes.ShowBusLoad(57.2, 500000);
    EXPECT_FALSE(panes.BusLoadAlarm());
    EXPECT_EQ(load->text(), "Bus load: 57.2 %");
    panes.ShowBusLoad(571.6, 500000);
    EXPECT_TRUE(panes.BusLoadAlarm());
    EXPECT_TRUE(load->styleSheet().contains("color")) << load->styleSheet().toStdString();
    EXPECT_TRUE(load->toolTip().contains("500 kbit/s")) << load->toolTip().toStdString();
    EXPECT_TRUE(load->toolTip().contains("File > Properties"));
    panes.ShowBusLoad(80.0, 1000000);
    EXPECT_FALSE(panes.BusLoadAlarm());
    EXPECT_TRUE(load->styleSheet().isEmpty());
    EXPECT_FALSE(load->toolTip().contains("File > Properties"));
}

TEST(StatusPanes, TheRedPanesStayReadableOnTheDarkGround)
{
    uitest::UiApp();
    QStatusBar bar;
    StatusPanes panes(bar);
    TelegramLosses losses;
    // Both panes are put into their red state, with a dropped package and a 150 % load, before the
    // dark palette is applied.
    losses.droppedPackages = 3;
    panes.ShowLosses(losses);
    panes.ShowBusLoad(150.0, 500000);
    const QPalette dark = LookOf(ThemeFamily::Dark).palette;
    panes.ApplyPalette(dark);
    for (const char* name : {"LossPane", "BusLoadPane"}) {
        SCOPED_TRACE(name);
        const QString style = bar.findChild<QLabel*>(QLatin1String(name))->styleSheet();
        // Takes the first six-digit lowercase hex colour in the pane's style sheet.
        const QRegularExpressionMatch colour = QRegularExpression(QStringLiteral("color: (#[0-9a-f]{6})")).match(style);
        ASSERT_TRUE(colour.hasMatch()) << style.toStdString();
        // The red must reach a contrast ratio of at least 4.5 against the dark window colour, and
        // its red channel must still exceed its green by more than 40.
        EXPECT_GE(ContrastRatio(QColor(colour.captured(1)), dark.color(QPalette::Window)), 4.5);
        EXPECT_GT(QColor(colour.captured(1)).red(), QColor(colour.captured(1)).green() + 40) << "still red";
    }
}

TEST_F(CommandBarsTest, TheFontDialogOffersScalableFontsOnly)
{
    QFontDialog::FontDialogOptions offered;
    // RunModal runs the Font command and hands the dialog to the callback. Rejecting closes the
    // dialog so the test can go on, and the result says whether the dialog appeared.
    const bool shown = RunModal<QFontDialog>(Command::Font, [&](QFontDialog& dialog) {
        offered = dialog.options();
        dialog.reject();
    });
    ASSERT_TRUE(shown);
    EXPECT_TRUE(offered.testFlag(QFontDialog::ScalableFonts));
}

TEST_F(CommandBarsTest, HelpListsTheShortcutsTheCommandsReallyHaveAndNamesTheLicences)
{
    QMenu* help = TopMenu(QStringLiteral("Help"));
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->actions().contains(Action(Command::About)));
    EXPECT_TRUE(help->actions().contains(Action(Command::KeyboardShortcuts)));

    // Made from the actions: a key given to a command shows, one taken away goes.
    Action(Command::Font)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    Action(Command::ClearView)->setShortcut({});
    frame->Execute(Command::KeyboardShortcuts);
    auto* list = frame->findChild<QDialog*>(QStringLiteral("KeyboardShortcuts"));
    ASSERT_TRUE(list);
    QList<QAction*> actions;
    for (Command command : {Command::FindNext, Command::Font, Command::ClearView, Command::FileOpen})
        actions << Action(command);
    // Clear View has no shortcut and yields no row, and the other three keep the order they were
    // passed in.
    const auto rows = ShortcutRows(actions);
    using Row = std::pair<QString, QString>;
    EXPECT_EQ(rows, (std::vector<Row>{{"Find Next", "F3"}, {"Font", "Ctrl+T"}, {"Open", "Ctrl+O"}}));
    list->close();

    const QString about = AboutText();
    // QT_VERSION_STR is the Qt version the test is built against, so the About text must name it
    // along with each licence and library.
    for (const char* part : {"LGPLv3", "BSL-1.0", "pugixml", "MIT", "zlib", QT_VERSION_STR})
        EXPECT_TRUE(about.contains(QLatin1String(part))) << part;
    frame->Execute(Command::About);
    auto* box = frame->findChild<QWidget*>(QStringLiteral("AboutBox"));
    ASSERT_TRUE(box);
    box->close();
}

// Pins a German locale for one test and gives the one before back.
class GermanNumbers {
public:
    // m_before is built before this body runs, so it holds the default locale from before German
    // is set, and the destructor restores it when the test ends.
    GermanNumbers() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~GermanNumbers() { QLocale::setDefault(m_before); }

private:
    QLocale m_before;
};

TEST(WindowNumbers, StatisticsAndStatusBarWriteTheUsersDecimalSeparator)
{
    uitest::UiApp();
    const GermanNumbers german;
    QStatusBar bar;
    StatusPanes panes(bar);
    // Under the German default locale, 12.5 must show with a comma.
    panes.ShowBusLoad(12.5, 500000);
    EXPECT_EQ(bar.findChild<QLabel*>(QStringLiteral("BusLoadPane"))->text(), "Bus load: 12,5 %");

    SpanStatistics statistics;
    statistics.firstNumber = 1;
    statistics.lastNumber = 2;
    statistics.telegrams = 2;
    statistics.firstTime = {100, 0, 0};
    statistics.lastTime = {101, 500, 0};
    // From 100 s to 101 s and 500, the span is 1.5 s, written "1,500000 s" with the separator
    // passed in. No point may follow the summary's first colon.
    const std::string summary = SpanSummaryText(statistics, ',');
    EXPECT_NE(summary.find("1,500000 s"), std::string::npos) << summary;
    EXPECT_EQ(summary.find('.', summary.find(':')), std::string::npos) << summary;
    KeyStatistics key;
    key.key.identifier = 0x100;
    key.count = 2;
    // The interval 1, 500, 250 comes out as 1500 then 250, joined by the given separator, or by a
    // point when none is passed.
    key.intervals.Add({1, 500, 250});
    const auto cells = SpanKeyCells(key, ',');
    EXPECT_EQ(cells[3], "1500,250");
    EXPECT_EQ(SpanKeyCells(key)[3], "1500.250") << "the command line and CSV keep the point";
}

} // namespace
} // namespace canrx
