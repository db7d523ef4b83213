#include "cli/FrameText.h"

#include <cstdint>

namespace canrx {

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<uint8_t> FdLengthCode(std::size_t bytes)
{
    static constexpr std::size_t lengths[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 20, 24, 32, 48, 64};
    for (uint8_t code = 0; code < 16; ++code)
        if (lengths[code] == bytes)
            return code;
    return std::nullopt;
}

} // namespace

std::string_view LastWord(std::string_view line)
{
    const auto end = line.find_last_not_of(" \t\r\n");
    if (end == std::string_view::npos)
        return {};
    line = line.substr(0, end + 1);
    const auto start = line.find_last_of(" \t");
    return start == std::string_view::npos ? line : line.substr(start + 1);
}

std::optional<ListEntry> ParseFrame(std::string_view text, std::string& error)
{
    const auto hash = text.find('#');
    if (hash == std::string_view::npos || hash == 0) {
        error = "expected ID#DATA";
        return std::nullopt;
    }
    ListEntry telegram;
    const std::string_view id = text.substr(0, hash);
    uint64_t identifier = 0;
    for (const char c : id) {
        const int digit = HexDigit(c);
        if (digit < 0 || id.size() > 8) {
            error = "the identifier is not one to eight hexadecimal digits";
            return std::nullopt;
        }
        identifier = identifier * 16 + static_cast<uint64_t>(digit);
    }
    telegram.extended = id.size() >= 8 ? 1 : 0;
    if (identifier > (telegram.extended ? 0x1FFFFFFFu : 0x7FFu)) {
        error = telegram.extended ? "an extended identifier is at most 1FFFFFFF" : "a standard identifier is at most 7FF";
        return std::nullopt;
    }
    telegram.identifier = static_cast<uint32_t>(identifier);

    std::string_view data = text.substr(hash + 1);
    if (!data.empty() && (data[0] == 'R' || data[0] == 'r')) {
        telegram.frameType = FrameType::Remote;
        if (data.size() > 2 || (data.size() == 2 && (HexDigit(data[1]) < 0 || HexDigit(data[1]) > 8))) {
            error = "a remote frame is ID#R or ID#R followed by a length of 0 to 8";
            return std::nullopt;
        }
        telegram.dlc = data.size() == 2 ? static_cast<uint8_t>(HexDigit(data[1])) : 0;
        return telegram;
    }
    const bool fd = !data.empty() && data[0] == '#';
    if (fd) {
        if (data.size() < 2 || HexDigit(data[1]) < 0) {
            error = "a CAN FD frame is ID##F followed by the data, F a flags digit";
            return std::nullopt;
        }
        telegram.frameType = (HexDigit(data[1]) & 1) ? FrameType::CanFdBitRateSwitch : FrameType::CanFd;
        data.remove_prefix(2);
    }
    std::size_t count = 0;
    for (std::size_t i = 0; i < data.size();) {
        if (data[i] == '.') {
            ++i;
            continue;
        }
        if (i + 1 >= data.size() || HexDigit(data[i]) < 0 || HexDigit(data[i + 1]) < 0) {
            error = "the data are not pairs of hexadecimal digits";
            return std::nullopt;
        }
        if (count == (fd ? 64u : 8u)) {
            error = fd ? "a CAN FD frame holds at most 64 bytes" : "a CAN frame holds at most 8 bytes";
            return std::nullopt;
        }
        telegram.data[count++] = static_cast<uint8_t>(HexDigit(data[i]) * 16 + HexDigit(data[i + 1]));
        i += 2;
    }
    const auto code = FdLengthCode(count);
    if (!code) {
        error = "a CAN FD frame holds 0 to 8, 12, 16, 20, 24, 32, 48 or 64 bytes";
        return std::nullopt;
    }
    telegram.dlc = *code;
    return telegram;
}

} // namespace canrx
