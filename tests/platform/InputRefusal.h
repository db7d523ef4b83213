#pragma once
// Inputs a reader must refuse, each with the words its message must hold after the
// file's name: what is not a regular file, a missing file, and whatever a test adds.

#include "platform/Result.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace canrx::test {

struct InputRefusal {
    std::filesystem::path path;
    std::string reason;
};

// A folder, /dev/zero and a missing file in `folder`.
inline std::vector<InputRefusal> NoFileInputs(const TemporaryFolder& folder)
{
    return {
        {folder.Path(), "it is a folder, not a file"},
        {"/dev/zero", "not a regular file"},
        {folder / "missing", "No such file or directory"},
    };
}

inline void ExpectRefused(const Result& result, const InputRefusal& refusal)
{
    EXPECT_FALSE(result) << refusal.path;
    EXPECT_NE(result.Message().find(refusal.path.string() + ": "), std::string::npos) << result.Message();
    EXPECT_NE(result.Message().find(refusal.reason), std::string::npos) << result.Message();
}

} // namespace canrx::test
