#include "document/LogMerge.h"

#include <algorithm>

namespace canrx {

namespace {

constexpr std::size_t PieceRecords = 4096;

} // namespace

LogMerge::LogMerge(std::vector<std::unique_ptr<LogReader>> inputs)
{
    m_inputs.reserve(inputs.size());
    for (std::unique_ptr<LogReader>& reader : inputs) {
        m_inputs.emplace_back();
        m_inputs.back().reader = std::move(reader);
    }
}

bool LogMerge::Fill(Stream& input)
{
    while (input.next == input.piece.size()) {
        if (!input.more)
            return false;
        input.piece.clear();
        input.next = 0;
        input.more = input.reader->Read(input.piece, PieceRecords);
    }
    return true;
}

uint64_t LogMerge::HeadMicros(const Stream& input) const
{
    const TimeStamp time = input.piece[input.next].telegram.Time();
    return time.IsNoTime() ? input.lastMicros : time.TotalMicros();
}

bool LogMerge::Read(std::vector<LogRecord>& out, std::size_t maximum)
{
    // One input has nothing to merge: its reader fills the output itself, sparing a copy
    // of every record.
    if (m_inputs.size() == 1 && m_inputs.front().next == m_inputs.front().piece.size()) {
        Stream& input = m_inputs.front();
        if (!input.more)
            return false;
        const std::size_t before = out.size();
        input.more = input.reader->Read(out, maximum);
        input.handedOut += out.size() - before;
        return input.more || out.size() > before;
    }
    // Inputs are few (the files of one command line), so a scan for the earliest head is
    // cheaper than keeping a heap in order; one input hands out its run while it stays
    // the earliest.
    for (std::size_t given = 0; given < maximum;) {
        Stream* earliest = nullptr;
        uint64_t earliestMicros = 0;
        for (Stream& input : m_inputs) {
            if (!Fill(input))
                continue;
            const uint64_t micros = HeadMicros(input);
            if (!earliest || micros < earliestMicros) {
                earliest = &input;
                earliestMicros = micros;
            }
        }
        if (!earliest)
            return false;
        // The runner-up's time bounds the run this input may hand out at once.
        uint64_t bound = UINT64_MAX;
        for (Stream& input : m_inputs)
            if (&input != earliest && input.next < input.piece.size())
                bound = std::min(bound, HeadMicros(input) + (&input < earliest ? 0 : 1));
        while (given < maximum && earliest->next < earliest->piece.size() && HeadMicros(*earliest) < bound) {
            earliest->lastMicros = HeadMicros(*earliest);
            out.push_back(std::move(earliest->piece[earliest->next++]));
            ++earliest->handedOut;
            ++given;
        }
    }
    return true;
}

} // namespace canrx
