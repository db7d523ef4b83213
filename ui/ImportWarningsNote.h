#pragma once
// How the window tells what an import left out (damaged records, telegrams beyond the
// limit): a line in the status bar and a note beside the window that does not stop the
// user, with the full list behind its details button. An import that left something out
// still succeeded; it is never presented as an error.

#include <QString>

#include <string>
#include <vector>

class QWidget;

namespace canrx {

// `window` is the main window (its status bar shows the line) or any widget in it; the
// note is a child of it named "importWarnings", replaced by the next import's.
void ShowImportWarnings(QWidget& window, const QString& fileName, const std::vector<std::string>& warnings);

} // namespace canrx
