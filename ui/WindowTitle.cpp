/*
 * Builds the captions of the window and its message boxes from the document, station and
 * application names, joined by " - ".
 */
#include "WindowTitle.h"

#include "app/Profile.h"
#include "link/StationRecord.h"

#include <QStringList>

namespace canrx {

std::string TitleStationName(const StationRecord& station)
{
    // Kind 0 gives an empty name, which both caption functions take as no station.
    return station.interfaceKind == 0 ? std::string() : StationDisplayName(station);
}

QString WindowTitle(const std::string& document, const std::string& station, const QString& application)
{
    QStringList parts{QString::fromStdString(document) + QStringLiteral("[*]")};
    // A document "trace" with station "trace" gives "trace[*] - application", because the station
    // part is left out when it repeats the document's name.
    if (!station.empty() && station != document)
        parts << QString::fromStdString(station);
    parts << application;
    return parts.join(QStringLiteral(" - "));
}

QString MessageCaption(const std::string& station, const QString& application)
{
    return station.empty() ? application : QString::fromStdString(station) + QStringLiteral(" - ") + application;
}

} // namespace canrx
