/*
 * Appends printf-style formatted text. It formats into a small stack buffer first, and only when
 * that is too short formats a second time straight into the string.
 */
#include "FormattedText.h"

#include <cstdarg>
#include <cstdio>

namespace canrx {

void AppendFormatted(std::string& out, const char* format, ...)
{
    // Most texts are numbers and clock times; they fit here and cost one formatting.
    char buffer[64];
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    // vsnprintf uses up a va_list, so the second pass needs this copy.
    va_copy(again, arguments);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    // When n <= 0 (an empty text or a formatting error), nothing is appended.
    if (n > 0 && static_cast<std::size_t>(n) < sizeof buffer) {
        out.append(buffer, static_cast<std::size_t>(n));
    } else if (n > 0) {
        const std::size_t start = out.size();
        // One extra byte holds the terminating NUL that vsnprintf writes; it is cut off again
        // below.
        out.resize(start + static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data() + start, static_cast<std::size_t>(n) + 1, format, again);
        out.resize(start + static_cast<std::size_t>(n));
    }
    va_end(again);
}

} // namespace canrx
