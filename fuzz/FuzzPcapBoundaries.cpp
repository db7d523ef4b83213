// pcap and pcapng files read through a read buffer of 1 to 64 bytes: every block and
// record then meets buffer boundaries at every place, which a buffer of 256 KiB reaches
// only in files above that size (a section header across a boundary was once read from
// the wrong bytes). The input: byte 0 the buffer's size, the rest the file. What the small
// buffer reads is exactly what the whole-file buffer reads: the records, the report's
// counts and the failure.

#include "document/PcapLog.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzLogCheck.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = MakeFuzzFolder("pcap-boundaries");
    return folder;
}

struct Reading {
    std::vector<canrx::LogRecord> records;
    std::size_t skipped = 0;
    std::size_t passed = 0;
    std::string failure;
};

Reading ReadWith(bool next, const std::filesystem::path& path, std::size_t pieceSize)
{
    canrx::Result opened;
    auto reader = next ? canrx::OpenPcapngReader(path, opened, pieceSize) : canrx::OpenPcapReader(path, opened, pieceSize);
    Reading reading;
    if (!reader) {
        reading.failure = opened.Message();
        return reading;
    }
    while (reader->Read(reading.records, 13)) {
    }
    reading.skipped = reader->Report().skippedCount;
    reading.passed = reader->Report().passedCount;
    reading.failure = reader->Failure().Message();
    if (reading.failure.empty())
        FUZZ_CHECK(reader->BytesRead() == reader->BytesTotal());
    return reading;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t pieceSize = 1 + data[0] % 64;
    const std::filesystem::path input = Folder() / "input";
    WriteFuzzInput(input, data + 1, size - 1);
    const std::span<const uint8_t> head(data + 1, std::min<std::size_t>(size - 1, canrx::LogHeadSize));
    const bool next = !canrx::StartsLikePcap(head);
    const Reading whole = ReadWith(next, input, canrx::PcapPieceSize);
    const Reading pieces = ReadWith(next, input, pieceSize);
    FUZZ_CHECK(pieces.failure == whole.failure);
    FUZZ_CHECK(pieces.skipped == whole.skipped);
    FUZZ_CHECK(pieces.passed == whole.passed);
    FUZZ_CHECK(pieces.records.size() == whole.records.size());
    for (std::size_t i = 0; i < whole.records.size(); ++i) {
        const canrx::RxTelegram& a = whole.records[i].telegram;
        const canrx::RxTelegram& b = pieces.records[i].telegram;
        FUZZ_CHECK(whole.records[i].channel == pieces.records[i].channel);
        FUZZ_CHECK(a.Info() == b.Info() && a.Identifier() == b.Identifier());
        FUZZ_CHECK(a.Time().TotalMicros() == b.Time().TotalMicros());
        FUZZ_CHECK(std::equal(a.Data().begin(), a.Data().end(), b.Data().begin()));
    }
    return 0;
}
