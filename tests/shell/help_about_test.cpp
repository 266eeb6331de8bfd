// The help window at each topic in both languages, its contents, history and find; the about
// box and message boxes centred over the frame and kept inside the screen.
#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>

#include "shell/about.h"
#include "shell/centred_box.h"
#include "shell/extensions_dialog.h"
#include "shell/help.h"
#include "shell/help_window.h"
#include "shell/qt_host.h"
#include "shell/shell_state.h"
#include "shell_fixture.h"

namespace tolven::shell::test {
namespace {

// The text of the first block at or below the top of the browser's view.
QString top_line(QTextBrowser* b) {
    QTextBlock block = b->cursorForPosition(QPoint(4, 4)).block();
    while (block.isValid() && block.text().trimmed().isEmpty()) block = block.next();
    return block.text();
}

// True when the block holding `text` lies inside the browser's visible part.
bool visible(QTextBrowser* b, const QString& text) {
    for (QTextBlock block = b->document()->begin(); block.isValid(); block = block.next()) {
        if (block.text() != text) continue;
        QRectF r = b->document()->documentLayout()->blockBoundingRect(block);
        const int top = b->verticalScrollBar()->value();
        return r.top() >= top && r.bottom() <= top + b->viewport()->height();
    }
    return false;
}

class HelpTest : public FrameTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HelpTest, EachTopicOpensAtItsHeading) {
    Frame& f = make_frame(GetParam());
    ASSERT_FALSE(help_folder(GetParam()).isEmpty()) << "the manual is in the source tree";
    struct Case {
        HelpTopic topic;
        const char* ja;
        const char* en;
    } cases[] = {
        {HelpTopic::contents, "TOLVEN ヘルプ", "TOLVEN Help"},
        {HelpTopic::extensions, "拡張子の設定", "Document extensions"},
        {HelpTopic::cel, "セルのプロパティ", "Cel properties"},
        {HelpTopic::object, "オブジェクトのプロパティ", "Object properties"},
        {HelpTopic::contents, "TOLVEN ヘルプ", "TOLVEN Help"}, // back again on the same window
    };
    for (const Case& c : cases) {
        show_help(*viewer, &f, c.topic);
        settle();
        HelpWindow* w = help_window(*viewer);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        // Small enough that every page must scroll to show its topic.
        w->resize(480, 200);
        settle();
        show_help(*viewer, &f, c.topic);
        settle();
        QTextBrowser* b = w->browser();
        const QString heading = QString::fromUtf8(GetParam() ? c.en : c.ja);
        EXPECT_TRUE(visible(b, heading)) << heading.toStdString();
        // At the top of the view, unless the page ends before the heading could get there.
        if (b->verticalScrollBar()->value() < b->verticalScrollBar()->maximum()) {
            EXPECT_EQ(top_line(b).toStdString(), heading.toStdString());
        }
        if (c.topic != HelpTopic::contents) {
            EXPECT_GT(b->verticalScrollBar()->value(), 0);
        }
        EXPECT_EQ(b->source().fileName(), help_page(c.topic).section('#', 0, 0));
    }
    EXPECT_TRUE(boxes.empty()) << "the manual is shown, not the short text";
    // The window goes with the frame.
    frame.reset();
    EXPECT_EQ(help_window(*viewer), nullptr);
}

TEST_P(HelpTest, EveryPageExistsWithTheContentsTitleAsItsHeading) {
    for (bool english : {true, false}) {
        QDir dir(help_folder(english));
        ASSERT_TRUE(dir.exists());
        for (const HelpPage& p : help_pages()) {
            QFile file(dir.filePath(p.file));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << p.file;
            const QString html = QString::fromUtf8(file.readAll());
            auto m = QRegularExpression("<h1[^>]*>([^<]*)</h1>").match(html);
            ASSERT_TRUE(m.hasMatch()) << p.file;
            if (std::string(p.file) != "index.html") {
                EXPECT_EQ(m.captured(1).toStdString(), english ? p.en : p.ja) << p.file;
            }
            // Every link to another page of the manual leads to one.
            auto links = QRegularExpression("href=\"([^\"#:]+)(#[^\"]*)?\"").globalMatch(html);
            while (links.hasNext()) {
                auto l = links.next();
                EXPECT_TRUE(QFile::exists(dir.filePath(l.captured(1))))
                    << p.file << " -> " << l.captured(1).toStdString();
            }
        }
    }
}

TEST_P(HelpTest, HistoryContentsAndFind) {
    Frame& f = make_frame(GetParam());
    show_help(*viewer, &f, HelpTopic::contents);
    HelpWindow* w = help_window(*viewer);
    ASSERT_NE(w, nullptr);
    QTextBrowser* b = w->browser();
    ASSERT_TRUE(w->open_page("keys.html"));
    EXPECT_EQ(b->source().fileName(), "keys.html");
    EXPECT_FALSE(w->open_page("absent.html"));
    EXPECT_EQ(b->source().fileName(), "keys.html");
    b->backward();
    EXPECT_EQ(b->source().fileName(), "index.html");
    b->forward();
    EXPECT_EQ(b->source().fileName(), "keys.html");
    // The contents list follows the page and opens the page clicked.
    auto* list = w->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentItem()->data(Qt::UserRole).toString(), "keys.html");
    emit list->itemClicked(list->item(1));
    EXPECT_EQ(b->source().fileName(), help_pages()[1].file);
    // Find goes round the page's end; what is not there is not found.
    ASSERT_TRUE(w->find("Ctrl+O") || w->find("TOLVEN"));
    w->open_page("keys.html");
    ASSERT_TRUE(w->find("Ctrl+O"));
    const int first = b->textCursor().position();
    EXPECT_TRUE(w->find("Ctrl+O")); // the only one: found again at the same place
    EXPECT_EQ(b->textCursor().position(), first);
    EXPECT_FALSE(w->find("no such words anywhere"));
}

