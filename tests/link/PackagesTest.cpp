/*
 * Checks the byte layout of link packages: a 4-byte broadcast word at offset 0, the station record
 * in the 1358 bytes from offset 4, the type at 1362, the payload length at 1364 and the payload
 * from 1366, read with ReadU16 and ReadU32. Builders such as MakeClientState and MakeCloseAnswer
 * are serialized with ToBytes, while hand-written byte arrays are parsed with
 * LinkPackage::FromBytes, so both directions are covered. It also pins how name, station and
 * controller-status payloads are bounded and laid out, and which theme codes have names.
 */
#include "link/Packages.h"
#include "link/ThemeCodes.h"
#include "store/LittleEndian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace canrx {
namespace {

// A window station used as sender and addressee; deviceName and channelIndex are among the fields
// the match rule compares.
StationRecord Window()
{
    StationRecord station;
    station.interfaceKind = 2;
    station.deviceName = "USB-to-CAN";
    station.channelIndex = 3;
    return station;
}

using Bytes = std::array<uint8_t, LinkPackage::Size>;

LinkPackage Parse(const Bytes& bytes)
{
    return LinkPackage::FromBytes(bytes);
}

TEST(LinkPackage, LayoutOfClientRequests)
{
    struct Case {
        LinkPackage package;
        uint16_t type;
        uint16_t length;
        uint32_t value;  // the 4-byte payload, when there is one
    };
    const StationRecord w = Window();
    // Each request's type code, payload length and 4-byte value; length 0 means no payload, and
    // boolean arguments become payload 1 or 0.
    const Case cases[] = {
        {MakeFocused(w), 0xA001, 0, 0},
        {MakeClientState(w, true), 0xA002, 4, 1},
        {MakeClientState(w, false), 0xA002, 4, 0},
        {MakeStartController(w), 0xA00C, 0, 0},
        {MakeStopController(w), 0xA00D, 0, 0},
        {MakeReceivePause(w, true), 0xA00E, 4, 1},
        {MakeReceivePause(w, false), 0xA00E, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(PackageTypeName(c.type));
        const Bytes bytes = c.package.ToBytes();
        EXPECT_EQ(ReadU32(bytes, 0), 0u) << "the client never broadcasts";
        // The station fills the 1358 bytes from offset 4, ending where the type word begins at
        // 1362.
        EXPECT_EQ(StationRecord::FromBytes(std::span<const uint8_t, StationRecord::Size>(bytes.data() + 4, 1358)), w);
        EXPECT_EQ(ReadU16(bytes, 1362), c.type);
        EXPECT_EQ(ReadU16(bytes, 1364), c.length);
        EXPECT_EQ(ReadU32(bytes, 1366), c.value);
        // Every byte after the payload up to the package size must be zero, so packages carry no
        // leftover data.
        for (std::size_t i = 1366 + c.length; i < LinkPackage::Size; ++i)
            ASSERT_EQ(bytes[i], 0) << "byte " << i << " after the payload";
    }
}

TEST(LinkPackage, CloseAnswerKeepsTheQuerysStation)
{
    StationRecord other = Window();
    other.host = "remote";
    other.firstText = "from the query";
    const LinkPackage query = MakePackage(other, PackageType::CloseQuery);
    // The answer reuses the query's station, including host and first text, instead of the
    // window's own.
    const Bytes answer = MakeCloseAnswer(query, true).ToBytes();
    EXPECT_EQ(ReadU16(answer, 1362), 0xA008);
    EXPECT_EQ(ReadU16(answer, 1364), 4);
    EXPECT_EQ(ReadU32(answer, 1366), 1u);
    EXPECT_EQ(Parse(answer).station, other);
    EXPECT_EQ(ReadU32(MakeCloseAnswer(query, false).ToBytes(), 1366), 0u);
}

TEST(LinkPackage, ReadsMainApplicationPackagesFromRawBytes)
{
    Bytes bytes{};
    WriteU32(bytes, 0, 1);  // broadcast
    WriteU16(bytes, 1362, 0xA006);
    // A length of 300 with no terminator: the name is capped at 255 bytes.
    WriteU16(bytes, 1364, 300);
    std::memset(&bytes[1366], 'N', 300);
    LinkPackage package = Parse(bytes);
    EXPECT_TRUE(package.IsFor(Window())) << "a broadcast reaches a window with any station";
    EXPECT_EQ(MainNameFromPackage(package), std::string(255, 'N')) << "names over 255 bytes are cut";

    WriteU16(bytes, 1364, 5);
    // Length 5 covers the embedded terminator, so the name stops there and the later bytes are
    // dropped.
    std::memcpy(&bytes[1366], "Main\0ignored", 12);
    EXPECT_EQ(MainNameFromPackage(Parse(bytes)), "Main");

    WriteU16(bytes, 1364, 3);
    std::memcpy(&bytes[1366], "Mainframe", 9);
    EXPECT_EQ(MainNameFromPackage(Parse(bytes)), "Mai") << "no terminator: payload length bounds the text";

    // A length field of 0xFFFF is clamped so Payload never reaches past the package.
    WriteU16(bytes, 1364, 0xFFFF);
    EXPECT_EQ(Parse(bytes).Payload().size(), LinkPackage::PayloadCapacity) << "a length over 4100 stays in the package";
}

TEST(LinkPackage, AddressedToOneStationOnly)
{
    StationRecord other = Window();
    // channelIndex differs, so the package belongs to another station; a nonzero broadcast word,
    // here 0x100, lets even an empty station reach the window.
    other.channelIndex = 0;
    EXPECT_FALSE(MakePackage(other, PackageType::Close).IsFor(Window()));
    EXPECT_TRUE(MakePackage(Window(), PackageType::Close).IsFor(Window()));
    LinkPackage broadcast = MakePackage(StationRecord{}, PackageType::Close);
    broadcast.broadcast = 0x100;
    EXPECT_TRUE(broadcast.IsFor(Window()));
}

TEST(LinkPackage, StationPackages)
{
    StationRecord replacement = Window();
    replacement.serialText = "HW4711";
    const LinkPackage info = Parse(MakeStationInfo(Window(), replacement).ToBytes());
    // The station-info payload is one whole station record, so its length is the record size 1358.
    EXPECT_EQ(info.payloadLength, 1358);
    EXPECT_EQ(StationInfoFromPackage(info), replacement);

    StationRecord withHost = Window();
    withHost.host = "10.0.0.7";
    const LinkPackage host = Parse(MakeStationHost(withHost, -5).ToBytes());
    EXPECT_EQ(host.station.host, "10.0.0.7");
    // A negative host value survives the round trip, so it is read back as signed.
    EXPECT_EQ(StationHostValue(host), -5);
}

TEST(LinkPackage, ThemeAndControllerStatus)
{
    const LinkPackage theme = Parse(MakeTheme(Window(), 0x7447).ToBytes());
    EXPECT_EQ(PayloadU32(theme), 0x7447u);
    EXPECT_EQ(ThemeName(0x7436), "CExtPaintManager");
    EXPECT_EQ(ThemeName(0x7444), "CExtPaintManagerOffice2010_R1");
    EXPECT_EQ(ThemeName(0x7448), "CExtPaintManagerStudio2010");
    // The codes on either side of the named ones, 0x7435 and 0x7449, give an empty name.
    EXPECT_TRUE(ThemeName(0x7449).empty());
    EXPECT_TRUE(ThemeName(0x7435).empty());

    Bytes bytes{};
    WriteU16(bytes, 1362, 0xA00F);
    WriteU16(bytes, 1364, 33);
    // The 33-byte status payload: available at +0, started at +4, eight carried bytes from +8, one
    // carried byte at +16, then busWarning, receivingStopped, busOff and a last carried word at
    // +17, +21, +25 and +29, and 29 + 4 = 33.
    const std::size_t p = 1366;
    WriteU32(bytes, p + 0, 1);
    WriteU32(bytes, p + 4, 1);
    bytes[p + 8] = 0xAA;
    bytes[p + 16] = 0xBB;
    WriteU32(bytes, p + 17, 1);
    WriteU32(bytes, p + 21, 1);
    WriteU32(bytes, p + 25, 1);
    WriteU32(bytes, p + 29, 0xCC);
    const ControllerStatus status = ControllerStatus::FromPackage(Parse(bytes));
    EXPECT_EQ(status.available, 1u);
    EXPECT_EQ(status.started, 1u);
    EXPECT_EQ(status.carried8[0], 0xAA);
    EXPECT_EQ(status.carried1, 0xBB);
    EXPECT_EQ(status.busWarning, 1u);
    EXPECT_EQ(status.receivingStopped, 1u);
    EXPECT_EQ(status.busOff, 1u);
    EXPECT_EQ(status.carriedLast, 0xCCu);
    const Bytes built = MakeControllerStatusPackage(Window(), status).ToBytes();
    EXPECT_EQ(ReadU16(built, 1364), 33);
    // Comparison starts at the type word because the rebuilt package carries Window() as its
    // station while the raw bytes hold a zeroed one.
    EXPECT_TRUE(std::equal(built.begin() + 1362, built.end(), bytes.begin() + 1362)) << "type, length and payload";
}

} // namespace
} // namespace canrx
