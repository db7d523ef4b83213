#pragma once
// Shared fixtures of the store tests: pinned platform services, record builders and a
// tiny hand-written decoder that stands in for the symbol database until it exists.

#include "platform/Locale.h"
#include "platform/SettingsStore.h"
#include "platform/SystemColours.h"
#include "store/MessageListe.h"

#include <map>
#include <memory>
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

// Messages by key; each signal becomes one decoded row. A multiplexed message takes
// data byte 0 as its multiplexor value.
class TestDecoder final : public TelegramDecoder {
public:
    struct Message {
        std::string name;
        std::vector<std::string> signals;
        uint32_t colour = 0x00112233;
        bool multiplexed = false;
        bool enabled = true;
    };

    bool decoding = true;
    ShowRawMode showRaw = ShowRawMode::All;
    bool showUndefined = true;
    std::map<uint32_t, Message> messages;

    bool ShowDecodedData() const override { return decoding; }
    ShowRawMode ShowRawData() const override { return showRaw; }
    bool ShowUndefinedData() const override { return showUndefined; }
    bool AnyMessageDisabled() const override
    {
        for (const auto& [key, message] : messages) {
            if (!message.enabled)
                return true;
        }
        return false;
    }
    std::string MessageName(const CanRxEntry& telegram) const override
    {
        const Message* message = Find(MessageKey(telegram));
        return message && message->enabled ? message->name : "UNDEFINED";
    }
    uint32_t RowColour(const CanRxEntry& telegram) const override
    {
        const Message* message = Find(MessageKey(telegram));
        return message && message->enabled ? message->colour : 0x000000FF;
    }
    bool ExpandRows(const CanRxEntry& telegram, std::vector<CanRxEntry>& rows) const override
    {
        const Message* message = Find(MessageKey(telegram));
        if (!message)
            return false;
        for (std::size_t i = 0; i < message->signals.size(); ++i) {
            CanRxEntry row = telegram;
            row.flags |= EntryFlags::DecodingApplied;
            row.decodeGroup = static_cast<uint8_t>(i);
            rows.push_back(row);
        }
        return true;
    }
    std::string RowText(const CanRxEntry& row) const override
    {
        const Message* message = Find(MessageKey(row));
        return message ? message->signals.at(row.decodeGroup) : "-";
    }
    std::optional<uint32_t> MultiplexorValue(const CanRxEntry& telegram) const override
    {
        const Message* message = Find(MessageKey(telegram));
        if (!message || !message->multiplexed)
            return std::nullopt;
        return telegram.data[0];
    }
    bool IsDecodedMessage(uint32_t key) const override
    {
        const Message* message = Find(key);
        return decoding && message && message->enabled;
    }

private:
    const Message* Find(uint32_t key) const
    {
        const auto it = messages.find(key);
        return it == messages.end() ? nullptr : &it->second;
    }
};

// A store on pinned platform services (comma separator, dd.MM.yyyy, UTC).
struct StoreFixture {
    MemorySettingsStore settings;
    FixedLocaleFormat locale{',', "dd.MM.yyyy"};
    FixedTimeZone timeZone{0};
    FixedSystemColours colours;
    TestDecoder* decoder = nullptr;  // owned by the store when set

    StoreEnvironment Environment() { return {settings, "Options (test)", locale, timeZone, colours}; }

    std::unique_ptr<CDUVUvarizoZeMessageListe> MakeStore(bool withDecoder = false)
    {
        if (!withDecoder)
            return std::make_unique<CDUVUvarizoZeMessageListe>(Environment());
        auto owned = std::make_unique<TestDecoder>();
        decoder = owned.get();
        return std::make_unique<CDUVUvarizoZeMessageListe>(Environment(), std::move(owned));
    }
};

inline bool Add(CDUVUvarizoZeMessageListe& store, const RxTelegram& record)
{
    bool fired = false;
    return store.AddTelegram(record.Kind(), record, fired);
}

inline std::vector<uint32_t> ScrollNumbers(const CDUVUvarizoZeMessageListe& store)
{
    std::vector<uint32_t> numbers;
    CanRxEntry entry;
    for (int i = 0; store.GetEntry(i, entry, true); ++i)
        numbers.push_back(entry.number);
    return numbers;
}

} // namespace canrx::test
