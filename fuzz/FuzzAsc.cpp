// ASC logs: any bytes are read line by line into frames and error frames of their
// format, every skip counted (fuzz/FuzzLogCheck.h); detection never reads past the head.

#include "document/AscLog.h"
#include "fuzz/FuzzLogCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static_cast<void>(canrx::StartsLikeAsc(std::span(data, size)));
    const auto reader = canrx::ReadAscText(std::string_view(reinterpret_cast<const char*>(data), size));
    CheckLogReader(*reader);
    return 0;
}
