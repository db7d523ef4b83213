#include "document/SignalMf4.h"

#include "document/Mf4BlockBuilder.h"
#include "document/Mf4DataWriter.h"
#include "document/Mf4Layout.h"
#include "store/LittleEndian.h"
#include "symbols/SymbolDatabase.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

namespace canrx {

namespace {

// A group's records go into a data block when this many bytes have gathered, and every
// group's at once when all of them together hold the budget.
constexpr std::size_t BlockSize = 4u << 20;
constexpr std::size_t RecordBudget = 32u << 20;
constexpr uint32_t MasterSize = 8;

// What tells one group from another: the bus channel, the message of one file, the
// sender of a J1939 group, the multiplexor condition and the data bytes.
struct GroupKey {
    uint64_t message = 0;  // layer and message key
    uint64_t shape = 0;    // channel, source, data bytes, variant

    friend bool operator==(const GroupKey&, const GroupKey&) = default;
};

struct GroupKeyHash {
    std::size_t operator()(const GroupKey& key) const
    {
        return std::hash<uint64_t>()(key.message * 0x9E3779B97F4A7C15ull ^ key.shape);
    }
};

struct Column {
    std::size_t signal = 0;
    uint32_t offset = 0;
    uint8_t size = 0;
};

// A group's records not yet in a block, filled in place: nothing is zeroed (a growing
// vector zeroed every byte). The room doubles from a small start up to a block, so that
// a file of many small groups (a parameter group from every sender on every channel)
// does not ask for a block's room per group.
class RecordBuffer {
public:
    // Room for writing a whole 8-byte word at a record's last value.
    static constexpr std::size_t Slack = 8;

