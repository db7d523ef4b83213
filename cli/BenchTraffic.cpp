/*
 * Builds synthetic bus traffic for the transport-layer benchmarks and turns a frame into a log
 * record. AppendMixedRound appends one round of frames to a shared output vector in a fixed order:
 * UDS requests and answers, an OBD-II request and answer, 29-bit diagnostics, two J1939
 * multi-frame sessions, 20 engine-group telegrams, and plain filler frames. Only the OBD-II answer
 * bytes and the connection payload depend on the round number. SynthRecord then puts each frame on
 * channel 1 with a time that the caller gives in microseconds.
 */
#include "cli/BenchTraffic.h"

#include "store/ListEntry.h"

#include <algorithm>
#include <string>

namespace canrx::cli {

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> list)
{
    return std::vector<uint8_t>(list);
}

} // namespace

void AppendMixedRound(std::vector<SynthFrame>& out, uint32_t round)
{
    const auto add = [&](std::vector<SynthFrame> frames) { out.insert(out.end(), frames.begin(), frames.end()); };
    IsoTpSending request;  // 0x7E0, answered on 0x7E8
    IsoTpSending response;
    response.identifier = 0x7E8;
    response.flowControlIdentifier = 0x7E0;
    add(IsoTpFrames(Bytes({0x22, 0xF1, 0x90}), request));
    std::vector<uint8_t> vin = Bytes({0x62, 0xF1, 0x90});
    for (const char c : std::string("WDB1234567F890123"))
        vin.push_back(static_cast<uint8_t>(c));
    add(IsoTpFrames(vin, response));
    add(IsoTpFrames(Bytes({0x3E, 0x80}), request));
    IsoTpSending obd;
    obd.identifier = 0x7DF;
    // The OBD-II request on 0x7DF is sent without a flow-control identifier. Its answer goes out
    // through `response` on 0x7E8.
    obd.flowControlIdentifier.reset();
    add(IsoTpFrames(Bytes({0x01, 0x0C}), obd));
    // The answer bytes follow the round. For example, round 1000 gives 1000 >> 2 = 250 and a low
    // byte of 232.
    add(IsoTpFrames(Bytes({0x41, 0x0C, static_cast<uint8_t>(round >> 2), static_cast<uint8_t>(round)}), response));
    IsoTpSending fixed;
    fixed.identifier = 0x18DA10F1;
    fixed.extended = true;
    fixed.flowControlIdentifier = 0x18DAF110;
    add(IsoTpFrames(Bytes({0x19, 0x02, 0xFF}), fixed));
    IsoTpSending fixedAnswer = fixed;
    fixedAnswer.identifier = 0x18DAF110;
    fixedAnswer.flowControlIdentifier = 0x18DA10F1;
    std::vector<uint8_t> codes = Bytes({0x59, 0x02, 0xFF});
    // Ten codes of four bytes follow the three-byte header, so the answer is 43 bytes long.
    for (uint8_t i = 0; i < 10; ++i)
        codes.insert(codes.end(), {0x01, i, 0x33, 0x08});
    add(IsoTpFrames(codes, fixedAnswer));
    std::vector<uint8_t> dm1 = Bytes({0x44, 0xFF});
    // Four entries of four bytes follow two leading bytes: 18 bytes for the broadcast session.
    for (uint8_t i = 0; i < 4; ++i)
        dm1.insert(dm1.end(), {0x64, 0x00, static_cast<uint8_t>(0x01 + i), 0x03});
    add(J1939BroadcastFrames(dm1, 0xFECA, 0x00));
    add(J1939ConnectionFrames(std::vector<uint8_t>(60, static_cast<uint8_t>(round)), 0xFEEC, 0x00, 0xF9, 4));
    for (uint8_t source = 0; source < 20; ++source) {
        SynthFrame group;
        group.identifier = J1939IdentifierOf(3, 0xF004, source, 0xFF);
        group.extended = true;
        group.data = Bytes({0xF0, 0x7D, 0x7D, 0x00, 0x1A, 0x00, 0x0F, 0x7D});
        out.push_back(group);
    }
    // The padding is measured on the whole output vector, not on this round alone. It adds plain
    // frames with identifiers counting up from 0x100 until the total is a multiple of 100, and it
    // adds none if the total already is one.
    for (uint32_t identifier = 0x100; out.size() % 100 != 0; ++identifier) {
        SynthFrame plain;
        plain.identifier = identifier;
        plain.data = Bytes({1, 2, 3, 4, 5, 6, 7, 8});
        out.push_back(plain);
    }
}

LogRecord SynthRecord(const SynthFrame& frame, uint64_t micros)
{
    LogRecord record;
    record.channel = 1;
    uint16_t info = frame.extended ? RxInfo::Extended : 0;
    // For CAN FD the length field takes FdLengthCode of the byte count, or 15 when it gives no
    // code. For classic frames the byte count itself is stored.
    info |= frame.fd ? static_cast<uint16_t>(RxInfo::CanFd | FdLengthCode(frame.data.size()).value_or(15))
                     : static_cast<uint16_t>(frame.data.size());
    record.telegram.SetInfo(info);
    record.telegram.SetIdentifier(frame.identifier);
    // The microseconds are split into seconds, milliseconds and microseconds. For example,
    // 1,234,567,890 µs becomes 1234 s, 567 ms and 890 µs.
    record.telegram.SetTime({static_cast<uint32_t>(micros / 1000000), static_cast<uint16_t>(micros / 1000 % 1000),
                             static_cast<uint16_t>(micros % 1000)});
    std::copy(frame.data.begin(), frame.data.end(), record.telegram.Data().begin());
    return record;
}

} // namespace canrx::cli
