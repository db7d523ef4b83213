#pragma once
// What the window's title bar and its message boxes say: the document (marked while
// modified), the station the window serves and the application, so that a user with
// several windows tells them, and their messages, apart.

#include <QString>

#include <string>

namespace canrx {

struct StationRecord;

// The station's name as titles show it; empty for a window that serves no device (no
// main application started it).
std::string TitleStationName(const StationRecord& station);

// "document[*] - station - application", the station left out when it is empty or is
// the document's name already (a recording without a file). "[*]" is where the window
// shows its modified mark.
QString WindowTitle(const std::string& document, const std::string& station, const QString& application);

// "station - application", or the application alone.
QString MessageCaption(const std::string& station, const QString& application);

} // namespace canrx
