#pragma once
// A DBC file held for editing and writing back. It keeps every statement as the file
// wrote it, in its place and in its character set and line ends, beside the model read
// from it; an edit of a message makes that message's statements anew from the model and
// leaves all others as they were, so that saving an unchanged file gives its bytes back
// and saving an edited one changes only what was edited.

#include "symbols/DbcParser.h"
#include "symbols/DbcStatementText.h"

#include "platform/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace canrx::dbc {

class DbcDocument {
public:
    // Old name -> new name, for the signals an edit renames: attributes and other
    // statements that refer to a signal follow it.
    using SignalRenames = std::vector<std::pair<std::string, std::string>>;

    // Reads a file's bytes (UTF-8, or Windows-1252 where they are not UTF-8). A failure
    // names the line and column, as ParseDbcText does.
    static Result Load(std::string_view bytes, DbcDocument& document, Warnings& warnings);
    // A new file with the model's nodes, value tables, messages and comments, in UTF-8.
    static DbcDocument FromModel(const DbcModel& model, std::string_view lineEnd = "\n");

    const DbcModel& Model() const { return m_model; }
    const DbcMessage* FindMessage(uint32_t id) const;
    bool Windows1252() const { return m_windows1252; }
    const std::string& LineEnd() const { return m_lineEnd; }

    // Adds `message`, or puts it in place of the message `replacing` (whose identifier
    // may differ from the new one). Statements that only refer to the message or to its
    // signals follow the new identifier and `renames`, and go with signals it no longer has.
    void SetMessage(std::optional<uint32_t> replacing, DbcMessage message, const SignalRenames& renames = {});
    void RemoveMessage(uint32_t id);

    // The file's bytes. Fails, naming the text, where an edited text holds a character
    // the file's character set (Windows-1252) has no place for.
    Result Save(std::string& bytes) const;

private:
    struct Piece {
        std::string body;        // from the keyword to the statement's last character, UTF-8
        std::string bodyBytes;   // the same as the file wrote it; empty once made anew
        std::string tail;        // the blanks up to the next statement
        StatementSubject subject;
        bool madeAnew = false;
    };

    std::size_t InsertionPoint(std::string_view keyword) const;
    void Insert(std::size_t at, std::string body);
    void EnsureCycleTimeDefinition();
    // Drops the piece, handing its blank lines to the piece before when they are more.
    void Erase(std::size_t at);

    DbcModel m_model;
    std::vector<Piece> m_pieces;
    std::string m_lineEnd = "\n";
    std::string m_byteOrderMark;
    bool m_windows1252 = false;
};

} // namespace canrx::dbc
