#pragma once
// Decoded signals as signal-level MF4 4.10, the form measurement tools plot and analyse:
// a data group of one channel group for each message on each bus channel (and, for a
// multiplexed message, for each multiplexor condition; for a J1939 parameter group, for
// each sender), named as the message and sourced from the bus "CAN<n>". Its records
// hold a float64 master channel in seconds from the header's start (the recording's
// first second, as the bus-logging writer counts) and one channel per signal with the
// raw value (an integer of the signal's width, or a float) and its conversion: linear
// for factor and offset, value to text for a value table or enumeration (the linear
// rule its default), with the signal's unit, comment and limits. Telegrams of one
// message with fewer data bytes than others go to a group of their own holding the
// signals they carry, so a record never holds a value its telegram did not.
//
// Records are written as they come into DT blocks (DZ blocks when compressed) per group,
// within a fixed memory budget whatever the input's size; the groups' descriptions follow
// the data at the end.

#include "document/SignalExport.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace canrx {

// The writer of `path`, through a temporary file put in place by Finish; null with the
// cause in `result` when the file cannot be begun.
std::unique_ptr<SignalOutput> OpenSignalMf4(const std::filesystem::path& path,
                                            const std::vector<ExportedSignal>& chosen, bool compressed,
                                            Result& result);

} // namespace canrx
