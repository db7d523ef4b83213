// The window started without a main application, as a double-clicked file starts it: it
// shows the files at once and never connects.

#include "link/MainAppLink.h"
#include "platform/MessageBoxes.h"
#include "platform/QtPlatform.h"
#include "tests/ui/WindowTestSupport.h"
#include "ui/Application.h"
#include "ui/MainWindow.h"
#include "ui/TelegramListView.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace canrx {
namespace {

TEST(OfflineViewer, PlainFileArgumentsOpenInAViewerThatNeverConnects)
{
    uitest::UiApp();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The program's data folder (journals, symbol files) stays in this test's folder.
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    const QString first = home.filePath(QStringLiteral("first.log"));
    const QString second = home.filePath(QStringLiteral("second.log"));
    std::ofstream(first.toStdString()) << "(1700000000.000100) can0 100#01\n(1700000000.000200) can0 101#02\n";
    std::ofstream(second.toStdString()) << "(1700000001.000100) can0 102#03\n";

    MainAppLink link;
    RecordingMessageBoxes boxes;
    Application application(link, QSettingsStore::ForFile(home.filePath(QStringLiteral("settings.ini")).toStdString()),
                            &boxes);
    ASSERT_TRUE(application.InitInstance({"/LangId=1033", first.toStdString(), second.toStdString()}));
    MainWindow& window = *application.Window();
    ASSERT_TRUE(uitest::Wait([&] { return window.CurrentView().model()->rowCount() == 3; }))
        << "the first file opens and the second is added to it";
    // Long enough for a refused connection to be reported and close the window.
    uitest::Turn(300);
    EXPECT_TRUE(boxes.ShownMessages().empty()) << boxes.ShownMessages().front().text;
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(link.IsUp());
    EXPECT_EQ(window.MessagePaneText(), "No main application: files only");
    for (Command command : {Command::StartController, Command::StopController, Command::PauseReceiving})
        EXPECT_FALSE(window.Action(command)->isEnabled());
    EXPECT_TRUE(window.Action(Command::ExportCsv)->isEnabled());
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("first.log[*] - "))) << window.windowTitle().toStdString();
    EXPECT_EQ(window.Journal(), nullptr) << "nothing is received, so nothing needs a crash copy";
}

} // namespace
} // namespace canrx
