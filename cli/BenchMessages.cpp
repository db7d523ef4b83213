// canrx-cli bench messages [--telegrams N] [--case mixed|isotp-flood|j1939-flood|all]
//   The transport layer over 1,000,000 telegrams of mixed traffic, generated beforehand:
//   UDS sessions on 0x7E0/0x7E8 (single frames and a VIN over several), OBD-II requests
//   on 0x7DF with their answers, 29-bit diagnostics on 0x18DA, J1939 broadcast sessions
//   (DM1), connections with clear to send, single-frame groups at a bus schedule, and
//   plain 11-bit telegrams that carry no protocol. Reassembly and naming are timed
//   (target 500 ms); the messages and their count per protocol are printed.
//   Then the floods an attacker's log makes, each against the same 0.5 s per million
//   telegrams: 1,000,000 ISO-TP first frames on distinct keys (every one beyond the
//   session limit ends the least recently active session) and 4,000,000 J1939 requests
//   to send on distinct sender, receiver and channel. Each also reports the sessions the
//   assembler looked at to end one (constant per telegram) and the bytes it holds.

#include "cli/Commands.h"
#include "protocols/MessageAssembler.h"
#include "cli/BenchTraffic.h"
#include "protocols/TrafficSynthesis.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace canrx::cli {

namespace {

bool BenchMixed(const ParsedOptions& options);

} // namespace

OptionParser BenchMessagesSyntax()
{
    OptionParser syntax("canrx-cli bench messages",
                        "ISO-TP, UDS, OBD-II and J1939 reassembly over 1,000,000 telegrams of mixed traffic (target 500 ms)");
    syntax.Whole("--telegrams", "N", 1, 100000000, "telegrams of mixed traffic (default 1,000,000)").Takes("a positive number");
    syntax.Choice("--case", {"mixed", "isotp-flood", "j1939-flood", "all"},
                  "the mixed traffic, a flood of 1,000,000 ISO-TP first frames on distinct keys, one of 4,000,000 "
                  "J1939 requests to send, or all of them (the default)");
    return syntax;
}

