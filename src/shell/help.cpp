#include "shell/help.h"

#include <QMessageBox>
#include <QString>

#include "shell/ui_text.h"

namespace tolven::shell {

namespace {

UiText short_help(HelpTopic topic) {
    switch (topic) {
    case HelpTopic::extensions:
        return {"ドキュメントメニューに表示するファイルを、除外する拡張子か表示する拡張子で指定しま"
                "す。",
                "Choose which files the Document menu lists: either every file except the "
                "extensions given, or only the extensions given."};
    case HelpTopic::cel:
        return {"セルの固定値、表示するセット、パレット、透明度、コメントと位置を設定します。",
                "Sets the cel's fix value, the sets it shows in, its palette, transparency, "
                "comment and offset."};
    case HelpTopic::object:
        return {"オブジェクトの位置を設定します。", "Sets the object's position."};
    case HelpTopic::contents:
        break;
    }
    return {"ヘルプはまだありません。", "The manual is not available yet."};
}

} // namespace

void show_help(QWidget* parent, HelpTopic topic) {
    QMessageBox box(parent);
    box.setWindowTitle("TOLVEN");
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromUtf8(ui(short_help(topic))));
    box.exec();
}

} // namespace tolven::shell
