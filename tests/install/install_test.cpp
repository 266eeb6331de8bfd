// The installed tree as a desktop sees it: every file in place under a DESTDIR, the launcher
// and the AppStream file valid, the file types known to the MIME database, the thumbnailer's
// command working on every real doll.
#include <gtest/gtest.h>

#include <QMimeDatabase>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/doll_files.h"
#include "support/picture_encoders.h"
#include "support/render_png.h"

namespace tolven {
namespace {

namespace fs = std::filesystem;

std::string shq(const std::string& s) {
    return "'" + s + "'";
}

// True when a program of that name is on the PATH.
bool have(const std::string& program) {
    int status = -1;
    test::run_capture("command -v " + program + " >/dev/null 2>&1", &status);
    return status == 0;
}

// The value of `key` in `group` of a desktop-entry style file, as written; empty when absent.
std::string entry_value(const std::string& file, const std::string& group, const std::string& key) {
    std::ifstream f(file);
    std::string line, in;
    while (std::getline(f, line)) {
        if (!line.empty() && line[0] == '[')
            in = line;
        else if (in == "[" + group + "]" && line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return {};
}

// The build installed with prefix /usr into a fresh DESTDIR.
class Installed : public ::testing::Test {
  protected:
    test::ScratchDir dest;
    std::string usr;
    void SetUp() override {
        usr = dest.path + "/usr";
        int status = -1;
        std::string out =
            test::run_capture("DESTDIR=" + shq(dest.path) + " " + shq(TOLVEN_CMAKE) +
                                  " --install " + shq(TOLVEN_BUILD_DIR) + " --prefix /usr 2>&1",
                              &status);
        ASSERT_EQ(status, 0) << out;
    }
    // Runs a command and expects it to succeed with no complaint on its output.
    void expect_clean(const std::string& command) {
        int status = -1;
        std::string out = test::run_capture(command + " 2>&1", &status);
        EXPECT_EQ(status, 0) << command << "\n" << out;
        EXPECT_EQ(out.find("warning"), std::string::npos) << command << "\n" << out;
    }
    std::string metainfo() const {
        for (const auto& e : fs::directory_iterator(usr + "/share/metainfo"))
            if (e.path().string().ends_with(".metainfo.xml")) return e.path().string();
        return {};
    }
};

TEST_F(Installed, EveryFileInPlace) {
    const char* files[] = {
        "bin/tolven",
        "bin/tolven-cli",
        "share/applications/tolven.desktop",
        "share/applications/tolven-picture.desktop",
        "share/mime/packages/tolven.xml",
        "share/thumbnailers/tolven.thumbnailer",
        "share/icons/hicolor/scalable/apps/tolven.svg",
        "share/icons/hicolor/16x16/apps/tolven.png",
        "share/icons/hicolor/32x32/apps/tolven.png",
        "share/icons/hicolor/48x48/apps/tolven.png",
        "share/icons/hicolor/128x128/apps/tolven.png",
        "share/icons/hicolor/256x256/apps/tolven.png",
        "share/man/man1/tolven.1",
        "share/man/man1/tolven-cli.1",
        "share/tolven/viewer.png",
        "share/tolven/sample/sample.cnf",
        "share/tolven/help/en/index.html",
        "share/tolven/help/ja/index.html",
        "share/tolven/help/en/editing.html",
        "share/tolven/help/ja/editing.html",
    };
    for (const char* f : files) EXPECT_TRUE(fs::is_regular_file(usr + "/" + f)) << f;
    EXPECT_FALSE(metainfo().empty());
    // Each PNG icon is of the size of its folder.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string s = std::to_string(size);
        test::PngImage img;
        ASSERT_TRUE(
            test::png_read(usr + "/share/icons/hicolor/" + s + "x" + s + "/apps/tolven.png", img))
            << size;
        EXPECT_EQ(img.width, size);
        EXPECT_EQ(img.height, size);
    }
    for (const char* prog : {"bin/tolven", "bin/tolven-cli"})
        EXPECT_TRUE((fs::status(usr + "/" + prog).permissions() & fs::perms::owner_exec) !=
                    fs::perms::none)
            << prog;
}

TEST_F(Installed, LauncherAndAppStreamValidate) {
    ASSERT_TRUE(have("desktop-file-validate")) << "scripts/deps installs desktop-file-utils";
    ASSERT_TRUE(have("appstreamcli")) << "scripts/deps installs appstream";
    for (const char* entry : {"tolven.desktop", "tolven-picture.desktop"})
        expect_clean("desktop-file-validate " + shq(usr + "/share/applications/" + entry));
    ASSERT_FALSE(metainfo().empty());
    expect_clean("appstreamcli validate --no-net " + shq(metainfo()));
    // The man pages format without a complaint.
    for (const char* page : {"tolven.1", "tolven-cli.1"}) {
        int status = -1;
        std::string out =
            test::run_capture("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l " +
                                  shq(usr + "/share/man/man1/" + page) + " 2>&1 >/dev/null",
                              &status);
        EXPECT_EQ(status, 0) << page;
        EXPECT_EQ(out, "") << page;
    }
}

TEST_F(Installed, TheMimeDatabaseKnowsTheDollFiles) {
    ASSERT_TRUE(have("update-mime-database")) << "scripts/deps installs shared-mime-info";
    int status = -1;
    std::string out =
        test::run_capture("update-mime-database " + shq(usr + "/share/mime") + " 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
    // The installed types first, the system's (LZH archives) after them; no user's own.
    test::ScratchDir home;
    setenv("XDG_DATA_HOME", home.path.c_str(), 1);
    setenv("XDG_DATA_DIRS", (usr + "/share:/usr/share").c_str(), 1);

    test::ScratchDir files;
    const test::Bytes cel = test::kiss_cel(8, 1, 1, 0, 0, {1});
    const test::Bytes palette = test::kiss_palette(24, 2, 1, test::Bytes(6, 9));
    struct Case {
        std::string path;
        const char* type;
    } cases[] = {
        {files.write("doll.cnf", std::string("%p.kcf\n#1 a.cel\n")), "application/x-kiss-cnf"},
        {files.write("a.cel", cel), "application/x-kiss-cel"},
        {files.write("A.CEL", test::old_cel(2, 1, {0x12})), "application/x-kiss-cel"},
        {files.write("p.kcf", palette), "application/x-kiss-palette"},
        // By content alone: the header of a cel, and of a palette file.
        {files.write("cel.bin", cel), "application/x-kiss-cel"},
        {files.write("palette.bin", palette), "application/x-kiss-palette"},
    };
    QMimeDatabase db;
    for (const Case& c : cases)
        EXPECT_EQ(db.mimeTypeForFile(QString::fromStdString(c.path)).name().toStdString(), c.type)
            << c.path;
    EXPECT_TRUE(db.mimeTypeForName("application/x-kiss-cnf").inherits("text/plain"));
    // The launcher claims the doll files it opens; common pictures only through the picture
    // entry, which has no menu item and the lowest preference, so that the desktop's own
    // viewer stays their default.
    const std::string apps = usr + "/share/applications/";
    const std::string mime = entry_value(apps + "tolven.desktop", "Desktop Entry", "MimeType");
    for (const char* t : {"application/x-kiss-cnf;", "application/x-kiss-cel;",
                          "application/x-kiss-palette;", "application/x-lha;"})
        EXPECT_NE(mime.find(t), std::string::npos) << mime;
    const std::string pictures =
        entry_value(apps + "tolven-picture.desktop", "Desktop Entry", "MimeType");
    // ZIP archives likewise: a doll may be one, but most ZIP archives are not dolls.
    for (const char* t : {"image/png;", "image/bmp;", "image/gif;", "application/zip;"}) {
        EXPECT_EQ(mime.find(t), std::string::npos) << mime;
        EXPECT_NE(pictures.find(t), std::string::npos) << pictures;
    }
    EXPECT_EQ(pictures.find("application/x-kiss"), std::string::npos) << pictures;
    EXPECT_EQ(entry_value(apps + "tolven-picture.desktop", "Desktop Entry", "NoDisplay"), "true");
    EXPECT_EQ(entry_value(apps + "tolven-picture.desktop", "Desktop Entry", "InitialPreference"),
              "0");

    std::vector<std::string> archives;
    if (!test::dolls_dir().empty())
        for (const auto& e : fs::directory_iterator(test::dolls_dir()))
            if (e.path().extension() == ".lzh") archives.push_back(e.path().string());
    TOLVEN_SKIP_WITHOUT_DOLLS(archives);
    for (const std::string& a : archives)
        EXPECT_EQ(db.mimeTypeForFile(QString::fromStdString(a)).name().toStdString(),
                  "application/x-lha")
            << a;
}

// The Exec line of the installed thumbnailer with %i, %o and %s put in.
std::string thumbnailer_command(const std::string& file, const std::string& in,
                                const std::string& out, int size) {
    const std::string exec = entry_value(file, "Thumbnailer Entry", "Exec");
    std::string cmd;
    for (size_t i = 0; i < exec.size(); ++i) {
        if (exec[i] == '%' && i + 1 < exec.size()) {
            char k = exec[++i];
            cmd += k == 'i' ? shq(in) : k == 'o' ? shq(out) : k == 's' ? std::to_string(size) : "";
        } else {
            cmd += exec[i];
        }
    }
    return cmd;
}

TEST_F(Installed, TheThumbnailerRunsOnEveryRealDoll) {
    const std::string entry = usr + "/share/thumbnailers/tolven.thumbnailer";
    const std::string types = entry_value(entry, "Thumbnailer Entry", "MimeType");
    for (const char* t : {"application/x-kiss-cnf;", "application/x-lha;", "image/x-mag;"})
        EXPECT_NE(types.find(t), std::string::npos) << types;
    // The desktop thumbnails common pictures itself; ours would take over every one of them.
    // Nor every ZIP archive.
    for (const char* t :
         {"image/bmp", "image/png", "image/gif", "image/vnd.adobe.photoshop", "application/zip"})
        EXPECT_EQ(types.find(t), std::string::npos) << types;

    std::vector<std::string> archives;
    if (!test::dolls_dir().empty())
        for (const auto& e : fs::directory_iterator(test::dolls_dir()))
            if (e.path().extension() == ".lzh") archives.push_back(e.path().string());
    // The sample doll, from where it was installed, then the artists' dolls.
    archives.insert(archives.begin(), usr + "/share/tolven/sample/sample.cnf");
    test::ScratchDir out;
    // A MAG picture, the one picture type the thumbnailer takes.
    test::Bytes px(320 * 200);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i / 320 % 16);
    test::Bytes rgb(16 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 5);
    test::ScratchDir::write_into(out.path, "pic.mag", test::mag_encode(320, 200, false, px, rgb));
    archives.insert(archives.begin() + 1, out.path + "/pic.mag");
    const std::string path = "PATH=" + shq(usr + "/bin") + ":\"$PATH\" ";
    for (int size : {128, 256}) {
        for (const std::string& a : archives) {
            const std::string png = out.path + "/t.png";
            int status = -1;
            std::string log = test::run_capture(
                path + thumbnailer_command(entry, a, png, size) + " 2>&1", &status);
            ASSERT_EQ(status, 0) << a << "\n" << log;
            test::PngImage img;
            ASSERT_TRUE(test::png_read(png, img)) << a;
            EXPECT_EQ(std::max(img.width, img.height), size) << a;
            fs::remove(png);
        }
    }
    TOLVEN_SKIP_WITHOUT_DOLLS(test::dolls_dir());
}

} // namespace
} // namespace tolven
