#pragma once
// pcap and pcapng captures of SocketCAN interfaces, the files Wireshark and tcpdump
// write and read: link type 227 (LINKTYPE_CAN_SOCKETCAN), each packet the kernel's CAN
// frame with the identifier and its flags in network byte order, the payload length, the
// CAN FD flags byte (FDF, BRS, ESI) and the data. A packet of 72 bytes or with the FDF
// flag is a CAN FD frame. Kernel error frames (CAN_ERR_FLAG) are read and written as
// candump logs take them.
//
// pcap: one link type for the file, times in microseconds or nanoseconds (by the magic),
// either byte order; its one interface is channel 1, and it has no place for the
// direction. pcapng: sections of either byte order,
// each interface of link type 227 a channel, numbered from 1 in the order the interfaces
// are described, a sent frame marked by its packet flags; times at each interface's resolution; enhanced and simple packet
// blocks. Packets of other link types and blocks of other kinds carry no telegram and are
// passed over. A packet that is not a CAN frame (a length no frame has) is skipped with
// its offset; a block or record whose length cannot be is where reading stops, keeping
// the records before it. Blocks above PcapBlockLimit are refused, so memory is bounded.
//
// Written: pcap with microsecond times; pcapng with one interface per channel, "can<N-1>"
// for channel N, described when it first appears, with microsecond times. Frames, error
// frames, overruns and bus-off events are written; the controller's and the user's events
// have no SocketCAN form and are left out.

#include "document/LogFormat.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>

namespace canrx {

inline constexpr std::size_t PcapBlockLimit = 1u << 20;

bool StartsLikePcap(std::span<const uint8_t> head);
bool StartsLikePcapng(std::span<const uint8_t> head);

const LogFormat& PcapLogFormat();
const LogFormat& PcapngLogFormat();
// `pieceSize` is the read buffer's size; tests and the fuzz target's boundary mode make it
// small, so that every block of a small file meets a buffer boundary.
inline constexpr std::size_t PcapPieceSize = 256 * 1024;
std::unique_ptr<LogReader> OpenPcapReader(const std::filesystem::path& path, Result& result,
                                          std::size_t pieceSize = PcapPieceSize);
std::unique_ptr<LogReader> OpenPcapngReader(const std::filesystem::path& path, Result& result,
                                            std::size_t pieceSize = PcapPieceSize);
// The same, starting at a place a reader of the file gave (LogReader::ResumePoint).
std::unique_ptr<LogReader> OpenPcapReaderAt(const std::filesystem::path& path, const LogResumePoint& point,
                                            Result& result);
std::unique_ptr<LogReader> OpenPcapngReaderAt(const std::filesystem::path& path, const LogResumePoint& point,
                                              Result& result);

} // namespace canrx
