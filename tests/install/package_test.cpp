// scripts/package: the Debian package of the built tree names the libraries the programs link,
// lintian finds no error in it, and unpacked into a root of its own its tolven-cli runs on the
// sample doll it carries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/doll_files.h"

namespace tolven {
namespace {

namespace fs = std::filesystem;

TEST(Package, BuildsUnpacksAndRuns) {
    test::ScratchDir out, root;
    int status = -1;
    const std::string log =
        test::run_capture(std::string("'") + TOLVEN_SOURCE_DIR + "/scripts/package' --from '" +
                              TOLVEN_BUILD_DIR + "' '" + out.path + "' 2>&1",
                          &status);
    ASSERT_EQ(status, 0) << log;
    std::string deb;
    for (const auto& e : fs::directory_iterator(out.path))
        if (e.path().extension() == ".deb") deb = e.path().string();
    ASSERT_FALSE(deb.empty()) << log;
    EXPECT_EQ(fs::path(deb).filename().string().rfind("tolven_" TOLVEN_TEST_VERSION "-1_", 0), 0u);
    EXPECT_EQ(log, deb + "\n");

    const std::string depends = test::run_capture("dpkg-deb -f '" + deb + "' Depends", &status);
    ASSERT_EQ(status, 0);
    for (const char* p :
         {"libc6 (>=", "libjpeg62-turbo", "libpng16-16", "libqt6widgets6", "libstdc++6",
          "libsdl2-mixer"}) // the last through the sound player module
        EXPECT_NE(depends.find(p), std::string::npos) << p << " in " << depends;
    // Only what the programs name themselves, not the libraries those bring along.
    EXPECT_EQ(depends.find("libxcb1"), std::string::npos) << depends;

    // Debian's own checker: no error (its warnings are reasoned in the packaging notes).
    const std::string lint = test::run_capture("lintian --no-cfg '" + deb + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << lint;
    std::istringstream lines(lint);
    for (std::string line; std::getline(lines, line);) EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
    EXPECT_EQ(lint.find("command not found"), std::string::npos) << "scripts/deps installs lintian";
    // The package's root folder and the folders in it can be read by everyone.
    const std::string listing = test::run_capture("dpkg-deb -c '" + deb + "'", &status);
    EXPECT_EQ(listing.rfind("drwxr-xr-x root/root", 0), 0u) << listing.substr(0, 200);

    ASSERT_EQ(test::run_capture("dpkg -x '" + deb + "' '" + root.path + "' 2>&1", &status), "");
    ASSERT_EQ(status, 0);
    const std::string usr = root.path + "/usr";
    for (const char* f : {"bin/tolven", "share/applications/tolven.desktop",
                          "share/tolven/help/en/index.html", "share/man/man1/tolven-cli.1.gz",
                          "share/doc/tolven/copyright", "share/doc/tolven/changelog.Debian.gz"})
        EXPECT_TRUE(fs::exists(usr + "/" + f)) << f;
    std::ifstream copyright(usr + "/share/doc/tolven/copyright");
    std::stringstream text;
    text << copyright.rdbuf();
    EXPECT_NE(text.str().find("Copyright: 2026 The TOLVEN developers\nLicense: Expat\n"),
              std::string::npos)
        << text.str();
    const std::string cli = "'" + usr + "/bin/tolven-cli' ";
    const std::string sample = "'" + usr + "/share/tolven/sample/sample.cnf'";
    EXPECT_EQ(test::run_capture(cli + "check " + sample + " 2>&1", &status), "");
    EXPECT_EQ(status, 0);
    test::run_capture(cli + "thumbnail " + sample + " '" + root.path + "/t.png' 2>&1", &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::exists(root.path + "/t.png"));
}

} // namespace
} // namespace tolven
