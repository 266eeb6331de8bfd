// A doll's texts reach the widgets as plain text: HTML in a notify, a file name, a command, a
// cel comment, a configuration name or a title is shown as the characters it is, never read
// as markup (an <img> would read the file it names, a link would open a program).
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "model/doll.h"
#include "play/stage.h"
#include "shell/menu_table.h"
#include "shell/message_window.h"
#include "shell/qt_host.h"
#include "shell/view_widget.h"
#include "shell_fixture.h"

namespace tolven::shell::test {
namespace {

using tolven::test::ScratchDir;

// What a doll might hide in any of its texts: a picture that reads a device, a link, markup.
// (No quotes and no blanks: it stands in a script's string, a comment and a file name.)
const std::string kHtml = "<img src=/dev/zero><a href=file:///bin/sh>x</a><b>y</b>";
// A web address holds no blank: markup without attributes.
const std::string kUrlHtml = "https://example.org/<b>y</b><hr><u>";

// A box as it was shown: its text and whether every part that shows the text takes it plain.
struct ShownBox {
    std::string text;
    bool plain = false;
};

class PlainTextTest : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        answers.message_box_answer = nullptr; // the real boxes, closed by the watcher
        watcher.setInterval(5);
        QObject::connect(&watcher, &QTimer::timeout, [this] { take_box(); });
        watcher.start();
    }
    void TearDown() override {
        watcher.stop();
        FrameTest::TearDown();
    }

    // Records and closes the modal message box on show, if any.
    void take_box() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        shown.push_back({box->text().toStdString(), box->textFormat() == Qt::PlainText && label &&
                                                        label->textFormat() == Qt::PlainText});
        box->reject();
    }

    // The doll of the script doll's files with this configuration text, opened.
    void open_doll(const std::string& cnf, const std::string& name = "t.cnf") {
        write_script_doll(dir);
        std::string path = dir.write(name, cnf);
        if (!frame) make_frame();
        open_by_dialog(path);
        settle();
    }

    // The boxes shown so far whose text holds `hostile`.
    std::vector<ShownBox> boxes_with(const std::string& hostile) const {
        std::vector<ShownBox> out;
        for (const ShownBox& b : shown)
            if (b.text.find(hostile) != std::string::npos) out.push_back(b);
        return out;
    }

    QTimer watcher;
    std::vector<ShownBox> shown;
    ScratchDir dir;
};

TEST_F(PlainTextTest, EveryBoxShowsTheDollsTextAsItIs) {
    // A file name holds no blank and no '/': markup without closing tags.
    const std::string name_html = "<b>x<b><hr><u>";
    struct Route {
        const char* name;
        std::string cnf;
        const std::string& hostile;
        bool debug = false;
    } routes[] = {
        {"notify",
         "(64,48)\n%pal.kcf\n#0 a.cel :0\n;@EventHandler\n;@begin() notify(\"" + kHtml + "\")\n",
         kHtml},
        // The web address a doll wants to open is shown for the user's consent.
        {"web address question",
         "(64,48)\n%pal.kcf\n#0 a.cel :0\n;@EventHandler\n;@begin() shell(\"" + kUrlHtml + "\")\n",
         kUrlHtml, true},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.name);
        shown.clear();
        make_frame();
        doll().debug = r.debug;
        open_doll(r.cnf);
        std::vector<ShownBox> found = boxes_with(r.hostile);
        ASSERT_FALSE(found.empty()) << "the route shows the text";
        for (const ShownBox& b : found) EXPECT_TRUE(b.plain) << b.text;
    }
    // An error message names the missing file, as the doll spells it, in the message window's
    // plain text view.
    make_frame();
    open_doll("(64,48)\n%" + name_html + ".kcf\n#0 a.cel :0\n");
    ASSERT_NE(viewer->messages.window.get(), nullptr);
    EXPECT_TRUE(viewer->messages.window.get()->edit()->toPlainText().contains(
        QString::fromStdString(name_html)));
    // The question about unsaved changes names the doll's file.
    shown.clear();
    make_frame();
    open_doll("(64,48)\n%pal.kcf\n#0 a.cel :0\n", name_html + ".cnf");
    doll().modified = true;
    frame->close(); // the watcher answers Cancel: the window stays
    doll().modified = false;
    std::vector<ShownBox> found = boxes_with(name_html);
    ASSERT_FALSE(found.empty()) << "unsaved changes";
    EXPECT_TRUE(found[0].plain);
}

TEST_F(PlainTextTest, MenusTitlesAndTheStatusBarShowTheDollsTextAsItIs) {
    // A cel comment in the right-click popup.
    make_frame();
    open_doll("(64,48)\n%pal.kcf\n#0 a.cel :0 ;" + kHtml + "\n$0 0,0\n");
    std::vector<std::string> lines;
    QTimer::singleShot(0, [&] {
        if (auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : m->actions()) lines.push_back(a->text().toStdString());
            m->close();
        }
    });
    QWidget* vp = frame->view()->viewport();
    QTest::mouseClick(vp, Qt::RightButton, Qt::NoModifier, frame->view()->origin() + QPoint(2, 2));
    settle();
    ASSERT_FALSE(lines.empty()) << "the popup showed";
    EXPECT_EQ(lines[0], kHtml);
    // The title bar names the configuration file.
    const std::string name = "<b>t<b><hr>.cnf";
    open_doll("(64,48)\n%pal.kcf\n#0 a.cel :0\n", name);
    EXPECT_EQ(frame->windowTitle().toStdString(), name + " - TOLVEN");
    // The status bar.
    stage().host->show_status(kHtml);
    EXPECT_EQ(frame->statusBar()->currentMessage().toStdString(), kHtml);
}

} // namespace
} // namespace tolven::shell::test
