#pragma once
// A signal found in a recording, written into a DBC file: the one edit the window makes
// without holding the file open. This header keeps the DBC model out of sight, so that
// code built with Qt's keywords (where "signals" is a macro) can include it.

#include "platform/Result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace canrx {

struct FoundSignal {
    std::string name;
    unsigned startBit = 0;  // DBC numbering
    unsigned length = 1;
    bool motorola = false;
    bool isSigned = false;
    double factor = 1.0;
    double offset = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    std::string unit;
};

// The signal's line in a message's definition: ` SG_ name : 20|10@1+ (1,0) [0|1023] "" Vector__XXX`.
std::string FoundSignalLine(const FoundSignal& signal);

// Adds the signal to the file's message of `messageKey` (bit 31 extended), creating the
// message, named `messageName`, with as many data bytes as the signal needs (at least
// 8), when the file lacks it, and the file when it does not exist. The file is read and
// written at once, through the DBC writer, which keeps every other statement. A signal
// the message cannot take is refused with the reason, and the file stays as it was.
Result AddFoundSignal(const std::filesystem::path& file, uint32_t messageKey, const std::string& messageName,
                      const FoundSignal& signal);

// An identifier seen in a recording.
struct SeenMessage {
    uint32_t key = 0;  // bit 31 extended
    unsigned dataBytes = 0;
    uint32_t cycleMs = 0;  // the mean interval, 0 when not known
};

// Writes a new DBC file with one message per identifier seen, in their order: named by
// the identifier ("Msg_321"), its data length, no sender, its cycle time, no signals yet.
Result WriteRecordingSkeleton(const std::filesystem::path& file, const std::vector<SeenMessage>& seen);

} // namespace canrx
