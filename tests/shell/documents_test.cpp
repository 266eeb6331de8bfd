// The Document submenu and the document window: which files are listed in both modes, "&" in
// a name, a second column, archive members copied out (line ends as the old rule wants them),
// Japanese read-me files in their encodings, a PDF handed to the desktop, the extensions
// dialog.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "model/text_encoding.h"
#include "shell/document_list.h"
#include "shell/document_menu.h"
#include "shell/document_window.h"
#include "shell/documents.h"
#include "shell/extensions_dialog.h"
#include "shell/menu_table.h"
#include "shell/shell_state.h"
#include "shell_fixture.h"
#include "support/lzh_writer.h"

namespace tolven::shell::test {
namespace {
using tolven::test::file_bytes;

namespace fs = std::filesystem;
using tolven::test::Bytes;
using tolven::test::ScratchDir;
using enum Command;

// "日本語のテキスト" and a second line, in each encoding, with the line ends given.
const char kUtf8[] = "日本語のテキスト\nｶﾀｶﾅ ok\n";
const char kCp932[] = "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67\n"
                      "\xb6\xc0\xb6\xc5 ok\n";
const char kEuc[] = "\xc6\xfc\xcb\xdc\xb8\xec\xa4\xce\xa5\xc6\xa5\xad\xa5\xb9\xa5\xc8\n"
                    "\x8e\xb6\x8e\xc0\x8e\xb6\x8e\xc5 ok\n";
const char kJis[] = "\x1b$BF|K\\8l$N%F%-%9%H\x1b(B\n\x1b(I6@6E\x1b(B ok\n";

Bytes bytes_of(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

std::vector<std::string> labels(Frame& f) {
    std::vector<std::string> out;
    for (QAction* a : f.document_menu()->actions())
        if (!a->isSeparator() && a != f.action(kExtensions)) out.push_back(a->text().toStdString());
    return out;
}

class DocumentsTest : public FrameTest {
  protected:
    void TearDown() override {
        doc_viewer_close(*frame);
        answers.document_opener = nullptr;
        answers.extensions_dialog_answer = nullptr;
        FrameTest::TearDown();
    }
    // Opens the listed document with this label; false when there is none.
    bool open_doc(Frame& f, const std::string& label) {
        for (QAction* a : f.document_menu()->actions())
            if (a->text().toStdString() == label) {
                a->trigger();
                settle();
                return true;
            }
        return false;
    }
    std::string shown() {
        return document_window(*frame)
                   ? document_window(*frame)->edit()->toPlainText().toStdString()
                   : "";
    }
    // An archive with the script doll's files and `extra` members.
    std::string doll_archive(const ScratchDir& at,
                             const std::vector<tolven::test::LzhMember>& extra) {
        ScratchDir parts;
        write_script_doll(parts);
        std::vector<tolven::test::LzhMember> m;
        for (const char* n : {"script.cnf", "pal.kcf", "a.cel", "b.cel"}) {
            tolven::test::LzhMember x;
            x.name = n;
            x.data = bytes_of(file_bytes(parts.path + "/" + n));
            m.push_back(x);
        }
        m.insert(m.end(), extra.begin(), extra.end());
        return at.write("doll.lzh", tolven::test::lzh_archive(m));
    }
};

TEST(DocumentLists, ExtensionsInAndOutOfTheLists) {
    struct Case {
        const char* ext;
        const char* list;
        bool in;
    };
    const Case cases[] = {{".txt", ".txt.doc", true}, {".TXT", ".txt.doc", true},
                          {".tx", ".txt.doc", false}, {".doc", ".txt.doc", true},
                          {"", ".cel", true},         {".c", ".cel.c", true},
                          {".cel", "", false},        {".ce", ".cel", false}};
    for (const Case& c : cases) EXPECT_EQ(extension_in_list(c.ext, c.list), c.in) << c.ext;
    EXPECT_EQ(name_extension("readme.txt"), ".txt");
    EXPECT_EQ(name_extension("notes"), "");
    EXPECT_EQ(with_crlf("a\nb\r\nc\rd\r"), "a\r\nb\r\nc\r\nd\r\n");
}

TEST_F(DocumentsTest, AFolderListsItsDocumentsInBothModes) {
    ScratchDir dir;
    std::string cnf = write_script_doll(dir);
    dir.write("readme.txt", std::string("hello\n"));
    dir.write("notes", std::string("no extension\n"));
    dir.write("c.wav", std::string("RIFF"));
    fs::create_directory(dir.path + "/sub.txt");
    Frame& f = make_frame();
    // Before the first doll: only Extensions.
    ASSERT_EQ(f.document_menu()->actions().size(), 1);
    ASSERT_TRUE(open_by_dialog(cnf));
    EXPECT_EQ(labels(f), (std::vector<std::string>{"readme.txt", "script.cnf"}));
    shell.settings.documents_only_included = 1;
    answers.extensions_dialog_answer = [](ExtensionsDialog& d) { d.reject(); };
    f.command(kExtensions); // Cancel keeps the settings and still rebuilds
    EXPECT_EQ(labels(f), (std::vector<std::string>{"notes", "readme.txt", "script.cnf"}));
    // The dialog shows the mode and the lists; OK stores them.
    answers.extensions_dialog_answer = [](ExtensionsDialog& d) {
        EXPECT_TRUE(d.include_choice()->isChecked());
        EXPECT_EQ(d.include_list()->text().toStdString(), ".txt.doc.hed.kdc.cnf");
        d.exclude_choice()->setChecked(true);
        d.exclude_list()->setText(".cel.kcf.cnf.WAV");
        d.accept();
    };
    f.command(kExtensions);
    EXPECT_EQ(shell.settings.documents_only_included, 0);
    EXPECT_EQ(shell.settings.excluded_extensions, ".cel.kcf.cnf.WAV");
    EXPECT_EQ(labels(f), (std::vector<std::string>{"readme.txt"}));
    EXPECT_EQ(f.document_menu()->actions().back(), f.action(kExtensions));
}

TEST_F(DocumentsTest, AFifoInTheDollsFolderNeverStopsTheViewer) {
    ScratchDir dir;
    std::string cnf = write_script_doll(dir);
    ASSERT_EQ(mkfifo((dir.path + "/pipe.txt").c_str(), 0600), 0);
    Frame& f = make_frame();
    ASSERT_TRUE(open_by_dialog(cnf));
    // Listed or not, opening it returns: nothing is read from a file that is not regular.
    open_doc(f, "pipe.txt");
    EXPECT_NE(shown(), "never");
}

TEST_F(DocumentsTest, AnAmpersandIsShownAndOpensTheRightFile) {
    ScratchDir dir;
    std::string cnf = write_script_doll(dir);
    dir.write("Q&A.txt", std::string("questions\r\nand answers\r\n"));
    dir.write("Q.txt", std::string("wrong file\n"));
    Frame& f = make_frame();
    ASSERT_TRUE(open_by_dialog(cnf));
    ASSERT_TRUE(open_doc(f, "Q&&A.txt"));
    ASSERT_NE(document_window(*frame), nullptr);
    EXPECT_EQ(shown(), "questions\nand answers\n");
    EXPECT_EQ(document_window(*frame)->windowTitle().toStdString(), "Q&A.txt - TOLVEN");
    EXPECT_TRUE(document_window(*frame)->status_text().endsWith("CR LF"));
    // Opening the next one closes the first.
    ASSERT_TRUE(open_doc(f, "Q.txt"));
    EXPECT_EQ(shown(), "wrong file\n");
}

TEST_F(DocumentsTest, ReadMesInEachEncodingShowTheirCharacters) {
    ScratchDir dir;
    std::string cnf = write_script_doll(dir);
    struct Case {
        const char* name;
        std::string bytes;
        const char* encoding;
    };
    const std::vector<Case> cases = {
        {"sjis.txt", kCp932, "Shift_JIS (CP932)"},
        {"euc.txt", kEuc, "EUC-JP"},
        {"utf8.txt", kUtf8, "UTF-8"},
        {"bom.txt", std::string("\xEF\xBB\xBF") + kUtf8, "UTF-8"},
        {"jis.txt", kJis, "ISO-2022-JP"},
    };
    for (const Case& c : cases) dir.write(c.name, c.bytes);
    Frame& f = make_frame();
    ASSERT_TRUE(open_by_dialog(cnf));
    for (const Case& c : cases) {
        ASSERT_TRUE(open_doc(f, c.name)) << c.name;
        EXPECT_EQ(shown(), kUtf8) << c.name;
        EXPECT_TRUE(document_window(*frame)->status_text().startsWith(c.encoding)) << c.name;
        EXPECT_TRUE(document_window(*frame)->status_text().endsWith("LF")) << c.name;
    }
    // Another encoding chosen from the menu reads the same bytes again.
    ASSERT_TRUE(open_doc(f, "sjis.txt"));
    document_window(*frame)->set_encoding(TextEncoding::euc_jp);
    EXPECT_NE(shown(), kUtf8);
    document_window(*frame)->set_encoding(TextEncoding::cp932);
    EXPECT_EQ(shown(), kUtf8);
    EXPECT_TRUE(document_window(*frame)->statusBar()->currentMessage().startsWith("Shift_JIS"));
}

// Western and UTF-16 read-mes show their letters, and the Encoding menu offers them.
TEST_F(DocumentsTest, WesternAndUtf16ReadMesShowTheirLetters) {
    ScratchDir dir;
    std::string cnf = write_script_doll(dir);
    dir.write("west.txt", std::string("Welcome to Lothl\xF3rien.\r\n"));
    dir.write("quotes.txt", std::string("\x93Lothl\xF3rien\x94\r\n"));
    dir.write("wide.txt", std::string("\xFF\xFEL\0\xF3\0r\0\x0D\0\x0A\0", 12));
    Frame& f = make_frame();
    ASSERT_TRUE(open_by_dialog(cnf));
    const struct {
        const char* name;
        const char* text;
        const char* status;
    } cases[] = {
        {"west.txt", "Welcome to Lothlórien.\n", "ISO-8859-1  CR LF"},
        {"quotes.txt", "“Lothlórien”\n", "Windows-1252  CR LF"},
        {"wide.txt", "Lór\n", "UTF-16 LE  CR LF"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(open_doc(f, c.name)) << c.name;
        EXPECT_EQ(shown(), c.text) << c.name;
        EXPECT_EQ(document_window(*frame)->status_text().toStdString(), c.status) << c.name;
    }
    QStringList offered;
    for (QAction* menu : document_window(*frame)->menuBar()->actions())
        if (menu->menu() && menu->text().contains("Encoding"))
            for (QAction* a : menu->menu()->actions()) offered << a->text();
    for (const char* name : {"Shift_JIS (CP932)", "EUC-JP", "ISO-2022-JP", "UTF-8", "UTF-16 LE",
                             "UTF-16 BE", "Windows-1252", "ISO-8859-1"})
        EXPECT_TRUE(offered.contains(name)) << name;
}

TEST_F(DocumentsTest, ArchiveMembersAreCopiedOutWithTheirLineEnds) {
    ScratchDir dir;
    tolven::test::LzhMember txt, doc, pdf;
    txt.name = "readme.txt";
    txt.data = bytes_of("one\ntwo\n");
    doc.name = "howto.doc";
    doc.data = bytes_of("one\ntwo\rthree");
    pdf.name = "a&b.pdf";
    pdf.data = bytes_of(std::string("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", 15));
    std::string lzh = doll_archive(dir, {txt, doc, pdf});
    Frame& f = make_frame();
    ASSERT_TRUE(open_by_dialog(lzh));
    EXPECT_EQ(labels(f),
              (std::vector<std::string>{"*script.cnf", "*readme.txt", "*howto.doc", "*a&&b.pdf"}));
    std::vector<QUrl> handed;
    answers.document_opener = [&handed](const QUrl& u) {
        handed.push_back(u);
        return true;
    };
    ASSERT_TRUE(open_doc(f, "*readme.txt"));
    EXPECT_EQ(shown(), "one\ntwo\n");
    EXPECT_TRUE(document_window(*frame)->status_text().endsWith("  LF"));
    ASSERT_TRUE(open_doc(f, "*howto.doc"));
    EXPECT_TRUE(document_window(*frame)->status_text().endsWith("CR LF"));
    ASSERT_TRUE(open_doc(f, "*a&&b.pdf"));
    EXPECT_EQ(document_window(*frame), nullptr);
    ASSERT_EQ(handed.size(), 1u);
    const std::string copy = handed[0].toLocalFile().toStdString();
    EXPECT_EQ(fs::path(copy).filename(), "a&b.pdf");
    EXPECT_EQ(file_bytes(copy), std::string("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", 15)); // unchanged
    EXPECT_TRUE(f.document_menu()->actions()[3]->isChecked());
    // The copy goes when the next document opens.
    ASSERT_TRUE(open_doc(f, "*readme.txt"));
    EXPECT_FALSE(fs::exists(copy));
}

TEST_F(DocumentsTest, CopiesOfTextKindsGetCarriageReturns) {
    ScratchDir dir;
    tolven::test::LzhMember txt, doc;
    txt.name = "readme.txt";
    txt.data = bytes_of("one\ntwo\n");
    doc.name = "howto.doc";
    doc.data = bytes_of("one\ntwo\rthree");
    std::string lzh = doll_archive(dir, {txt, doc});
    make_frame();
    ASSERT_TRUE(open_by_dialog(lzh));
    // A .doc's copy gets CR LF line ends; a .txt's keeps its bare line feeds.
    Doll& d = doll();
    auto items = list_documents(d, shell.settings);
    ScratchDir out;
    ASSERT_TRUE(copy_member(d, items[1], out.path + "/t", copied_with_crlf(".txt")));
    ASSERT_TRUE(copy_member(d, items[2], out.path + "/d", copied_with_crlf(".doc")));
    EXPECT_EQ(file_bytes(out.path + "/t"), "one\ntwo\n");
    EXPECT_EQ(file_bytes(out.path + "/d"), "one\r\ntwo\r\nthree");
}

TEST_F(DocumentsTest, ANestedArchiveListsTheOuterArchivesMembersToo) {
    ScratchDir dir, files;
    tolven::test::LzhMember inner_doc, inner, outer_doc;
    inner_doc.name = "inner.txt";
    inner_doc.data = bytes_of("inside\n");
    inner.name = "inner.lzh";
    inner.data = bytes_of(file_bytes(doll_archive(files, {inner_doc})));
    outer_doc.name = "outer.txt";
    outer_doc.data = bytes_of("outside\n");
    std::string outer = dir.write("outer.lzh", tolven::test::lzh_archive({inner, outer_doc}));
    Frame& f = make_frame();
    ASSERT_TRUE(open_by_cmdline({outer}));
    EXPECT_EQ(labels(f), (std::vector<std::string>{"*script.cnf", "*inner.txt", "*outer.txt"}));
    ASSERT_TRUE(open_doc(f, "*outer.txt"));
    EXPECT_EQ(shown(), "outside\n");
    ASSERT_TRUE(open_doc(f, "*inner.txt"));
    EXPECT_EQ(shown(), "inside\n");
}

TEST_F(DocumentsTest, NoProgramForADocumentSaysSo) {
    ScratchDir dir;
    std::string cnf = write_script_doll(dir);
    dir.write("page.html", std::string("<html></html>"));
    Frame& f = make_frame();
    ASSERT_TRUE(open_by_dialog(cnf));
    answers.document_opener = [](const QUrl&) { return false; };
    ASSERT_TRUE(open_doc(f, "page.html"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, kBoxError);
    EXPECT_NE(boxes[0].text.find(".html"), std::string::npos);
}

TEST_F(DocumentsTest, ManyDocumentsContinueInASecondColumn) {
    ScratchDir dir;
    std::string cnf = write_script_doll(dir);
    for (int i = 0; i < 120; ++i) dir.write("doc" + std::to_string(100 + i) + ".txt", "x");
    Frame& f = make_frame();
    ASSERT_TRUE(open_by_dialog(cnf));
    QMenu* m = f.document_menu();
    ASSERT_EQ(doc_count(*frame), 121);
    m->adjustSize();
    QList<QAction*> a = m->actions();
    EXPECT_GT(m->actionGeometry(a[120]).x(), m->actionGeometry(a[0]).x());
}

TEST_F(DocumentsTest, AnArchiveOfManyDocumentsShowsAFewAndListsTheRest) {
    // More members than a menu can hold: the submenu shows the first ones and "More
    // documents..." opens a list of all of them, where any one can be found and opened.
    ScratchDir dir;
    std::vector<tolven::test::LzhMember> extra;
    for (int i = 0; i < 2000; ++i) {
        tolven::test::LzhMember m;
        m.name = "doc" + std::to_string(10000 + i) + ".txt";
        m.data = bytes_of("text of " + std::to_string(i) + "\n");
        m.method = "-lh0-";
        extra.push_back(m);
    }
    std::string lzh = doll_archive(dir, extra);
    Frame& f = make_frame();
    ASSERT_TRUE(open_by_dialog(lzh));
    ASSERT_EQ(doc_count(f), 2001); // the configuration is a document too
    std::vector<std::string> shown_labels = labels(f);
    ASSERT_EQ(shown_labels.size(), size_t(kShownDocuments) + 1);
    EXPECT_EQ(shown_labels.back(), "&More documents...");
    EXPECT_EQ(shown_labels[size_t(kShownDocuments) - 1], "*doc10298.txt");

    DocumentListDialog list(f.documents().items, true, &f);
    EXPECT_EQ(list.shown(), 2001);
    list.set_filter("DOC11999");
    ASSERT_EQ(list.shown(), 1);
    EXPECT_EQ(list.chosen(), 2000);
    ASSERT_TRUE(doc_open_chosen(f, list));
    settle();
    EXPECT_EQ(shown(), "text of 1999\n");
    list.set_filter("no such name");
    EXPECT_EQ(list.chosen(), -1);
    EXPECT_FALSE(doc_open_chosen(f, list));
}

TEST(DocumentText, EncodingsAreFoundFromTheBytes) {
    EXPECT_EQ(detect_text_encoding("plain ascii\n"), TextEncoding::cp932);
    EXPECT_EQ(detect_text_encoding(kCp932), TextEncoding::cp932);
    EXPECT_EQ(detect_text_encoding(kEuc), TextEncoding::euc_jp);
    EXPECT_EQ(detect_text_encoding(kUtf8), TextEncoding::utf8);
    EXPECT_EQ(detect_text_encoding(kJis), TextEncoding::iso2022jp);
    // Broken bytes still decode, with replacement marks.
    EXPECT_EQ(text_to_utf8("a\xFF", TextEncoding::utf8), "a\xEF\xBF\xBD");
    EXPECT_EQ(text_to_utf8("\x1b$B\x21", TextEncoding::iso2022jp), "\xEF\xBF\xBD");
    EXPECT_EQ(text_to_utf8("\x8f\xa1", TextEncoding::euc_jp), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_STREQ(line_end_name("a\rb"), "CR");
    EXPECT_STREQ(line_end_name("ab"), "");
}

} // namespace
} // namespace tolven::shell::test
