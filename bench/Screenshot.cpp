// Renders the receive window, its dialogs and its symbol-file panel into PNG files on the
// offscreen platform, with telegrams of the simulated bus decoded through the example
// symbol file; the pictures of the README and docs/ come from here.
//
//   ui_screenshot [--lang=1031|1033] [--theme=CODE] OUT.png [SCENE]
//
// --lang=1031 shows the German texts (English is the default); --theme=CODE applies a
// theme code of the main application, in hexadecimal (0x7448: dark) or decimal.
//
// SCENE: window (overwrite list, the default), decoded (decoded overwrite list), panel
// (scroll list with the symbol-file panel), settings-display, settings-filter,
// settings-trigger, find, program-settings, span-statistics (the statistics of a span of
// the scroll list), plot (decoded scroll list with a plot of three signals, its cursor
// and the two placed cursors), plot-stacked (the plot alone: two signals stacked in bands
// of their own with both placed cursors), filter-preview (what a filter and a trigger
// would have done to the recording), highlight (the overwrite list with changed bytes and bits lit), watch (the decoded
// overwrite list with a signal watch panel), messages (the scroll list with the Messages
// view, a message in the middle of it selected), behaviour (the search by behaviour after
// "increased" and "did not change", with a hidden 10-bit counter of 0x321).

#include "app/Profile.h"
#include "app/ProgramFolders.h"
#include "hub/HubServer.h"
#include "hub/SimulatedBus.h"
#include "link/MainAppLink.h"
#include "platform/Locale.h"
#include "platform/MessageBoxes.h"
#include "platform/SettingsStore.h"
#include "platform/SystemColours.h"
#include "store/TelegramStore.h"
#include "symbols/SymbolDatabase.h"
#include "ui/Application.h"
#include "ui/BehaviourSearchDialog.h"
#include "ui/ChangeHighlighting.h"
#include "ui/DocumentSettingsDialog.h"
#include "ui/FindDialog.h"
#include "ui/MessagesPanel.h"
#include "ui/MainWindow.h"
#include "ui/ProgramSettingsDialog.h"
#include "ui/SpanStatisticsDialog.h"
#include "ui/ReceptionPreviewDialog.h"
#include "ui/SignalPlot.h"
#include "ui/SignalWatchPanel.h"
#include "ui/SymbolFileChoice.h"
#include "ui/SymbolFilePanel.h"
#include "ui/TelegramListView.h"
#include "ui/Themes.h"
#include "ui/WindowDocument.h"

#include <QApplication>
#include <QDockWidget>
#include <QLocale>
#include <QPixmap>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QTableView>
#include <QItemSelectionModel>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

