#pragma once
// What the link benchmarks share: starting a canrx-hub beside canrx-cli (its port is
// learnt from its first lines) and a stand-in for the main frame.

#include "link/LinkPeers.h"

#include <QObject>
#include <QProcess>
#include <QStringList>

#include <cstdint>
#include <string>

namespace canrx {
class MainAppLink;
}

namespace canrx::cli {

// canrx-hub in the folder of this program.
std::string HubPath();

// Starts the hub with the given arguments; the port it listens on, or 0 with the reason
// printed (the process is then killed).
uint16_t StartHub(QProcess& hub, const std::string& path, const QStringList& arguments, const char* who);

// Stands in for the main frame: starts the controller once the link is up, ends the
// event loop when the link is lost, and drains the pending queue on every received
// notification the way the window's frame does.
class BenchFrame : public QObject, public LinkMainFrame {
public:
    explicit BenchFrame(MainAppLink& model) : m_model(model) {}

    QObject* NotificationTarget() override { return this; }
    void BringToFront() override {}
    uint32_t CurrentThemeCode() const override { return 0; }
    void InstallTheme(uint32_t) override {}
    void RefreshCommandState() override {}
    void ResetTriggerMarking() override {}
    bool event(QEvent* event) override;

    bool failed = false;  // the link was lost or refused

protected:
    virtual void Drain() = 0;

    MainAppLink& m_model;

private:
    bool m_startSent = false;
};

} // namespace canrx::cli