    uint8_t* Append(std::size_t bytes)
    {
        if (m_size + bytes + Slack > m_capacity) {
            constexpr std::size_t Smallest = 4096;
            const std::size_t doubled = std::min(std::max(2 * m_capacity, Smallest), BlockSize + 256);
            const std::size_t capacity = std::max(m_size + bytes + Slack, doubled);
            std::unique_ptr<uint8_t[]> larger(new uint8_t[capacity]);
            if (m_size)
                std::memcpy(larger.get(), m_data.get(), m_size);
            m_data = std::move(larger);
            m_capacity = capacity;
        }
        uint8_t* at = m_data.get() + m_size;
        m_size += bytes;
        return at;
    }
    std::span<const uint8_t> Bytes() const { return {m_data.get(), m_size}; }
    std::size_t size() const { return m_size; }
    void Clear() { m_size = 0; }
    // Gives the memory back (the budget of all groups' records was reached).
    void Release()
    {
        m_data.reset();
        m_size = m_capacity = 0;
    }

private:
    std::unique_ptr<uint8_t[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

struct Group {
    uint8_t channel = 0;
    uint32_t messageKey = 0;
    uint16_t source = TelegramSamples::NoSource;
    const SymbolMessage* message = nullptr;
    std::vector<Column> columns;
    uint32_t recordSize = MasterSize;
    RecordBuffer records;
    Mf4BlockList blocks;
    uint64_t count = 0;
};

// Bytes a raw value takes in a record: the smallest integer of the signal's width, or
// the float's own size.
uint8_t ValueSize(const SymbolSignal& signal)
{
    if (signal.dataType == DataType::Float)
        return 4;
    if (signal.dataType == DataType::Double)
        return 8;
    const unsigned bytes = (unsigned{signal.length} + 7) / 8;
    return bytes <= 1 ? 1 : bytes <= 2 ? 2 : bytes <= 4 ? 4 : 8;
}

uint8_t ValueType(const SymbolSignal& signal)
{
    switch (signal.dataType) {
    case DataType::Signed:
        return Mf4::Cn::Value::SignedLe;
    case DataType::Float:
    case DataType::Double:
        return Mf4::Cn::Value::FloatLe;
    default:
        return Mf4::Cn::Value::UnsignedLe;
    }
}

bool Scaled(const SymbolSignal& signal)
{
    return signal.scale != 1.0 || signal.offset != 0.0;
}

uint64_t LinearConversion(Mf4BlockBuilder& file, const SymbolSignal& signal)
{
    const uint64_t at = file.Block(Mf4::Id::Conversion, Mf4::Cc::LinkCount, Mf4::Cc::Values + 16);
    const std::span<uint8_t> f = file.Fields(at);
    f[Mf4::Cc::Type] = Mf4::Cc::Linear;
    WriteU16(f, Mf4::Cc::ValueCount, 2);
    WriteU64(f, Mf4::Cc::Values, std::bit_cast<uint64_t>(signal.offset));
    WriteU64(f, Mf4::Cc::Values + 8, std::bit_cast<uint64_t>(signal.scale));
    return at;
}

// The texts of raw values, keyed as the decoder looks them up.
std::map<int64_t, std::string> TextsOf(const SymbolSignal& signal, PlacementRule rule)
{
    if (signal.dataType != DataType::Signed && signal.dataType != DataType::Unsigned)
        return {};
    if (rule == PlacementRule::Dbc)
        return signal.valueTexts;
    std::map<int64_t, std::string> texts;
    if (signal.formatType == FormatType::Enumeration && (signal.length + 7) / 8 <= 4)
        for (const auto& [value, text] : signal.enumValues)
            if (!text.empty())
                texts.emplace(int64_t{value}, text);
    return texts;
}

// The signal's conversion; 0 when its raw value is its physical value.
uint64_t Conversion(Mf4BlockBuilder& file, const ExportedSignal& exported)
{
    const SymbolSignal& signal = *exported.signal;
    const auto texts = TextsOf(signal, exported.message->rule);
    if (texts.empty())
        return Scaled(signal) ? LinearConversion(file, signal) : 0;
    const std::size_t count = texts.size();
    const uint64_t at = file.Block(Mf4::Id::Conversion, Mf4::Cc::LinkCount + count + 1, Mf4::Cc::Values + 8 * count);
    std::span<uint8_t> f = file.Fields(at);
    f[Mf4::Cc::Type] = Mf4::Cc::ValueToText;
    WriteU16(f, Mf4::Cc::RefCount, static_cast<uint16_t>(count + 1));
    WriteU16(f, Mf4::Cc::ValueCount, static_cast<uint16_t>(count));
    std::size_t i = 0;
    for (const auto& [value, text] : texts) {
        // A signed signal's raw value is negative where its text key is; an unsigned one
        // is read as the unsigned number of the same bits.
        const double raw = signal.dataType == DataType::Signed ? double(value) : double(uint64_t(value));
        WriteU64(file.Fields(at), Mf4::Cc::Values + 8 * i, std::bit_cast<uint64_t>(raw));
        const uint64_t textBlock = file.Text(text);
        file.Link(at, Mf4::Cc::LinkCount + i, textBlock);
        ++i;
    }
    // Values without a text keep their number.
    const uint64_t linear = LinearConversion(file, signal);
    file.Link(at, Mf4::Cc::LinkCount + count, linear);
    return at;
}

std::string Hex(uint32_t value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%X", unsigned(value));
    return buffer;
}

class SignalMf4 final : public SignalOutput {
public:
    explicit SignalMf4(const std::vector<ExportedSignal>& chosen) : m_signals(chosen)
    {
        for (const ExportedSignal& signal : m_signals)
            m_variants.push_back(signal.variant);
    }

    Result Begin(const std::filesystem::path& path, bool compressed)
    {
        if (Result begun = m_file.Open(path, compressed); !begun)
            return begun;
        Mf4BlockBuilder file;
        Mf4DataWriter::LayOutHeader(file);
        file.Bytes().resize((file.End() + 7) & ~uint64_t(7), 0);
        m_file.Write(file.Bytes());
        return m_file.Outcome();
    }

    void Start(uint64_t originMicros, uint64_t) override
    {
        // As the bus-logging writer: the header starts at the first second.
        m_startMicros = originMicros / 1000000u * 1000000u;
    }

    Result Take(const TelegramSamples& samples) override
    {
        const double seconds = double(int64_t(samples.micros) - int64_t(m_startMicros)) / 1e6;
        const auto& all = samples.samples;
        for (std::size_t first = 0; first < all.size();) {
            const uint32_t variant = m_variants[all[first].signal];
            std::size_t end = first + 1;
            while (end < all.size() && m_variants[all[end].signal] == variant)
                ++end;
            Group& group = GroupOf(samples, variant, std::span(all).subspan(first, end - first));
            Append(group, seconds, std::span(all).subspan(first, end - first));
            if (group.records.size() >= BlockSize) {
                if (!m_file.DataBlock(group.records.Bytes(), group.blocks))
                    return m_file.Outcome();
                m_held -= group.records.size();
                group.records.Clear();
            }
            if (m_held >= RecordBudget && !FlushAll())
                return m_file.Outcome();
            first = end;
        }
        return m_file.Outcome();
    }

    Result Finish() override
    {
        if (!FlushAll())
            return m_file.Outcome();
        std::vector<uint64_t> data(m_groups.size());
        for (std::size_t i = 0; i < m_groups.size(); ++i)
            if (!m_file.DataLink(m_groups[i].blocks, data[i]))
                return m_file.Outcome();
        if (!m_file.Align())
            return m_file.Outcome();
        Mf4BlockBuilder file = Mf4BlockBuilder::At(m_file.Size());
        const uint64_t first = Describe(file, data);
        if (!m_file.Write(file.Bytes()) || !m_file.Patch(Mf4::IdentificationSize + Mf4::HeaderSize, first)
            || !m_file.PatchStart(m_startMicros * 1000))
            return m_file.Outcome();
        return m_file.Commit();
    }

private:
    Group& GroupOf(const TelegramSamples& samples, uint32_t variant, std::span<const TelegramSamples::Sample> run)
    {
        const GroupKey key{uint64_t(samples.layer) << 32 | samples.messageKey,
                           uint64_t(samples.channel) | uint64_t(samples.source) << 8
                               | uint64_t(samples.dataBytes) << 20 | uint64_t(variant) << 32};
        const auto [found, added] = m_index.try_emplace(key, m_groups.size());
        if (!added)
            return m_groups[found->second];
        Group& group = m_groups.emplace_back();
        group.channel = samples.channel;
        group.messageKey = samples.messageKey;
        group.source = samples.source;
        group.message = m_signals[run.front().signal].message;
        for (const TelegramSamples::Sample& sample : run) {
            const uint8_t size = ValueSize(*m_signals[sample.signal].signal);
            group.columns.push_back({sample.signal, group.recordSize, size});
            group.recordSize += size;
        }
        return group;
    }

    void Append(Group& group, double seconds, std::span<const TelegramSamples::Sample> run)
    {
        uint8_t* record = group.records.Append(group.recordSize);
        std::memcpy(record, &seconds, MasterSize);
        // Telegrams of one group carry the same signals (the same condition, the same data
        // bytes), in the order the extractor gives them.
        if (run.size() < group.columns.size())  // never left as the memory happened to be
            std::memset(record + MasterSize, 0, group.recordSize - MasterSize);
        // Each value is written as a whole word, the next column's value over its upper
        // bytes: the columns lie in rising order and the buffer has room after the last.
        for (std::size_t i = 0; i < run.size() && i < group.columns.size(); ++i) {
            const Column& column = group.columns[i];
            uint64_t bits = run[i].value.bits;
            if constexpr (std::endian::native == std::endian::little) {
                std::memcpy(record + column.offset, &bits, sizeof bits);
            } else {
                for (uint8_t byte = 0; byte < column.size; ++byte, bits >>= 8)
                    record[column.offset + byte] = static_cast<uint8_t>(bits);
            }
        }
        ++group.count;
        m_held += group.recordSize;
    }

    bool FlushAll()
    {
        std::vector<Mf4DataWriter::GroupRecords> blocks;
        for (Group& group : m_groups)
            blocks.push_back({group.records.Bytes(), &group.blocks});
        if (!m_file.DataBlocks(blocks))
            return false;
        for (Group& group : m_groups)
            group.records.Release();
        m_held = 0;
        return true;
    }

    uint64_t Source(Mf4BlockBuilder& file, uint8_t channel)
    {
        const auto [found, added] = m_sources.try_emplace(channel, 0);
        if (!added)
            return found->second;
        const uint64_t at = file.Block(Mf4::Id::Source, Mf4::Si::LinkCount, Mf4::Si::FieldsSize);
        const uint64_t bus = file.Text("CAN" + std::to_string(channel));
        file.Link(at, Mf4::Si::Name, bus);
        file.Link(at, Mf4::Si::Path, bus);
        file.Fields(at)[Mf4::Si::SourceType] = Mf4::Si::SourceBus;
        file.Fields(at)[Mf4::Si::BusType] = Mf4::Si::BusCan;
        return found->second = at;
    }

    uint64_t SignalChannel(Mf4BlockBuilder& file, const Column& column)
    {
        const ExportedSignal& exported = m_signals[column.signal];
        const SymbolSignal& signal = *exported.signal;
        const uint64_t at = LayOutChannel(file, signal.name, Mf4::Cn::Kind::Fixed, ValueType(signal), column.offset,
                                          8u * column.size);
        const auto [conversion, added] = m_conversions.try_emplace(column.signal, 0);
        if (added)
            conversion->second = Conversion(file, exported);
        file.Link(at, Mf4::Cn::Conversion, conversion->second);
        if (!signal.unit.empty())
            file.Link(at, Mf4::Cn::Unit, file.Text(signal.unit));
        if (!signal.comment.empty())
            file.Link(at, Mf4::Cn::Comment, file.Text(signal.comment));
        if (exported.message->rule == PlacementRule::Symx || signal.HasRange()) {
            const std::span<uint8_t> f = file.Fields(at);
            WriteU32(f, Mf4::Cn::Flags, Mf4::Cn::LimitRange);
            WriteU64(f, Mf4::Cn::LimitMinimum, std::bit_cast<uint64_t>(signal.minimum));
            WriteU64(f, Mf4::Cn::LimitMaximum, std::bit_cast<uint64_t>(signal.maximum));
        }
        return at;
    }

    // Every group's data group, channel group and channels; the first data group.
    uint64_t Describe(Mf4BlockBuilder& file, const std::vector<uint64_t>& data)
    {
        uint64_t firstGroup = 0;
        uint64_t before = 0;
        for (std::size_t i = 0; i < m_groups.size(); ++i) {
            const Group& group = m_groups[i];
            const uint64_t dg = file.Block(Mf4::Id::DataGroup, Mf4::Dg::LinkCount, Mf4::Dg::FieldsSize);
            const uint64_t cg = file.Block(Mf4::Id::ChannelGroup, Mf4::Cg::LinkCount, Mf4::Cg::FieldsSize);
            file.Link(dg, Mf4::Dg::FirstChannelGroup, cg);
            file.Link(dg, Mf4::Dg::Data, data[i]);
            if (before)
                file.Link(before, Mf4::Dg::Next, dg);
            else
                firstGroup = dg;
            before = dg;
            file.Link(cg, Mf4::Cg::AcquisitionName, file.Text(group.message->name));
            file.Link(cg, Mf4::Cg::AcquisitionSource, Source(file, group.channel));
            std::string comment = "CAN" + std::to_string(group.channel) + " message " + group.message->name + " "
                                  + Hex(group.messageKey & IdentifierMask);
            if (group.source != TelegramSamples::NoSource)
                comment += " SA=" + Hex(group.source);
            file.Link(cg, Mf4::Cg::Comment, file.Text(comment));
            const std::span<uint8_t> fields = file.Fields(cg);
            WriteU64(fields, Mf4::Cg::CycleCount, group.count);
            WriteU16(fields, Mf4::Cg::PathSeparator, '.');
            WriteU32(fields, Mf4::Cg::DataBytes, group.recordSize);

            const uint64_t master = LayOutChannel(file, "timestamps", Mf4::Cn::Kind::Master, Mf4::Cn::Value::FloatLe,
                                                  0, 8 * MasterSize);
            file.Fields(master)[Mf4::Cn::SyncType] = Mf4::Cn::SyncTime;
            file.Link(master, Mf4::Cn::Unit, file.Text("s"));
            file.Link(cg, Mf4::Cg::FirstChannel, master);
            uint64_t previous = master;
            for (const Column& column : group.columns) {
                const uint64_t channel = SignalChannel(file, column);
                file.Link(previous, Mf4::Cn::Next, channel);
                previous = channel;
            }
        }
        return firstGroup;
    }

    const std::vector<ExportedSignal>& m_signals;
    std::vector<uint32_t> m_variants;  // of each signal, read for every telegram
    Mf4DataWriter m_file;
    uint64_t m_startMicros = 0;
    std::vector<Group> m_groups;
    std::unordered_map<GroupKey, std::size_t, GroupKeyHash> m_index;
    std::size_t m_held = 0;  // bytes of records not yet in blocks
    std::map<uint8_t, uint64_t> m_sources;
    std::unordered_map<std::size_t, uint64_t> m_conversions;
};

} // namespace

std::unique_ptr<SignalOutput> OpenSignalMf4(const std::filesystem::path& path,
                                            const std::vector<ExportedSignal>& signals, bool compressed,
                                            Result& result)
{
    auto mf4 = std::make_unique<SignalMf4>(signals);
    result = mf4->Begin(path, compressed);
    return result ? std::move(mf4) : nullptr;
}

} // namespace canrx
