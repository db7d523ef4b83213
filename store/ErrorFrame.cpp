/*
 * Turns an error code capture byte into a readable, translated text. ErrorFrameText splits the
 * byte into three fields: direction, error type and frame segment. It translates each piece
 * separately in the same context and joins them. SegmentText only picks the untranslated segment
 * text for the low five bits.
 */
#include "ErrorFrame.h"

#include "platform/Translatable.h"

namespace canrx {

namespace {

const char* SegmentText(unsigned segment)
{
    // Codes without a case, such as 0, 1, 16 or 31, give an empty text, and no segment is added.
    switch (segment) {
    case 2: return CANRX_TRANSLATABLE("ErrorFrame", "(ID.28 to ID.21)");
    case 3: return CANRX_TRANSLATABLE("ErrorFrame", "(start of frame)");
    case 4: return CANRX_TRANSLATABLE("ErrorFrame", "(bit SRTR)");
    case 5: return CANRX_TRANSLATABLE("ErrorFrame", "(bit IDE)");
    case 6: return CANRX_TRANSLATABLE("ErrorFrame", "(ID.20 to ID.18)");
    case 7: return CANRX_TRANSLATABLE("ErrorFrame", "(ID.17 to ID.13)");
    case 8: return CANRX_TRANSLATABLE("ErrorFrame", "(CRC sequence)");
    case 9: return CANRX_TRANSLATABLE("ErrorFrame", "(reserved bit 0)");
    case 10: return CANRX_TRANSLATABLE("ErrorFrame", "(data field)");
    case 11: return CANRX_TRANSLATABLE("ErrorFrame", "(data length code)");
    case 12: return CANRX_TRANSLATABLE("ErrorFrame", "(bit RTR)");
    case 13: return CANRX_TRANSLATABLE("ErrorFrame", "(reserved bit 1)");
    case 14: return CANRX_TRANSLATABLE("ErrorFrame", "(ID.4 to ID.0)");
    case 15: return CANRX_TRANSLATABLE("ErrorFrame", "(ID.12 to ID.5)");
    case 17: return CANRX_TRANSLATABLE("ErrorFrame", "(active error flag)");
    case 18: return CANRX_TRANSLATABLE("ErrorFrame", "(intermission)");
    case 19: return CANRX_TRANSLATABLE("ErrorFrame", "(tolerate dominant bits)");
    case 21: return CANRX_TRANSLATABLE("ErrorFrame", "(passive error flag)");
    case 23: return CANRX_TRANSLATABLE("ErrorFrame", "(error delimiter)");
    case 24: return CANRX_TRANSLATABLE("ErrorFrame", "(CRC delimiter)");
    case 25: return CANRX_TRANSLATABLE("ErrorFrame", "(acknowledge slot)");
    case 26: return CANRX_TRANSLATABLE("ErrorFrame", "(end of frame)");
    case 27: return CANRX_TRANSLATABLE("ErrorFrame", "(acknowledge delimiter)");
    case 28: return CANRX_TRANSLATABLE("ErrorFrame", "(overload flag)");
    default: return "";
    }
}

} // namespace

std::string ErrorFrameText(uint8_t errorCode)
{
    // part translates one English piece in the ErrorFrame context. The 0xFF case below is taken
    // before any field is read; read as fields, it would be RX, other error and segment 31.
    const auto part = [](const char* english) { return Translated("ErrorFrame", english); };
    // Frames without a recorded code, such as those imported from trace files.
    if (errorCode == 0xFF)
        return part(CANRX_TRANSLATABLE("ErrorFrame", "frame error"));
    // Indexed by the top two bits, so errorCode >> 6 always lies in 0 to 3.
    static const char* const types[4] = {
        CANRX_TRANSLATABLE("ErrorFrame", "bit error"), CANRX_TRANSLATABLE("ErrorFrame", "form error"),
        CANRX_TRANSLATABLE("ErrorFrame", "stuff error"), CANRX_TRANSLATABLE("ErrorFrame", "other error")};
    // Bit 0x20 selects the direction. Example: 0x48 has it clear, giving "TX: ". Then 0x48 >> 6 =
    // 1 gives "form error" and 0x48 & 0x1F = 8 gives "(CRC sequence)", for "TX: form error (CRC
    // sequence)".
    std::string text = part((errorCode & 0x20) ? CANRX_TRANSLATABLE("ErrorFrame", "RX: ")
                                               : CANRX_TRANSLATABLE("ErrorFrame", "TX: "));
    text += part(types[errorCode >> 6]);
    text += ' ';
    if (const char* segment = SegmentText(errorCode & 0x1F); *segment)
        text += part(segment);
    return text;
}

} // namespace canrx
