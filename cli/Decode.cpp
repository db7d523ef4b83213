#include "cli/Commands.h"

#include <cstdio>

namespace canrx::cli {

int Decode(const Arguments&)
{
    std::fprintf(stderr, "this command is not available yet\n");
    return 1;
}

} // namespace canrx::cli
