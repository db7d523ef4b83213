#pragma once
// Decoding the telegrams a store already holds afresh, so that the decoded texts follow
// the symbol database in use: after another symbol file was chosen or reloaded, a message
// was switched on or off, decoding was switched on, or a recording was opened.
//
// A million telegrams take a few hundred milliseconds, too long for the window's thread,
// and the store must go on receiving meanwhile. So the work comes in three steps:
//   1. TelegramStore::TakeRedecodeSnapshot copies the rows to decode (cheap: the rows
//      share their side records),
//   2. RedecodeRows decodes the snapshot into a new scroll list with a copy of the
//      decoder, on any thread and touching nothing else, until it is done or cancelled,
//   3. TelegramStore::InstallRedecoded swaps the new list in, drops the telegrams that
//      left the store meanwhile, keeps the ones that arrived meanwhile as they were
//      added (the store's decoder already decoded them), and decodes the overwrite list.
// A cancelled or stale result (the store was cleared or loaded meanwhile) is never
// installed: the store keeps the texts it had, and the next pass decodes everything.

#include "store/ChunkedRing.h"
#include "store/StoredRow.h"
#include "store/TelegramDecoder.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace canrx {

// The scroll list's container: rows in arrival order, at most a fixed number.
using ScrollRing = ChunkedRing<StoredRow, 4096>;

// What step 1 hands to step 2: every row of the scroll list except decoded copies.
struct RedecodeSnapshot {
    uint64_t generation = 0;       // the store's contents when taken
    uint64_t endPosition = 0;      // list position after the last row taken
    std::vector<StoredRow> rows;
    std::vector<uint64_t> positions;  // each row's list position
    std::size_t ringCap = 1;
    bool decode = false;           // false: rows lose their decoding
    uint32_t windowTextColour = 0;
    uint32_t grayTextColour = 0;
    uint64_t decodersRetired = 0;  // the store's count when taken (see TelegramStore)
};

// Shared between the thread that decodes and the one that waits for it.
struct RedecodeProgress {
    std::atomic<bool> cancelled{false};
    std::atomic<std::size_t> done{0};  // snapshot rows handled
};

// What step 2 hands to step 3. Empty (no rows) when cancelled.
struct RedecodedRows {
    uint64_t generation = 0;
    uint64_t endPosition = 0;
    std::unique_ptr<ScrollRing> rows;
    std::vector<uint64_t> positions;    // of the snapshot's rows, as taken
    // Per snapshot row, the index of its first new row; 0 for the oldest rows, which were
    // left out because the newer ones fill the list.
    std::vector<uint64_t> firstOutput;
    uint64_t outputCount = 0;           // new rows made, including any the list's cap dropped
    uint64_t decodersRetired = 0;       // as in the snapshot
};

// Step 2. `threads` splits the work (1 or more); the decoder is only read.
RedecodedRows RedecodeRows(RedecodeSnapshot snapshot, const TelegramDecoder& decoder, RedecodeProgress& progress,
                           unsigned threads = 1);

} // namespace canrx
