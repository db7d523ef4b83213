#pragma once
// Several symbol files decoding one document at once: an ordered list of databases,
// each for every channel or for one. A telegram is decoded by the first database in the
// list that applies to its channel and defines its identifier, else by the first that
// has a J1939 parameter group of its PGN; one database for every channel decodes exactly
// as that database alone does.
//
// A telegram's channel is the one its row carries (logs with several channels); a row
// that carries none (0, as every row from the link) counts as the window's channel.

#include "store/TelegramDecoder.h"
#include "symbols/SymbolDatabase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace canrx {

// The channel of a symbol file that decodes every channel.
inline constexpr uint8_t AllChannels = 0;

struct SymbolDatabaseLayer {
    // Decoding never writes to it; the owner of the file (the symbol-file panel) switches
    // its messages on and off through the same pointer.
    std::shared_ptr<SymbolDatabase> database;
    uint8_t channel = AllChannels;  // 1-15: only telegrams of that channel
    std::string fileName;           // for messages and the panel; not used to decode
};

class SymbolDatabaseSet;
// The database of the first file (with one file, the file); null without one.
const SymbolDatabase* FirstDatabase(const SymbolDatabaseSet& databases);

class SymbolDatabaseSet final : public TelegramDecoder {
public:
    SymbolDatabaseSet() = default;
    explicit SymbolDatabaseSet(std::vector<SymbolDatabaseLayer> layers, uint8_t windowChannel = AllChannels);
    // The set of one database for every channel.
    static SymbolDatabaseSet Single(std::shared_ptr<SymbolDatabase> database);

    const std::vector<SymbolDatabaseLayer>& Layers() const { return m_layers; }
    // Whether any database of the set has a message.
    bool HasMessages() const;
    // Whether any database names J1939 parameter groups, whose telegrams from any sender
    // it decodes under the group's message.
    bool HasJ1939Groups() const;
    // The position in Layers() of the file of this name, or -1.
    int LayerOfFile(const std::string& fileName) const;
    uint8_t WindowChannel() const { return m_windowChannel; }

    // The position in Layers() of the database that decodes a telegram of this message
    // key on this channel (0: the window's), or -1 when none decodes it.
    int LayerFor(uint32_t key, uint8_t channel) const;
    // That database, or null.
    const SymbolDatabase* DatabaseFor(uint32_t key, uint8_t channel) const;
    const SymbolDatabase* DatabaseFor(const ListEntry& telegram) const;

    // TelegramDecoder: each call goes to the database that decodes the row's telegram.
    bool AnyMessageDisabled() const override;
    std::string MessageName(const ListEntry& telegram) const override;
    uint32_t RowColour(const ListEntry& telegram) const override;
    bool ExpandRows(const ListEntry& telegram, std::vector<ListEntry>& rows) const override;
    std::string RowText(const ListEntry& row) const override;
    std::optional<uint32_t> MultiplexorValue(const ListEntry& telegram) const override;
    // Without a channel: the first database of any channel that defines the key decides.
    bool IsDecodedMessage(uint32_t key) const override;
    std::unique_ptr<TelegramDecoder> Clone(const LocaleFormat& locale) const override;

private:
    // The first layer `applies` accepts whose database defines the key, else the first
    // with a J1939 group of its PGN; -1 for none.
    template <typename Applies>
    int FirstLayer(uint32_t key, Applies&& applies) const;

    std::vector<SymbolDatabaseLayer> m_layers;
    uint8_t m_windowChannel = AllChannels;
    // The database of a set of one file for every channel: it decodes every telegram, so
    // the per-row calls go straight to it, at the cost of that database alone.
    const SymbolDatabase* m_only = nullptr;
};

} // namespace canrx
