#pragma once
// What the main frame needs from the current document: its telegram store and symbol
// database, the modified flag, the save prompt before closing, and the file commands.
// Besides it is the client model's document (LinkDocument).

#include "link/LinkPeers.h"

#include <string>

namespace canrx {

class TelegramStore;
class SymbolDatabase;

struct DocumentResult {
    bool ok = true;
    std::string message;  // shown to the user when not ok and not empty
};

class FrameDocument : public LinkDocument {
public:
    virtual TelegramStore& Store() = 0;
    virtual SymbolDatabase& Symbols() = 0;

    virtual bool IsModified() const = 0;
    virtual void SetModifiedFlag(bool modified) = 0;
    void SetModified() override { SetModifiedFlag(true); }
    // Asks whether to save a modified document; false when the user cancelled.
    virtual bool SaveModified() = 0;
    virtual std::string PathName() const = 0;

    virtual DocumentResult NewDocument() = 0;
    // A document or, by its extension, an import.
    virtual DocumentResult OpenDocument(const std::string& path) = 0;
    virtual DocumentResult SaveDocument(const std::string& path) = 0;
    virtual DocumentResult ExportCsv(const std::string& path) = 0;
    // fromCommand: the import command started it (a new document first); otherwise the
    // open path did (the data are reset).
    virtual DocumentResult ImportXml(const std::string& path, bool fromCommand) = 0;
    virtual DocumentResult ImportTrace(const std::string& path, bool fromCommand) = 0;
};

} // namespace canrx
