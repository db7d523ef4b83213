#pragma once
// Editing a DBC file in memory, with undo and redo: messages and signals are added,
// changed and removed through checks that refuse, with the reason, what a decoder could
// not read back (a signal beyond the message's bytes, two signals on the same bits that
// can be present at once, a name used twice). The window's dialogs edit through this;
// it knows nothing of them.

#include "platform/Result.h"
#include "symbols/DbcDocument.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace canrx::dbc {

// The data bits a signal covers, as byte * 8 + bit (bit 0 the least significant of its
// byte), in Intel or Motorola order as the DBC numbering lays them.
std::vector<unsigned> SignalBits(const DbcSignal& signal);

// A message's identifier as the editor names it: "0x123", extended "0x18FEF100".
std::string IdentifierText(uint32_t id);

// Whether both signals of the message can be present in one frame: neither is
// multiplexed, or both are under the same multiplexor with a value in common. Signals
// under different multiplexors are taken as able to meet.
bool CanBePresentTogether(const DbcMessage& message, const DbcSignal& a, const DbcSignal& b);

// Why the signal cannot stand in the message beside its other signals; empty when it
// can. `replacing` is the place of the signal it replaces, if any.
std::string SignalProblem(const DbcMessage& message, const DbcSignal& signal, std::optional<std::size_t> replacing);
// Why the message cannot stand in the document (its identifier and name, its length);
// `replacing` is the identifier of the message it replaces, if any.
std::string MessageProblem(const DbcDocument& document, const DbcMessage& message, std::optional<uint32_t> replacing);

class DbcEditor {
public:
    explicit DbcEditor(DbcDocument document) : m_document(std::move(document)) {}

    const DbcDocument& Document() const { return m_document; }

    // Each edit is one step of undo; a refused one changes nothing and says why.
    Result SetMessage(std::optional<uint32_t> replacing, DbcMessage message);
    Result RemoveMessage(uint32_t id);
    // Adds the signal to the message (or replaces the one at `replacing`); the message is
    // created from `newMessage` when the document has none of that identifier.
    Result SetSignal(uint32_t messageId, std::optional<std::size_t> replacing, DbcSignal signal,
                     const DbcMessage* newMessage = nullptr);
    Result RemoveSignal(uint32_t messageId, std::size_t index);

    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    void Undo();
    void Redo();
    // Whether the document differs from the one last saved or loaded.
    bool Modified() const { return m_version != m_savedVersion; }
    void MarkSaved() { m_savedVersion = m_version; }

private:
    // Each state of the document has a number of its own, so that undoing back to the
    // saved state is unmodified again and an edit after an undo never is.
    using State = std::pair<DbcDocument, long>;

    void Apply(DbcDocument changed);

    DbcDocument m_document;
    long m_version = 0;
    long m_lastVersion = 0;
    long m_savedVersion = 0;
    std::vector<State> m_undo;
    std::vector<State> m_redo;
};

} // namespace canrx::dbc
