// UI benchmark of the receive window on the offscreen platform.
//
// RefreshTick: the 100 ms refresh of a window whose store holds 100 or 1,000,000 rows
// (decoding off or on): 2,000 telegrams arrive between ticks (untimed), the tick takes the
// row count and repaints the visible rows synchronously. At 1,000,000 rows every tick
// also drops 2,000 rows from the front.
//
// PlotRepaint: the signal plot over a signal with 1,000,000 values, zoomed out to all of
// them: thinning to a few points per pixel column, handing them to the chart and
// repainting the chart synchronously.
//
// ReceptionPreviewOnAMillion: the settings dialog's filter and trigger preview over 1,000,000
// telegrams of the simulated bus (decoding off and on), with a mask filter and a trigger
// that fires on the last telegram; the preview runs on the window's thread.
//
// LiveTimerLateness: the window linked to a real canrx-hub (--no-launch) whose simulated
// bus runs at about 21,277 telegrams/s; a 100 ms timer on the window's thread records how
// late each of its ticks comes, and the connection reports dropped packages. A plain
// thread that only sleeps 100 ms at a time measures the same way beside it: what it
// sees is the machine's own hiccups (a shared virtual machine loses its processor for
// tens of milliseconds now and then), not the window's. With plot=1 the window has the
// example symbol file and a plot of three signals open (engine speed, throttle, front
// left wheel), which takes its samples from the arrivals on every refresh tick.

#include "bench/OffscreenWindow.h"
#include "hub/HubServer.h"
#include "hub/SimulatedBus.h"
#include "link/WireTelegram.h"
#include "store/TelegramStore.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolFile.h"
#include "store/ReceptionPreview.h"
#include "symbols/SignalSampler.h"
#include "ui/SignalChartView.h"
#include "ui/SignalPlot.h"
#include "ui/TelegramListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace canrx {
namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "ui_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

constexpr const char* Section = "Options (bench)";

// A window with its document, not linked.
struct Window : bench::OffscreenWindow {
    hub::SimulatedBus bus{7};

    explicit Window(bool decoding)
    {
        App();
        model.SetStation(hub::HubStation(0));
        Open(Section, {}, [&] {
            if (decoding) {
                SymbolFileSideData side;
                if (const Result read = ReadSymbolFile(CANRX_EXAMPLE_SYMBOLS, document->Symbols(), side); !read)
                    std::fprintf(stderr, "ui_bench: %s\n", read.Message().c_str());
                frame->View().Display().decoding.showDecoded = true;
            }
            document->Store().SetTelegramLimit(TelegramStore::MaxTelegramLimit);
            frame->resize(1000, 640);
        });
        QCoreApplication::processEvents();
    }

    std::vector<RxTelegram> Next(std::size_t count)
    {
        std::vector<RxTelegram> records;
        records.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            records.push_back(ToRxTelegram(bus.Take()));
        return records;
    }

    void Add(std::size_t count)
    {
        model.QueueTelegrams(Next(count));
        frame->DrainReceiveQueue();
    }

    // Reads the example symbol file and plots three of the simulated bus's signals.
    void PlotThreeSignals()
    {
        SymbolFileSideData side;
        if (const Result read = ReadSymbolFile(CANRX_EXAMPLE_SYMBOLS, document->Symbols(), side); !read)
            std::fprintf(stderr, "ui_bench: %s\n", read.Message().c_str());
        const SymbolDatabase& database = document->Symbols();
        std::vector<PlottedSignal> chosen;
        for (const auto& [key, index] : {std::pair{0x0C0u, 0}, {0x0C0u, 1}, {0x1A0u, 0}})
            if (const SymbolMessage* message = database.FindMessage(key))
                if (auto signal = PlottedSignalOf(database, key, message->signalRefs[std::size_t(index)]))
                    chosen.push_back(*signal);
        frame->PlotSignals(chosen);
        QCoreApplication::processEvents();
    }

