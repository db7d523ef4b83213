#pragma once
// The fixed platform seams the store benchmarks run on: a pinned locale and colours, the
// machine's time zone.

#include "platform/Locale.h"
#include "platform/SystemColours.h"
#include "store/TelegramStore.h"

namespace canrx::cli {

struct BenchPlatform {
    FixedLocaleFormat locale{',', "dd.MM.yyyy"};
    SystemTimeZone timeZone;
    FixedSystemColours colours;
    StoreEnvironment Environment() { return {locale, timeZone, colours}; }
};

} // namespace canrx::cli
