#include "CandumpLog.h"

// The writing half of the candump log: records and list rows as candump lines, the error
// records as the kernel's error frames.

#include "document/LogFileOutput.h"
#include "document/TextPieces.h"
#include "store/KernelErrorFrame.h"
#include "store/ListEntry.h"
#include "store/TelegramStore.h"

namespace canrx {

namespace {

constexpr uint32_t ErrorFlag = KernelError::Flag;
namespace ErrorClass = KernelError::Class;
namespace ControllerError = KernelError::Controller;
namespace ProtocolError = KernelError::Protocol;

} // namespace

KernelErrorFrame ToKernelErrorFrame(EntryKind kind, uint8_t errorCode)
{
    // python-can takes a line for an error frame only with the bus-error class, so every
    // error line carries it beside its own class.
    KernelErrorFrame frame;
    frame.classes = ErrorClass::BusError;
    if (kind == EntryKind::BusOff) {
        frame.classes |= ErrorClass::BusOff;
    } else if (kind == EntryKind::Overrun) {
        frame.classes |= ErrorClass::Controller;
        frame.data[1] = ControllerError::RxOverflow;
    } else if (errorCode != 0xFF) {
        static constexpr uint8_t types[4] = {ProtocolError::Bit, ProtocolError::Form, ProtocolError::Stuff, 0};
        frame.classes |= ErrorClass::Protocol;
        frame.data[2] = static_cast<uint8_t>(types[errorCode >> 6] | ((errorCode & 0x20) ? 0 : ProtocolError::Transmitting));
        frame.data[3] = errorCode & 0x1F;
    }
    return frame;
}

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

inline char* PutHex(char* p, uint32_t value, int digits)
{
    for (int i = digits - 1; i >= 0; --i)
        *p++ = HexDigits[(value >> (4 * i)) & 0xF];
    return p;
}

inline char* PutDecimal(char* p, uint64_t value, int digits)
{
    for (int i = digits - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return p + digits;
}

inline char* PutBytes(char* p, const uint8_t* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        *p++ = HexDigits[bytes[i] >> 4];
        *p++ = HexDigits[bytes[i] & 0xF];
    }
    return p;
}

} // namespace

bool AppendCandumpLine(std::string& out, const ListEntry& row, uint64_t& lastMicros, std::string_view interfaceName,
                       bool errorState)
{
    const bool frame = row.kind == EntryKind::Message;
    const bool errorRecord = row.kind == EntryKind::Error || row.kind == EntryKind::Overrun
                          || row.kind == EntryKind::BusOff;
    // A decoded row repeats the telegram that its raw row already wrote.
    if ((!frame && !errorRecord) || (row.Has(EntryFlags::DecodingApplied) && !row.Has(EntryFlags::RawRow)))
        return false;

    // "(" 10 "." 6 ") " + name + " " + 8 "##" 1 + 128 + " T\n", or "_F" after 16
    std::array<char, 180> line;
    char* p = line.data();
    const uint64_t micros = row.time.IsNoTime() ? lastMicros : row.time.TotalMicros();
    lastMicros = micros;
    *p++ = '(';
    // Ten digits hold every second a time stamp can name (below 2^32 + 66).
    p = PutDecimal(p, micros / 1000000, 10);
    *p++ = '.';
    p = PutDecimal(p, micros % 1000000, 6);
    *p++ = ')';
    *p++ = ' ';
    out.append(line.data(), p);
    out.append(interfaceName);
    p = line.data();
    *p++ = ' ';
    if (errorRecord) {
        const KernelErrorFrame error = ToKernelErrorFrame(row.kind, row.errorCode);
        p = PutHex(p, ErrorFlag | error.classes, 8);
        *p++ = '#';
        p = PutBytes(p, error.data.data(), error.data.size());
    } else {
        p = row.extended ? PutHex(p, row.identifier & 0x1FFFFFFF, 8) : PutHex(p, row.identifier & 0x7FF, 3);
        *p++ = '#';
        switch (row.frameType) {
        case FrameType::Remote:
            *p++ = 'R';
            if (row.dlc >= 1 && row.dlc <= 8)
                *p++ = static_cast<char>('0' + row.dlc);
            break;
        case FrameType::CanFd:
        case FrameType::CanFdBitRateSwitch:
            *p++ = '#';
            *p++ = HexDigits[(row.frameType == FrameType::CanFdBitRateSwitch ? 1 : 0) | (errorState ? 2 : 0)];
            p = PutBytes(p, row.data.data(), DlcToByteCount(row.dlc));
            break;
        default:
            p = PutBytes(p, row.data.data(), std::min<std::size_t>(row.dlc, 8));
            // A length code above 8 in can-utils' own notation, which python-can 4 does
            // not read; such frames are rare and the code is theirs.
            if (row.dlc > 8) {
                *p++ = '_';
                *p++ = HexDigits[row.dlc & 0xF];
            }
            break;
        }
        if (row.selfReceived) {
            *p++ = ' ';
            *p++ = 'T';
        }
    }
    *p++ = '\n';
    out.append(line.data(), p);
    return true;
}

