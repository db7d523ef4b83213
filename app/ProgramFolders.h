#pragma once
// Where the program keeps its own files and which start-up settings it reads: the data
// folder, the symbol folder, reopening the last document, and the debug-mode marker.

#include "platform/SettingsStore.h"

#include <QTranslator>

#include <filesystem>
#include <string>


namespace canrx {

inline constexpr const char* KeyOpenRecentFile = "RxOpenRecentFile";
inline constexpr const char* KeySymbolFilesDir = "TessalyFilesDir";
inline constexpr const char* DataFolderCompany = "TESKA Varnholt GmbH";
inline constexpr const char* DebugMarkerFile = "TESKAmode.ini";
inline constexpr const char* DebugModeCode = "5C0E2A94-7B31-4d8e-B71D-4c3e90A6F2D8";

// The user's data location, then "TESKA Varnholt GmbH" and the application title;
// both levels are created when missing. Ends without a separator.
std::filesystem::path ProgramDataFolder();

struct StartupKeys {
    bool openRecentFile = false;
    std::string symbolFilesDir;  // ends with "/"
};

// Reads "RxOpenRecentFile" (default 0) and "TessalyFilesDir" (default: the data folder
// followed by "/").
StartupKeys ReadStartupKeys(const SettingsStore& settings, const std::string& section,
                            const std::filesystem::path& dataFolder);

// Loads the catalogue NAME.qm from beside the program ("translations" in the build tree)
// or, once installed, from the data folder ("../share/canrx/translations").
bool LoadCatalogue(QTranslator& translator, const std::string& name, const std::filesystem::path& programFolder);

// The program's German catalogue, canrx_de, from beside the running program; false when
// it cannot be loaded.
bool LoadGermanCatalogue(QTranslator& translator);

// The desktop's language as far as the programs speak it: LanguageGerman when the
// system locale is German, LanguageEnglish otherwise.
unsigned DesktopLanguage();

// The catalogues a program speaks German with: its own, and the toolkit's for the
// standard buttons and dialogs (Yes, No, OK, Cancel, the file dialog). Each removes itself
// from the application when it ends.
struct LanguageCatalogues {
    QTranslator program;
    QTranslator toolkit;
};

// Speaks `language` (LanguageGerman or LanguageEnglish) from here on in the running Qt
// application: for German loads and installs the program's catalogue from beside the
// program and the toolkit's from Qt's translations, and in any case lets the core's texts
// follow the installed catalogues. False when German was asked for and the program's
// catalogue is missing; English stands then. Without the toolkit's catalogue only the
// standard buttons stay English.
bool SpeakLanguage(unsigned language, LanguageCatalogues& catalogues);

// On when the marker file in the given folder starts with the 36-character mode code.
bool IsDebugModeOn(const std::filesystem::path& directory);

} // namespace canrx
