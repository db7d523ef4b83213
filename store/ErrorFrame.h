#pragma once
// Text of a CAN error frame's error code capture byte (SJA1000 layout): direction,
// error type and the part of the frame in which the error occurred.

#include <cstdint>
#include <functional>
#include <string>

namespace canrx {

// Turns one English part of the text into the user's language; the parts are marked for
// the translation tools under the context "ErrorFrame".
using ErrorTextTranslation = std::function<std::string(const char* english)>;

// The text in English, or with each part translated when a translation is given.
std::string ErrorFrameText(uint8_t errorCode, const ErrorTextTranslation& translate = {});

} // namespace canrx
