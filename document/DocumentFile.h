#pragma once
// The ".cmr" document file: the document data object (the telegram store with both
// lists, names, statistics, settings and trigger, then the identifier filter block) in
// the object archive of Archive.h. Schema 6 is written; schemas 1 to 6 are read as far
// as their layout is known.
//
// Loading checks the whole file before it touches the store, so a refused file leaves
// the open document exactly as it was.

#include "store/IdentifierFilter.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace canrx {

class TelegramStore;

inline constexpr uint16_t DocumentSchema = 6;
inline constexpr const char* DocumentDataClassName = "CDUVUvarizoZeDocDaten";
inline constexpr const char* StoreClassName = "CDUVUvarizoZeMessageListe";

struct DocumentFileResult {
    bool ok = false;
    std::string error;           // why the file was refused or could not be written
    bool earlierVersion = false; // loaded from a schema below 6

    explicit operator bool() const { return ok; }
};

std::vector<uint8_t> DocumentBytes(const TelegramStore& store, const IdentifierFilterBlock& filter);

// On success the store holds the file's lists and settings (its view switches and
// decoder stay) and `filter` the file's block (reset for files that have none); the
// filtered lists are rebuilt. On failure neither is touched. windowTextColour is the
// text colour of rows from schemas that do not store one.
DocumentFileResult LoadDocumentBytes(std::span<const uint8_t> bytes, TelegramStore& store,
                                     IdentifierFilterBlock& filter, uint32_t windowTextColour);
DocumentFileResult LoadDocumentFile(const std::filesystem::path& path, TelegramStore& store,
                                    IdentifierFilterBlock& filter, uint32_t windowTextColour);

// Writes the bytes to a temporary file in the target's folder and renames it over the
// target only when everything was written: a failed save leaves the old file as it was.
DocumentFileResult SaveDocumentFile(const std::filesystem::path& path, const TelegramStore& store,
                                    const IdentifierFilterBlock& filter);
DocumentFileResult ReplaceFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// The whole file, or nothing with the reason in `error`.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error);

} // namespace canrx
