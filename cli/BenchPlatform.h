#pragma once
// The fixed platform seams the store benchmarks run on: settings in memory, a pinned
// locale and colours, the machine's time zone.

#include "platform/Locale.h"
#include "platform/SettingsStore.h"
#include "platform/SystemColours.h"
#include "store/TelegramStore.h"

namespace canrx::cli {

struct BenchPlatform {
    MemorySettingsStore settings;
    FixedLocaleFormat locale{',', "dd.MM.yyyy"};
    SystemTimeZone timeZone;
    FixedSystemColours colours;
    StoreEnvironment Environment() { return {settings, "Options (bench)", locale, timeZone, colours}; }
};

} // namespace canrx::cli
