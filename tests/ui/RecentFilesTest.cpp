// The recent-file list: newest first, each file once, four at the most, under the keys
// start-up and earlier versions read.

#include "platform/SettingsStore.h"
#include "ui/RecentFiles.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

// Each case starts from an empty in-memory store, adds its paths in order and expects the listed
// order: adding a, b, c, d, e keeps e, d, c, b, because a fifth entry pushes the oldest, a, off
// the list.
TEST(RecentFiles, NewestFirstOnceAndFourAtTheMost)
{
    struct Case {
        const char* name;
        std::vector<std::string> added;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        {"empty", {}, {}},
        {"newest first", {"a", "b"}, {"b", "a"}},
        {"again moves to the front", {"a", "b", "a"}, {"a", "b"}},
        {"four at the most", {"a", "b", "c", "d", "e"}, {"e", "d", "c", "b"}},
    };
    for (const Case& c : cases) {
        MemorySettingsStore settings;
        RecentFiles recent(settings, "Options (test)");
        for (const std::string& path : c.added)
            recent.Add(path);
        EXPECT_EQ(recent.Files(), c.listed) << c.name;
        // A second RecentFiles on the same store must read back the same list, so Add has to write
        // each change through to the settings.
        EXPECT_EQ(RecentFiles(settings, "Options (test)").Files(), c.listed) << c.name << ": kept in the settings";
    }
}

TEST(RecentFiles, TheNewestIsWhereStartUpLooks)
{
    MemorySettingsStore settings;
    // Only RecentFile1 is seeded, as if by a store that existed before; the constructor must read
    // it in.
    settings.SetString("Options (test)", "RecentFile1", "/old/one.cmr");
    RecentFiles recent(settings, "Options (test)");
    EXPECT_EQ(recent.Files(), std::vector<std::string>{"/old/one.cmr"}) << "written by an earlier version";
    recent.Add("/new/two.cmr");
    // After Add, the newest path is under RecentFile1 and the older one has moved down to
    // RecentFile2.
    EXPECT_EQ(settings.GetString("Options (test)", "RecentFile1", ""), "/new/two.cmr");
    EXPECT_EQ(settings.GetString("Options (test)", "RecentFile2", ""), "/old/one.cmr");
}

} // namespace
} // namespace canrx
