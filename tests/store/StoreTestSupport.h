#pragma once
// Shared fixtures of the store tests: pinned platform services, record builders and a
// real symbol database set up by hand.

#include "platform/Locale.h"
#include "platform/SettingsStore.h"
#include "platform/SystemColours.h"
#include "store/TelegramStore.h"
#include "symbols/SymbolDatabase.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace canrx::test {

inline RxTelegram Telegram(uint32_t identifier, std::vector<uint8_t> data, TimeStamp time = {100, 0, 0},
                           uint16_t extraInfo = 0)
{
    RxTelegram record;
    record.SetInfo(static_cast<uint16_t>((data.size() & 0x0F) | extraInfo));
    record.SetIdentifier(identifier);
    record.SetTime(time);
    for (std::size_t i = 0; i < data.size(); ++i)
        record.Data()[i] = data[i];
    return record;
}

inline RxTelegram EventRecord(EntryKind kind, TimeStamp time = {100, 0, 0}, uint8_t byte11 = 0)
{
    RxTelegram record;
    record.SetInfo(RxInfo::EventRecord);
    record.SetTime(time);
    record[10] = static_cast<uint8_t>(kind);
    record[11] = byte11;
    return record;
}

inline TimeStamp Ms(uint32_t milliseconds)
{
    return {100 + milliseconds / 1000, static_cast<uint16_t>(milliseconds % 1000), 0};
}

// Sets up a real symbol database for the store tests: signal i of a message is an
// unsigned byte at data byte i, so a telegram's data bytes are its signal values and a
// row reads "<signal> = <byte>". A multiplexed message's first signal is its
// multiplexor. Decoding starts switched on in the store it is attached to.
class TestSymbols {
public:
    explicit TestSymbols(SymbolDatabase& database) : m_database(database) { m_switches.showDecoded = true; }

    // The store whose decoding switches Decoding, ShowRaw and ShowUndefined set.
    void Attach(TelegramStore& store)
    {
        m_store = &store;
        Push();
    }

    void Message(uint32_t key, std::string name, const std::vector<std::string>& signalNames,
                 uint32_t colour = NoMessageColour, bool multiplexed = false)
    {
        SymbolMessage message;
        message.key = key;
        message.name = std::move(name);
        message.colour = colour;
        for (std::size_t i = 0; i < signalNames.size(); ++i) {
            const auto existing = m_database.SignalIdByName(signalNames[i]);
            const uint32_t id = existing ? *existing : m_database.NextSignalId();
            if (!existing) {
                SymbolSignal signal;
                signal.id = id;
                signal.name = signalNames[i];
                signal.ApplyAutomaticRange();
                m_database.AddSignal(id, signal);
            }
            SymbolSignalRef ref;
            ref.signalId = id;
            ref.startBit = static_cast<uint8_t>(8 * i);
            ref.kind = (multiplexed && i == 0) ? SignalKind::Multiplexor : SignalKind::Plain;
            message.signalRefs.push_back(ref);
        }
        m_database.SetMessage(key, message);
    }

    void Enable(uint32_t key, bool on)
    {
        SymbolMessage message = *m_database.GetMessage(key);
        message.enabled = on ? 1 : 0;
        m_database.SetMessage(key, message);
    }

    void Decoding(bool on)
    {
        m_switches.showDecoded = on;
        Push();
    }
    void ShowRaw(ShowRawMode mode)
    {
        m_switches.showRaw = mode;
        Push();
    }
    void ShowUndefined(bool on)
    {
        m_switches.showUndefined = on;
        Push();
    }

private:
    void Push()
    {
        if (!m_store)
            return;
        DisplayOptions display = m_store->Display();
        display.decoding = m_switches;
        m_store->SetDisplay(display);
    }

    SymbolDatabase& m_database;
    DecodingSwitches m_switches;
    TelegramStore* m_store = nullptr;
};

// Changes one display option of a store.
template <typename Change>
void ChangeDisplay(TelegramStore& store, Change change)
{
    DisplayOptions display = store.Display();
    change(display);
    store.SetDisplay(display);
}

// A store on pinned platform services (comma separator, dd.MM.yyyy, UTC).
struct StoreFixture {
    FixedLocaleFormat locale{',', "dd.MM.yyyy"};
    FixedTimeZone timeZone{0};
    FixedSystemColours colours;
    std::optional<TestSymbols> symbols;  // sets up the store's symbol database, when it has one
    SymbolDatabase* database = nullptr;     // owned by the store

    StoreEnvironment Environment() { return {locale, timeZone, colours}; }

    // A symbol database for a store to own, set up through `symbols`.
    std::unique_ptr<SymbolDatabase> MakeDatabase()
    {
        auto owned = std::make_unique<SymbolDatabase>(locale);
        database = owned.get();
        symbols.emplace(*owned);
        return owned;
    }

    std::unique_ptr<TelegramStore> MakeStore(bool withDecoder = false)
    {
        if (!withDecoder)
            return std::make_unique<TelegramStore>(Environment());
        auto owned = MakeDatabase();
        auto store = std::make_unique<TelegramStore>(Environment(), std::move(owned));
        symbols->Attach(*store);
        return store;
    }
};

// A cell as the store's display options show it.
inline std::string Cell(const TelegramStore& store, CellColumn column, int row)
{
    return store.GetCellText(column, row, store.ShownCellFormat());
}

inline bool Add(TelegramStore& store, const RxTelegram& record)
{
    bool fired = false;
    return store.AddTelegram(record.Kind(), record, fired);
}

// Every row of the scroll list as the store holds it, filtered or not.
inline std::vector<ListEntry> ScrollRows(const TelegramStore& store)
{
    std::vector<ListEntry> rows;
    ListEntry entry;
    for (int i = 0; store.GetEntry(i, entry, true); ++i)
        rows.push_back(entry);
    return rows;
}

inline std::vector<uint32_t> ScrollNumbers(const TelegramStore& store)
{
    std::vector<uint32_t> numbers;
    ListEntry entry;
    for (int i = 0; store.GetEntry(i, entry, true); ++i)
        numbers.push_back(entry.number);
    return numbers;
}

} // namespace canrx::test
