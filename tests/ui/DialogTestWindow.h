#pragma once
// The receive window on a real link to the in-test main application, for the tests of the
// window's dialogs; and carrying out a command that opens a modal dialog while the test
// works that dialog.

#include "link/WireSettings.h"
#include "tests/ui/LinkedWindow.h"
#include "ui/TelegramListView.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace canrx::uitest {

class DialogWindowTest : public ::testing::Test, protected LinkedWindow {
protected:
    static constexpr const char* Section = "Options (dialog-test_v1)";

    // The window on a link to the main application of a station on `host`; the
    // controller is available and stopped. The filter and trigger the window sends when
    // the link comes up are taken off the line.
    void Open(const std::string& host = "localhost")
    {
        ASSERT_TRUE(LinkedWindow::Open({.section = Section, .host = host}, ControllerAtLinkUp::Stopped,
                                       LinkUpSettings::TakeOff));
    }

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
};

} // namespace canrx::uitest
