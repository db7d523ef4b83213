#pragma once
// printf-style formatting appended to a string. The whole formatted text is appended
// however long it turns out: a fixed buffer sized for the usual values would either cut
// the text or, appended with the length printf asked for, copy bytes beyond itself.

#include <string>

namespace canrx {

void AppendFormatted(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace canrx
