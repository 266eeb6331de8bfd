#include "shell/range_line_edit.h"

#include <QEvent>
#include <algorithm>

#include "edit/properties.h"
#include "edit/range_edit.h"

namespace tolven::shell {

RangeLineEdit::RangeLineEdit(int32_t min, int32_t max, QWidget* parent)
    : QLineEdit(parent), min_(min), max_(std::max(min, max)) {
    setMaxLength(80);
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) { edited(t); });
}

void RangeLineEdit::set_value(int32_t v) {
    setText(QString::number(std::clamp(v, min_, max_)));
    before_ = text();
    before_cursor_ = cursorPosition();
    before_selection_ = -1;
    before_selected_ = 0;
}

int32_t RangeLineEdit::value() const {
    const uint32_t v = read_unsigned(text().toStdString());
    return static_cast<int32_t>(std::min<uint32_t>(v, INT32_MAX));
}

bool RangeLineEdit::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::MouseButtonPress: // the middle button pastes the selection
        before_ = text();
        before_cursor_ = cursorPosition();
        before_selection_ = selectionStart();
        before_selected_ = selectedText().size();
        break;
    default:
        break;
    }
    return QLineEdit::event(e);
}

void RangeLineEdit::edited(const QString& now) {
    RangeEdit r = range_edit_apply(before_.toStdString(), before_cursor_, now.toStdString(),
                                   cursorPosition(), min_, max_);
    if (r.replaced) {
        // The text put back gets the selection it had, moved as the rule moved the cursor.
        setText(QString::fromStdString(r.text));
        const int shift = r.cursor - before_cursor_;
        if (before_selection_ >= 0 && before_selected_ > 0 &&
            before_selection_ + shift + before_selected_ <= text().size())
            setSelection(before_selection_ + shift, before_selected_);
        else
            setCursorPosition(r.cursor);
    }
    before_ = text();
    before_cursor_ = cursorPosition();
    before_selection_ = selectionStart();
    before_selected_ = selectedText().size();
}

} // namespace tolven::shell