// The contents list shows every title whole, and its selection follows a link clicked in the
// page, the first one too.
TEST_P(HelpTest, ContentsShowWholeTitlesAndFollowLinks) {
    Frame& f = make_frame(GetParam());
    show_help(*viewer, &f, HelpTopic::contents);
    settle();
    HelpWindow* w = help_window(*viewer);
    ASSERT_NE(w, nullptr);
    auto* list = w->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* it = list->item(i);
        const int needed = list->fontMetrics().horizontalAdvance(it->text());
        EXPECT_LE(needed, list->visualItemRect(it).width()) << it->text().toStdString();
        EXPECT_LE(list->visualItemRect(it).right(), list->viewport()->width())
            << it->text().toStdString();
    }
    QTextBrowser* b = w->browser();
    // Where the link to the page of documents lies on the contents page.
    QTextCursor at(b->document());
    int position = -1;
    for (QTextBlock block = b->document()->begin(); block.isValid() && position < 0;
         block = block.next()) {
        for (auto frag = block.begin(); !frag.atEnd(); ++frag) {
            if (frag.fragment().charFormat().anchorHref().startsWith("documents.html")) {
                position = frag.fragment().position() + 1;
                break;
            }
        }
    }
    ASSERT_GE(position, 0);
    at.setPosition(position);
    const QPoint point = b->cursorRect(at).center();
    QTest::mouseClick(b->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    settle();
    EXPECT_EQ(b->source().fileName(), "documents.html");
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentItem()->data(Qt::UserRole).toString(), "documents.html");
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems()[0]->data(Qt::UserRole).toString(), "documents.html");
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, HelpTest, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "English" : "Japanese"; });

class HelpFromADialog : public FrameTest {};

