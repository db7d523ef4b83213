/*
 * Locates the program's data folder and translation catalogues, switches the running application's
 * language, reads the start-up keys from a settings section, and checks the debug-mode marker.
 * SpeakLanguage builds on LoadGermanCatalogue, which uses the two-folder search of LoadCatalogue.
 */
#include "ProgramFolders.h"

#include "Profile.h"
#include "app/InstallLayout.h"

#include "platform/QtPlatform.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>

#include <cstring>
#include <fstream>
#include <system_error>

namespace canrx {

std::filesystem::path ProgramDataFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const std::filesystem::path folder =
        std::filesystem::path(base.toStdString()) / DataFolderCompany / std::string(DefaultApplicationName);
    std::error_code error;
    // A creation failure is swallowed through the error code, and the path is returned anyway, so
    // the folder may still be missing.
    std::filesystem::create_directories(folder, error);
    return folder;
}

bool LoadCatalogue(QTranslator& translator, const std::string& name, const std::filesystem::path& programFolder)
{
    // The folder beside the program is tried first, so a build tree's catalogue wins over an
    // installed one. The first successful load ends the search.
    for (const std::filesystem::path& folder :
         {programFolder / "translations", programFolder / DataFolderFromPrograms / "translations"})
        if (translator.load(QString::fromStdString(name), QString::fromStdString(folder.string())))
            return true;
    return false;
}

bool LoadGermanCatalogue(QTranslator& translator)
{
    return LoadCatalogue(translator, "canrx_de", QCoreApplication::applicationDirPath().toStdString());
}

unsigned DesktopLanguage()
{
    return QLocale::system().language() == QLocale::German ? LanguageGerman : LanguageEnglish;
}

bool SpeakLanguage(unsigned language, LanguageCatalogues& catalogues)
{
    // This runs before the English return, so it happens for either language.
    InstallQtTextCatalogue();
    if (language != LanguageGerman)
        return true;
    // A missing toolkit catalogue is not reported; only the program's catalogue decides the
    // result.
    if (catalogues.toolkit.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&catalogues.toolkit);
    // Short-circuiting means the program catalogue is installed only after it has loaded.
    return LoadGermanCatalogue(catalogues.program) && QCoreApplication::installTranslator(&catalogues.program);
}

StartupKeys ReadStartupKeys(const SettingsStore& settings, const std::string& section,
                            const std::filesystem::path& dataFolder)
{
    StartupKeys keys;
    // Any nonzero stored value counts as on.
    keys.openRecentFile = settings.GetInt(section, KeyOpenRecentFile, 0) != 0;
    // Appending an empty component gives the default a trailing separator.
    keys.symbolFilesDir = settings.GetString(section, KeySymbolFilesDir, (dataFolder / "").string());
    return keys;
}

bool IsDebugModeOn(const std::filesystem::path& directory)
{
    std::ifstream file(directory / DebugMarkerFile, std::ios::binary);
    if (!file)
        return false;
    char buffer[64] = {};
    file.read(buffer, sizeof buffer);
    const std::size_t codeLength = std::strlen(DebugModeCode);
    // At most 64 bytes are read, and only the code's prefix is compared. A shorter file fails, and
    // any text after the code is ignored.
    return static_cast<std::size_t>(file.gcount()) >= codeLength && std::memcmp(buffer, DebugModeCode, codeLength) == 0;
}

} // namespace canrx
