#pragma once
// The numbered texts a user sees in message boxes and dialogs. The English text is the
// translation source; the German catalogue ships beside it and "/LangId=" chooses.

#include <QString>

namespace canrx {

enum StringId : int {
    IDS_EXPORT_CSV_FAILED = 196,
    IDS_IMPORT_XML_FAILED = 197,
    IDS_IMPORT_TRACE_FAILED = 198,
    IDS_EARLIER_VERSION = 207,
    IDS_CMR_FILTER = 209,
    IDS_CSV_FILTER = 223,
    IDS_STANDARD = 224,
    IDS_EXTENDED = 225,
    IDS_LOADING_FILE = 226,
    IDS_NO_CONNECTION = 229,
    IDS_SYMBOL_READ_FAILED = 230,
    IDS_NEW_SYMBOL_FILE = 231,
    IDS_NEW_SYMBOL_FILE_PROMPT = 232,
    IDS_FILE_NAME = 233,
    IDS_NEW_SYMBOL_FILE_NAME = 234,
    IDS_WRONG_VERSION = 235,
    IDS_REMOVE_SYMBOL_FILE = 236,
    IDS_SYMX_FILTER = 408,
    IDS_XML_FILTER = 409,
    IDS_TRACE_FILTER = 410,
    // Texts of this program beyond the first version's table.
    IDS_CONNECTION_LOST = 1001,
    IDS_RECOVER_JOURNAL = 1002,
    IDS_JOURNAL_FILTER = 1003,
    IDS_ALL_FILES_FILTER = 1004,
    IDS_IMPORT_CANDUMP_FAILED = 1021,
    IDS_EXPORT_CANDUMP_FAILED = 1022,
    IDS_CANDUMP_FILTER = 1023,
    IDS_SUPPORTED_FILTER = 1041,
};

// The text in the current UI language; an unknown id gives an empty text.
QString LoadString(int id);

} // namespace canrx
