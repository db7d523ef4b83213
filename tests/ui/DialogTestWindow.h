#pragma once
// The receive window on a real link to the in-test main application, settings in a
// temporary file, for the tests of the window's dialogs; and carrying out a command that
// opens a modal dialog while the test works that dialog.

#include "link/WireSettings.h"
#include "platform/Locale.h"
#include "platform/MessageBoxes.h"
#include "platform/QtPlatform.h"
#include "platform/SystemColours.h"
#include "store/TelegramStore.h"
#include "tests/ui/WindowTestSupport.h"
#include "ui/MainWindow.h"
#include "ui/TelegramListView.h"
#include "ui/WindowDocument.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace canrx::uitest {

class DialogWindowTest : public ::testing::Test {
protected:
    static constexpr const char* Section = "Options (dialog-test_v1)";

    void SetUp() override
    {
        UiApp();
        ASSERT_TRUE(dir.isValid());
        settings = QSettingsStore::ForFile(dir.filePath(QStringLiteral("settings.ini")).toStdString());
    }

    void TearDown() override
    {
        if (model)
            model->StopLink();
        frame.reset();
        document.reset();
        model.reset();
    }

    // The window on a link to the main application of a station on `host`; the
    // controller is available and stopped. The filter and trigger the window sends when
    // the link comes up are taken off the line.
    void Open(const std::string& host = "localhost")
    {
        model = std::make_unique<MainAppLink>();
        StationRecord station = TestStation();
        station.host = host;
        model->SetStation(station);
        model->SetPort(server.Port());
        model->SetVersionGuid(InterfaceVersionGuid);
        frame = std::make_unique<MainWindow>(WindowContext{*settings, Section, *model, boxes, false, 96, {}});
        document = std::make_unique<WindowDocument>(
            frame->MakeDocumentEnvironment(StoreEnvironment{locale, timeZone, colours}), boxes,
            [] { return std::string(); });
        frame->SetDocument(document.get());
        frame->show();
        model->StartLink(frame.get());
        ASSERT_TRUE(server.Accept());
        server.SendStatus(false);
        ASSERT_TRUE(Wait([&] { return model->Status().available != 0; }));
        ASSERT_TRUE(server.ReceiveType(PackageType::FilterToMain));
        ASSERT_TRUE(server.ReceiveType(PackageType::TriggerToMain));
    }

    TelegramStore& Store() { return document->Store(); }
    TelegramListView& View() { return frame->CurrentView(); }

    // The filter block or trigger block the main application receives next; nothing when
    // none comes in time.
    std::optional<std::array<uint8_t, IdentifierFilterBlock::Size>> ReceivedFilter(int timeoutMs = 3000)
    {
        const auto package = server.ReceiveType(PackageType::FilterToMain, timeoutMs);
        if (!package)
            return std::nullopt;
        return FilterFromPackage(*package).ToBytes();
    }
    std::optional<std::array<uint8_t, TriggerBlock::Size>> ReceivedTrigger(int timeoutMs = 3000)
    {
        const auto package = server.ReceiveType(PackageType::TriggerToMain, timeoutMs);
        if (!package)
            return std::nullopt;
        return TriggerFromPackage(*package).ToBytes();
    }

    // Carries out a command; `work` gets the modal dialog of type Dialog it opens and
    // must end it, or have it ended. Returns whether such a dialog showed. A dialog left
    // open fails the test and goes after a few seconds, so the test does not hang.
    template <typename Dialog>
    bool RunModal(Command command, const std::function<void(Dialog&)>& work)
    {
        bool shown = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            poll.stop();
            auto* dialog = dynamic_cast<Dialog*>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            shown = true;
            QTimer::singleShot(5000, dialog, [dialog] {
                ADD_FAILURE() << "the dialog was left open";
                dialog->close();
            });
            work(*dialog);
        });
        poll.start();
        frame->Execute(command);
        poll.stop();
        return shown;
    }

    QTemporaryDir dir;
    std::unique_ptr<QSettingsStore> settings;
    RecordingMessageBoxes boxes;
    FixedLocaleFormat locale;
    FixedTimeZone timeZone;
    FixedSystemColours colours;
    MainApplication server;
    std::unique_ptr<MainAppLink> model;
    std::unique_ptr<MainWindow> frame;
    std::unique_ptr<WindowDocument> document;
};

} // namespace canrx::uitest
