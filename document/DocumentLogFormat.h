#pragma once
// The window's own document (".cmr") as a row of the log-format table. The table knows it
// by its first class record; it is the one format that is opened, not imported. Read as
// a log (to convert it, or for the hub to replay it) it gives its scroll list's
// telegrams and events; it is written by saving a document, not by a log writer.

#include "document/LogFormat.h"

#include <span>

namespace canrx {

// Whether the bytes start like a document file of any schema.
bool IsDocumentHead(std::span<const uint8_t> head);
const LogFormat& DocumentLogFormat();

} // namespace canrx
