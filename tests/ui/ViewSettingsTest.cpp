// The window's view switches: their defaults, and the keys they are kept under, which
// the settings of earlier versions already hold.

#include "platform/SettingsStore.h"
#include "ui/ViewSettings.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

constexpr const char* Section = "Options (test)";

TEST(ViewSettings, DefaultsWhenNothingIsStored)
{
    // An empty in-memory store: every read falls back to its default, so Display equals a default
    // DisplayOptions and MostRecent is true.
    MemorySettingsStore settings;
    const ViewSettings view(settings, Section);
    EXPECT_EQ(view.Display(), DisplayOptions());
    EXPECT_TRUE(view.MostRecent());
}

TEST(ViewSettings, ReadsTheKeysEarlierVersionsWroteAndWritesThemBack)
{
    MemorySettingsStore settings;
    struct Key {
        const char* name;
        int value;
    };
    // Values as earlier versions wrote them; the expected options below show how they read: a mode
    // of 1 is Overwrite, a raw-data value of 2 is DecodedOnly, and a ScrollEnd of 0 makes
    // MostRecent false.
    const Key stored[] = {
        {"DUVUvarizoZeViewModeCAN", 1},
        {"DUVUvarizoZeTimeStampRelativ", 1},
        {"DUVUvarizoZeScrollEnd", 0},
        {"DUVUvarizoZeCANIDHex", 0},
        {"DUVUvarizoZeDataHex", 0},
        {"DUVUvarizoZeFilterInvertFilter", 1},
        {"DUVUvarizoZeFilterEnableColumnMessageName", 0},
        {"DUVUvarizoZeFilterEnableColumnData", 1},
        {"DUVUvarizoZeColumnSortInfoOverwriteColNo", 2},
        {"DUVUvarizoZeColumnSortInfoOverwriteAscending", 0},
        {"DUVUvarizoZeCANdbShowDecodedData", 1},
        {"DUVUvarizoZeCANdbShowRawData", 2},
        {"DUVUvarizoZeCANdbShowUndefinedData", 0},
    };
    for (const Key& key : stored)
        settings.SetInt(Section, key.name, key.value);
    settings.SetString(Section, "DUVUvarizoZeFilterText", "Speed");

    DisplayOptions expected;
    expected.mode = ViewMode::Overwrite;
    expected.relativeTime = true;
    expected.identifierHex = false;
    expected.dataHex = false;
    expected.filter = {"Speed", true, false, true};
    expected.sortColumn = 2;
    expected.sortAscending = false;
    expected.decoding = {true, ShowRawMode::DecodedOnly, false};
    {
        // The view writes its settings back when it is destroyed at the end of this block; the
        // checks after it read the store, not the view.
        ViewSettings view(settings, Section);
        EXPECT_EQ(view.Display(), expected);
        EXPECT_FALSE(view.MostRecent());
        view.Display().filter.text = "Brake";
        view.SetMostRecent(true);
    }
    EXPECT_EQ(settings.GetString(Section, "DUVUvarizoZeFilterText", ""), "Brake");
    EXPECT_EQ(settings.GetInt(Section, "DUVUvarizoZeScrollEnd", -1), 1);
    // Keys the view did not change are written back with the values they were read with; only
    // ScrollEnd, now 1, differs.
    for (const Key& key : stored) {
        if (std::string(key.name) != "DUVUvarizoZeScrollEnd") {
            EXPECT_EQ(settings.GetInt(Section, key.name, -1), key.value) << key.name;
        }
    }
}

} // namespace
} // namespace canrx
