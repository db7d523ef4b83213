#include "symbols/SymbolDatabaseSet.h"

namespace canrx {

SymbolDatabaseSet::SymbolDatabaseSet(std::vector<SymbolDatabaseLayer> layers, uint8_t windowChannel)
    : m_layers(std::move(layers)), m_windowChannel(windowChannel)
{
}

SymbolDatabaseSet SymbolDatabaseSet::Single(std::shared_ptr<const SymbolDatabase> database)
{
    std::vector<SymbolDatabaseLayer> layers;
    layers.push_back({std::move(database), AllChannels, {}});
    return SymbolDatabaseSet(std::move(layers));
}

template <typename Applies>
int SymbolDatabaseSet::FirstLayer(uint32_t key, Applies&& applies) const
{
    bool anyGroups = false;
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        const SymbolDatabaseLayer& layer = m_layers[i];
        if (!layer.database || !applies(layer))
            continue;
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
    const SymbolDatabase* database = DatabaseFor(telegram);
    return database ? database->MessageName(telegram) : std::string(SymbolDatabase::UndefinedName);
}

uint32_t SymbolDatabaseSet::RowColour(const ListEntry& telegram) const
{
    const SymbolDatabase* database = DatabaseFor(telegram);
    return database ? database->RowColour(telegram) : SymbolDatabase::UndefinedColour;
}

bool SymbolDatabaseSet::ExpandRows(const ListEntry& telegram, std::vector<ListEntry>& rows) const
{
    const SymbolDatabase* database = DatabaseFor(telegram);
    return database && database->ExpandRows(telegram, rows);
}

std::string SymbolDatabaseSet::RowText(const ListEntry& row) const
{
    const SymbolDatabase* database = DatabaseFor(row);
    return database ? database->RowText(row) : NoTelegramDecoder().RowText(row);
}

std::optional<uint32_t> SymbolDatabaseSet::MultiplexorValue(const ListEntry& telegram) const
{
    const SymbolDatabase* database = DatabaseFor(telegram);
    return database ? database->MultiplexorValue(telegram) : std::nullopt;
}

bool SymbolDatabaseSet::IsDecodedMessage(uint32_t key) const
{
    const int layer = FirstLayer(key, [](const SymbolDatabaseLayer&) { return true; });
    return layer >= 0 && m_layers[static_cast<std::size_t>(layer)].database->IsDecodedMessage(key);
}

std::unique_ptr<TelegramDecoder> SymbolDatabaseSet::Clone(const LocaleFormat& locale) const
{
    std::vector<SymbolDatabaseLayer> copies;
    copies.reserve(m_layers.size());
    for (const SymbolDatabaseLayer& layer : m_layers) {
        std::shared_ptr<const SymbolDatabase> copy;
        if (layer.database)
            copy.reset(static_cast<const SymbolDatabase*>(layer.database->Clone(locale).release()));
        copies.push_back({std::move(copy), layer.channel, layer.fileName});
    }
    return std::make_unique<SymbolDatabaseSet>(std::move(copies), m_windowChannel);
}

} // namespace canrx