namespace {

// One flood, fed as the window takes it (messages taken every 1,000 telegrams), best of
// three runs against 0.5 s per million telegrams.
bool RunFlood(const char* name, const std::vector<TransportFrame>& frames)
{
    using Clock = std::chrono::steady_clock;
    double best = 1e9;
    for (int repeat = 0; repeat < 3; ++repeat) {
        MessageAssembler assembler;
        std::size_t messages = 0;
        const auto start = Clock::now();
        for (std::size_t i = 0; i < frames.size(); ++i) {
            assembler.Feed(frames[i]);
            if (i % 1000 == 999 || i + 1 == frames.size()) {
                if (i + 1 == frames.size()) {
                    const MessageAssembler::Held held = assembler.HeldNow();
                    std::printf("  run %d: before the end %zu ISO-TP and %zu J1939 sessions open, %llu bytes held, "
                                "%llu sessions looked at to end one (%.2f per telegram)\n",
                                repeat + 1, held.isoTpSessions, held.j1939Sessions,
                                static_cast<unsigned long long>(held.bytes),
                                static_cast<unsigned long long>(held.sessionsVisited),
                                double(held.sessionsVisited) / double(frames.size()));
                    assembler.Finish();
                }
                messages += assembler.TakeMessages().size();
            }
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        best = std::min(best, ms);
        std::printf("  run %d: %zu telegrams, %zu messages in %.1f ms (%.0f ns per telegram)\n", repeat + 1,
                    frames.size(), messages, ms, ms * 1e6 / double(frames.size()));
    }
    const double target = 500.0 * double(frames.size()) / 1e6;
    std::printf("%s: best %.1f ms (target <= %.0f ms): %s\n", name, best, target, best <= target ? "ok" : "TOO SLOW");
    return best <= target;
}

// A flood's telegrams, 100 µs apart, all with the same data: each key once, on 0x18DA or
// J1939 identifiers of every source and target on every channel.
std::vector<TransportFrame> Flood(std::size_t count, uint32_t (*identifier)(std::size_t), std::span<const uint8_t> data)
{
    std::vector<TransportFrame> frames(count);
    for (std::size_t i = 0; i < count; ++i) {
        const uint64_t micros = 1000000 + uint64_t(i) * 100;
        frames[i].number = static_cast<uint32_t>(i + 1);
        frames[i].time = TimeStamp{static_cast<uint32_t>(micros / 1000000), static_cast<uint16_t>(micros / 1000 % 1000),
                                   static_cast<uint16_t>(micros % 1000)};
        frames[i].channel = static_cast<uint8_t>(i >> 16);
        frames[i].identifier = identifier(i);
        frames[i].extended = true;
        frames[i].data = data;
    }
    return frames;
}

// First frames announcing 4,000 bytes: every one beyond the session limit ends an open
// session.
constexpr uint8_t FirstFrameData[] = {0x1F, 0xA0, 0x62, 0xF1, 0x90, 0x00, 0x00, 0x00};
// Requests to send 1,785 bytes in 255 packets (TP.CM RTS): each opens a session that
// never gets data.
constexpr uint8_t RequestToSendData[] = {16, 0xF9, 0x06, 255, 255, 0x00, 0xFF, 0x00};

} // namespace

int BenchMessages(const ParsedOptions& options)
{
    const std::string which = options.Text("--case").value_or("all");
    bool ok = true;
    if (which == "mixed" || which == "all")
        ok = BenchMixed(options) && ok;
    if (which == "isotp-flood" || which == "all") {
        std::printf("ISO-TP flood: 1,000,000 first frames on distinct keys\n");
        ok = RunFlood("isotp-flood", Flood(
                                         1000000, [](std::size_t i) { return 0x18DA0000u | static_cast<uint32_t>(i & 0xFFFF); },
                                         FirstFrameData)) &&
             ok;
    }
    if (which == "j1939-flood" || which == "all") {
        std::printf("J1939 flood: 4,000,000 requests to send on distinct sessions\n");
        ok = RunFlood("j1939-flood", Flood(
                                         4000000,
                                         [](std::size_t i) {
                                             return J1939IdentifierOf(7, 0xEC00, static_cast<uint8_t>(i),
                                                                      static_cast<uint8_t>(i >> 8));
                                         },
                                         RequestToSendData)) &&
             ok;
    }
    return ok ? 0 : 1;
}

namespace {

bool BenchMixed(const ParsedOptions& options)
{
    const std::size_t count = options.Whole("--telegrams").value_or(1000000);
    std::vector<SynthFrame> traffic;
    traffic.reserve(count + 200);
    for (uint32_t round = 0; traffic.size() < count; ++round)
        AppendMixedRound(traffic, round);
    traffic.resize(count);
    // The telegrams as the store hands them out: numbered, 100 µs apart (the bus limit
    // of a classic 1 Mbit/s bus is about one in 110 µs).
    std::vector<TransportFrame> frames(count);
    for (std::size_t i = 0; i < count; ++i) {
        const uint64_t micros = 1000000 + uint64_t(i) * 100;
        frames[i].number = static_cast<uint32_t>(i + 1);
        frames[i].time = TimeStamp{static_cast<uint32_t>(micros / 1000000), static_cast<uint16_t>(micros / 1000 % 1000),
                                   static_cast<uint16_t>(micros % 1000)};
        frames[i].identifier = traffic[i].identifier;
        frames[i].extended = traffic[i].extended;
        frames[i].fd = traffic[i].fd;
        frames[i].data = traffic[i].data;
    }
    using Clock = std::chrono::steady_clock;
    double best = 1e9;
    std::map<std::string, std::size_t> perProtocol;
    std::size_t errors = 0;
    for (int repeat = 0; repeat < 3; ++repeat) {
        MessageAssembler assembler;
        std::size_t messages = 0;
        perProtocol.clear();
        errors = 0;
        const auto start = Clock::now();
        for (std::size_t i = 0; i < count; ++i) {
            assembler.Feed(frames[i]);
            // The window takes the messages as each refresh comes; here every 1,000 telegrams.
            if (i % 1000 == 999 || i + 1 == count) {
                if (i + 1 == count)
                    assembler.Finish();
                for (const TransportMessage& message : assembler.TakeMessages()) {
                    ++messages;
                    ++perProtocol[ProtocolName(message.protocol)];
                    errors += message.IsError();
                }
            }
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        best = std::min(best, ms);
        std::printf("  run %d: %zu telegrams, %zu messages in %.1f ms (%.0f ns per telegram)\n", repeat + 1, count,
                    messages, ms, ms * 1e6 / double(count));
    }
    for (const auto& [protocol, number] : perProtocol)
        std::printf("  %s: %zu messages\n", protocol.c_str(), number);
    std::printf("  with errors: %zu\n", errors);
    const double target = 500.0 * double(count) / 1e6;
    std::printf("mixed: best %.1f ms (target <= %.0f ms): %s\n", best, target, best <= target ? "ok" : "TOO SLOW");
    return best <= target;
}

} // namespace

} // namespace canrx::cli
