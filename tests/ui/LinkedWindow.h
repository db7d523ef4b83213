#pragma once
// The receive window with its document as the window tests run it: fixed locale, time zone
// and colours, settings in a temporary file, recorded message boxes, and a link to the
// in-test main application. Fixtures hold it as a base and keep only what is their own.

#include "link/MainAppLink.h"
#include "platform/Locale.h"
#include "platform/MessageBoxes.h"
#include "platform/QtPlatform.h"
#include "platform/SystemColours.h"
#include "store/TelegramStore.h"
#include "tests/ui/WindowTestSupport.h"
#include "ui/MainWindow.h"
#include "ui/WindowDocument.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace canrx::uitest {

// What differs between the windows the tests open.
struct WindowSetup {
    std::string section;
    bool debugMode = false;
    std::filesystem::path journalFolder;  // empty: the window keeps no journal
    std::filesystem::path symbolFolder;
    std::string host = StationRecord().host;  // the station's host
    std::string versionGuid = InterfaceVersionGuid;
    uint16_t port = 0;  // 0: the in-test main application's
};

// How the main application reports its controller when the link comes up.
enum class ControllerAtLinkUp { Stopped, Started };

// What happens to the filter and trigger the window sends when the link comes up: tests of
// what the window sends later take them off the line.
enum class LinkUpSettings { Leave, TakeOff };

class LinkedWindow {
public:
    LinkedWindow()
    {
        UiApp();
        EXPECT_TRUE(dir.isValid());
        settings = QSettingsStore::ForFile(dir.filePath(QStringLiteral("settings.ini")).toStdString());
    }
    ~LinkedWindow() { Close(); }
    LinkedWindow(const LinkedWindow&) = delete;
    LinkedWindow& operator=(const LinkedWindow&) = delete;

    // The window with its document, shown, its link not yet started. `beforeDocument` sees
    // the window before the document comes, for seams and observers that must see it arrive.
    void Show(const WindowSetup& setup, const std::function<void(MainWindow&)>& beforeDocument = {})
    {
        model = std::make_unique<MainAppLink>();
        StationRecord station = TestStation();
        station.host = setup.host;
        model->SetStation(station);
        model->SetPort(setup.port ? setup.port : server.Port());
        model->SetVersionGuid(setup.versionGuid);
        frame = std::make_unique<MainWindow>(WindowContext{*settings, setup.section, *model, boxes, setup.debugMode,
                                                           96, setup.journalFolder, setup.symbolFolder});
        if (beforeDocument)
            beforeDocument(*frame);
        document = std::make_unique<WindowDocument>(
            frame->MakeDocumentEnvironment(StoreEnvironment{locale, timeZone, colours}), boxes,
            [] { return std::string(); });
        frame->SetDocument(document.get());
        frame->show();
    }

    void StartLink() { model->StartLink(frame.get()); }

    // The in-test main application takes the started link and reports its controller
    // available; the window has seen the report when this returns.
    ::testing::AssertionResult Connect(ControllerAtLinkUp controller, LinkUpSettings linkUpSettings)
    {
        if (!server.Accept())
            return ::testing::AssertionFailure() << "the window did not connect";
        const bool started = controller == ControllerAtLinkUp::Started;
        server.SendStatus(started);
        if (!Wait([&] { return model->Status().available != 0 && (model->Status().started != 0) == started; }))
            return ::testing::AssertionFailure() << "the window did not take the controller status";
        if (linkUpSettings == LinkUpSettings::TakeOff) {
            if (!server.ReceiveType(PackageType::FilterToMain))
                return ::testing::AssertionFailure() << "no filter came at link-up";
            if (!server.ReceiveType(PackageType::TriggerToMain))
                return ::testing::AssertionFailure() << "no trigger came at link-up";
        }
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult Open(const WindowSetup& setup, ControllerAtLinkUp controller,
                                    LinkUpSettings linkUpSettings)
    {
        Show(setup);
        StartLink();
        return Connect(controller, linkUpSettings);
    }

    // The link stops before the window goes, and the window before the document it shows.
    void Close()
    {
        if (model)
            model->StopLink();
        frame.reset();
        document.reset();
        model.reset();
    }

    TelegramStore& Store() { return document->Store(); }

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
