/*
 * Maps each numbered id to its English text and translates it when asked. Each text is marked with
 * QT_TRANSLATE_NOOP under the context "StringTable", which leaves the string unchanged but lets
 * Qt's translation tools collect it. LoadString then looks the id up and passes the English text
 * to QCoreApplication::translate under that same context, so whichever catalogue is installed
 * supplies the wording at the moment of the call.
 */
#include "StringTable.h"

#include <QCoreApplication>

#include <map>

namespace canrx {

namespace {

// The function-local static is built on the first call only. Later lookups reuse the map, and the
// map holds pointers to the string literals rather than copies.
const std::map<int, const char*>& EnglishTexts()
{
    // The English text, newlines included, is the key a catalogue's translation is found by.
    // Changing any character of an entry leaves that entry in English until the catalogue is
    // updated, and so does a context that differs from the one LoadString passes.
    static const std::map<int, const char*> texts = {
        {IDS_EXPORT_CSV_FAILED, QT_TRANSLATE_NOOP("StringTable",
                                                  "An error has occurred while exporting the telegrams as a CSV file. "
                                                  "It may be that the file is being\nused by another application.")},
        {IDS_IMPORT_XML_FAILED,
         QT_TRANSLATE_NOOP("StringTable", "An error has occurred while importing the telegrams from a XML file.")},
        {IDS_IMPORT_TRACE_FAILED,
         QT_TRANSLATE_NOOP("StringTable", "An error has occurred while importing the telegrams from a trace file.")},
        {IDS_EARLIER_VERSION,
         QT_TRANSLATE_NOOP("StringTable", "The current document was created using an earlier\nprogram version. If you "
                                          "save this document now,\nit can only be opened using the current program "
                                          "version.\n\nDo you want to save this document now?")},
        {IDS_CMR_FILTER, QT_TRANSLATE_NOOP("StringTable", "CMR Files (*.cmr)")},
        {IDS_CSV_FILTER, QT_TRANSLATE_NOOP("StringTable", "CSV files (*.csv)")},
        {IDS_STANDARD, QT_TRANSLATE_NOOP("StringTable", "standard")},
        {IDS_EXTENDED, QT_TRANSLATE_NOOP("StringTable", "extended")},
        {IDS_LOADING_FILE, QT_TRANSLATE_NOOP("StringTable", "Loading file, please wait...")},
        {IDS_NO_CONNECTION, QT_TRANSLATE_NOOP("StringTable", "No connection could be made to the main application. "
                                                             "Please check if it is running.")},
        {IDS_SYMBOL_READ_FAILED, QT_TRANSLATE_NOOP("StringTable", "An error occurred while reading the symbol file.")},
        {IDS_NEW_SYMBOL_FILE, QT_TRANSLATE_NOOP("StringTable", "New symbol file")},
        {IDS_NEW_SYMBOL_FILE_PROMPT,
         QT_TRANSLATE_NOOP("StringTable", "A new symbol file will be created. Please enter a name for it.")},
        {IDS_FILE_NAME, QT_TRANSLATE_NOOP("StringTable", "File name:")},
        {IDS_NEW_SYMBOL_FILE_NAME, QT_TRANSLATE_NOOP("StringTable", "NewSymbolFile")},
        {IDS_WRONG_VERSION, QT_TRANSLATE_NOOP("StringTable", "This version of the %s doesn't correspond with the "
                                                             "version of the main window.")},
        {IDS_REMOVE_SYMBOL_FILE, QT_TRANSLATE_NOOP("StringTable", "The entire symbol file will be removed. Continue?")},
        {IDS_SYMX_FILTER, QT_TRANSLATE_NOOP("StringTable", "CAN Symbol Editor Files (*.symx)")},
        {IDS_XML_FILTER, QT_TRANSLATE_NOOP("StringTable", "XML Files (*.xml)")},
        {IDS_TRACE_FILTER, QT_TRANSLATE_NOOP("StringTable", "Trace Files (*.trc)")},
        {IDS_CONNECTION_LOST, QT_TRANSLATE_NOOP("StringTable", "The connection to the main application was lost.")},
        {IDS_RECOVER_JOURNAL,
         QT_TRANSLATE_NOOP("StringTable", "A receive window ended without saving %1 telegrams from %2 to %3.\n\n"
                                          "Open them?")},
        {IDS_JOURNAL_FILTER, QT_TRANSLATE_NOOP("StringTable", "Receive Journals (*.rxj)")},
        {IDS_ALL_FILES_FILTER, QT_TRANSLATE_NOOP("StringTable", "All Files (*)")},
        {IDS_IMPORT_CANDUMP_FAILED,
         QT_TRANSLATE_NOOP("StringTable", "An error has occurred while importing the telegrams from a candump log.")},
        {IDS_EXPORT_CANDUMP_FAILED,
         QT_TRANSLATE_NOOP("StringTable", "An error has occurred while exporting the telegrams as a candump log. "
                                          "It may be that the file is being\nused by another application.")},
        {IDS_CANDUMP_FILTER, QT_TRANSLATE_NOOP("StringTable", "candump Logs (*.log)")},
        {IDS_SUPPORTED_FILTER, QT_TRANSLATE_NOOP("StringTable", "All supported files (%1)")},
    };
    return texts;
}

} // namespace

// An id missing from the map, such as 199, gives an empty QString. A known id gives the installed
// translation, or the English text itself when no catalogue translates it.
QString LoadString(int id)
{
    const auto& texts = EnglishTexts();
    const auto it = texts.find(id);
    if (it == texts.end())
        return {};
    return QCoreApplication::translate("StringTable", it->second);
}

} // namespace canrx
