// Text traces: any bytes are read line by line, in whatever version and columns the
// header names, into frames and error frames of their format (fuzz/FuzzLogCheck.h).

#include "document/TextTrace.h"
#include "fuzz/FuzzLogCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static_cast<void>(canrx::StartsLikeTextTrace(std::span(data, size)));
    const auto reader = canrx::ReadTextTrace(std::string_view(reinterpret_cast<const char*>(data), size));
    CheckLogReader(*reader);
    return 0;
}
