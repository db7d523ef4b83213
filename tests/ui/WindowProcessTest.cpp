// The window as a process of its own, fed by a real canrx-hub at the bus limit: killed
// without a chance to save, it leaves a receive journal that holds what it received.

#include "document/ReceiveJournal.h"
#include "hub/HubServer.h"
#include "hub/SequenceSource.h"
#include "hub/WindowLauncher.h"
#include "tests/platform/TemporaryFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace canrx {
namespace {

constexpr int BusLimit = 21277;
// A new document's telegram limit, which bounds the journal too.
constexpr int TelegramLimit = 10000;

QCoreApplication& App()
{
    static int argc = 1;
    static char name[] = "window_process_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// The port the hub listens on, from its first lines; 0 when it did not start.
uint16_t StartHub(QProcess& hub)
{
    hub.start(QStringLiteral(CANRX_HUB_PATH), {"--no-launch", "--channels", "1", "--autostart", "--sequence",
                                               QString::number(BusLimit)});
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000 && hub.waitForReadyRead(200)) {
        while (hub.canReadLine()) {
            const QString line = QString::fromUtf8(hub.readLine());
            if (line.startsWith(QStringLiteral("listening on 127.0.0.1:")))
                return uint16_t(line.section(':', 1).section(' ', 0, 0).toUInt());
        }
    }
    return 0;
}

// The first journal file below a folder, once the window has created it.
std::optional<std::filesystem::path> JournalFile(const std::filesystem::path& below)
{
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(below, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->path().filename() == "a.rxj")
            return it->path();
    }
    return std::nullopt;
}

TEST(WindowProcess, KilledAtTheBusLimitItsJournalHoldsWhatItReceived)
{
    App();
    test::TemporaryFolder home;
    QProcess hub;
    const uint16_t port = StartHub(hub);
    ASSERT_NE(port, 0) << "canrx-hub did not start";

    QProcess window;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The window's data and settings stay in this test's folder.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString((home / "data").string()));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((home / "config").string()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    window.setProcessEnvironment(environment);
    QStringList arguments;
    for (const std::string& argument : hub::WindowArguments(hub::HubStation(0), port))
        arguments << QString::fromStdString(argument);
    window.start(QStringLiteral(CANRX_WINDOW_PATH), arguments);
    ASSERT_TRUE(window.waitForStarted());

    // Received telegrams reach the journal file within the flush period.
    QElapsedTimer timer;
    timer.start();
    std::optional<std::filesystem::path> file;
    while (timer.elapsed() < 10000) {
        file = JournalFile(home.Path());
        std::error_code error;
        if (file && std::filesystem::file_size(*file, error) > JournalHeaderSize)
            break;
        QThread::msleep(20);
    }
    ASSERT_TRUE(file) << "no journal was written";
    constexpr int ReceiveMs = 3000;
    QThread::msleep(ReceiveMs);
    window.kill();  // SIGKILL: no save, no clean-up
    window.waitForFinished();
    hub.write("quit\n");
    hub.waitForFinished(3000);

    auto left = ClaimAbandonedJournals(file->parent_path().parent_path());
    ASSERT_EQ(left.size(), 1u);
    const TraceRecords read = left[0].Read(TraceRecordLimit);
    ASSERT_TRUE(read.result) << read.result.Message();
    // The newest telegrams up to the telegram limit (the store keeps no more), without
    // a gap, and current to within a second of the kill: the counter started with the
    // controller, before the first record reached the file.
    ASSERT_GE(read.records.size(), std::size_t(TelegramLimit));
    std::optional<uint32_t> previous;
    std::size_t counted = 0;
    for (const RxTelegram& record : read.records) {
        const auto counter = hub::SequenceSource::CounterOf(record.Identifier(), record.Data());
        if (!counter)
            continue;  // controller events
        if (previous) {
            ASSERT_EQ(*counter, *previous + 1) << "a gap after " << *previous;
        }
        previous = counter;
        ++counted;
    }
    EXPECT_GE(counted, read.records.size() - 4);
    ASSERT_TRUE(previous);
    EXPECT_GE(*previous, uint32_t(BusLimit * (ReceiveMs - 1000) / 1000 * 6 / 10));
}

} // namespace
} // namespace canrx
