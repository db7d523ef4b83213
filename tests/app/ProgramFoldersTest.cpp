/*
 * Checks where the program keeps its data, which startup settings it reads and their defaults,
 * when a marker file switches debug mode on, and where a translation catalogue is found. Each test
 * works on scratch folders or an in-memory settings store, so the results depend only on the
 * functions under test.
 */
#include "app/ProgramFolders.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include <fstream>

namespace canrx {
namespace {

TEST(ProgramFolders, DataFolderIsCreatedUnderTheUsersDataLocation)
{
    // Test mode points the standard locations at a scratch area, so creating the data folder does
    // not touch the user's real data.
    QStandardPaths::setTestModeEnabled(true);
    const std::filesystem::path folder = ProgramDataFolder();
    // ProgramDataFolder creates the folder itself, two named levels below the generic data
    // location.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(folder.filename(), "Zivezazu Dozizuv IVU Dudovar");
    EXPECT_EQ(folder.parent_path().filename(), "TESKA Varnholt GmbH");
    EXPECT_EQ(folder.parent_path().parent_path(),
              std::filesystem::path(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString()));
}

TEST(ProgramFolders, StartupKeysAndDefaults)
{
    MemorySettingsStore settings;
    // With an empty store, opening the recent file is off and the symbol folder is the data folder
    // with a separator appended.
    const StartupKeys defaults = ReadStartupKeys(settings, "Options (X)", "/data/folder");
    EXPECT_FALSE(defaults.openRecentFile);
    EXPECT_EQ(defaults.symbolFilesDir, "/data/folder/");

    settings.SetInt("Options (X)", "RxOpenRecentFile", 1);
    // A stored folder is returned as stored, and a stored 1 switches opening the recent file on.
    settings.SetString("Options (X)", "TessalyFilesDir", "/symbols/");
    const StartupKeys stored = ReadStartupKeys(settings, "Options (X)", "/data/folder");
    EXPECT_TRUE(stored.openRecentFile);
    EXPECT_EQ(stored.symbolFilesDir, "/symbols/");
}

TEST(ProgramFolders, DebugMarker)
{
    QTemporaryDir dir;
    const std::filesystem::path path = dir.path().toStdString();
    EXPECT_FALSE(IsDebugModeOn(path)) << "no marker file";
    struct Case {
        std::string content;
        bool on;
    };
    // Only the exact marker text at the start of the file switches debug mode on, and text after a
    // line break is ignored. A lower-case copy, a copy missing its last character or an empty file
    // leaves it off.
    const Case cases[] = {
        {"5C0E2A94-7B31-4d8e-B71D-4c3e90A6F2D8", true},
        {"5C0E2A94-7B31-4d8e-B71D-4c3e90A6F2D8\r\nanything after", true},
        {"5c0e2a94-7b31-4d8e-b71d-4c3e90a6f2d8", false},
        {"5C0E2A94-7B31-4d8e-B71D-4c3e90A6F2D", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // Each case truncates and rewrites the same marker file, so no case sees an earlier case's
        // content.
        std::ofstream(path / "TESKAmode.ini", std::ios::binary) << c.content;
        EXPECT_EQ(IsDebugModeOn(path), c.on) << c.content;
    }
}

#ifdef CANRX_GERMAN_CATALOGUE
// The window finds its catalogue both where the build puts it and where the install
// rules put it, whatever the prefix.
TEST(ProgramFolders, CatalogueBesideTheProgramOrInItsInstalledDataFolder)
{
    QTemporaryDir dir;
    const std::filesystem::path root = dir.path().toStdString();
    struct Layout {
        const char* name;
        std::filesystem::path programFolder;
        std::filesystem::path catalogueFolder;
    };
    const Layout layouts[] = {
        {"build tree", root / "build/bin", root / "build/bin/translations"},
        {"installed", root / "prefix/bin", root / "prefix/share/canrx/translations"},
    };
    // The catalogue is copied either into translations below the program folder or into
    // share/canrx/translations beside the program folder's parent. LoadCatalogue must find it from
    // the program folder alone and load a non-empty translator.
    for (const Layout& layout : layouts) {
        std::filesystem::create_directories(layout.programFolder);
        std::filesystem::create_directories(layout.catalogueFolder);
        std::filesystem::copy_file(CANRX_GERMAN_CATALOGUE, layout.catalogueFolder / "canrx_de.qm");
        QTranslator translator;
        EXPECT_TRUE(LoadCatalogue(translator, "canrx_de", layout.programFolder)) << layout.name;
        EXPECT_FALSE(translator.isEmpty()) << layout.name;
    }

    // With no catalogue in either place, loading reports failure.
    std::filesystem::create_directories(root / "bare/bin");
    QTranslator translator;
    EXPECT_FALSE(LoadCatalogue(translator, "canrx_de", root / "bare/bin"));
}
#endif

} // namespace
} // namespace canrx
