#pragma once
// Exports that write text row by row hand it on in pieces of about a megabyte, so that a
// list of a million rows never stands in memory whole: into a string, or into a file
// that is replaced atomically (platform/FileIo.h).

#include "platform/FileIo.h"
#include "platform/Result.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace canrx {

inline constexpr std::size_t TextPieceSize = 1 << 20;

// Takes one piece of text; false once it could not.
using TakeText = std::function<bool(const std::string& piece)>;
// Hands the whole text to `take`, piece by piece; false when it stopped early.
using ProduceText = std::function<bool(const TakeText& take)>;

// Hands `out` on and empties it once it holds a piece; false when `take` failed.
bool PassFullPiece(std::string& out, const TakeText& take);
// Hands on what is left in `out` at the end; false when `take` failed.
bool PassLastPiece(std::string& out, const TakeText& take);

std::string WholeText(const ProduceText& produce);
Result ReplaceFileWithText(const std::filesystem::path& path, const ProduceText& produce,
                           LockedTarget locked = LockedTarget::Replace);

} // namespace canrx
