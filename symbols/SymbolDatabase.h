#pragma once
// The symbol database of one document and the decoder that answers, for each telegram
// the store appends, under which name and colour it shows, which rows it expands into
// and what text each row shows. Exactly one symbol file fills it at a time.
//
// A telegram is decoded by the message of its identifier; where none has it, a 29-bit
// telegram is decoded by the J1939 parameter group of its PGN, and its name shows the
// sender's address ("EEC1 (00)").
//
// Rows it builds are copies of the telegram with the DecodingApplied flag set and, in
// decodeGroup, what identifies the signal the row stands for: for a .symx-rule message
// the start bit of its placement (where signals share a start bit, the row's place among
// the telegram's rows, subIndex, tells them apart); for a DBC-rule message (start bits up to 511, several
// multiplexed placements at one start bit) the position of the placement in the message,
// or, in a message of more than 256 placements, the row's place among the placements the
// telegram's data and multiplexors show (at most 256 rows). Both fit the byte a document
// file keeps for it.

#include "platform/Locale.h"
#include "store/TelegramDecoder.h"
#include "symbols/SignalExtraction.h"
#include "symbols/SymbolRecords.h"
#include "symbols/PositionIndex.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace canrx {

class DbcMultiplexState;

class SymbolDatabase : public TelegramDecoder {
public:
    static constexpr const char* UndefinedName = "UNDEFINED";
    static constexpr uint32_t UndefinedColour = 0x000000FF;
    static constexpr std::size_t DbcRowGroups = 256;

    explicit SymbolDatabase(const LocaleFormat& locale);
    ~SymbolDatabase() override;

    SymbolDatabase(const SymbolDatabase&) = delete;
    SymbolDatabase& operator=(const SymbolDatabase&) = delete;

    // Tables.
    void Clear();
    std::optional<SymbolMessage> GetMessage(uint32_t key) const;
    // Sorts the references by start bit (stable) and replaces a message of the same key in
    // place, or appends.
    void SetMessage(uint32_t key, SymbolMessage message);
    // Replaces a signal of the same id in place, or appends.
    void AddSignal(uint32_t id, SymbolSignal signal);
    uint32_t NextSignalId() const;
    // The message of exactly this key.
    const SymbolMessage* FindMessage(uint32_t key) const;
    // The message that decodes telegrams of this key: FindMessage's, else the J1939
    // parameter group of the key's PGN (the first in table order). Every decoding call
    // finds its message here.
    const SymbolMessage* DecodingMessage(uint32_t key) const;
    // The J1939 parameter group of the key's PGN alone; null for an 11-bit key.
    const SymbolMessage* GroupMessage(uint32_t key) const;
    // The key of DecodingMessage's message, or the key itself when none decodes it: what
    // tables of message keys (watch list, plot, search) look telegrams up by.
    uint32_t DecodingKey(uint32_t key) const;
    bool HasJ1939Groups() const { return !m_groupIndex.Empty(); }
    const SymbolSignal* FindSignal(uint32_t id) const;
    // First match in table order, exact comparison.
    std::optional<uint32_t> SignalIdByName(std::string_view name) const;
    std::optional<uint32_t> MessageKeyByName(std::string_view name) const;
    const std::vector<SymbolMessage>& Messages() const { return m_messages; }
    const std::vector<SymbolSignal>& Signals() const { return m_signals; }

    bool AnyMessageDisabled() const override { return m_disabledMessages > 0; }
    // How the database writes numbers.
    const LocaleFormat& Locale() const { return m_locale; }

    // Decoding.
    std::string MessageName(const ListEntry& telegram) const override;
    uint32_t RowColour(const ListEntry& telegram) const override;
    bool ExpandRows(const ListEntry& telegram, std::vector<ListEntry>& rows) const override;
    std::string RowText(const ListEntry& row) const override;
    std::optional<uint32_t> MultiplexorValue(const ListEntry& telegram) const override;
    bool IsDecodedMessage(uint32_t key) const override;
    std::unique_ptr<TelegramDecoder> Clone(const LocaleFormat& locale) const override;
    std::string SignalText(const ListEntry& telegram, const SymbolSignal& signal, uint8_t startBit) const;
    // The placement a one-signal decoded row shows; null for single-line messages and
    // rows of no known placement.
    const SymbolSignalRef* RowPlacement(const ListEntry& row) const;
    // The physical value of a placement of `signal` in a telegram of `message`, read as a
    // decoded row would read it; nothing when the placement is absent for the telegram's
    // multiplexor value, does not fit its data length, or the data type has no number.
    std::optional<double> PlacementValue(const SymbolMessage& message, const SymbolSignalRef& ref,
                                         const SymbolSignal& signal, const std::array<uint8_t, 64>& data,
                                         uint8_t dlc) const;
    // The same with the raw bits beside the value. `multiplexing`, when given, is the
    // telegram's own, read once for all placements of a DBC-rule message.
    std::optional<PhysicalValue> PlacementPhysical(const SymbolMessage& message, const SymbolSignalRef& ref,
                                                   const SymbolSignal& signal, const std::array<uint8_t, 64>& data,
                                                   uint8_t dlc, const DbcMultiplexState* multiplexing = nullptr) const;

private:
    SymbolDatabase(const SymbolDatabase& other, const LocaleFormat& locale);
    const SymbolMessage* EnabledMessage(const ListEntry& telegram) const;
    std::optional<uint32_t> MultiplexorValue(const SymbolMessage& message, uint64_t dataWord) const;
    void ResetIndexes();
    void IndexGroup(uint32_t position);
    void RebuildGroupIndex();
    bool DbcShows(const SymbolSignalRef& ref, const DbcMultiplexState& multiplexing, unsigned dataBytes) const;
    void ExpandDbcRows(const SymbolMessage& message, const ListEntry& telegram, std::vector<ListEntry>& rows) const;
    const SymbolSignalRef* DbcPlacementAt(const SymbolMessage& message, const ListEntry& row) const;
    std::string DbcRowText(const SymbolMessage& message, const ListEntry& row) const;
    const SymbolSignalRef* PlacementAt(const SymbolMessage& message, const ListEntry& row,
                                       const std::optional<uint32_t>& multiplexorValue) const;

    const LocaleFormat& m_locale;

    std::vector<SymbolMessage> m_messages;
    PositionIndex m_messageIndex;  // key -> position in m_messages
    PositionIndex m_groupIndex;    // PGN -> position of the first J1939 group of it
    std::vector<SymbolSignal> m_signals;
    PositionIndex m_signalIndex;   // id -> position in m_signals
    std::size_t m_disabledMessages = 0;
};

} // namespace canrx
