#pragma once
// Feeds fuzz bytes to the transport layer as telegrams and checks what every assembler
// must keep to, whatever arrives: bounded messages, lengths that agree for good messages,
// and every telegram in at most one message, in arrival order.

#include "fuzz/FuzzCheck.h"
#include "protocols/MessageAssembler.h"

#include <array>
#include <cstdint>
#include <span>
#include <unordered_set>
#include <vector>

namespace canrx::fuzz {

// Each telegram: a selector byte (identifier from `identifiers`, bit 7: a gap of two
// seconds before it, bit 6: channel 1), a length byte (0 to 64) and that many data bytes.
inline void FeedTelegrams(std::span<const uint8_t> input, std::span<const std::pair<uint32_t, bool>> identifiers,
                          MessageAssembler& assembler)
{
    std::unordered_set<uint32_t> seen;
    std::vector<TransportMessage> messages;
    uint64_t micros = 1000000;
    uint32_t number = 0;
    std::size_t at = 0;
    const auto collect = [&] {
        for (TransportMessage& message : assembler.TakeMessages()) {
            FUZZ_CHECK(message.payload.size() <= MessageAssembler::MaxMessageBytes);
            if (!message.IsError())
                FUZZ_CHECK(message.payload.size() == message.length);
            else
                FUZZ_CHECK(!message.errorText.empty());
            FUZZ_CHECK(!message.frames.empty());
            for (std::size_t i = 0; i < message.frames.size(); ++i) {
                FUZZ_CHECK(message.frames[i] >= 1 && message.frames[i] <= number);
                FUZZ_CHECK(i == 0 || message.frames[i] > message.frames[i - 1]);
                FUZZ_CHECK(seen.insert(message.frames[i]).second);
            }
        }
    };
    while (at + 2 <= input.size()) {
        const uint8_t selector = input[at];
        const std::size_t length = std::min<std::size_t>(input[at + 1] & 0x7F, 64);
        at += 2;
        const std::size_t taken = std::min(length, input.size() - at);
        micros += (selector & 0x80) ? 2000000 : 100;
        TransportFrame frame;
        frame.number = ++number;
        frame.time = TimeStamp{static_cast<uint32_t>(micros / 1000000), static_cast<uint16_t>(micros / 1000 % 1000),
                               static_cast<uint16_t>(micros % 1000)};
        frame.channel = (selector & 0x40) ? 1 : 0;
        const auto& [identifier, extended] = identifiers[(selector & 0x3F) % identifiers.size()];
        frame.identifier = identifier;
        frame.extended = extended;
        frame.fd = taken > 8;
        frame.data = input.subspan(at, taken);
        at += taken;
        assembler.Feed(frame);
        collect();
    }
    assembler.Finish();
    collect();
    FUZZ_CHECK(!assembler.HasMessages());
}

} // namespace canrx::fuzz
