/*
 * Fills a plain edit from a list by laying a lookup edit over it. One event filter sits on both
 * widgets: Space in the edit opens the lookup, and Enter, Escape or lost focus in the lookup ends
 * it. open_ spans the time between, so events of a lookup that is not in use pass through
 * untouched.
 */
#include "patients/field_lookup_form.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "core/widgets/lookup_edit.h"
#include "core/widgets/lookup_popup.h"

namespace his::patients {

void ConfigureLookup(TInputEditBDE* lookup, const PopupList& list) {
  TQueryOption& o = lookup->QueryOption;
  o.TableName = list.table;
  o.FieldNumber = list.fieldCount;
  o.FieldList = list.fields;
  o.FilterStr = list.filter;
  o.FilterBinds = list.binds;
  o.InputFieldBM = list.codeField;
  o.InputFieldMC = list.nameField;
  o.InputFieldPYM = list.pinyinField;
  o.InputFieldWBM = list.wubiField;
  lookup->InputFieldIndex = svPYM;
}

FieldLookup::FieldLookup(TInputEditBDE* lookup, QLineEdit* edit, const PopupList& list, int column, QObject* parent)
    : QObject(parent), lookup_(lookup), edit_(edit), column_(column) {
  ConfigureLookup(lookup_, list);
  lookup_->hide();
  lookup_->installEventFilter(this);
  edit_->installEventFilter(this);
}

void FieldLookup::Open() {
  open_ = true;
  lookup_->ResultFields.clear();
  lookup_->clear();
  // mapTo needs the lookup's parent to be an ancestor of the edit.
  if (QWidget* host = lookup_->parentWidget())
    lookup_->setGeometry(QRect(edit_->mapTo(host, QPoint(0, 0)), edit_->size()));
  lookup_->show();
  lookup_->raise();
  lookup_->setFocus(Qt::OtherFocusReason);
}

void FieldLookup::Finish() {
  if (!open_) return;
  // Lowered before the widgets are touched: hiding the lookup or moving the focus sends it a
  // FocusOut, which would enter Finish again.
  open_ = false;
  // An empty text, as Escape leaves it, keeps the edit's old value, and so does a row without the
  // column: column_ 2 needs three fields.
  if (!lookup_->text().trimmed().isEmpty() && column_ < lookup_->ResultFields.size())
    edit_->setText(lookup_->ResultFields.at(column_).trimmed());
  lookup_->ResultFields.clear();
  lookup_->clear();
  lookup_->hide();
  edit_->setFocus(Qt::OtherFocusReason);
}

bool FieldLookup::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lookup_ && open_) {
    // Only keys and leaving matter; other events come while the lookup is taken apart.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::FocusOut) return false;
    const bool popupShown = lookup_->Popup() && lookup_->Popup()->isVisible();
    if (event->type() == QEvent::KeyPress && !popupShown) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        if (key == Qt::Key_Escape) lookup_->clear();
        Finish();
        return true;
      }
    }
    if (event->type() == QEvent::FocusOut && !popupShown) {
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      // Focus lost to a popup or to another window leaves the lookup open, with its text kept.
      if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) Finish();
    }
    return QObject::eventFilter(watched, event);
  }
  if (watched == edit_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
      edit_->isEnabled() && !edit_->isReadOnly()) {
    Open();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace his::patients
