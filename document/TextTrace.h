#pragma once
// Text traces (".trc", which python-can reads as TRC), in the versions the recording
// tools have written:
//
//   1.0  (no version line)  "     1)      1841  0300  8  00 11 22 33 44 55 66 77"
//   1.1  ;$FILEVERSION=1.1  "     1)      1841.2  Rx    0300  8  00 11 ..."
//   1.2  ;$FILEVERSION=1.2  "     1)      1841.234 1  Rx    0300  8  00 11 ..."
//   1.3  ;$FILEVERSION=1.3  "     1)      1841.234 1  Rx    0300 -  8  00 11 ..."
//   2.0  ;$FILEVERSION=2.0  "      1      1841.234 DT     0300 Rx 8  00 11 ..."
//   2.1  ;$FILEVERSION=2.1  "      1      1841.234 DT 1   0300 Rx -  8  00 11 ..."
//
// Times are milliseconds from ";$STARTTIME=" (days since 30 December 1899, the recording
// machine's local time, with the day's fraction); without it they count from 0. Version
// 2.x lays its columns out as ";$COLUMNS=" names them (N number, O offset, T type, B bus,
// I identifier, d direction, R reserved, L length code, l data length, D data); 2.0 and
// 2.1 have defaults. An identifier of more than four digits is extended. The bus becomes
// the record's channel; versions without a bus name no channel.
//
// Types: Rx and Tx (1.x); DT, FD, FB (bit rate switch), FE (error state), BI (both), RR
// (remote request) and ER (error frame) in 2.x; "RTR" in the data of 1.x is a remote
// frame, and a 1.x "Error" line an error frame. Status, warning, error counter and event
// lines carry no telegram and are passed over; lines that are none of these are damage.
//
// They share the extension with the handheld tester's binary traces (TraceFile.h), whose
// first bytes are their magic; a text trace starts with ";" comment lines or a numbered
// message line.

#include "document/LogFormat.h"

#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

namespace canrx {

const LogFormat& TextTraceLogFormat();
std::unique_ptr<LogReader> OpenTextTraceReader(const std::filesystem::path& path, Result& result);

bool StartsLikeTextTrace(std::span<const uint8_t> head);

// A reader of text trace in memory (the text must outlive the reader), for the fuzz target.
std::unique_ptr<LogReader> ReadTextTrace(std::string_view text);

} // namespace canrx
