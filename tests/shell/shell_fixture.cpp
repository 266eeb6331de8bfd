#include "shell_fixture.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <filesystem>

#include "model/doll.h"
#include "model/dollfile.h"
#include "shell/cmdline.h"
#include "shell/opening.h"
#include "shell/qt_host.h"
#include "shell/shell_state.h"
#include "shell/view_widget.h"

namespace tolven::shell::test {

using tolven::test::Bytes;
using tolven::test::ScratchDir;

QApplication& app() {
    static QApplication* a = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "test_shell";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *a;
}

namespace {

// A viewer whose questions the test answers.
std::unique_ptr<Viewer> test_viewer() {
    app();
    auto v = std::make_unique<Viewer>();
    v->answers = std::make_unique<TestAnswers>();
    return v;
}

} // namespace

std::optional<bool> TestAnswers::message_box(const std::string& text, int32_t kind) {
    if (message_box_answer) return message_box_answer(text, kind);
    return std::nullopt;
}

std::optional<std::string> TestAnswers::missing_file(const std::string& title) {
    if (ask_file_answer) return ask_file_answer(title);
    return std::nullopt;
}

std::optional<int> TestAnswers::choose_cnf(const std::vector<std::string>& items) {
    if (select_cnf_answer) return select_cnf_answer(items);
    return std::nullopt;
}

std::optional<std::string> TestAnswers::save_file(const std::string& proposed) {
    if (save_file_answer) return save_file_answer(proposed);
    return std::nullopt;
}

std::optional<std::string> TestAnswers::save_archive(const std::string& proposed) {
    if (save_archive_answer) return save_archive_answer(proposed);
    return std::nullopt;
}

std::optional<std::string> TestAnswers::save_folder() {
    if (save_folder_answer) return save_folder_answer();
    return std::nullopt;
}

std::optional<int> TestAnswers::unsaved(const std::string& text) {
    if (unsaved_answer) return unsaved_answer(text);
    return std::nullopt;
}

std::optional<std::string> TestAnswers::shortcut_file(const std::string& proposed) {
    if (shortcut_save_answer) return shortcut_save_answer(proposed);
    return std::nullopt;
}

std::optional<std::string> TestAnswers::message_file() {
    if (message_save_answer) return message_save_answer();
    return std::nullopt;
}

std::optional<bool> TestAnswers::open_document(const QUrl& url) {
    if (document_opener) return document_opener(url);
    return std::nullopt;
}

bool TestAnswers::extensions_dialog(ExtensionsDialog& dialog) {
    if (!extensions_dialog_answer) return false;
    extensions_dialog_answer(dialog);
    return true;
}

bool TestAnswers::property_dialog(QDialog& dialog) {
    if (!property_dialog_hook) return false;
    property_dialog_hook(dialog);
    return true;
}

bool TestAnswers::settings_may_replace() {
    return !settings_replace_hook || settings_replace_hook();
}

FrameTest::FrameTest()
    : viewer(test_viewer()), frame(viewer->frame), shell(viewer->state),
      answers(static_cast<TestAnswers&>(*viewer->answers)) {}

void FrameTest::SetUp() {
    // A test may start over inside itself: the viewer's state as at start.
    frame.reset();
    shell = ShellState{};
    // No test reads or writes the settings of the user running it.
    config_home = std::make_unique<ScratchDir>();
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config_home->path));
    answers.message_box_answer = [this](const std::string& text, int32_t kind) {
        boxes.push_back({text, kind});
        return true;
    };
    answers.ask_file_answer = [](const std::string&) { return std::string(); };
    answers.select_cnf_answer = [this](const std::vector<std::string>& items) {
        choices.push_back(items);
        return choice_answer;
    };
}

void FrameTest::TearDown() {
    if (frame) frame->close();
    frame.reset(); // the doll goes with the frame's stage
    config_home.reset();
}

Frame& FrameTest::make_frame(bool english) {
    frame.reset();
    shell.english_ui = english;
    viewer->make_frame();
    // One line per trace call.
    doll().trace_sink = [this](const char* t) { trace += t + std::string("\n"); };
    frame->show();
    settle();
    return *frame;
}

void FrameTest::settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

bool FrameTest::open_by_cmdline(const std::vector<std::string>& args) {
    Switches sw;
    read_cmdline(args, doll(), shell, sw);
    if (!shell.cnf_name.empty()) open_cmdline(*frame);
    settle();
    return stage().offscreen.first_row != nullptr;
}

bool FrameTest::open_by_dialog(const std::string& path) {
    open_chosen(*frame, path);
    settle();
    return stage().offscreen.first_row != nullptr;
}

bool FrameTest::open_by_drop(const std::vector<std::string>& paths) {
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const std::string& p : paths)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(p)));
    mime->setUrls(urls);
    QPointF at(10, 10);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame.get(), &enter);
    QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame.get(), &drop);
    delete mime;
    settle();
    return stage().offscreen.first_row != nullptr;
}

QImage FrameTest::view_pixels() {
    settle();
    return frame->view()->grab_content();
}

std::vector<RealDoll> real_dolls() {
    std::string dir = tolven::test::dolls_dir();
    if (dir.empty()) {
        tolven::test::missing_dolls();
        return {};
    }
    return {{dir + "/boredom.lzh", "boredom.cnf"}, {dir + "/hatter.lzh", "1hatter.cnf"},
            {dir + "/kisryoko.lzh", "ryoko.cnf"},  {dir + "/lucca1r.lzh", "lucca.cnf"},
            {dir + "/sk_kimux.lzh", "kiss.cnf"},   {dir + "/washua.lzh", "washu.cnf"}};
}

std::string write_script_doll(const ScratchDir& dir) {
    // Two groups of 16 colours: group 0 greys, group 1 reds.
    Bytes colors;
    for (int g = 0; g < 2; ++g)
        for (int i = 0; i < 16; ++i) {
            colors.push_back(static_cast<uint8_t>(g ? 255 : i * 16));
            colors.push_back(static_cast<uint8_t>(i * 16));
            colors.push_back(static_cast<uint8_t>(i * 16));
        }
    dir.write("pal.kcf", tolven::test::kiss_palette(24, 16, 2, colors));
    Bytes px(8 * 8);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(1 + i % 15);
    dir.write("a.cel", tolven::test::kiss_cel(8, 8, 8, 0, 0, px));
    dir.write("b.cel", tolven::test::kiss_cel(8, 8, 8, 0, 0, Bytes(64, 3)));
    std::string cnf = "(64,48)\n"
                      "%pal.kcf\n"
                      "#0 a.cel :0 1\n"
                      "#1 b.cel :1\n"
                      "$0 4,4 20,20\n"
                      "$1 * 30,10\n"
                      ";@EventHandler\n"
                      ";@begin() debug(\"begin\")\n"
                      ";@set(0) debug(\"set 0\")\n"
                      ";@set(1) debug(\"set 1\")\n"
                      ";@col(0) debug(\"col 0\")\n"
                      ";@col(1) debug(\"col 1\")\n";
    return dir.write("script.cnf", cnf);
}

} // namespace tolven::shell::test

// Fontconfig keeps its font cache until exit and never frees it; that is not ours to find.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
