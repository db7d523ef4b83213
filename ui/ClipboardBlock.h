#pragma once
// The clipboard block "STRUCT_CANRX_ENTRY_CAN_CLIPBOARD" a copied or dragged row
// travels in: 153 bytes plus the decoded text, little-endian.

#include "store/ListEntry.h"

#include <cstdint>
#include <vector>

namespace canrx {

inline constexpr const char* ClipboardFormatName = "STRUCT_CANRX_ENTRY_CAN_CLIPBOARD";

std::vector<uint8_t> EncodeClipboardBlock(const ListEntry& entry);

} // namespace canrx
