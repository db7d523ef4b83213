/*
 * Recognises OBD-II service payloads and fills in the message's protocol, name and decoded text.
 * NameObd reads the first byte as a mode: the mode itself for a request, the mode plus 0x40 for a
 * positive response, or the negative-response service followed by the mode. It names the mode
 * through ModeName, then hands the rest of the payload to one decoder per mode: CurrentData for 01
 * and 02, TroubleCodes for 03, 07 and 0A, and VehicleInformation for 09. Values come from a
 * constant table of mode 01 PIDs, and every name is translated when it is used.
 */
#include "protocols/ObdServices.h"

#include "platform/Translatable.h"
#include "protocols/PayloadText.h"
#include "protocols/UdsServices.h"
#include "symbols/FileNumbers.h"

namespace canrx {

namespace {

// A positive response's first byte is its mode plus this, so 0x41 answers mode 01.
constexpr uint8_t ResponseOffset = 0x40;
constexpr const char* Context = "ObdServices";

const char* ModeName(uint8_t mode)
{
    // The array is indexed by mode, and slot 0 stays empty so that mode 01 sits at index 1.
    static constexpr const char* Modes[] = {
        nullptr,
        CANRX_TRANSLATABLE("ObdServices", "Show current data"),
        CANRX_TRANSLATABLE("ObdServices", "Show freeze frame data"),
        CANRX_TRANSLATABLE("ObdServices", "Show stored DTCs"),
        CANRX_TRANSLATABLE("ObdServices", "Clear DTCs"),
        CANRX_TRANSLATABLE("ObdServices", "Oxygen sensor test results"),
        CANRX_TRANSLATABLE("ObdServices", "On-board monitoring test results"),
        CANRX_TRANSLATABLE("ObdServices", "Show pending DTCs"),
        CANRX_TRANSLATABLE("ObdServices", "Control on-board system"),
        CANRX_TRANSLATABLE("ObdServices", "Request vehicle information"),
        CANRX_TRANSLATABLE("ObdServices", "Show permanent DTCs"),
    };
    // Any mode outside 01 to 0A gives null, which NameObd takes to mean the payload is not OBD-II.
    return mode >= 1 && mode <= 0x0A ? Modes[mode] : nullptr;
}

// A name of this file's tables in the user's language, looked up each time: diagnostic
// requests and answers come a few at a time, not at the bus's rate.
std::string Named(const char* english)
{
    return Translated(Context, english);
}

// One row of the mode 01 table. decimals is the count of digits printed after the point.
struct Parameter {
    uint8_t pid;
    const char* name;
    const char* unit;
    uint8_t bytes;
    double scale;   // value = (raw * scale) + offset, raw big-endian over `bytes`
    double offset;
    int decimals;
};

constexpr Parameter Parameters[] = {
    {0x04, CANRX_TRANSLATABLE("ObdServices", "calculated engine load"), "%", 1, 100.0 / 255, 0, 1},
    {0x05, CANRX_TRANSLATABLE("ObdServices", "engine coolant temperature"), "°C", 1, 1, -40, 0},
    {0x06, CANRX_TRANSLATABLE("ObdServices", "short term fuel trim bank 1"), "%", 1, 100.0 / 128, -100, 1},
    {0x07, CANRX_TRANSLATABLE("ObdServices", "long term fuel trim bank 1"), "%", 1, 100.0 / 128, -100, 1},
    {0x08, CANRX_TRANSLATABLE("ObdServices", "short term fuel trim bank 2"), "%", 1, 100.0 / 128, -100, 1},
    {0x09, CANRX_TRANSLATABLE("ObdServices", "long term fuel trim bank 2"), "%", 1, 100.0 / 128, -100, 1},
    {0x0A, CANRX_TRANSLATABLE("ObdServices", "fuel pressure"), "kPa", 1, 3, 0, 0},
    {0x0B, CANRX_TRANSLATABLE("ObdServices", "intake manifold absolute pressure"), "kPa", 1, 1, 0, 0},
    {0x0C, CANRX_TRANSLATABLE("ObdServices", "engine speed"), "rpm", 2, 0.25, 0, 2},
    {0x0D, CANRX_TRANSLATABLE("ObdServices", "vehicle speed"), "km/h", 1, 1, 0, 0},
    {0x0E, CANRX_TRANSLATABLE("ObdServices", "timing advance"), "°", 1, 0.5, -64, 1},
    {0x0F, CANRX_TRANSLATABLE("ObdServices", "intake air temperature"), "°C", 1, 1, -40, 0},
    {0x10, CANRX_TRANSLATABLE("ObdServices", "mass air flow rate"), "g/s", 2, 0.01, 0, 2},
    {0x11, CANRX_TRANSLATABLE("ObdServices", "throttle position"), "%", 1, 100.0 / 255, 0, 1},
    {0x1F, CANRX_TRANSLATABLE("ObdServices", "run time since engine start"), "s", 2, 1, 0, 0},
    {0x21, CANRX_TRANSLATABLE("ObdServices", "distance traveled with MIL on"), "km", 2, 1, 0, 0},
    {0x2F, CANRX_TRANSLATABLE("ObdServices", "fuel tank level input"), "%", 1, 100.0 / 255, 0, 1},
    {0x31, CANRX_TRANSLATABLE("ObdServices", "distance traveled since codes cleared"), "km", 2, 1, 0, 0},
    {0x33, CANRX_TRANSLATABLE("ObdServices", "absolute barometric pressure"), "kPa", 1, 1, 0, 0},
    {0x42, CANRX_TRANSLATABLE("ObdServices", "control module voltage"), "V", 2, 0.001, 0, 3},
    {0x46, CANRX_TRANSLATABLE("ObdServices", "ambient air temperature"), "°C", 1, 1, -40, 0},
    {0x5C, CANRX_TRANSLATABLE("ObdServices", "engine oil temperature"), "°C", 1, 1, -40, 0},
    {0x5E, CANRX_TRANSLATABLE("ObdServices", "engine fuel rate"), "L/h", 2, 0.05, 0, 2},
};

const Parameter* FindParameter(uint8_t pid)
{
    // A linear search of the short table. Null for any PID not listed, which callers show as raw
    // bytes or a bare PID.
    for (const Parameter& parameter : Parameters)
        if (parameter.pid == pid)
            return &parameter;
    return nullptr;
}

bool IsSupportBitmap(uint8_t pid)
{
    // PIDs 00, 20, 40 and every other multiple of 0x20 are shown as support bitmaps, not as
    // values.
    return pid % 0x20 == 0;
}

std::string TroubleCodes(std::span<const uint8_t> bytes)
{
    // On CAN the codes follow a count byte.
    std::string text;
    if (bytes.empty())
        return text;
    // The count is printed as sent, then one code per following byte pair. A trailing single byte
    // is not shown, so the count and the codes listed can differ.
    const std::size_t count = bytes[0];
    text = std::to_string(count) + " DTC";
    for (std::size_t at = 1; at + 1 < bytes.size(); at += 2)
        text += (at == 1 ? ": " : ", ") + TroubleCodeText(bytes[at], bytes[at + 1]);
    return text;
}

std::string VehicleInformation(std::span<const uint8_t> bytes, bool response)
{
    if (bytes.empty())
        return {};
    const uint8_t pid = bytes[0];
    // Three info types have names; any other is shown as its PID in hex.
    std::string text = pid == 0x02   ? "VIN"
                       : pid == 0x04 ? Named(CANRX_TRANSLATABLE("ObdServices", "calibration ID"))
                       : pid == 0x0A ? Named(CANRX_TRANSLATABLE("ObdServices", "ECU name"))
                                     : "PID " + HexByteText(pid);
    // A request, or a response too short to carry its item-count byte, shows only the name.
    if (!response || bytes.size() < 2)
        return text;
    // The response carries the number of data items before the value.
    return text + " = " + ValueText(bytes.subspan(2));
}

std::string CurrentData(std::span<const uint8_t> bytes, bool response, bool freezeFrame)
{
    if (bytes.empty())
        return {};
    const uint8_t pid = bytes[0];
    if (!response) {
        std::string text;
        // A mode 02 request carries its PID followed by a frame number, so only its first byte is
        // named. A mode 01 request may list several PIDs, and each one is named.
        for (const uint8_t requested : bytes.first(freezeFrame ? 1 : bytes.size())) {
            const Parameter* parameter = FindParameter(requested);
            if (!text.empty())
                text += ", ";
            text += "PID " + HexByteText(requested) + (parameter ? " " + Named(parameter->name) : std::string());
        }
        return text;
    }
    // The value starts after the PID, and in freeze frame also after the frame-number byte. So for
    // 0C 00 1A F8 the value is 1A F8 for PID 0C.
    const std::span<const uint8_t> value = bytes.subspan(freezeFrame && bytes.size() > 1 ? 2 : 1);
    if (IsSupportBitmap(pid))
        return "PID " + HexByteText(pid) + " " + Named(CANRX_TRANSLATABLE("ObdServices", "supported PIDs")) + " = "
               + HexBytes(value.first(std::min<std::size_t>(4, value.size())));
    return "PID " + HexByteText(pid) + " " + ObdParameterText(pid, value);
}

} // namespace

std::string TroubleCodeText(uint8_t high, uint8_t low)
{
    static constexpr char Systems[] = {'P', 'C', 'B', 'U'};
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text(5, ' ');
    // The top two bits pick P, C, B or U, the next two give the first digit (0 to 3), and the low
    // twelve bits give three hex digits. So 01 33 gives P0133 and C1 00 gives U0100.
    text[0] = Systems[high >> 6];
    text[1] = Digits[(high >> 4) & 0x03];
    text[2] = Digits[high & 0x0F];
    text[3] = Digits[low >> 4];
    text[4] = Digits[low & 0x0F];
    return text;
}

std::string ObdParameterText(uint8_t pid, std::span<const uint8_t> value)
{
    const Parameter* parameter = FindParameter(pid);
    // A PID not in the table shows its value bytes in hex.
    if (!parameter)
        return HexBytes(value);
    // With too few bytes there is no value, only the name.
    if (value.size() < parameter->bytes)
        return Named(parameter->name);
    uint32_t raw = 0;
    // The raw value is big-endian over the parameter's byte count. Any further bytes are ignored.
    for (std::size_t i = 0; i < parameter->bytes; ++i)
        raw = (raw << 8) | value[i];
    return Named(parameter->name) + " = " + FixedText(raw * parameter->scale + parameter->offset, parameter->decimals) +
           " " + parameter->unit;
}

bool NameObd(TransportMessage& message)
{
    const std::span<const uint8_t> payload = message.payload;
    if (payload.empty())
        return false;
    // In a negative response the second byte is the refused mode, and the payload counts as OBD-II
    // only when that byte names a mode. The third byte, when present, is named through the UDS
    // response-code table with its hex beside it, or shown as hex alone.
    if (payload[0] == UdsNegativeResponse) {
        if (payload.size() < 2 || !ModeName(payload[1]))
            return false;
        message.protocol = TransportProtocol::Obd;
        message.name = Named(ModeName(payload[1])) + " NRC";
        if (payload.size() >= 3) {
            const char* code = UdsResponseCodeName(payload[2]);
            message.decoded = code ? std::string(code) + " (" + HexByteText(payload[2]) + ")" : HexByteText(payload[2]);
        }
        return true;
    }
    // Any first byte above 0x40 is taken as a response, so 0x41 to 0x4A map to modes 01 to 0A.
    // Other first bytes find no mode name, and NameObd returns false.
    const bool response = payload[0] > ResponseOffset;
    const uint8_t mode = response ? static_cast<uint8_t>(payload[0] - ResponseOffset) : payload[0];
    const char* name = ModeName(mode);
    if (!name)
        return false;
    message.protocol = TransportProtocol::Obd;
    message.name = response ? Substituted(Named(CANRX_TRANSLATABLE("ObdServices", "%1 response")), {Named(name)}) : Named(name);
    const std::span<const uint8_t> rest = payload.subspan(1);
    // Modes 04, 05, 06 and 08 are named but not decoded. Trouble-code requests carry nothing to
    // decode.
    switch (mode) {
    case 0x01:
    case 0x02:
        message.decoded = CurrentData(rest, response, mode == 0x02);
        break;
    case 0x03:
    case 0x07:
    case 0x0A:
        if (response)
            message.decoded = TroubleCodes(rest);
        break;
    case 0x09:
        message.decoded = VehicleInformation(rest, response);
        break;
    default:
        break;
    }
    // Returns true once the mode is known, even when the decoded text stays empty.
    return true;
}

} // namespace canrx
