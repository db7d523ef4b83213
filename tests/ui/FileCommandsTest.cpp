/*
 * Checks ProposedExportPath against a table: with a proposed path, only its last extension gives
 * way to the given one (v1.2.final.cmr becomes v1.2.final.csv) or the extension is appended when
 * there is none, and the title plays no part (drive.log under drive.cmr gives drive.csv); with an
 * empty path the title takes the extension, with no folder.
 */
#include "ui/FileCommands.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

TEST(FileCommands, ExportsProposeTheDocumentsNameWithTheirExtension)
{
    struct Case {
        std::string proposedPath;
        std::string title;
        const char* extension;
        QString expected;
    };
    const Case cases[] = {
        {"/home/u/runs/brake test.cmr", "brake test.cmr", ".csv", "/home/u/runs/brake test.csv"},
        {"/home/u/runs/v1.2.final.cmr", "v1.2.final.cmr", ".csv", "/home/u/runs/v1.2.final.csv"},
        {"/home/u/runs/noextension", "noextension", ".csv", "/home/u/runs/noextension.csv"},
        {"", "Untitled", ".csv", "Untitled.csv"},
        {"/home/u/logs/drive.cmr", "drive.log", ".csv", "/home/u/logs/drive.csv"},  // an imported log's name
        {"/home/u/runs/v1.2.final.cmr", "v1.2.final.cmr", ".log", "/home/u/runs/v1.2.final.log"},
        {"", "Untitled", ".log", "Untitled.log"},
    };
    // The proposed path is streamed with each failure so the failing case can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(ProposedExportPath(c.proposedPath, c.title, c.extension), c.expected) << c.proposedPath;
}

} // namespace
} // namespace canrx
