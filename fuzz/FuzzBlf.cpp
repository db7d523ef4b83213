// BLF files: any bytes are read without a crash and in bounded memory; every record read
// is a frame with an identifier of its format or an error frame, the report's counts
// agree with what it names, and the records written back as BLF read back the same.

#include "document/BlfLog.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzLogCheck.h"
#include "platform/Locale.h"
#include "store/ListEntry.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = MakeFuzzFolder("blf");
    return folder;
}

std::vector<canrx::LogRecord> ReadAll(const std::filesystem::path& path, bool& failed)
{
    static const canrx::FixedTimeZone zone(-60);
    canrx::Result opened;
    auto reader = canrx::OpenBlfReader(path, zone, opened);
    return ReadWholeLog(std::move(reader), opened, failed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::filesystem::path input = Folder() / "input.blf";
    WriteFuzzInput(input, data, size);
    bool failed = false;
    const std::vector<canrx::LogRecord> records = ReadAll(input, failed);
    CheckFramesAndErrors(records);

    static const canrx::FixedTimeZone zone(-60);
    canrx::Result opened;
    const std::filesystem::path output = Folder() / "output.blf";
    auto writer = canrx::OpenBlfWriter(output, zone, opened);
    FUZZ_CHECK(opened);
    FUZZ_CHECK(writer->Write(records));
    FUZZ_CHECK(writer->Finish());
    FUZZ_CHECK(writer->LeftOutCount() == 0);
    bool againFailed = false;
    const std::vector<canrx::LogRecord> again = ReadAll(output, againFailed);
    FUZZ_CHECK(!againFailed);
    // A classic frame's bytes beyond its DLC, and a remote frame's bytes, are not part of
    // the frame and are not written; the channel 0 (none) is written as 1.
    FUZZ_CHECK(again.size() == records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        FUZZ_CHECK(again[i].telegram == records[i].telegram);
        FUZZ_CHECK(again[i].channel == (records[i].channel == 0 ? 1 : records[i].channel));
    }
    return 0;
}
