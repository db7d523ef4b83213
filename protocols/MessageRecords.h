#pragma once
// A reassembled message as a line of text, a CSV row or a JSON record, for canrx-cli and
// anyone else who writes messages out. Times are UTC seconds with six decimals, as
// candump logs write them; payloads hexadecimal.

#include "protocols/TransportMessage.h"

#include <string>

namespace canrx {

enum class MessageRecordFormat { Text, Csv, Json };

// The CSV header line (without a line break); empty for the other formats.
std::string MessageRecordHeader(MessageRecordFormat format);
// The message's line or record, without a line break.
std::string MessageRecord(const TransportMessage& message, MessageRecordFormat format);
// "1700000000.123456"; "-" for no time.
std::string MessageTimeText(const TimeStamp& time);

} // namespace canrx
