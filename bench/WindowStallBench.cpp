// How long the window's thread stays away from its event loop while the window does
// something big: the longest gap between the ticks of a 1 ms timer on that thread, on the
// offscreen platform. The window must never stall for more than 100 ms.
//
// Each scenario starts its work on a window, says when the work is done and reports
// what it measured besides. To add one (a dialog that opens over a large document, say),
// add a row to Scenarios(): prepare in `start`, answer in `done` once the dialog shows
// and is painted, close it in `finish`.
//
//   ui_stall_bench [scenario ...]     runs the named scenarios, all without names
//
// Exit status 1 when a scenario stalled longer than the limit or did not finish.

#include "bench/OffscreenWindow.h"
#include "cli/ScratchFolder.h"
#include "hub/SimulatedBus.h"
#include "link/WireTelegram.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolFile.h"
#include "ui/SymbolFileChoice.h"
#include "ui/SymbolFilePanel.h"
#include "ui/SymbolTreeModel.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace canrx {
namespace {

constexpr const char* Section = "Options (stall-bench)";
constexpr double StallLimitMs = 100.0;
constexpr int ScenarioTimeoutMs = 120000;

// A window with its document on a symbol folder, not linked, shown offscreen.
struct BenchWindow : bench::OffscreenWindow {
    explicit BenchWindow(const std::filesystem::path& symbolFolder, const std::string& symbolFile)
    {
        settings.SetString(Section, KeySymbolFileName, symbolFile);
        Open(Section, symbolFolder);
    }
};

struct Scenario {
    const char* name;
    // Prepares files before the window exists (untimed); returns the symbol file it opens with.
    std::function<std::string(const std::filesystem::path& folder)> prepare;
    std::function<void(BenchWindow&)> start;
    std::function<bool(BenchWindow&)> done;  // asked on every tick
    std::function<std::string(BenchWindow&)> finish;  // what else it measured
    // Fills the settled window before the measuring starts (untimed); may be empty.
    std::function<void(BenchWindow&)> fill;
};

// Messages with a plain signal, a multiplexor and a multiplexed signal each, as large
// symbol files of vehicle networks have them.
Result WriteLargeSymbolFile(const std::filesystem::path& path, uint32_t messages)
{
    const FixedLocaleFormat locale;
    SymbolDatabase database(locale);
    for (uint32_t m = 0; m < messages; ++m) {
        SymbolMessage message;
        message.name = "Message" + std::to_string(m);
        const int32_t kinds[] = {SignalKind::Plain, SignalKind::Multiplexor, SignalKind::Multiplexed};
        for (uint8_t s = 0; s < 3; ++s) {
            SymbolSignal signal;
            signal.name = message.name + "_Signal" + std::to_string(s);
            signal.scale = 0.25;
            signal.unit = "rpm";
            signal.ApplyAutomaticRange();
            const uint32_t id = database.NextSignalId();
            database.AddSignal(id, signal);
            message.signalRefs.push_back({id, uint8_t(s * 8), kinds[s], s == 2 ? 1u : 0u});
        }
        // Half standard, half extended, so the tree sorts both kinds.
        database.SetMessage(MakeMessageKey(m / 2 + 1, m % 2 == 1), message);
    }
    return WriteSymbolFile(path, database, {}, 0);
}

// A modal dialog the window opens by a command, over a window that decodes through the
// 10,000-message file and holds telegrams: the stall is the dialog's construction and
// first paint. The dialog is left after a few ticks with Cancel.
Scenario DialogScenario(const char* name, Command command)
{
    struct DialogRun {
        QElapsedTimer clock;
        qint64 shownMs = -1;
        int shownTicks = 0;
        QString title;
    };
    constexpr int TicksShown = 20;
    auto run = std::make_shared<DialogRun>();
    return {name,
            [](const std::filesystem::path& folder) {
                if (const Result written = WriteLargeSymbolFile(folder / "Large.symx", 10000); !written) {
                    std::fprintf(stderr, "ui_stall_bench: %s\n", written.Message().c_str());
                    std::exit(1);
                }
                return std::string("Large.symx");
            },
            [run, command](BenchWindow& window) {
                run->clock.start();
                // Returns when the dialog was left; the ticks go on in the dialog's own loop.
                window.frame->Execute(command);
            },
            [run](BenchWindow&) {
                QWidget* dialog = QApplication::activeModalWidget();
                if (dialog && dialog->isVisible()) {
                    if (run->shownMs < 0) {
                        run->shownMs = run->clock.elapsed();
                        run->title = dialog->windowTitle();
                    }
                    if (++run->shownTicks == TicksShown)
                        dialog->close();
                    return false;
                }
                return run->shownTicks >= TicksShown;
            },
            [run](BenchWindow& window) {
                char text[240];
                std::snprintf(text, sizeof text, "\"%s\" shown after %lld ms over %zu decoding messages",
                              run->title.toUtf8().constData(), static_cast<long long>(run->shownMs),
                              window.document->Symbols().Messages().size());
                return std::string(text);
            },
            [](BenchWindow& window) {
                if (!window.frame->Action(Command::SymbolicDecoding)->isChecked())
                    window.frame->Execute(Command::SymbolicDecoding);
                hub::SimulatedBus bus(1);
                std::vector<RxTelegram> records;
                for (int i = 0; i < 100000; ++i)
                    records.push_back(ToRxTelegram(bus.Take()));
                window.model.QueueTelegrams(records);
                window.frame->DrainReceiveQueue();
                window.frame->OnRefreshTimer();
            }};
}

std::vector<Scenario> Scenarios()
{
    // Shared by the symbol panel scenario's steps.
    struct PanelRun {
        QElapsedTimer clock;
        qint64 loadedMs = -1;
        int loadsBefore = 0;
        int progressUpdates = 0;
        int lastProgress = -1;
        bool waitShown = false;
        std::filesystem::path file;
    };
    auto run = std::make_shared<PanelRun>();
    return {
        {"symbol-panel-10000",
         [run](const std::filesystem::path& folder) {
             run->file = folder / "Large.symx";
             if (const Result written = WriteLargeSymbolFile(run->file, 10000); !written) {
                 std::fprintf(stderr, "ui_stall_bench: %s\n", written.Message().c_str());
                 std::exit(1);
             }
             if (const Result written = WriteLargeSymbolFile(folder / "Small.symx", 2); !written)
                 std::exit(1);
             return std::string("Small.symx");
         },
         [run](BenchWindow& window) {
             SymbolFilePanel& panel = window.frame->SymbolPanel();
             window.frame->Execute(Command::SymbolicDecoding);
             run->loadsBefore = panel.LoadCount();
             run->clock.start();
             panel.FileList().setCurrentIndex(panel.FileList().findText(QStringLiteral("Large.symx")));
         },
         [run](BenchWindow& window) {
             SymbolFilePanel& panel = window.frame->SymbolPanel();
             if (QProgressDialog* wait = panel.WaitWindow(); wait && wait->isVisible()) {
                 run->waitShown = true;
                 if (wait->value() != run->lastProgress) {
                     run->lastProgress = wait->value();
                     ++run->progressUpdates;
                 }
             }
             if (panel.LoadCount() == run->loadsBefore)
                 return false;
             if (run->loadedMs < 0)
                 run->loadedMs = run->clock.elapsed();
             // The tree takes its rows slice by slice as the user scrolls down.
             SymbolTreeModel& tree = panel.TreeModel();
             if (tree.rowCount() < tree.MessageCount()) {
                 panel.Tree().scrollToBottom();
                 return false;
             }
             return true;
         },
         [run](BenchWindow& window) {
             SymbolFilePanel& panel = window.frame->SymbolPanel();
             const qint64 filledMs = run->clock.elapsed();
             // The reference: the same read on the window's thread, as a load at start-up did.
             QElapsedTimer reading;
             reading.start();
             SymbolDatabase database(window.locale);
             SymbolFileSideData sideData;
             if (!ReadSymbolFile(run->file, database, sideData))
                 std::exit(1);
             const qint64 readMs = reading.elapsed();
             char text[320];
             std::snprintf(text, sizeof text,
                           "loaded in %lld ms, tree of %d messages filled after %lld ms, wait window %s with %d "
                           "progress updates, %zu messages in the decoder; the same read on the window's thread "
                           "would stall it %lld ms",
                           static_cast<long long>(run->loadedMs), panel.TreeModel().rowCount(),
                           static_cast<long long>(filledMs), run->waitShown ? "shown" : "NOT shown",
                           run->progressUpdates, window.document->Symbols().Messages().size(),
                           static_cast<long long>(readMs));
             return std::string(text);
         },
         nullptr},
        DialogScenario("settings-sheet-10000", Command::Properties),
        DialogScenario("filter-page-10000", Command::Filter),
        DialogScenario("trigger-page-10000", Command::Trigger),
        DialogScenario("find-dialog-10000", Command::Find),
    };
}

// The longest gap between the ticks of a 1 ms timer while the scenario runs.
struct Measured {
    double longestStallMs = 0;
    double durationMs = 0;
    bool finished = false;
};

Measured Run(const Scenario& scenario, BenchWindow& window)
{
    Measured measured;
    QEventLoop loop;
    QElapsedTimer total;
    QElapsedTimer sinceTick;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        measured.longestStallMs = std::max(measured.longestStallMs, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
        if (scenario.done(window)) {
            measured.finished = true;
            loop.quit();
        } else if (total.elapsed() > ScenarioTimeoutMs) {
            loop.quit();
        }
    });
    total.start();
    sinceTick.start();
    tick.start();
    // The start itself runs on the window's thread, so it counts as part of the first gap.
    QTimer::singleShot(0, [&] { scenario.start(window); });
    loop.exec();
    measured.durationMs = double(total.nsecsElapsed()) / 1e6;
    return measured;
}

} // namespace
} // namespace canrx

