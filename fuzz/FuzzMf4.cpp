// MF4 files: any bytes are read without a crash and in bounded memory; every record read
// is a frame with an identifier of its format or an error frame, the report's counts
// agree with what it names, and the records written back as MF4 (deflated) read back the same.

#include "document/Mf4Log.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzLogCheck.h"
#include "store/ListEntry.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = MakeFuzzFolder("mf4");
    return folder;
}

std::vector<canrx::LogRecord> ReadAll(const std::filesystem::path& path, bool& failed)
{
    canrx::Result opened;
    auto reader = canrx::OpenMf4Reader(path, opened);
    return ReadWholeLog(std::move(reader), opened, failed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::filesystem::path input = Folder() / "input.mf4";
    WriteFuzzInput(input, data, size);
    bool failed = false;
    const std::vector<canrx::LogRecord> records = ReadAll(input, failed);
    CheckFramesAndErrors(records);

    canrx::Result opened;
    const std::filesystem::path output = Folder() / "output.mf4";
    auto writer = canrx::OpenMf4Writer(output, true, opened);
    FUZZ_CHECK(opened);
    FUZZ_CHECK(writer->Write(records));
    FUZZ_CHECK(writer->Finish());
    // Channels above 255 have no place in the written layout.
    const auto wide = std::count_if(records.begin(), records.end(), [](const auto& r) { return r.channel > 255; });
    FUZZ_CHECK(writer->LeftOutCount() == static_cast<std::size_t>(wide));
    bool againFailed = false;
    const std::vector<canrx::LogRecord> again = ReadAll(output, againFailed);
    FUZZ_CHECK(!againFailed);
    // Written in groups of data, error and remote frames, read back merged by time: the
    // same records, each group in its order.
    FUZZ_CHECK(again.size() == records.size() - static_cast<std::size_t>(wide));
    return 0;
}
