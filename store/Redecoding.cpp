#include "Redecoding.h"

#include <algorithm>
#include <thread>

namespace canrx {

namespace {

// Snapshot rows per piece of work; also how often a thread looks at the cancel flag.
constexpr std::size_t BlockRows = 4096;

// The new rows of one stretch of the snapshot.
struct Block {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::vector<StoredRow> rows;
};

void DecodeBlock(const RedecodeSnapshot& snapshot, const TelegramDecoder& decoder, std::vector<uint64_t>& firstOutput,
                 Block& block)
{
    ListEntry entry;
    std::vector<ListEntry> rows;
    std::vector<StoredRow>& out = block.rows;
    out.reserve(block.end - block.begin);
    for (std::size_t i = block.begin; i < block.end; ++i) {
        firstOutput[i] = out.size();  // within the block until the blocks are joined
        const StoredRow& stored = snapshot.rows[i];
        if (stored.Kind() != EntryKind::Message || (!snapshot.decode && !(stored.Flags() & EntryFlags::DecodingApplied))) {
            out.push_back(stored);
            continue;
        }
        stored.UnpackInto(entry);
        RestoreRawRow(entry, snapshot.windowTextColour);
        if (!snapshot.decode) {
            out.emplace_back(entry);
            continue;
        }
        DecodeTelegram(decoder, snapshot.grayTextColour, entry, rows);
        out.emplace_back(entry);
        for (const ListEntry& row : rows)
            out.emplace_back(row);
    }
}

} // namespace

RedecodedRows RedecodeRows(RedecodeSnapshot snapshot, const TelegramDecoder& decoder, RedecodeProgress& progress,
                           unsigned threads)
{
    RedecodedRows result;
    result.generation = snapshot.generation;
    result.endPosition = snapshot.endPosition;
    result.decodersRetired = snapshot.decodersRetired;
    const std::size_t count = snapshot.rows.size();
    result.firstOutput.assign(count, 0);

    // Blocks are taken newest first and no more once they made as many rows as the list
    // keeps: with decoding on, a list of a million rows holds far fewer telegrams, and
    // decoding older ones would only make rows for the cap to drop.
    const std::size_t blockCount = (count + BlockRows - 1) / BlockRows;
    std::vector<Block> blocks(blockCount);
    for (std::size_t b = 0; b < blockCount; ++b) {
        blocks[b].begin = b * BlockRows;
        blocks[b].end = std::min(count, (b + 1) * BlockRows);
    }
    std::atomic<std::size_t> taken{0};
    std::atomic<std::size_t> rowsMade{0};
    auto work = [&] {
        while (!progress.cancelled.load(std::memory_order_relaxed) && rowsMade.load() < snapshot.ringCap) {
            const std::size_t next = taken.fetch_add(1);
            if (next >= blockCount)
                return;
            Block& block = blocks[blockCount - 1 - next];
            DecodeBlock(snapshot, decoder, result.firstOutput, block);
            rowsMade.fetch_add(block.rows.size());
            progress.done.fetch_add(block.end - block.begin, std::memory_order_relaxed);
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (unsigned t = 1; t < std::max(threads, 1u) && t < blockCount; ++t)
            helpers.emplace_back(work);
        work();
    }
    if (progress.cancelled.load())
        return RedecodedRows{};

    // The blocks taken are the newest ones, without a gap; older telegrams made no rows.
    result.rows = std::make_unique<ScrollRing>(snapshot.ringCap);
    const std::size_t firstTaken = blockCount - std::min(taken.load(), blockCount);
    for (std::size_t b = firstTaken; b < blockCount; ++b) {
        Block& block = blocks[b];
        for (std::size_t i = block.begin; i < block.end; ++i)
            result.firstOutput[i] += result.outputCount;
        for (StoredRow& row : block.rows)
            result.rows->push_back(std::move(row));
        result.outputCount += block.rows.size();
        block.rows = {};
    }
    result.positions = std::move(snapshot.positions);
    return result;
}

} // namespace canrx