int main(int argc, char** argv)
{
    using namespace canrx;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<std::string> wanted(argv + 1, argv + argc);
    int status = 0;
    for (const Scenario& scenario : Scenarios()) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), scenario.name) == wanted.end())
            continue;
        cli::ScratchFolder scratch;
        if (!scratch.Created()) {
            std::fprintf(stderr, "ui_stall_bench: %s\n", scratch.Created().Message().c_str());
            return 1;
        }
        const std::string firstFile = scenario.prepare(scratch.Path());
        BenchWindow window(scratch.Path(), firstFile);
        // Let the window settle (first paint, the first file's load) before measuring.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 500 || window.frame->SymbolPanel().Loading())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (scenario.fill) {
            scenario.fill(window);
            while (window.frame->SymbolPanel().Loading())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        const Measured measured = Run(scenario, window);
        const bool ok = measured.finished && measured.longestStallMs <= StallLimitMs;
        std::printf("%s: %s, longest stall %.1f ms (limit %.0f ms), %.0f ms in all; %s\n", scenario.name,
                    ok ? "ok" : (measured.finished ? "STALLED" : "DID NOT FINISH"), measured.longestStallMs,
                    StallLimitMs, measured.durationMs, scenario.finish(window).c_str());
        std::fflush(stdout);
        if (!ok)
            status = 1;
    }
    return status;
}
