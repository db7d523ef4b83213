/*
 * Runs the same write-then-read checks on the in-memory store and on the QSettings file store. It
 * then reopens the file to show that the values persist. It also shows that GetBinary and GetInt
 * refuse a value that was stored as a string.
 */
#include "platform/QtPlatform.h"
#include "platform/SettingsStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace canrx {
namespace {

// Missing keys give back the passed default, or an empty optional for binary. The written values
// cover a large and a negative int and a path with non-ASCII letters. They also cover a block
// holding zero and high bytes, and an empty block that must read back as empty rather than absent.
void RoundTrip(SettingsStore& settings)
{
    const std::string section = "Options (Bench_v1.0.0)";
    EXPECT_EQ(settings.GetInt(section, "Missing", -3), -3);
    EXPECT_EQ(settings.GetString(section, "Missing", "def"), "def");
    EXPECT_FALSE(settings.GetBinary(section, "Missing"));

    settings.SetInt(section, "DUVUvarizoZeScrollEnd", 1000000);
    settings.SetInt(section, "Negative", -1);
    settings.SetString(section, "TessalyFilesDir", "/home/u/Symbole äöü/");
    const std::vector<uint8_t> block = {0, 1, 0xFF, 0x7F, 0, 0x80};
    settings.SetBinary(section, "Layout", block);
    settings.SetBinary(section, "Empty", {});

    EXPECT_EQ(settings.GetInt(section, "DUVUvarizoZeScrollEnd", 0), 1000000);
    EXPECT_EQ(settings.GetInt(section, "Negative", 0), -1);
    EXPECT_EQ(settings.GetString(section, "TessalyFilesDir", ""), "/home/u/Symbole äöü/");
    EXPECT_EQ(settings.GetBinary(section, "Layout"), block);
    EXPECT_EQ(settings.GetBinary(section, "Empty"), std::vector<uint8_t>{});
    EXPECT_EQ(settings.GetInt("Options (other)", "DUVUvarizoZeScrollEnd", 7), 7) << "sections are separate";
}

TEST(SettingsStore, MemoryRoundTrip)
{
    MemorySettingsStore settings;
    RoundTrip(settings);
}

TEST(SettingsStore, QSettingsFileRoundTripSurvivesReopening)
{
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/settings.ini").toStdString();
    {
        auto settings = QSettingsStore::ForFile(path);
        RoundTrip(*settings);
    }
    auto reopened = QSettingsStore::ForFile(path);
    const std::string section = "Options (Bench_v1.0.0)";
    EXPECT_EQ(reopened->GetInt(section, "DUVUvarizoZeScrollEnd", 0), 1000000);
    EXPECT_EQ(reopened->GetString(section, "TessalyFilesDir", ""), "/home/u/Symbole äöü/");
    EXPECT_EQ(reopened->GetBinary(section, "Layout"), (std::vector<uint8_t>{0, 1, 0xFF, 0x7F, 0, 0x80}));
    EXPECT_FALSE(reopened->GetBinary(section, "TessalyFilesDir")) << "a string is not a binary block";
    EXPECT_EQ(reopened->GetInt(section, "TessalyFilesDir", 5), 5) << "a text is not a number";
}

} // namespace
} // namespace canrx