    void FillRows(int rows)
    {
        while (document->Store().GetItemCount() < rows)
            Add(std::min<std::size_t>(20000, std::size_t(rows - document->Store().GetItemCount())));
        frame->OnRefreshTimer();
        QCoreApplication::processEvents();
    }
};

void RefreshTick(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const bool decoding = state.range(1) != 0;
    Window window(decoding);
    window.FillRows(rows);
    if (rows <= 100) {
        // A small store keeps its size: it starts over when the next arrivals would pass it.
        window.document->Store().SetTelegramLimit(1000);
    }
    TelegramListView& view = window.frame->CurrentView();
    for (auto _ : state) {
        state.PauseTiming();
        if (rows <= 100)
            window.document->Store().Clear(), window.frame->OnRefreshTimer(), window.FillRows(rows - 50);
        window.Add(rows <= 100 ? 50 : 2000);
        state.ResumeTiming();
        window.frame->OnRefreshTimer();
        view.viewport()->repaint();
    }
    state.counters["rows"] = view.Model().rowCount();
}
BENCHMARK(RefreshTick)->ArgsProduct({{100, 1000000}, {0, 1}})->ArgNames({"rows", "decoding"})->Unit(benchmark::kMillisecond);

void PlotRepaint(benchmark::State& state)
{
    constexpr uint32_t Values = 1000000;
    Window window(false);
    TelegramStore& store = window.document->Store();
    // Engine telegrams 1 ms apart whose speed runs a sawtooth with a spike now and then.
    for (uint32_t i = 0; i < Values; ++i) {
        RxTelegram record;
        record.SetInfo(8);
        record.SetIdentifier(0x0C0);
        record.SetTime({1700000000u + i / 1000, uint16_t(i % 1000), 0});
        const uint16_t raw = uint16_t(i % 997 == 0 ? 30000 : (i % 4000) * 4);
        record.Data()[0] = uint8_t(raw);
        record.Data()[1] = uint8_t(raw >> 8);
        bool fired = false;
        store.AddTelegram(record, fired);
    }
    SymbolFileSideData side;
    if (const Result read = ReadSymbolFile(CANRX_EXAMPLE_SYMBOLS, window.document->Symbols(), side); !read) {
        state.SkipWithError(read.Message().c_str());
        return;
    }
    const SymbolDatabase& database = window.document->Symbols();
    window.frame->PlotSignals({*PlottedSignalOf(database, 0x0C0, database.FindMessage(0x0C0)->signalRefs[0])});
    SignalPlot& plot = *window.frame->Plot();
    plot.resize(1000, 300);
    QCoreApplication::processEvents();
    plot.FitAll();
    for (auto _ : state) {
        plot.Redraw();
        plot.ChartView().viewport()->repaint();
    }
    state.counters["values"] = double(plot.Sampler().Samples(0).Size());
    state.counters["chart_points"] = plot.ChartPointCount(0);
}
BENCHMARK(PlotRepaint)->Unit(benchmark::kMillisecond);

void ReceptionPreviewOnAMillion(benchmark::State& state)
{
    Window window(state.range(0) != 0);
    window.FillRows(1000000);
    const TelegramStore& store = window.document->Store();
    IdentifierFilterBlock filter;
    filter.enabled = 1;
    filter.maskOn = 1;
    filter.mask = 0x700;
    filter.value = 0x000;
    filter.DeriveTableFromMasks();
    TriggerSettings trigger;
    trigger.enabled = 1;
    trigger.condition = uint32_t(TriggerCondition::Identifier);
    trigger.identifier = 0x7FF;  // never sent: the whole recording is searched
    ReceptionPreview preview;
    for (auto _ : state)
        benchmark::DoNotOptimize(preview = PreviewReception(store, filter, trigger.ToBlock()));
    state.counters["rows"] = double(store.ScrollSize());
    state.counters["telegrams"] = double(preview.passedFrames + preview.blockedFrames + preview.otherRecords);
}
BENCHMARK(ReceptionPreviewOnAMillion)->Arg(0)->Arg(1)->ArgName("decoding")->Unit(benchmark::kMillisecond);

