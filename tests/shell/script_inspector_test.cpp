// The script inspector: live alarms and variables, the traced events and actions, holding and
// stepping the alarms, and nothing traced once it is closed.
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include "fkiss/runtime.h"
#include "play/stage.h"
#include "shell/script_inspector.h"
#include "shell/view_widget.h"
#include "shell_fixture.h"

namespace tolven::shell::test {
namespace {

using tolven::test::Bytes;
using tolven::test::ScratchDir;

class ScriptInspectorTest : public FrameTest {
  protected:
    ScratchDir dir;
    void open_doll(const std::string& script) {
        dir.write("p.kcf", tolven::test::kiss_palette(24, 2, 1, Bytes(6, 9)));
        dir.write("a.cel", tolven::test::kiss_cel(8, 2, 2, 0, 0, {1, 1, 1, 1}));
        std::string cnf =
            dir.write("doll.cnf", "(300,200)\n%p.kcf\n#1 a.cel\n$0 0,0\n;@EventHandler\n" + script);
        ASSERT_TRUE(open_by_cmdline({cnf}));
    }
    ScriptInspector* inspector() { return frame->findChild<ScriptInspector*>("ScriptInspector"); }
};

TEST_F(ScriptInspectorTest, ShowsAlarmsVariablesAndTheLastActionsAndHoldsTheClock) {
    make_frame(false);
    open_doll(";@initialize() let(Count,41) timer(7,60000)\n;@alarm(7) add(Count,Count,1)\n"
              ";@keypress(\"A\") let(K,1)\n");
    EXPECT_FALSE(frame->stage().runtime.script_trace) << "nothing traced before it opens";
    frame->command(Command::kScriptInspector);
    ScriptInspector* w = inspector();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    w->refresh();
    QList<QTableWidget*> tables = w->findChildren<QTableWidget*>();
    ASSERT_EQ(tables.size(), 2);
    // The alarms' table is the one headed "Alarm" (the viewer speaks English here).
    QTableWidget* timers = tables[0];
    QTableWidget* vars = tables[1];
    if (timers->horizontalHeaderItem(0)->text() != "Alarm") std::swap(timers, vars);
    ASSERT_EQ(timers->rowCount(), 1);
    EXPECT_EQ(timers->item(0, 0)->text(), "7");
    EXPECT_GT(timers->item(0, 1)->text().toInt(), 50000);
    ASSERT_EQ(vars->rowCount(), 2);
    EXPECT_EQ(vars->item(0, 0)->text(), "COUNT");
    EXPECT_EQ(vars->item(0, 1)->text(), "41");

    // A key the doll handles reaches its script, and the inspector lists what ran.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_TRUE(frame->handle_key(&press));
    w->refresh();
    QString log = w->findChild<QPlainTextEdit*>()->toPlainText();
    EXPECT_TRUE(log.contains("event keypress(\"A\")")) << log.toStdString();
    EXPECT_TRUE(log.contains("variable K = 1")) << log.toStdString();

    // Held, the step fires the alarm at once.
    QPushButton* step = nullptr;
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (!b->isCheckable()) step = b;
    ASSERT_NE(step, nullptr);
    step->click();
    EXPECT_EQ(vars->item(0, 1)->text(), "42");
    EXPECT_EQ(timers->rowCount(), 0);

    w->close();
    EXPECT_FALSE(frame->stage().runtime.script_trace) << "nothing traced once it is closed";
    EXPECT_FALSE(frame->stage().alarms.paused) << "a closed inspector holds nothing";
}

} // namespace
} // namespace tolven::shell::test
