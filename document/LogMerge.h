#pragma once
// Several logs read as one, by time: a k-way merge of their readers' streams, so that
// recordings of one bus taken apart (or given in any order) come out as the bus carried
// them. Each input keeps its own order; a record without a time (an overrun) keeps its
// place behind the record before it. Of records at the same time the earlier input's
// come first. Only the head piece of each input is held, whatever the logs' sizes.

#include "document/LogFormat.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace canrx {

class LogMerge {
public:
    // The inputs in the order they were named; none may be a log of lists.
    explicit LogMerge(std::vector<std::unique_ptr<LogReader>> inputs);

    // Appends up to `maximum` records in time order; false once every input is at its end.
    bool Read(std::vector<LogRecord>& out, std::size_t maximum);

    std::size_t InputCount() const { return m_inputs.size(); }
    LogReader& Input(std::size_t index) { return *m_inputs[index].reader; }
    // Records handed out so far from one input.
    std::size_t RecordsOf(std::size_t index) const { return m_inputs[index].handedOut; }
    // The time a record without one sorts at in an input: what a merge that starts again
    // in the middle of the inputs must be given to merge as this one goes on.
    uint64_t LastMicrosOf(std::size_t index) const { return m_inputs[index].lastMicros; }
    void SetLastMicros(std::size_t index, uint64_t micros) { m_inputs[index].lastMicros = micros; }

private:
    struct Stream {
        std::unique_ptr<LogReader> reader;
        std::vector<LogRecord> piece;
        std::size_t next = 0;
        bool more = true;
        uint64_t lastMicros = 0;  // the time a record without one sorts at
        std::size_t handedOut = 0;
    };
    // Whether the input has a record at its head, reading its next piece if needed.
    bool Fill(Stream& input);
    uint64_t HeadMicros(const Stream& input) const;

    std::vector<Stream> m_inputs;
};

} // namespace canrx
