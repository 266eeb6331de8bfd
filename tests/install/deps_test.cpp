// scripts/deps on a machine where a package is missing and the user can neither install it nor
// become root: one clear message with the packages and the command, and status 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "support/doll_files.h"

namespace tolven {
namespace {

namespace fs = std::filesystem;

TEST(Deps, WithoutRootOrSudoNamesThePackagesAndTheCommand) {
    test::ScratchDir bin;
    // A PATH holding only what the script needs: no sudo, a user who is not root, and a
    // package database that knows no package.
    bin.write("id", std::string("#!/bin/sh\necho 1000\n"));
    bin.write("dpkg-query", std::string("#!/bin/sh\nexit 1\n"));
    fs::permissions(bin.path + "/id", fs::perms::owner_all);
    fs::permissions(bin.path + "/dpkg-query", fs::perms::owner_all);
    for (const char* tool : {"bash", "grep", "wc", "cat", "dirname", "mkdir", "tail"})
        fs::create_symlink(fs::path("/usr/bin") / tool, fs::path(bin.path) / tool);
    int status = -1;
    const std::string out = test::run_capture("env -i PATH='" + bin.path + "' /usr/bin/bash '" +
                                                  TOLVEN_SOURCE_DIR + "/scripts/deps' 2>&1",
                                              &status);
    EXPECT_EQ(status, 2) << out;
    EXPECT_NE(out.find("You are not root and sudo is missing"), std::string::npos) << out;
    for (const char* p : {"man-db", "lintian", "libzip-dev", "qt6-translations-l10n", "zip"})
        EXPECT_TRUE(std::regex_search(out, std::regex(std::string(" ") + p + "[ '\n]")))
            << p << " in " << out;
    EXPECT_NE(out.find("su -c 'apt-get update && apt-get install --no-install-recommends "),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("command not found"), std::string::npos) << out;
}

} // namespace
} // namespace tolven
