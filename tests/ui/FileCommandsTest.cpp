#include "ui/FileCommands.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

TEST(FileCommands, TheCsvExportProposesTheDocumentsNameWithTheCsvExtension)
{
    struct Case {
        std::string documentPath;
        std::string title;
        QString expected;
    };
    const Case cases[] = {
        {"/home/u/runs/brake test.cmr", "brake test.cmr", "/home/u/runs/brake test.csv"},
        {"/home/u/runs/v1.2.final.cmr", "v1.2.final.cmr", "/home/u/runs/v1.2.final.csv"},
        {"/home/u/runs/noextension", "noextension", "/home/u/runs/noextension.csv"},
        {"", "CMR", "CMR.csv"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProposedCsvPath(c.documentPath, c.title), c.expected) << c.documentPath;
}

} // namespace
} // namespace canrx
