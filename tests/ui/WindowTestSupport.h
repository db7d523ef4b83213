#pragma once
// What the window tests share: the widget application on the offscreen platform, waiting
// with the event loop turning, and the main application's end of a real TCP link.

#include "link/MainAppLink.h"
#include "link/LinkPackage.h"
#include "link/Packages.h"
#include "link/WireTelegram.h"
#include "platform/QtPlatform.h"
#include "tests/link/LinkTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

#include <boost/asio.hpp>

#include <functional>
#include <vector>

namespace canrx::uitest {

inline QApplication& UiApp()
{
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own globals may be gone by the time static objects end.
    static QApplication* app = [] {
        auto* created = new QApplication(argc, argv);
        // The core's texts follow the translators a test installs, as in the window.
        InstallQtTextCatalogue();
        return created;
    }();
    return *app;
}

inline bool Wait(const std::function<bool()>& condition, int timeoutMs = 3000)
{
    UiApp();
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

inline void Turn(int ms)
{
    Wait([] { return false; }, ms);
}

// Runs a command whose file dialog takes `path`, with the name filter that starts with
// `filterStart` chosen when one is given.
inline void AnswerFileDialogOf(const QString& path, const std::function<void()>& command,
                               const QString& filterStart = {})
{
    QTimer poll;
    poll.setInterval(10);
    QFileDialog* named = nullptr;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The dialog may still put its proposed name in place after it shows, so it is
        // accepted on a later tick, once the typed name has stood.
        if (dialog == named && dialog->selectedFiles().value(0) == path) {
            static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own takes the typed name
            return;
        }
        // The name first: a save dialog picks the filter of a typed name's extension.
        dialog->selectFile(path);
        // While the dialog still reads its folder it may keep its proposed name; the
        // name is then typed where a user types it.
        if (dialog->selectedFiles().value(0) != path)
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                edit->setText(QFileInfo(path).fileName());
        for (const QString& filter : dialog->nameFilters())
            if (!filterStart.isEmpty() && filter.startsWith(filterStart))
                dialog->selectNameFilter(filter);
        named = dialog;
    });
    poll.start();
    command();
}

// The station the in-test main application serves.
inline StationRecord TestStation()
{
    StationRecord station;
    station.interfaceKind = 1;
    station.firstText = "Test bus";
    station.serialText = "T-1";
    station.deviceName = "ui-test";
    station.channelIndex = 0;
    station.canFd = 1;
    return station;
}

class MainApplication {
public:
    MainApplication() : m_acceptor(m_io, {boost::asio::ip::make_address("127.0.0.1"), 0}) {}

    uint16_t Port() const { return m_acceptor.local_endpoint().port(); }

    // Takes the next window's connection; an earlier one is closed.
    bool Accept(int timeoutMs = 3000)
    {
        boost::system::error_code ignored;
        m_socket.close(ignored);
        m_acceptor.non_blocking(true);
        return Wait(
            [this] {
                boost::system::error_code error;
                m_acceptor.accept(m_socket, error);
                return !error;
            },
            timeoutMs);
    }

    void Send(const LinkPackage& package)
    {
        const auto bytes = package.ToBytes();
        m_socket.non_blocking(false);
        boost::asio::write(m_socket, boost::asio::buffer(bytes.data(), bytes.size()));
    }

    void SendStatus(bool started, bool paused = false)
    {
        ControllerStatus status;
        status.available = 1;
        status.started = started ? 1 : 0;
        status.receivingStopped = paused ? 1 : 0;
        Send(MakeControllerStatusPackage(TestStation(), status));
    }

    void SendTelegrams(const std::vector<WireTelegram>& telegrams)
    {
        for (std::size_t first = 0; first < telegrams.size(); first += WireTelegram::MaxPerPackage) {
            const std::size_t count = std::min(WireTelegram::MaxPerPackage, telegrams.size() - first);
            Send(MakeTelegramsPackage(TestStation(), std::span(telegrams.data() + first, count)));
        }
    }

    // The main application vanishes: its end of the link closes.
    void Vanish()
    {
        boost::system::error_code ignored;
        m_socket.close(ignored);
    }

    // The next package of a type, skipping others; nothing when none comes in time.
    std::optional<LinkPackage> ReceiveType(PackageType type, int timeoutMs = 3000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            auto package = test::ReceivePackage(m_socket, int(timeoutMs - timer.elapsed()));
            if (!package)
                return std::nullopt;
            if (package->type == static_cast<uint16_t>(type))
                return package;
        }
        return std::nullopt;
    }

private:
    boost::asio::io_context m_io;
    boost::asio::ip::tcp::acceptor m_acceptor;
    boost::asio::ip::tcp::socket m_socket{m_io};
};

inline WireTelegram Telegram(uint32_t identifier, std::vector<uint8_t> data, uint16_t extraFlags = 0,
                             uint64_t timeMicros = 1700000000000000ull)
{
    WireTelegram telegram;
    telegram.timeMicros = timeMicros;
    telegram.identifier = identifier;
    telegram.flags = uint16_t((data.size() & WireFlags::DlcMask) | extraFlags);
    std::copy(data.begin(), data.end(), telegram.data.begin());
    return telegram;
}

} // namespace canrx::uitest
