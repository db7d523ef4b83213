#pragma once
// What the link benchmarks share: starting a canrx-hub beside canrx-cli (its port is
// learnt from its first lines) and a stand-in for the window.

#include "link/LinkPeers.h"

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

// Stands in for the window: starts the controller once the link is up, ends the event
// loop when the link is lost, and drains the pending queue whenever records wait, the
// way the window does.
class BenchFrame : public LinkWindow {
public:
    explicit BenchFrame(MainAppLink& model) : m_model(model) {}

    void OnLinkUp() override;
    void OnLinkFailed(const std::string& message) override;
    void OnLinkLost(const std::string& message) override { OnLinkFailed(message); }
    void OnTelegramsPending() override { Drain(); }
    void OnControllerStatusChanged(bool) override {}
    void OnStationChanged() override {}
    bool MayClose() override { return true; }
    void OnCloseRequested() override {}
    void BringToFront() override {}
    uint32_t CurrentThemeCode() const override { return 0; }
    void InstallTheme(uint32_t) override {}
    void RefreshCommandState() override {}
    void ResetTriggerMarking() override {}

    bool failed = false;  // the link was lost or refused
    std::string failure;  // why

protected:
    virtual void Drain() = 0;

    MainAppLink& m_model;

private:
    bool m_startSent = false;
};

} // namespace canrx::cli
