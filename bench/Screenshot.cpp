// Renders the receive window with telegrams of the simulated bus, decoded, into a PNG on
// the offscreen platform; the README's picture comes from here.

#include "hub/HubServer.h"
#include "hub/SimulatedBus.h"
#include "link/MainAppLink.h"
#include "platform/Locale.h"
#include "platform/MessageBoxes.h"
#include "platform/SettingsStore.h"
#include "platform/SystemColours.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolFile.h"
#include "ui/MainWindow.h"
#include "ui/WindowDocument.h"

#include <QApplication>
#include <QPixmap>

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace canrx;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("canrx.png");
    const bool decoding = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("decoded");
    MemorySettingsStore settings;
    FixedLocaleFormat locale;
    FixedTimeZone timeZone(60);
    FixedSystemColours colours;
    RecordingMessageBoxes boxes;
    MainAppLink model;
    StationRecord station = hub::HubStation(0);
    model.SetStation(station);
    const std::string section = "Options (screenshot)";
    MainWindow frame(WindowContext{settings, section, model, boxes, false, 96});
    WindowDocument document(
        frame.MakeDocumentEnvironment(StoreEnvironment{locale, timeZone, colours}), boxes,
        [] { return std::string(); });
    SymbolFileSideData side;
    if (const Result read = ReadSymbolFile(CANRX_EXAMPLE_SYMBOLS, document.Symbols(), side); !read)
        std::fprintf(stderr, "ui_screenshot: %s\n", read.Message().c_str());
    frame.View().Display().decoding.showDecoded = decoding;
    frame.SetDocument(&document);
    frame.resize(1100, 560);
    frame.show();
    hub::SimulatedBus bus(3);
    std::vector<RxTelegram> records;
    for (int i = 0; i < 6000; ++i) {
        WireTelegram telegram = bus.Take();
        telegram.timeMicros += 1748779200ull * 1000000ull;
        records.push_back(ToRxTelegram(telegram));
    }
    model.QueueTelegrams(records);
    frame.DrainReceiveQueue();
    frame.Execute(Command::ModeOverwrite);
    frame.OnRefreshTimer();
    app.processEvents();
    return frame.grab().save(out) ? 0 : 1;
}
