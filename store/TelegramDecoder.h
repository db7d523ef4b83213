#pragma once
// What the telegram store asks the symbol database while it adds, groups and filters
// telegrams. The symbol database (SymbolDatabase) implements it; a store without symbol
// files uses NoTelegramDecoder, which never decodes.

#include "store/ListEntry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace canrx {

class LocaleFormat;

// Which CAN telegram rows are shown beside decoded rows.
enum class ShowRawMode : int { None = 0, All = 1, DecodedOnly = 2 };

// The decoding switches of the view: decode while adding, and which rows show.
struct DecodingSwitches {
    bool showDecoded = false;
    ShowRawMode showRaw = ShowRawMode::All;
    bool showUndefined = true;

    friend bool operator==(const DecodingSwitches&, const DecodingSwitches&) = default;
};

// The message key of a row: bit 31 set for an extended identifier, bits 0-28 the identifier.
constexpr uint32_t MessageKey(const ListEntry& entry)
{
    return entry.extended ? (entry.identifier | 0x80000000u) : entry.identifier;
}

class TelegramDecoder {
public:
    virtual ~TelegramDecoder() = default;

    // True when the user switched off at least one message of the loaded symbol files.
    virtual bool AnyMessageDisabled() const = 0;

    virtual std::string MessageName(const ListEntry& telegram) const = 0;
    virtual uint32_t RowColour(const ListEntry& telegram) const = 0;
    // False when no message has the telegram's key. Otherwise the rows (copies of the
    // telegram, one per shown signal or one single-line row), possibly none.
    virtual bool ExpandRows(const ListEntry& telegram, std::vector<ListEntry>& rows) const = 0;
    virtual std::string RowText(const ListEntry& row) const = 0;
    virtual std::optional<uint32_t> MultiplexorValue(const ListEntry& telegram) const = 0;
    // True when a message of the loaded files has the key and is switched on.
    virtual bool IsDecodedMessage(uint32_t key) const = 0;
    // An independent copy that writes numbers for `locale` (which must outlive it), for
    // decoding on another thread while this one goes on changing.
    virtual std::unique_ptr<TelegramDecoder> Clone(const LocaleFormat& locale) const = 0;
};

class NoTelegramDecoder final : public TelegramDecoder {
public:
    bool AnyMessageDisabled() const override { return false; }
    std::string MessageName(const ListEntry&) const override { return "UNDEFINED"; }
    uint32_t RowColour(const ListEntry&) const override { return 0x000000FF; }
    bool ExpandRows(const ListEntry&, std::vector<ListEntry>&) const override { return false; }
    std::string RowText(const ListEntry&) const override { return "-"; }
    std::optional<uint32_t> MultiplexorValue(const ListEntry&) const override { return std::nullopt; }
    bool IsDecodedMessage(uint32_t) const override { return false; }
    std::unique_ptr<TelegramDecoder> Clone(const LocaleFormat&) const override
    {
        return std::make_unique<NoTelegramDecoder>();
    }
};

// When the signal rows' texts are formatted: as the rows are made, or when they are read
// (the rows are marked textPending and FormatPendingText completes them).
enum class SignalTexts { Now, WhenRead };

// What decoding does to a telegram row, wherever it happens (adding, re-decoding):
// marks `entry` as the raw row of a decoded telegram (grey text) and fills `rows` with
// the rows shown beneath it - one per signal, one single-line row, or an "UNDEFINED" row
// when no switched-on message has the key - each with its name, text and colour.
void DecodeTelegram(const TelegramDecoder& decoder, uint32_t grayTextColour, ListEntry& entry,
                    std::vector<ListEntry>& rows, SignalTexts texts = SignalTexts::Now);

// Completes a row DecodeTelegram left with its text pending; other rows stay as they are.
// `decoder` must be the one that decoded the row.
void FormatPendingText(const TelegramDecoder& decoder, ListEntry& row);

// Undoes what DecodeTelegram did to a raw row: back to the row as it was received.
void RestoreRawRow(ListEntry& entry, uint32_t windowTextColour);

} // namespace canrx