namespace {

// Records of a log as candump lines, channel N on interface "can<N-1>" (a log without
// channels on can0).
class CandumpLogWriter final : public LogWriter {
public:
    Result Write(std::span<const LogRecord> records) override
    {
        ListEntry row;
        for (const LogRecord& record : records) {
            uint32_t counter = 0;
            const auto built = BuildEntry(record.telegram, record.telegram.Kind(), counter, {}, 0);
            const std::string name = "can" + std::to_string(record.channel > 0 ? record.channel - 1 : 0);
            if (!built || !AppendCandumpLine(m_text, *built, m_lastMicros, name, record.errorState))
                ++m_leftOut;
            if (m_text.size() >= TextPieceSize) {
                if (Result written = m_output.Write(m_text); !written)
                    return written;
                m_text.clear();
            }
        }
        return Result::Success();
    }

    Result Finish() override
    {
        if (Result written = m_output.Write(m_text); !written)
            return written;
        m_text.clear();
        return m_output.Finish();
    }

    std::size_t LeftOutCount() const override { return m_leftOut; }

    LogFileOutput m_output;

private:
    std::string m_text;
    uint64_t m_lastMicros = 0;
    std::size_t m_leftOut = 0;
};

} // namespace

std::unique_ptr<LogWriter> OpenCandumpWriter(const std::filesystem::path& path, Result& result)
{
    auto writer = std::make_unique<CandumpLogWriter>();
    result = LogFileOutput::Open(path, writer->m_output);
    return result ? std::move(writer) : nullptr;
}

namespace {

// Hands the text on in pieces; stops when taking one fails.
bool WriteCandump(const TelegramStore& store, std::string_view interfaceName, const TakeText& take)
{
    std::string out;
    out.reserve(TextPieceSize + 512);
    ListEntry row;
    uint64_t lastMicros = 0;
    const std::size_t rows = store.ScrollSize();
    for (std::size_t i = 0; i < rows; ++i) {
        if (!store.GetEntry(static_cast<int>(i), row, true))
            continue;
        // Rows of a log imported with all its channels keep them apart.
        if (row.channel == 0)
            AppendCandumpLine(out, row, lastMicros, interfaceName);
        else
            AppendCandumpLine(out, row, lastMicros, "can" + std::to_string(row.channel - 1));
        if (!PassFullPiece(out, take))
            return false;
    }
    return PassLastPiece(out, take);
}

} // namespace

std::string CandumpText(const TelegramStore& store, std::string_view interfaceName)
{
    return WholeText([&](const TakeText& take) { return WriteCandump(store, interfaceName, take); });
}

Result ExportCandump(const TelegramStore& store, const std::filesystem::path& path, std::string_view interfaceName)
{
    return ReplaceFileWithText(
        path, [&](const TakeText& take) { return WriteCandump(store, interfaceName, take); }, LockedTarget::Refuse);
}

} // namespace canrx
