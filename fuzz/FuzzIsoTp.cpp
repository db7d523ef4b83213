// ISO-TP reassembly: telegrams of any content on the diagnostic identifiers (normal,
// normal-fixed, mixed and a declared extended-addressing pair) give bounded messages,
// each telegram in at most one, and never a crash.

#include "fuzz/FuzzTransportCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::pair<uint32_t, bool> identifiers[] = {
        {0x7E0, false},      {0x7E8, false},      {0x7DF, false},      {0x18DA10F1, true}, {0x18DAF110, true},
        {0x18DB33F1, true},  {0x18CE10F1, true},  {0x18CEF110, true},  {0x6F1, false},     {0x612, false},
    };
    canrx::AssemblerOptions options;
    options.j1939 = false;
    options.declaredPairs = {*canrx::ParseDeclaredPair("6F1:612x")};
    canrx::MessageAssembler assembler(options);
    canrx::fuzz::FeedTelegrams({data, size}, identifiers, assembler);
    return 0;
}