// Nearest-rank percentiles: the p-th percentile of n values is the ceil(p n / 100)-th
// smallest.
void ReportLateness(benchmark::State& state, const std::string& name, std::vector<double> values)
{
    if (values.empty())
        return;
    std::sort(values.begin(), values.end());
    const auto percentile = [&](std::size_t p) { return values[(p * values.size() + 99) / 100 - 1]; };
    state.counters[name + "_p50_ms"] = percentile(50);
    state.counters[name + "_p99_ms"] = percentile(99);
    state.counters[name + "_max_ms"] = values.back();
}

void LiveTimerLateness(benchmark::State& state)
{
    App();
    // The simulated bus sends about 198.6 telegrams per simulated second.
    const double rate = 21277.0 / 198.6;
    for (auto _ : state) {
        QProcess hubProcess;
        hubProcess.start(QStringLiteral(CANRX_HUB_PATH), {"--no-launch", "--autostart", "--rate", QString::number(rate)});
        if (!hubProcess.waitForStarted(5000)) {
            state.SkipWithError("canrx-hub did not start");
            return;
        }
        uint16_t port = 0;
        QElapsedTimer wait;
        wait.start();
        while (port == 0 && wait.elapsed() < 5000 && hubProcess.waitForReadyRead(100))
            while (hubProcess.canReadLine()) {
                const QString line = QString::fromUtf8(hubProcess.readLine());
                if (line.startsWith("listening on 127.0.0.1:"))
                    port = uint16_t(line.section(':', 1).section(' ', 0, 0).toUInt());
            }
        Window window(false);
        if (state.range(0) != 0)
            window.PlotThreeSignals();
        window.model.SetPort(port);
        window.model.SetVersionGuid(InterfaceVersionGuid);
        window.model.StartLink(window.frame.get());

        std::atomic<bool> measuring{true};
        std::vector<double> machineLateness;
        std::thread sleeper([&] {
            while (measuring) {
                const auto before = std::chrono::steady_clock::now();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                const std::chrono::duration<double, std::milli> slept = std::chrono::steady_clock::now() - before;
                machineLateness.push_back(std::max(0.0, slept.count() - 100.0));
            }
        });

        std::vector<double> lateness;
        QElapsedTimer clock;
        qint64 last = -1;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(100);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (last >= 0)
                lateness.push_back(std::max(0.0, double(now - last) / 1e6 - 100.0));
            last = now;
        });
        // Warm up for a second, then measure for thirty: 300 ticks, so that the 99th
        // percentile is not simply the worst tick.
        QElapsedTimer run;
        run.start();
        while (run.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        machineLateness.clear();
        const uint32_t before = window.document->Store().TelegramCounter();
        clock.start();
        probe.start();
        while (run.elapsed() < 31000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        probe.stop();
        measuring = false;
        sleeper.join();
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        const uint32_t received = window.document->Store().TelegramCounter() - before;
        const auto connection = window.model.Client().Connection();
        state.counters["telegrams_per_s"] = received / seconds;
        state.counters["dropped_packages"] = double(connection ? connection->DroppedPackages() : 0);
        ReportLateness(state, "late", lateness);
        ReportLateness(state, "machine_late", machineLateness);
        state.counters["rows"] = window.document->Store().GetItemCount();
        if (const SignalPlot* plot = window.frame->Plot())
            state.counters["plot_samples"] = double(plot->Sampler().Samples(0).Size());
        window.model.StopLink();
        hubProcess.write("quit\n");
        if (!hubProcess.waitForFinished(3000))
            hubProcess.kill();
    }
}
BENCHMARK(LiveTimerLateness)->Arg(0)->Arg(1)->ArgName("plot")->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace canrx

BENCHMARK_MAIN();