TEST_F(HelpFromADialog, UsableWhileTheModalDialogRuns) {
    // A window of the frame would take no input while the dialog runs: the dialog owns it.
    Frame& f = make_frame(true);
    answers.extensions_dialog_answer = nullptr;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dlg = dynamic_cast<ExtensionsDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->help_button()->click();
        HelpWindow* w = help_window(*viewer);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->parentWidget(), dlg);
        EXPECT_TRUE(w->isWindow());
        EXPECT_EQ(w->browser()->source().fileName(), "documents.html");
        seen = true;
        dlg->reject();
    });
    f.command(Command::kExtensions);
    EXPECT_TRUE(seen);
    EXPECT_EQ(help_window(*viewer), nullptr) << "closed with its dialog";
    // The Help command afterwards opens a window of the frame again.
    show_help(*viewer, &f, HelpTopic::contents);
    ASSERT_NE(help_window(*viewer), nullptr);
    EXPECT_EQ(help_window(*viewer)->parentWidget(), &f);
}

TEST(CentredRect, CentredThenKeptInside) {
    const QRect work(0, 0, 800, 600);
    struct Case {
        QRect owner;
        QSize box;
        QPoint at;
    } cases[] = {
        {{100, 100, 400, 300}, {200, 100}, {200, 200}},
        {{101, 100, 401, 301}, {200, 100}, {201, 200}}, // halves rounded towards zero
        {{700, 500, 400, 300}, {200, 100}, {600, 500}}, // right and bottom edges
        {{-300, -250, 400, 300}, {200, 100}, {0, 0}},   // left and top edges
        {{100, 100, 400, 300}, {900, 700}, {0, 0}},     // larger than the screen: title bar on it
    };
    for (const Case& c : cases) EXPECT_EQ(centred_rect(c.owner, c.box, work).topLeft(), c.at);
}

// Shows `show` while a timer looks at the box it opened, then closes it; the box's frame
// geometry and the screen's available area.
struct Seen {
    QRect box;
    QRect work;
    QString title;
    QString text;
};
Seen geometry_of_box(const std::function<void()>& show) {
    Seen seen;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen.box = box->frameGeometry();
        seen.work = box->screen()->availableGeometry();
        seen.title = box->windowTitle();
        seen.text = box->text();
        box->done(0);
    });
    show();
    return seen;
}

class BoxPlacementTest : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        answers.message_box_answer = nullptr; // real boxes
    }
};

TEST_F(BoxPlacementTest, AboutBoxAndMessageBoxesStayInsideTheScreen) {
    Frame& f = make_frame(true);
    const QRect work = f.screen()->availableGeometry();
    const QPoint places[] = {work.center() - QPoint(f.width() / 2, f.height() / 2),
                             work.bottomRight() - QPoint(40, 40),
                             work.topLeft() - QPoint(300, 200)};
    for (const QPoint& at : places) {
        f.move(at);
        settle();
        Seen about = geometry_of_box([&] { f.command(Command::kAbout); });
        ASSERT_FALSE(about.box.isEmpty());
        EXPECT_TRUE(about.work.contains(about.box)) << at.x() << "," << at.y();
        EXPECT_EQ(about.title.toStdString(), "About TOLVEN");
        EXPECT_TRUE(about.text.contains("TOLVEN " TOLVEN_TEST_VERSION)) << about.text.toStdString();
        EXPECT_TRUE(about.text.contains("Independent JPEG Group"));
        for (const char* lib :
             {"Qt", "SDL2_mixer", "FluidSynth", "libpng", "zlib", "giflib", "libzip"})
            EXPECT_TRUE(about.text.contains(lib)) << lib;
        Seen box = geometry_of_box([&] { show_message_box(f, "a message", kBoxInfo); });
        ASSERT_FALSE(box.box.isEmpty());
        EXPECT_TRUE(box.work.contains(box.box)) << at.x() << "," << at.y();
        // Where the frame leaves room, the box is centred over it.
        const QRect want = centred_rect(f.frameGeometry(), box.box.size(), box.work);
        EXPECT_EQ(box.box.topLeft(), want.topLeft());
    }
}

} // namespace
} // namespace tolven::shell::test
