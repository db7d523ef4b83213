/*
 * Formats a figure the way its signal's decoded rows write it: with a source, through
 * AppendSignalFigure and the symbol file's decimal separator; otherwise as "NaN", or with up to
 * ten significant digits in the user's locale.
 */
#include "SignalFigures.h"

#include "symbols/SignalText.h"
#include "symbols/SymbolDatabase.h"

#include <QLocale>

#include <cmath>

namespace canrx {

QString SignalFigureText(double value, const std::optional<SignalSource>& source)
{
    if (source) {
        std::string text;
        AppendSignalFigure(text, value, *source->signal, source->database->Locale().DecimalSeparator());
        return QString::fromStdString(text);
    }
    if (std::isnan(value))
        return QStringLiteral("NaN");
    // Without thousands separators, as the list writes its numbers.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // 'g' with 10 digits: 77.5 reads "77.5" and 1234567.891 reads "1234567.891".
    return locale.toString(value, 'g', 10);
}

} // namespace canrx
