#pragma once
// The receive window with its document as the benchmarks run it on the offscreen platform:
// fixed locale, time zone and colours, settings in memory, recorded message boxes, and a
// link that starts only when a benchmark starts it.

#include "link/MainAppLink.h"
#include "platform/Locale.h"
#include "platform/MessageBoxes.h"
#include "platform/SettingsStore.h"
#include "platform/SystemColours.h"
#include "ui/MainWindow.h"
#include "ui/WindowDocument.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace canrx::bench {

struct OffscreenWindow {
    OffscreenWindow() = default;
    // The window goes before the document it shows.
    ~OffscreenWindow()
    {
        frame.reset();
        document.reset();
    }
    OffscreenWindow(const OffscreenWindow&) = delete;
    OffscreenWindow& operator=(const OffscreenWindow&) = delete;

    // Makes the window on `section` and its document and shows them; `prepare` readies both
    // before the window takes the document.
    void Open(const std::string& section, const std::filesystem::path& symbolFolder = {},
              const std::function<void()>& prepare = {})
    {
        frame = std::make_unique<MainWindow>(WindowContext{settings, section, model, boxes, false, 96, {}, symbolFolder});
        document = std::make_unique<WindowDocument>(
            frame->MakeDocumentEnvironment(StoreEnvironment{locale, timeZone, colours}), boxes,
            [] { return std::string(); });
        if (prepare)
            prepare();
        frame->SetDocument(document.get());
        frame->show();
    }

    MemorySettingsStore settings;
    FixedLocaleFormat locale;
    FixedTimeZone timeZone;
    FixedSystemColours colours;
    RecordingMessageBoxes boxes;
    MainAppLink model;
    std::unique_ptr<MainWindow> frame;
    std::unique_ptr<WindowDocument> document;
};

} // namespace canrx::bench
