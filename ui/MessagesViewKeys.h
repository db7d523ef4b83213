#pragma once
// The settings keys of the Messages view, apart from the view so that a benchmark can
// prepare a window's profile without linking the window.

namespace canrx::MessagesViewKey {

// 1 while the view is open.
inline constexpr const char* Shown = "CanrxMessagesViewShown";
// The address pairs the user declared, as the view's field reads them ("7E0:7E8 6F1:6F2x").
inline constexpr const char* DeclaredPairs = "CanrxMessagesDeclaredPairs";

} // namespace canrx::MessagesViewKey
