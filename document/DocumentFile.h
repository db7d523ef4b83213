#pragma once
// The ".cmr" document file: the document data object (the telegram store with both
// lists, names, statistics, settings and trigger, then the identifier filter block) in
// the object archive of Archive.h, and behind it, when they differ from the defaults,
// the channel's bit rates and the telegram losses as an object of their own. Schema 6 is written; schemas 1 to 6 are read as far
// as their layout is known.
//
// Loading checks the whole file before it touches the store, so a refused file leaves
// the open document exactly as it was.

#include "platform/Result.h"
#include "store/IdentifierFilter.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace canrx {

class TelegramStore;

inline constexpr uint16_t DocumentSchema = 6;
inline constexpr const char* DocumentDataClassName = "CDUVUvarizoZeDocDaten";
inline constexpr const char* StoreClassName = "CDUVUvarizoZeMessageListe";

struct DocumentLoad {
    Result result;
    bool earlierVersion = false;  // loaded from a schema below 6
};

std::vector<uint8_t> DocumentBytes(const TelegramStore& store, const IdentifierFilterBlock& filter);

// On success the store holds the file's lists and settings (its view switches and
// decoder stay) and `filter` the file's block (reset for files that have none); the
// filtered lists are rebuilt. On failure neither is touched. windowTextColour is the
// text colour of rows from schemas that do not store one.
DocumentLoad LoadDocumentBytes(std::span<const uint8_t> bytes, TelegramStore& store, IdentifierFilterBlock& filter,
                               uint32_t windowTextColour);
DocumentLoad LoadDocumentFile(const std::filesystem::path& path, TelegramStore& store, IdentifierFilterBlock& filter,
                              uint32_t windowTextColour);

// Replaces the file atomically (platform/FileIo.h): a failed save leaves the old file as
// it was.
Result SaveDocumentFile(const std::filesystem::path& path, const TelegramStore& store,
                        const IdentifierFilterBlock& filter);

} // namespace canrx
