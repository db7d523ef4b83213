/*
 * Routes each TelegramDecoder call of a document decoded by several symbol files to one layer's
 * SymbolDatabase. LayerFor picks the layer. A row's channel 0 is replaced by the window's channel,
 * and only layers for every channel or for that channel take part. FirstLayer then takes the first
 * of these that defines the exact key. Failing that, and only when one of them has J1939 groups,
 * it takes the first whose group covers the key's PGN. A set of one all-channel database keeps it
 * in m_only and forwards to it directly.
 */
#include "symbols/SymbolDatabaseSet.h"

namespace canrx {

SymbolDatabaseSet::SymbolDatabaseSet(std::vector<SymbolDatabaseLayer> layers, uint8_t windowChannel)
    : m_layers(std::move(layers)), m_windowChannel(windowChannel)
{
    // The shortcut needs exactly one layer, bound to no channel and holding a database; any other
    // set searches layers per row.
    if (m_layers.size() == 1 && m_layers[0].channel == AllChannels && m_layers[0].database)
        m_only = m_layers[0].database.get();
}

SymbolDatabaseSet SymbolDatabaseSet::Single(std::shared_ptr<SymbolDatabase> database)
{
    std::vector<SymbolDatabaseLayer> layers;
    layers.push_back({std::move(database), AllChannels, {}});
    return SymbolDatabaseSet(std::move(layers));
}

const SymbolDatabase* FirstDatabase(const SymbolDatabaseSet& databases)
{
    // Null both for a set without layers and for a first layer that holds no database.
    return databases.Layers().empty() ? nullptr : databases.Layers().front().database.get();
}

bool SymbolDatabaseSet::HasMessages() const
{
    for (const SymbolDatabaseLayer& layer : m_layers) {
        if (layer.database && !layer.database->Messages().empty())
            return true;
    }
    return false;
}

bool SymbolDatabaseSet::HasJ1939Groups() const
{
    for (const SymbolDatabaseLayer& layer : m_layers) {
        if (layer.database && layer.database->HasJ1939Groups())
            return true;
    }
    return false;
}

int SymbolDatabaseSet::LayerOfFile(const std::string& fileName) const
{
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        // Exact comparison; the first layer of that name wins.
        if (m_layers[i].fileName == fileName)
            return static_cast<int>(i);
    }
    return -1;
}

template <typename Applies>
int SymbolDatabaseSet::FirstLayer(uint32_t key, Applies&& applies) const
{
    // Lets the second pass be skipped when no applicable database has J1939 groups. With layers A
    // (a group of the key's PGN) and B (the key's own message), the first pass returns B although
    // A comes first.
    bool anyGroups = false;
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        const SymbolDatabaseLayer& layer = m_layers[i];
        if (!layer.database || !applies(layer))
            continue;
        // A null database or a layer of another channel is skipped here, so any index returned
        // points at a non-null database.
        if (layer.database->FindMessage(key))
            return static_cast<int>(i);
        anyGroups = anyGroups || layer.database->HasJ1939Groups();
    }
    // A message of the identifier in a later file wins over a J1939 group in an earlier one.
    if (anyGroups) {
        for (std::size_t i = 0; i < m_layers.size(); ++i) {
            const SymbolDatabaseLayer& layer = m_layers[i];
            if (layer.database && applies(layer) && layer.database->GroupMessage(key))
                return static_cast<int>(i);
        }
    }
    return -1;
}

int SymbolDatabaseSet::LayerFor(uint32_t key, uint8_t channel) const
{
    // Channel is ignored: the one database applies to all channels, and DecodingMessage tries the
    // exact key and then the group, as FirstLayer would for this one layer.
    if (m_only)
        return m_only->DecodingMessage(key) ? 0 : -1;
    // With row channel 0 and window channel 2, layers of channel 2 and all-channel layers apply.
    // With both 0, only all-channel layers do.
    const uint8_t effective = channel != 0 ? channel : m_windowChannel;
    return FirstLayer(key, [effective](const SymbolDatabaseLayer& layer) {
        return layer.channel == AllChannels || layer.channel == effective;
    });
}

const SymbolDatabase* SymbolDatabaseSet::DatabaseFor(uint32_t key, uint8_t channel) const
{
    const int layer = LayerFor(key, channel);
    return layer < 0 ? nullptr : m_layers[static_cast<std::size_t>(layer)].database.get();
}

const SymbolDatabase* SymbolDatabaseSet::DatabaseFor(const ListEntry& telegram) const
{
    return DatabaseFor(MessageKey(telegram), telegram.channel);
}

bool SymbolDatabaseSet::AnyMessageDisabled() const
{
    for (const SymbolDatabaseLayer& layer : m_layers) {
        if (layer.database && layer.database->AnyMessageDisabled())
            return true;
    }
    return false;
}

std::string SymbolDatabaseSet::MessageName(const ListEntry& telegram) const
{
    if (m_only)
        return m_only->MessageName(telegram);
    const SymbolDatabase* database = DatabaseFor(telegram);
    // A telegram no layer decodes gets the undefined name here and the undefined colour in
    // RowColour.
    return database ? database->MessageName(telegram) : std::string(SymbolDatabase::UndefinedName);
}

uint32_t SymbolDatabaseSet::RowColour(const ListEntry& telegram) const
{
    if (m_only)
        return m_only->RowColour(telegram);
    const SymbolDatabase* database = DatabaseFor(telegram);
    return database ? database->RowColour(telegram) : SymbolDatabase::UndefinedColour;
}

bool SymbolDatabaseSet::ExpandRows(const ListEntry& telegram, std::vector<ListEntry>& rows) const
{
    if (m_only)
        return m_only->ExpandRows(telegram, rows);
    const SymbolDatabase* database = DatabaseFor(telegram);
    return database && database->ExpandRows(telegram, rows);
}

std::string SymbolDatabaseSet::RowText(const ListEntry& row) const
{
    if (m_only)
        return m_only->RowText(row);
    const SymbolDatabase* database = DatabaseFor(row);
    // Rows no layer decodes still get text, from the decoder that decodes nothing.
    return database ? database->RowText(row) : NoTelegramDecoder().RowText(row);
}

std::optional<uint32_t> SymbolDatabaseSet::MultiplexorValue(const ListEntry& telegram) const
{
    if (m_only)
        return m_only->MultiplexorValue(telegram);
    const SymbolDatabase* database = DatabaseFor(telegram);
    return database ? database->MultiplexorValue(telegram) : std::nullopt;
}

bool SymbolDatabaseSet::IsDecodedMessage(uint32_t key) const
{
    // Every layer applies whatever its channel, so a layer bound to one channel can decide.
    const int layer = FirstLayer(key, [](const SymbolDatabaseLayer&) { return true; });
    return layer >= 0 && m_layers[static_cast<std::size_t>(layer)].database->IsDecodedMessage(key);
}

std::unique_ptr<TelegramDecoder> SymbolDatabaseSet::Clone(const LocaleFormat& locale) const
{
    std::vector<SymbolDatabaseLayer> copies;
    copies.reserve(m_layers.size());
    for (const SymbolDatabaseLayer& layer : m_layers) {
        std::shared_ptr<SymbolDatabase> copy;
        // A layer without a database stays without one in the copy, keeping channel and file name.
        if (layer.database)
            copy.reset(static_cast<SymbolDatabase*>(layer.database->Clone(locale).release()));
        copies.push_back({std::move(copy), layer.channel, layer.fileName});
    }
    // The constructor recomputes m_only for the copied layers.
    return std::make_unique<SymbolDatabaseSet>(std::move(copies), m_windowChannel);
}

} // namespace canrx
