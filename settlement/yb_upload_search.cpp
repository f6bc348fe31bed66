/*
 * Turns keys and choices on the shared search fields into calls of the functions a window sets,
 * and hands the field values out as plain text. The window owns the widgets, while an event filter
 * on the ward and text fields handles Enter and the movement keys. The functions search, submit
 * and list may be unset and are tested before each call, so a window can set them after
 * construction.
 */
#include "settlement/yb_upload_search.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <algorithm>

#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/widgets/grid_filter.h"
#include "settlement/yb_group_dialog_service.h"

namespace his::settlement {

UploadSearchHeader::UploadSearchHeader(QWidget* owner, QGridLayout* head, const QString& textCaption,
                                       const QDate& fromDate)
    : QObject(owner) {
  ward = new QComboBox(owner);
  ward->setObjectName(QStringLiteral("edBQMC00"));
  text = new QLineEdit(owner);
  text->setObjectName(QStringLiteral("edSRM"));
  byNumber = new QRadioButton(QStringLiteral("按住院号(&P)"), owner);
  byName = new QRadioButton(QStringLiteral("按姓名(&B)"), owner);
  byBed = new QRadioButton(QStringLiteral("按床位号(&N)"), owner);
  // Checked before the signals are connected, so the initial choice starts no search. The buttons
  // exclude each other because they share one parent.
  byNumber->setChecked(true);
  from = new QDateEdit(fromDate, owner);
  to = new QDateEdit(QDate::currentDate(), owner);
  for (QDateEdit* d : {from, to}) d->setDisplayFormat("yyyy-MM-dd");
  head->addWidget(new QLabel(QStringLiteral("病区名称"), owner), 0, 0);
  head->addWidget(ward, 0, 1);
  head->addWidget(new QLabel(textCaption, owner), 0, 2);
  head->addWidget(text, 0, 3);
  head->addWidget(byNumber, 0, 4);
  head->addWidget(byName, 0, 5);
  head->addWidget(byBed, 0, 6);
  ward->installEventFilter(this);
  text->installEventFilter(this);
  for (QRadioButton* r : {byNumber, byName, byBed})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      // A change of choice emits toggled twice, off for the old button and on for the new one;
      // only the second searches.
      if (!on || !search) return;
      search();
      text->setFocus();
    });
}

void UploadSearchHeader::PlaceDates(QGridLayout* head, int row, const QString& caption) {
  // The header is no widget itself, so the new labels take the window that holds the ward field as
  // their parent.
  QWidget* owner = ward->parentWidget();
  head->addWidget(new QLabel(caption, owner), row, 0);
  head->addWidget(from, row, 1);
  head->addWidget(new QLabel(QStringLiteral("至"), owner), row, 2);
  head->addWidget(to, row, 3);
}

void UploadSearchHeader::LoadWards() {
  try {
    // Adds to what the field already holds; a second call would list the wards twice.
    ward->addItems(LoadGroupLists(HisDb()).wards);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取病区失败！"), e.text());
  }
}

int UploadSearchHeader::By() const { return byName->isChecked() ? 1 : byBed->isChecked() ? 2 : 0; }
QString UploadSearchHeader::WardText() const { return ward->currentText().trimmed(); }
QString UploadSearchHeader::TypedText() const { return text->text().trimmed(); }
// Eight digits with the year first, so comparing the texts also compares the dates.
QString UploadSearchHeader::FromText() const { return from->date().toString("yyyyMMdd"); }
QString UploadSearchHeader::ToText() const { return to->date().toString("yyyyMMdd"); }

bool UploadSearchHeader::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (watched == ward && enter) {
    text->setFocus();
    return true;
  }
  if (watched != text) return QObject::eventFilter(watched, event);
  if (enter) {
    // A window's own submit takes the place of the search. Enter is consumed even when neither is
    // set.
    if (submit) submit();
    else if (search) search();
    return true;
  }
  const int step = key == Qt::Key_Down       ? 1
                   : key == Qt::Key_Up       ? -1
                   : key == Qt::Key_PageDown ? 20
                   : key == Qt::Key_PageUp   ? -20
                                             : 0;
  QTableWidget* grid = list ? list() : nullptr;
  // Other keys go on to the text field, so typing still works; without a list the movement keys do
  // too.
  if (step == 0 || !grid) return QObject::eventFilter(watched, event);
  // Over the rows the list shows only.
  const QList<int> rows = VisibleRows(grid);
  if (!rows.isEmpty()) {
    // Gives -1 when the current row is hidden or there is none, and the move then starts at the
    // first visible row.
    const int at = int(rows.indexOf(grid->currentRow()));
    // Steps count visible rows. With rows 2, 5 and 9 visible and 5 current, at is 1: Down goes to
    // 9, and Page Down gives 21, held to index 2, also row 9.
    grid->setCurrentCell(rows[at < 0 ? 0 : std::clamp(at + step, 0, int(rows.size()) - 1)], 0);
  }
  return true;
}

}  // namespace his::settlement