namespace {

void Settle(QWidget& widget)
{
    widget.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    using namespace canrx;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList positional;
    unsigned language = LanguageEnglish;
    std::optional<uint32_t> theme;
    for (const QString& argument : app.arguments().mid(1)) {
        bool ok = true;
        if (argument.startsWith(QLatin1String("--lang=")))
            language = argument.mid(7).toUInt(&ok);
        else if (argument.startsWith(QLatin1String("--theme=")))
            theme = argument.mid(8).toUInt(&ok, 0);
        else
            positional << argument;
        if (!ok) {
            std::fprintf(stderr, "ui_screenshot: %s is not a number\n", qPrintable(argument));
            return 1;
        }
    }
    LanguageCatalogues catalogues;
    if (!SpeakLanguage(language, catalogues)) {
        std::fprintf(stderr, "ui_screenshot: the German catalogue is missing beside the program\n");
        return 1;
    }
    const QString out = positional.value(0, QStringLiteral("canrx.png"));
    const QString scene = positional.value(1, QStringLiteral("window"));
    const std::filesystem::path example(CANRX_EXAMPLE_SYMBOLS);
    MemorySettingsStore settings;
    FixedLocaleFormat locale;
    // The pinned list format is German; every other number of the window follows QLocale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    FixedTimeZone timeZone(60);
    FixedSystemColours colours;
    RecordingMessageBoxes boxes;
    MainAppLink model;
    StationRecord station = hub::HubStation(0);
    model.SetStation(station);
    const std::string section = "Options (screenshot)";
    settings.SetString(section, KeySymbolFileName, example.filename().string());
    MainWindow frame(WindowContext{settings, section, model, boxes, false, 96, {}, example.parent_path() / ""});
    WindowDocument document(
        frame.MakeDocumentEnvironment(StoreEnvironment{locale, timeZone, colours}), boxes,
        [] { return std::string(); });
    const bool spanStatistics = scene == QLatin1String("span-statistics");
    const bool highlight = scene == QLatin1String("highlight");
    const bool watch = scene == QLatin1String("watch");
    frame.View().Display().decoding.showDecoded = scene != QLatin1String("window") && !spanStatistics && !highlight;
    frame.SetDocument(&document);
    if (theme) {
        if (!ThemeFamilyOf(*theme)) {
            std::fprintf(stderr, "ui_screenshot: 0x%X is no theme code\n", unsigned(*theme));
            return 1;
        }
        frame.InstallTheme(*theme);
    }
    const bool plotStacked = scene == QLatin1String("plot-stacked");
    const bool plot = scene == QLatin1String("plot") || plotStacked;
    frame.resize(scene == QLatin1String("panel") ? 1300 : 1100, plot || watch ? 820 : 560);
    if (highlight) {
        HighlightOptions options;
        options.on = true;
        options.bits = true;
        options.fadeMs = HighlightOptions::MaxFadeMs;
        frame.Highlighting().SetOptions(options);
    }
    frame.show();
    while (frame.SymbolPanel().Loading())
        app.processEvents(QEventLoop::AllEvents, 10);
    if (document.Symbols().Messages().empty())
        std::fprintf(stderr, "ui_screenshot: the example symbol file was not loaded\n");

    hub::SimulatedBus bus(3);
    std::vector<RxTelegram> records;
    for (int i = 0; i < 6000; ++i) {
        WireTelegram telegram = bus.Take();
        telegram.timeMicros += 1748779200ull * 1000000ull;
        records.push_back(ToRxTelegram(telegram));
    }
    const bool messages = scene == QLatin1String("messages");
    const bool behaviour = scene == QLatin1String("behaviour");
    if (behaviour) {
        // 0x321: a counter at bits 20-29 that climbs for 5 s and then stands, zero bits
        // on either side of it.
        const uint64_t first = records.front().Time().TotalMicros();
        for (int tick = 0; tick < 2000; ++tick) {
            WireTelegram telegram;
            telegram.timeMicros = first + uint64_t(tick) * 5000;
            telegram.identifier = 0x321;
            telegram.flags = 8;
            const uint32_t word = uint32_t(std::min(tick, 999)) << 20;
            for (int b = 0; b < 4; ++b)
                telegram.data[std::size_t(b)] = uint8_t(word >> (8 * b));
            records.push_back(ToRxTelegram(telegram));
        }
        std::stable_sort(records.begin(), records.end(), [](const RxTelegram& a, const RxTelegram& b) {
            return a.Time().TotalMicros() < b.Time().TotalMicros();
        });
    }
    model.QueueTelegrams(records);
    frame.DrainReceiveQueue();
    if (scene != QLatin1String("panel") && !spanStatistics && !plot && !messages && !behaviour)
        frame.Execute(Command::ModeOverwrite);
    frame.OnRefreshTimer();
    app.processEvents();

    std::unique_ptr<QWidget> dialog;
    const auto settingsPage = [&](DocumentSettingsDialog::Page page) {
        return std::make_unique<DocumentSettingsDialog>(frame.DocumentSettings(), page, &frame);
    };
    if (scene == QLatin1String("settings-display")) {
        dialog = settingsPage(DocumentSettingsDialog::Page::Display);
    } else if (scene == QLatin1String("settings-filter")) {
        dialog = settingsPage(DocumentSettingsDialog::Page::Filter);
    } else if (scene == QLatin1String("settings-trigger")) {
        dialog = settingsPage(DocumentSettingsDialog::Page::Trigger);
    } else if (scene == QLatin1String("find")) {
        FindKey key;
        key.identifier = 0x123;
        key.data = {0x11, 0x22, FindWildcard, FindWildcard, FindWildcard, FindWildcard, FindWildcard, FindWildcard};
        dialog = std::make_unique<FindDialog>(key, true, true, settings, &frame);
    } else if (scene == QLatin1String("program-settings")) {
        dialog = std::make_unique<ProgramSettingsDialog>(
            example.parent_path().string() + "/",
            ProgramSettingsDialog::Hooks{[&] { return example.parent_path() / ""; }, [](const std::string&) {}},
            &frame);
    } else if (scene == QLatin1String("panel")) {
        frame.SymbolPanel().Tree().expandToDepth(0);
    } else if (spanStatistics) {
        frame.Execute(Command::SpanStatistics);
        frame.SpanStatistics()->Compute(1000, 4999);
        while (frame.SpanStatistics()->Computing())
            app.processEvents(QEventLoop::AllEvents, 10);
        Settle(*frame.SpanStatistics());
        return frame.SpanStatistics()->grab().save(out) ? 0 : 1;
    } else if (plot) {
        const SymbolDatabase& database = document.Symbols();
        std::vector<PlottedSignal> chosen;
        for (const auto& [key, index] : {std::pair{0x0C0u, 0}, {0x0C0u, 1}, {0x1A0u, 0}})
            if (const SymbolMessage* message = database.FindMessage(key); message && !(plotStacked && key != 0x0C0u))
                if (auto signal = PlottedSignalOf(database, key, message->signalRefs[std::size_t(index)]))
                    chosen.push_back(*signal);
        frame.PlotSignals(chosen);
        Settle(frame);
        SignalPlot& shown = *frame.Plot();
        shown.SetTimeRange(0, 6);
        shown.SetCursorTime(3.3);
        shown.SetMarker(0, 1.5);
        shown.SetMarker(1, 4.5);
        if (plotStacked) {
            shown.SetStacked(true);
            shown.ClearCursor();
            if (auto* dock = frame.findChild<QDockWidget*>(QStringLiteral("SignalPlotDock")))
                frame.resizeDocks({dock}, {480}, Qt::Vertical);
            Settle(frame);
            return shown.grab().save(out) ? 0 : 1;
        }
    } else if (watch) {
        const SymbolDatabase& database = document.Symbols();
        std::vector<PlottedSignal> chosen;
        for (const SymbolMessage& message : database.Messages())
            for (const SymbolSignalRef& ref : message.signalRefs)
                if (chosen.size() < 8)
                    if (auto signal = PlottedSignalOf(database, message.key, ref))
                        chosen.push_back(*signal);
        frame.Watch().AddSignals(chosen);
        frame.WatchDock().show();
        Settle(frame);
    } else if (messages) {
        frame.ShowMessagesView(true);
        Settle(frame);
        frame.Messages().Refresh(true);
        QTableView& table = frame.Messages().Table();
        const int middle = table.rowAt(table.viewport()->height() / 2);
        table.selectRow(std::max(0, middle));
        Settle(frame);
    } else if (behaviour) {
        frame.Execute(Command::BehaviourSearch);
        BehaviourSearchDialog& search = *frame.BehaviourSearch();
        search.FromEdit().setValue(0.5);
        search.ToEdit().setValue(4.5);
        search.BehaviourChoice().setCurrentIndex(search.BehaviourChoice().findData(int(Behaviour::Increased)));
        search.Narrow();
        search.FromEdit().setValue(5.5);
        search.ToEdit().setValue(9.5);
        search.BehaviourChoice().setCurrentIndex(search.BehaviourChoice().findData(int(Behaviour::Unchanged)));
        search.Narrow();
        search.resize(760, 480);
        Settle(search);
        return search.grab().save(out) ? 0 : 1;
    } else if (scene == QLatin1String("filter-preview")) {
        IdentifierFilterBlock filter;
        filter.enabled = 1;
        const uint32_t blocked[] = {0x1A0, 0x3E8};
        filter.Move(blocked, false);
        document.SetReceiveFilter(filter);
        TriggerSettings trigger;
        trigger.enabled = 1;
        trigger.condition = uint32_t(TriggerCondition::Identifier);
        trigger.identifier = 0x260;
        trigger.after = 100;
        document.SetTrigger(trigger);
        auto settingsDialog = settingsPage(DocumentSettingsDialog::Page::Filter);
        Settle(*settingsDialog);
        settingsDialog->ShowPreview();
        ReceptionPreviewDialog& preview = *settingsDialog->Preview();
        preview.resize(520, 460);
        Settle(preview);
        return preview.grab().save(out) ? 0 : 1;
    } else if (scene != QLatin1String("window") && scene != QLatin1String("decoded") && !highlight && !messages) {
        std::fprintf(stderr, "ui_screenshot: unknown scene %s\n", qPrintable(scene));
        return 1;
    }
    if (dialog) {
        Settle(*dialog);
        return dialog->grab().save(out) ? 0 : 1;
    }
    Settle(frame);
    return frame.grab().save(out) ? 0 : 1;
}
