// Receive journals (.rxj) through the reader File > Open and canrx-cli use: any bytes are
// read or refused with a reason, and never more records than asked for or the bytes
// hold. The reader takes a path, so each input is written to a
// file of this process first.

#include "document/ReceiveJournal.h"
#include "fuzz/FuzzCheck.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const std::filesystem::path& InputFile()
{
    static const std::filesystem::path path = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "fuzz_journal-XXXXXX").string();
        if (!::mkdtemp(folder.data()))
            std::abort();
        return std::filesystem::path(folder) / "input.rxj";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream out(InputFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    constexpr std::size_t limit = 5000;
    const auto journal = canrx::ReadJournalFile(InputFile(), limit);
    if (!journal.result) {
        FUZZ_CHECK(!journal.result.Message().empty());
        return 0;
    }
    FUZZ_CHECK(journal.records.size() <= limit);
    // A record takes 78 bytes (a cut last one may be read as far as it goes).
    FUZZ_CHECK(journal.records.size() <= (size + canrx::RxTelegram::Size - 1) / canrx::RxTelegram::Size);
    return 0;
}
