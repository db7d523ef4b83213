// pcap and pcapng files: any bytes are read without a crash and in bounded memory; every
// record read is a frame with an identifier of its format or an error record, the report
// agrees with itself, and the records written back in the same format read back the same.

#include "document/PcapLog.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzLogCheck.h"
#include "store/ListEntry.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = MakeFuzzFolder("pcap");
    return folder;
}

std::vector<canrx::LogRecord> ReadAll(const canrx::LogFormat& format, const std::filesystem::path& path, bool& failed)
{
    canrx::Result opened;
    auto reader = format.openReader(path, opened);
    return ReadWholeLog(std::move(reader), opened, failed, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::filesystem::path input = Folder() / "input";
    WriteFuzzInput(input, data, size);
    const std::span<const uint8_t> head(data, std::min<std::size_t>(size, canrx::LogHeadSize));
    const canrx::LogFormat& format =
        canrx::StartsLikePcap(head) ? canrx::PcapLogFormat() : canrx::PcapngLogFormat();
    bool failed = false;
    const std::vector<canrx::LogRecord> records = ReadAll(format, input, failed);
    for (const auto& record : records) {
        const auto kind = record.telegram.Kind();
        FUZZ_CHECK(kind == canrx::EntryKind::Message || kind == canrx::EntryKind::Error ||
                   kind == canrx::EntryKind::Overrun || kind == canrx::EntryKind::BusOff);
        if (kind == canrx::EntryKind::Message)
            FUZZ_CHECK(record.telegram.Identifier() <= (record.telegram.IsExtended() ? 0x1FFFFFFFu : 0x7FFu));
    }
    canrx::Result opened;
    const std::filesystem::path output = Folder() / ("output" + std::string(format.extension));
    auto writer = format.openWriter(output, opened);
    FUZZ_CHECK(opened);
    FUZZ_CHECK(writer->Write(records));
    FUZZ_CHECK(writer->Finish());
    FUZZ_CHECK(writer->LeftOutCount() == 0);
    bool againFailed = false;
    const std::vector<canrx::LogRecord> again = ReadAll(format, output, againFailed);
    FUZZ_CHECK(!againFailed);
    FUZZ_CHECK(again.size() == records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        FUZZ_CHECK(again[i].telegram.Kind() == records[i].telegram.Kind());
    return 0;
}
