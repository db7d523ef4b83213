#pragma once
// How the window tells what an import left out (damaged records, telegrams beyond the
// limit): a line in the status bar's message pane and a note beside the window that does
// not stop the user, with the full list behind its details button. An import that left something out
// still succeeded; it is never presented as an error.

#include <QString>

#include <string>
#include <vector>

class QWidget;

namespace canrx {

// `window` is the main window or any widget in it; the note is a child of it named
// "importWarnings", replaced by the next import's. `keptNote` is the warning among them
// that says which part the telegram limit kept (empty: the limit did not apply): when it
// is the only one, nothing was damaged, and the note does not say so.
void ShowImportWarnings(QWidget& window, const QString& fileName, const std::vector<std::string>& warnings,
                        const std::string& keptNote);
// The status bar's line for the same import; empty without warnings.
QString ImportWarningsLine(const QString& fileName, const std::vector<std::string>& warnings, const std::string& keptNote);

} // namespace canrx
