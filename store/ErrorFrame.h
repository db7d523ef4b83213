#pragma once
// Text of a CAN error frame's error code capture byte (SJA1000 layout): direction,
// error type and the part of the frame in which the error occurred.

#include <cstdint>
#include <string>

namespace canrx {

// The text in the user's language, put together part by part (context "ErrorFrame").
std::string ErrorFrameText(uint8_t errorCode);

} // namespace canrx
