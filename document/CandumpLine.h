#pragma once
// The lines of a candump log as its reader and the recognition of its format read them.

#include "document/CandumpLog.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace canrx {

// ParseCandumpLine on a record that is all zeros; `interfaceName` takes the interface's
// name of a frame, `errorState` the error state indicator of a CAN FD frame.
CandumpLineKind ParseCandumpLineInto(std::string_view line, RxTelegram& record, const char*& error,
                                     std::string_view* interfaceName = nullptr, bool* errorState = nullptr);

inline std::string_view CandumpText(std::span<const uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

} // namespace canrx
