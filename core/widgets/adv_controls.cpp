/*
 * Reformats an edit's text as the focus comes and goes, and supplies a combo box with ids, a date
 * picker with a Chinese calendar and the base query window. The edit's focus handlers let
 * QLineEdit react first and then call DoEnter() or DoExit(), which pad whole numbers, cut decimal
 * zeros and swap code and name. The settings are public fields read at that moment, so a change
 * shows at the next focus change.
 */
#include "core/widgets/adv_controls.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QTextCharFormat>

namespace his {

TCCAdvEdit::TCCAdvEdit(QWidget* parent) : QLineEdit(parent) {}

// With FixLength 3, "7" becomes "007" and "-7" becomes "-007": the sign is not counted. Longer
// numbers are not cut, and text that is no whole number stays as it is.
void TCCAdvEdit::padNumeric() {
  if (EditType_ != etNumeric || FixLength < 1) return;
  bool ok = false;
  const qlonglong v = text().trimmed().toLongLong(&ok);
  if (!ok) return;
  const QString digits = QString::number(std::llabs(v)).rightJustified(FixLength, '0');
  setText(v < 0 ? "-" + digits : digits);
}

// Works only while a point is present, so "100" keeps its zeros and "100.00" becomes "100". A
// negative limit means no limit; the point itself is not counted.
void TCCAdvEdit::trimZeros(int limit) {
  QString t = text();
  int dropped = 0;
  while (t.contains('.') && (limit < 0 || dropped < limit)) {
    if (t.endsWith('0')) {
      t.chop(1);
      ++dropped;
    } else if (t.endsWith('.')) {
      t.chop(1);
      break;
    } else {
      break;
    }
  }
  setText(t);
}

void TCCAdvEdit::DoEnter() {
  padNumeric();
  if (decimalType() && ClearXsZero && Precision > 0) trimZeros(-1);
  // Comes last and replaces the formatted text: the code is shown while editing, the name after
  // leaving.
  if (AutoBmMc) setText(Bm);
}

void TCCAdvEdit::DoExit() {
  padNumeric();
  if (decimalType() && ClearXsZero && Precision > 0) {
    bool ok = false;
    const double v = text().trimmed().toDouble(&ok);
    if (ZeroToEmpty && ok && v == 0) setText(QString());
    // The limit is one more than Precision: with 2, at most three zeros go, so "1.5000" becomes
    // "1.5" but "1.50000" becomes "1.50".
    trimZeros(Precision + 1);
  }
  if (AutoBmMc) setText(Mc);
}

void TCCAdvEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  DoEnter();
}

void TCCAdvEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  DoExit();
}

void TCCAdvEdit::keyReleaseEvent(QKeyEvent* event) {
  QLineEdit::keyReleaseEvent(event);
  if (EnterToTab && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) focusNextChild();
}

TCCAdvComboBox::TCCAdvComboBox(QWidget* parent) : QComboBox(parent) {}

QString TCCAdvComboBox::currentId() const {
  const int i = currentIndex();
  // ItemsId is filled separately from the items, so it may be shorter than the list; such an item
  // has the id "".
  return i >= 0 && i < ItemsId.size() ? ItemsId.at(i) : QString();
}

QString TCCAdvDatePicker::DayName(int dayOfWeek) {
  static const char* const kNames[] = {"一", "二", "三", "四", "五", "六", "日"};
  return dayOfWeek >= 1 && dayOfWeek <= 7 ? QString::fromUtf8(kNames[dayOfWeek - 1]) : QString();
}

namespace {

// The calendar's weekday heads in the system's own words.
class ChineseDayCalendar : public QCalendarWidget {
 public:
  explicit ChineseDayCalendar(QWidget* parent) : QCalendarWidget(parent) {
    setLocale(QLocale(QLocale::Chinese, QLocale::China));
    setFirstDayOfWeek(Qt::Monday);
    setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
  }
};

}  // namespace

TCCAdvDatePicker::TCCAdvDatePicker(QWidget* parent) : QDateEdit(parent) {
  setCalendarPopup(true);
  setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  setCalendarWidget(new ChineseDayCalendar(this));
}

TfrmQueryModel::TfrmQueryModel(QWidget* parent) : TfrmRootModel(parent) {
  setObjectName("frmQueryModel");
  setWindowTitle(QStringLiteral("子窗体模板--查询统计类"));
  // The window frees itself on closing, so a plain pointer to it must not be used after that.
  setAttribute(Qt::WA_DeleteOnClose);
}

}  // namespace his
