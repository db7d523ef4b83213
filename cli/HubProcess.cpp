#include "cli/HubProcess.h"

#include "link/MainAppLink.h"

#include <QCoreApplication>

#include <QElapsedTimer>

#include <cstdio>
#include <filesystem>

namespace canrx::cli {

std::string HubPath()
{
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return ((error ? std::filesystem::current_path() : self.parent_path()) / "canrx-hub").string();
}

uint16_t StartHub(QProcess& hub, const std::string& path, const QStringList& arguments, const char* who)
{
    hub.start(QString::fromStdString(path), arguments);
    if (!hub.waitForStarted(5000)) {
        std::fprintf(stderr, "%s: cannot start %s: %s\n", who, path.c_str(), hub.errorString().toStdString().c_str());
        return 0;
    }
    uint16_t port = 0;
    QElapsedTimer wait;
    wait.start();
    while (port == 0 && wait.elapsed() < 5000 && hub.waitForReadyRead(100)) {
        while (hub.canReadLine()) {
            const QString line = QString::fromUtf8(hub.readLine());
            if (line.startsWith("listening on 127.0.0.1:"))
                port = static_cast<uint16_t>(line.section(':', 1).section(' ', 0, 0).toUInt());
        }
    }
    if (port == 0) {
        std::fprintf(stderr, "%s: the hub did not report its port\n", who);
        hub.kill();
        hub.waitForFinished(1000);
    }
    return port;
}

void BenchFrame::OnLinkUp()
{
    if (!m_startSent) {
        m_startSent = true;
        m_model.SendStartController();
    }
}

void BenchFrame::OnLinkFailed(const std::string& message)
{
    failed = true;
    failure = message;
    QCoreApplication::quit();
}

} // namespace canrx::cli
