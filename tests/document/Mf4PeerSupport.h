#pragma once
// The MF4 peer asammdf for the tests that check files with it: built once into the build
// tree from the team's shared peers; where those are absent the tests are skipped and
// say so.

#include "tests/document/DocumentTestSupport.h"
#include "tests/platform/CommandRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace canrx::test {

inline const std::filesystem::path Peers = CANRX_PEERS_DIR;
inline const std::filesystem::path Asammdf = CANRX_ASAMMDF_DIR;

class Mf4Peer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!std::filesystem::exists(Peers / "install-asammdf")) {
            s_missing = "the MF4 peer asammdf is missing: " + Peers.string() + " is absent";
            return;
        }
        // The test cases run as processes of their own, side by side: the first builds the
        // peer while the others wait on the lock, and only a finished build counts, never a
        // copy that is still missing its compiled extension.
        const std::filesystem::path ready = Asammdf / "ready";
        const std::string build = "test -f '" + ready.string() + "' || { '" + (Peers / "install-asammdf").string()
                                  + "' '" + Asammdf.string() + "' && touch '" + ready.string() + "'; }";
        std::filesystem::create_directories(Asammdf);
        const CommandRun run = RunCommand("flock '" + (Asammdf / "lock").string() + "' sh -c \"" + build + "\" 2>&1");
        if (run.status != 0)
            s_missing = "the MF4 peer asammdf could not be built: " + run.output;
    }

    void SetUp() override
    {
        if (!s_missing.empty())
            GTEST_SKIP() << s_missing;
    }

    // Runs a peer script with the arguments and, last, a file for its results: what the
    // library's imports print (notes on description formats it cannot read, which depend
    // on the Python packages installed) never mixes with them. `printed` holds everything
    // the script printed, for the failure message.
    struct PeerRun {
        int status = -1;
        std::string results;
        std::string printed;
    };
    static PeerRun Python(const std::string& script, const std::string& arguments)
    {
        const TemporaryFolder folder;
        const std::filesystem::path results = folder.Path() / "results.txt";
        const CommandRun run = RunCommand("PYTHONPATH=" + Asammdf.string() + " /usr/bin/python3 -c '" + script + "' "
                                          + arguments + " " + results.string() + " 2>&1");
        const std::vector<uint8_t> bytes = std::filesystem::exists(results) ? test::FileBytes(results) : std::vector<uint8_t>();
        return {run.status, std::string(bytes.begin(), bytes.end()), run.output};
    }

    static inline std::string s_missing;
};

} // namespace canrx::test
