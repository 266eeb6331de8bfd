// A number field limited to a range while typing (the offsets of the property dialogs): after
// every edit by the user, text that is not a whole number gets the previous text back, and a
// number outside the range becomes the nearer limit (range_edit.h has the rule).
#pragma once

#include <QLineEdit>
#include <cstdint>

namespace tolven::shell {

class RangeLineEdit : public QLineEdit {
  public:
    RangeLineEdit(int32_t min, int32_t max, QWidget* parent = nullptr);

    void set_value(int32_t v);
    // The text read as the dialogs read numbers (unsigned decimal; anything else is 0).
    int32_t value() const;
    int32_t minimum() const { return min_; }
    int32_t maximum() const { return max_; }

  protected:
    // Remembers the text and the cursor before each key, input-method text, context menu
    // (paste) or drop, so that the rule can put them back.
    bool event(QEvent* e) override;

  private:
    void edited(const QString& now);
    int32_t min_, max_;
    QString before_;
    int before_cursor_ = 0;
    int before_selection_ = -1; // start of the selected text before the edit, -1 for none
    int before_selected_ = 0;   // its length
};

} // namespace tolven::shell
