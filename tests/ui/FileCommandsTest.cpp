#include "ui/FileCommands.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

TEST(FileCommands, ExportsProposeTheDocumentsNameWithTheirExtension)
{
    struct Case {
        std::string documentPath;
        std::string title;
        const char* extension;
        QString expected;
    };
    const Case cases[] = {
        {"/home/u/runs/brake test.cmr", "brake test.cmr", ".csv", "/home/u/runs/brake test.csv"},
        {"/home/u/runs/v1.2.final.cmr", "v1.2.final.cmr", ".csv", "/home/u/runs/v1.2.final.csv"},
        {"/home/u/runs/noextension", "noextension", ".csv", "/home/u/runs/noextension.csv"},
        {"", "CMR", ".csv", "CMR.csv"},
        {"/home/u/runs/v1.2.final.cmr", "v1.2.final.cmr", ".log", "/home/u/runs/v1.2.final.log"},
        {"", "CMR", ".log", "CMR.log"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProposedExportPath(c.documentPath, c.title, c.extension), c.expected) << c.documentPath;
}

} // namespace
} // namespace canrx
