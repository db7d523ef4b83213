// J1939 transport: connection management and data packets of any content between a few
// addresses, and single-frame groups, give bounded messages, each telegram in at most
// one, and never a crash.

#include "fuzz/FuzzTransportCheck.h"
#include "protocols/TrafficSynthesis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using canrx::J1939IdentifierOf;
    static const std::pair<uint32_t, bool> identifiers[] = {
        {J1939IdentifierOf(7, 0xEC00, 0x17, 0xFF), true}, {J1939IdentifierOf(7, 0xEB00, 0x17, 0xFF), true},
        {J1939IdentifierOf(7, 0xEC00, 0x17, 0x21), true}, {J1939IdentifierOf(7, 0xEC00, 0x21, 0x17), true},
        {J1939IdentifierOf(7, 0xEB00, 0x17, 0x21), true}, {J1939IdentifierOf(7, 0xC800, 0x17, 0x21), true},
        {J1939IdentifierOf(7, 0xC800, 0x21, 0x17), true}, {J1939IdentifierOf(7, 0xC700, 0x17, 0x21), true},
        {J1939IdentifierOf(6, 0xFECA, 0x00, 0xFF), true}, {J1939IdentifierOf(6, 0xEE00, 0x00, 0xFF), true},
        {J1939IdentifierOf(6, 0xEA00, 0xF9, 0x00), true}, {J1939IdentifierOf(7, 0xEB00, 0x21, 0x17), true},
    };
    canrx::AssemblerOptions options;
    options.isoTp = false;
    canrx::MessageAssembler assembler(options);
    canrx::fuzz::FeedTelegrams({data, size}, identifiers, assembler);
    return 0;
}
