#pragma once
// One row of a telegram list. Views, exports, imports, the document file and the
// clipboard all work on this value type; it owns its strings and copies like an int.

#include "EntryKind.h"
#include "RxTelegram.h"
#include "TimeStamp.h"

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace canrx {

enum class FrameType : uint32_t { Data = 0, Remote = 1, CanFd = 2, CanFdBitRateSwitch = 3 };

namespace EntryFlags {
constexpr uint16_t DecodingApplied = 0x0001;  // went through symbolic decoding
constexpr uint16_t RawRow = 0x0002;           // raw row of a decoded telegram
constexpr uint16_t Undefined = 0x0004;        // no symbol file defines the identifier
} // namespace EntryFlags

struct ListEntry {
    uint32_t number = 0;      // scroll list: telegram counter; overwrite list: 1-based position
    uint32_t count = 0;       // overwrite list: telegrams received for the key
    TimeStamp time = TimeStamp::NoTime();
    TimeStamp deltaTime = TimeStamp::NoTime();
    EntryKind kind = EntryKind::Message;
    uint8_t errorCode = 0;
    uint32_t extended = 0;
    uint32_t identifier = 0;  // error frames: the error code capture byte again
    FrameType frameType = FrameType::Data;
    uint32_t selfReceived = 0;
    uint8_t dlc = 0;
    std::array<uint8_t, 64> data{};
    std::array<uint8_t, 16> reserved1 = FilledReserved();
    std::array<uint8_t, 16> reserved2 = FilledReserved();
    uint16_t flags = 0;
    uint16_t subIndex = 0;
    uint8_t decodeGroup = 0;
    uint8_t channel = 0;      // of a log with several channels; 0 when none is known
    uint32_t textColour = 0;  // 0x00BBGGRR
    std::string name;
    std::string decodedText;
    // A decoded row whose text the store formats when the row is read (the decoder's
    // RowText): at the bus limit most rows are never looked at, and formatting every
    // signal as it arrives was most of what decoding cost. Rows the store hands out never
    // carry it.
    bool textPending = false;

    bool Has(uint16_t flag) const { return (flags & flag) != 0; }

    friend bool operator==(const ListEntry&, const ListEntry&) = default;

private:
    static std::array<uint8_t, 16> FilledReserved()
    {
        std::array<uint8_t, 16> bytes;
        bytes.fill(0xFF);
        return bytes;
    }
};

// Byte count of a data length code as CAN FD defines it (9 -> 12, ..., 15 and above -> 64).
uint8_t DlcToByteCount(uint8_t dlc);
// The length code of a CAN FD frame of `byteCount` data bytes; nothing for a count no
// frame has (9 to 11, 13 to 15, ...).
std::optional<uint8_t> FdLengthCode(uint64_t byteCount);

// The frame type a record's info word gives (RxInfo bits).
FrameType FrameTypeOf(uint16_t info);

// What decides whether a record becomes a row. The counter is the store's running
// telegram number; it advances for every telegram and recorded error frame.
struct EntryRecording {
    bool recordErrorFrames = true;
    bool recordInteractions = true;  // controller start/stop and the user's pause/continue
};

// Builds the row for a record of the given kind (Kind() of the record in normal use).
// Returns nothing when the recording switches refuse the kind.
std::optional<ListEntry> BuildEntry(const RxTelegram& record, EntryKind kind, uint32_t& telegramCounter,
                                     const EntryRecording& recording, uint32_t windowTextColour);

std::ostream& operator<<(std::ostream& out, const ListEntry& entry);

} // namespace canrx
