#pragma once
// What an interruption (SIGINT, SIGTERM, SIGHUP) does while canrx-cli writes an output:
// the hidden temporary file of the output goes, the user reads "interrupted; OUT was
// left as it was", and the program ends with the conventional 128 + the signal's number
// (130, 143, 129), as a shell reports a program the signal ended.

#include <filesystem>

namespace canrx::cli {

// Installs the handlers; once per process, before anything is written.
void WatchInterruptions();
// The output being written now, named in the message; empty: none.
void SetInterruptedOutput(const std::filesystem::path& output);

} // namespace canrx::cli
