#include "ErrorFrame.h"

namespace canrx {

namespace {

const char* SegmentText(unsigned segment)
{
    switch (segment) {
    case 2: return "(ID.28 to ID.21)";
    case 3: return "(start of frame)";
    case 4: return "(bit SRTR)";
    case 5: return "(bit IDE)";
    case 6: return "(ID.20 to ID.18)";
    case 7: return "(ID.17 to ID.13)";
    case 8: return "(CRC sequence)";
    case 9: return "(reserved bit 0)";
    case 10: return "(data field)";
    case 11: return "(data length code)";
    case 12: return "(bit RTR)";
    case 13: return "(reserved bit 1)";
    case 14: return "(ID.4 to ID.0)";
    case 15: return "(ID.12 to ID.5)";
    case 17: return "(active error flag)";
    case 18: return "(intermission)";
    case 19: return "(tolerate dominant bits)";
    case 21: return "(passive error flag)";
    case 23: return "(error delimiter)";
    case 24: return "(CRC delimiter)";
    case 25: return "(acknowledge slot)";
    case 26: return "(end of frame)";
    case 27: return "(acknowledge delimiter)";
    case 28: return "(overload flag)";
    default: return "";
    }
}

} // namespace

std::string ErrorFrameText(uint8_t errorCode)
{
    // Frames without a recorded code, such as those imported from trace files.
    if (errorCode == 0xFF)
        return "frame error";
    static const char* const types[4] = {"bit error", "form error", "stuff error", "other error"};
    std::string text = (errorCode & 0x20) ? "RX: " : "TX: ";
    text += types[errorCode >> 6];
    text += ' ';
    text += SegmentText(errorCode & 0x1F);
    return text;
}

} // namespace canrx
