#pragma once
// What the window needs from the current document: its telegram store and symbol
// database, the modified flag, the save question before closing, and the file commands.
// Besides it is the link's document (LinkDocument). Failures come back as a Result
// whose message the window shows.

#include "link/LinkPeers.h"
#include "platform/Result.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <functional>
#include <string>
#include <vector>

namespace canrx {

class TelegramStore;
class SymbolDatabase;
class SymbolDatabaseSet;
struct SymbolDatabaseLayer;
struct LogChannelChoice;
struct LogFormat;
class RecordingIndex;
enum class ImportStart;

// What an import did: its failure (a file that could not be read), the warnings about
// what it left out (damaged records, telegrams beyond the limit) and whether it took
// records (one that took none left the document as it was).
struct ImportOutcome {
    Result result;
    std::vector<std::string> warnings;
    std::string keptNote;  // among the warnings: which part the telegram limit kept
    bool tookRecords = false;
};

class ShownDocument : public LinkDocument {
public:
    virtual TelegramStore& Store() = 0;
    // The symbol files the store decodes with, in the user's order; no layer: none.
    virtual const SymbolDatabaseSet& SymbolFiles() = 0;
    // The store decodes with these from the next telegram on; rows that carry no channel
    // (the link's) count as the window's channel (1-15; 0: unknown).
    virtual void SetSymbolFiles(std::vector<SymbolDatabaseLayer> layers, uint8_t windowChannel) = 0;
    // The first file's database: with one file, the one the window decodes with. Without
    // a file, an empty database becomes the first, for tools that fill one directly.
    virtual SymbolDatabase& Symbols() = 0;

    virtual bool IsModified() const = 0;
    virtual void SetModifiedFlag(bool modified) = 0;
    void SetModified() override { SetModifiedFlag(true); }
    // Asks whether to save a modified document; false when the user cancelled or the
    // save failed (its message was shown).
    virtual bool SaveModified() = 0;
    virtual std::string PathName() const = 0;
    // Where Save As and the exports start; empty for a new recording.
    virtual std::string ProposedPath() const = 0;
    // The file name, or the name a document without a file goes by.
    virtual std::string Title() const = 0;
    // Called when the title or the modified flag changed.
    virtual void SetTitleListener(std::function<void()> listener) = 0;

    virtual void NewDocument() = 0;
    // A document or, by its content, an import request.
    virtual Result OpenDocument(const std::string& path) = 0;
    // Cancelled when the user declined to save over a file of an earlier version.
    virtual Result SaveDocument(const std::string& path) = 0;
    // The list as the view shows it; allDataBytes: a column for every byte of a CAN FD frame.
    virtual Result ExportCsv(const std::string& path, bool allDataBytes) = 0;
    // The recording as a log of a format the table writes; rows that name no channel are
    // written on `channel` (1-based), the window's.
    // `proceed` as Document::ExportLog takes it.
    virtual Result ExportLog(const std::string& path, const LogFormat& format, uint16_t channel,
                             const std::function<bool(double done)>& proceed) = 0;
    virtual ImportOutcome Import(const std::string& path, ImportStart start, const LogChannelChoice& channels) = 0;

    // A recording of any size: logs opened as an index of the files, read on by IndexMore
    // (Document::OpenRecording).
    virtual Result OpenRecording(const std::vector<std::string>& paths, ImportStart start) = 0;
    virtual bool IndexMore(std::size_t maximum) = 0;
    virtual const RecordingIndex* IndexedRecording() const = 0;
    virtual Result ReadRecordingOn() = 0;
    // The telegrams the last save kept of how many, when it could not keep all.
    virtual std::optional<std::pair<uint64_t, uint64_t>> LastSavedPart() const = 0;
};

} // namespace canrx
