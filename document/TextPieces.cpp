/*
 * Gathers text into pieces of about a megabyte and hands each to a consumer. The consumer either
 * appends the pieces to one string or writes their bytes to a file through ReplaceFile.
 */
#include "TextPieces.h"

#include <cstdint>
#include <span>

namespace canrx {

bool PassFullPiece(std::string& out, const TakeText& take)
{
    // A piece smaller than TextPieceSize stays in `out` to grow; on a failed take it is kept, not
    // cleared.
    if (out.size() < TextPieceSize)
        return true;
    if (!take(out))
        return false;
    out.clear();
    return true;
}

bool PassLastPiece(std::string& out, const TakeText& take)
{
    return out.empty() || take(out);
}

std::string WholeText(const ProduceText& produce)
{
    std::string text;
    produce([&](const std::string& piece) {
        text += piece;
        return true;
    });
    return text;
}

Result ReplaceFileWithText(const std::filesystem::path& path, const ProduceText& produce, LockedTarget locked)
{
    const auto content = [&](const WritePiece& write) {
        return produce([&](const std::string& piece) {
            // Each piece is passed on as its raw bytes, without conversion.
            return write(std::span(reinterpret_cast<const uint8_t*>(piece.data()), piece.size()));
        });
    };
    return ReplaceFile(path, content, locked);
}

} // namespace canrx
