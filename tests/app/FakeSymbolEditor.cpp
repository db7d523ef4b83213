// A stand-in for the symbol editor that the tests copy into a folder as "Tessaly". It
// keeps its records beside its executable:
//   launches.txt  per start: one line per argument, then "--ready <pid>" once it receives
//                 (or "--silent <pid>" when a file "silent" beside it says not to receive;
//                 a file "slow" holding a number of milliseconds delays receiving by them)
//   received.bin  per block: data code u32, length u32, the bytes (little-endian)
// It receives under its "/enable_ipc=" name with every blank removed, as the real editor
// names its channel, answers each block with 1 and ends on SIGTERM or after a minute.

#include "app/CopyDataChannel.h"
#include "store/LittleEndian.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <array>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int LifetimeMs = 60000;

void Append(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::Append))
        std::perror("fake symbol editor");
    file.write(bytes);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QDir folder(QCoreApplication::applicationDirPath());

    QByteArray launch;
    QString receiverName;
    for (const QString& argument : QCoreApplication::arguments().mid(1)) {
        launch += argument.toUtf8() + '\n';
        if (argument.startsWith(QStringLiteral("/enable_ipc=")))
            receiverName = argument.mid(12).remove(QLatin1Char(' '));
    }

    canrx::CopyDataChannel::Receiver receiver([&](uint32_t dataCode, std::span<const uint8_t> bytes) {
        std::array<uint8_t, 8> header{};
        canrx::WriteU32(header, 0, dataCode);
        canrx::WriteU32(header, 4, static_cast<uint32_t>(bytes.size()));
        Append(folder.filePath(QStringLiteral("received.bin")),
               QByteArray(reinterpret_cast<const char*>(header.data()), header.size())
                   + QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
        return uint32_t{1};
    });
    const bool silent = folder.exists(QStringLiteral("silent"));
    int delayMs = 0;
    if (QFile slow(folder.filePath(QStringLiteral("slow"))); slow.open(QIODevice::ReadOnly))
        delayMs = slow.readAll().trimmed().toInt();
    const auto startReceiving = [&, launch]() mutable {
        if (!silent) {
            const canrx::Result opened = receiver.Open(receiverName.toStdString());
            if (!opened) {
                std::fprintf(stderr, "fake symbol editor: %s\n", opened.Message().c_str());
                QCoreApplication::exit(1);
                return;
            }
        }
        launch += (silent ? "--silent " : "--ready ") + QByteArray::number(::getpid()) + '\n';
        Append(folder.filePath(QStringLiteral("launches.txt")), launch);
    };
    QTimer::singleShot(delayMs, &app, startReceiving);

    // SIGTERM ends the event loop, so that the receiver removes its socket on the way out.
    static int quitPipe[2];
    if (::pipe(quitPipe) != 0)
        return 1;
    std::signal(SIGTERM, [](int) {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(quitPipe[1], &byte, 1);
    });
    QSocketNotifier quit(quitPipe[0], QSocketNotifier::Read);
    QObject::connect(&quit, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    QTimer::singleShot(LifetimeMs, &app, &QCoreApplication::quit);
    return app.exec();
}
