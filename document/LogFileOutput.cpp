/*
 * Rereads the written bytes from offset 0 in 1 MiB pieces until a read gives nothing or take
 * answers false; only a read error fails.
 */
#include "document/LogFileOutput.h"

#include <vector>

namespace canrx {

Result LogFileOutput::ReadBack(const std::function<bool(std::span<const uint8_t>)>& take) const
{
    std::vector<uint8_t> piece(1 << 20);
    for (uint64_t at = 0;;) {
        std::size_t got = 0;
        if (Result read = m_file.ReadAt(at, piece, got); !read)
            return read;
        if (got == 0 || !take(std::span<const uint8_t>(piece.data(), got)))
            return Result::Success();
        at += got;
    }
}

} // namespace canrx
