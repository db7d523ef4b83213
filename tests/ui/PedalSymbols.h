#pragma once
// A symbol file the window tests decode with: the pedal telegram (0x100) as message
// "Brake" with one byte "Pressure" in bar.

#include "platform/Locale.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

namespace canrx::uitest {

inline constexpr uint32_t Pedal = 0x100;

inline void WritePedalSymbols(const std::filesystem::path& path)
{
    const FixedLocaleFormat locale;
    SymbolDatabase symbols(locale);
    SymbolSignal byte;
    byte.id = 1;
    byte.name = "Pressure";
    byte.unit = "bar";
    byte.length = 8;
    byte.ApplyAutomaticRange();
    symbols.AddSignal(1, byte);
    SymbolMessage pedal;
    pedal.name = "Brake";
    pedal.signalRefs = {{1, 0, SignalKind::Plain, 0}};
    symbols.SetMessage(Pedal, pedal);
    ASSERT_TRUE(WriteSymbolFile(path, symbols, {}, 0));
}

} // namespace canrx::uitest
