/*
 * Builds the doctor and diagnosis lookups and reads back what was chosen in them. Both kinds come
 * from NewLookup, which fixes the name, the connection source and the query option. A diagnosis
 * edit also gets a DiagnosisPicker as its child, which holds the free-text state and the request's
 * diagnosis. Callers keep only the edit: they reach the picker through Of() and ask it for the
 * code when they need it.
 */
#include "patients/stay_lookup_form.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>

#include "core/widgets/lookup_edit.h"

namespace his::patients {

namespace {

TInputEditBDE* NewLookup(QWidget* parent, const char* name, std::function<Database&()> db, const TQueryOption& option) {
  auto* e = new TInputEditBDE(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setDatabaseSource(std::move(db));
  e->QueryOption = option;
  TakeSessionLookupDefaults(e);
  return e;
}

}  // namespace

TInputEditBDE* NewDoctorLookup(QWidget* parent, const char* name, std::function<Database&()> db) {
  // The column list runs in groups of four: column, caption, width and whether it is shown. YGBH00
  // has width 0 and "否", so the employee number comes with the row without being displayed.
  return NewLookup(parent, name, std::move(db),
                   TQueryOption::Over("VW_ZY_YSXX00",
                                      {"ZWXM00", "姓名", "70", "是", "XKH000", "胸卡号", "60", "是",
                                       "PYSM00", "拼音编码", "60", "是", "WBSM00", "五笔编码", "60", "是",
                                       "BMMC00", "所在部门", "90", "是", "YGBH00", "员工编号", "0", "否"},
                                      "XKH000", "ZWXM00", "PYSM00", "WBSM00"));
}

Doctor ChosenDoctor(const QLineEdit* doctorLookup) {
  // The cast gives null for a plain line edit as well as for a null pointer, and both then yield
  // an empty Doctor.
  const auto* e = qobject_cast<const TInputEditBDE*>(doctorLookup);
  return e ? DoctorOfChoice(e->ResultFields, e->text()) : Doctor{};
}

// The edit is the QObject parent and deletes the picker with itself. The action belongs to the
// form instead; its connection names the picker as context, so it ends when the picker goes.
DiagnosisPicker::DiagnosisPicker(TInputEditBDE* edit, const QString& catalogue, QWidget* form)
    : QObject(edit), edit_(edit), catalogue_(catalogue) {
  setObjectName(QStringLiteral("DiagnosisPicker"));
  // A table name cannot be sent as a bind value, so the catalogue name is checked here, before any
  // lookup by Code().
  requireSqlTable(catalogue);
  edit_->setToolTip(QStringLiteral("按Ctrl+R可转换选择录入还是直接录入"));
  Action_RYZD = new QAction(form);
  Action_RYZD->setObjectName(QStringLiteral("Action_RYZD"));
  Action_RYZD->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  Action_RYZD->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  form->addAction(Action_RYZD);
  connect(Action_RYZD, &QAction::triggered, this, [this] {
    // The shortcut works anywhere in the form, so the focus test keeps it from switching this edit
    // while the cashier is in another field.
    if (QApplication::focusWidget() == edit_) Toggle();
  });
}

DiagnosisPicker* DiagnosisPicker::Of(const QLineEdit* edit) {
  // Relies on the object name set in the constructor; the two must change together.
  return edit ? edit->findChild<DiagnosisPicker*>(QStringLiteral("DiagnosisPicker"), Qt::FindDirectChildrenOnly)
              : nullptr;
}

void DiagnosisPicker::SetFreeText(bool on) {
  freeText_ = on;
  edit_->setActAsEdit(on);
  // Free text shows teal, so the cashier sees that nothing is looked up.
  QPalette p = edit_->palette();
  // Switching back takes the colours from the style's standard palette, so no earlier palette has
  // to be stored.
  p.setColor(QPalette::Base, on ? QColor(0, 128, 128) : edit_->style()->standardPalette().color(QPalette::Base));
  p.setColor(QPalette::Text, on ? QColor(Qt::white) : edit_->style()->standardPalette().color(QPalette::Text));
  edit_->setPalette(p);
}

void DiagnosisPicker::Toggle() { SetFreeText(!freeText_); }

void DiagnosisPicker::SetRequestDiagnosis(const QString& name, const QString& code) {
  requestName_ = name.trimmed();
  requestCode_ = code.trimmed();
  // Drops the row of an earlier choice, which Code() would otherwise hand over along with the
  // request's name and code.
  edit_->ResultFields.clear();
  edit_->setText(requestName_);
}

QString DiagnosisPicker::Code() const {
  // Worked out anew at each call from the edit's current text, so a change after
  // SetRequestDiagnosis is taken into account.
  return DiagnosisCodeOf(edit_->database(), catalogue_, edit_->text(),
                         DiagnosisSource{edit_->ResultFields, requestName_, requestCode_});
}

TInputEditBDE* NewDiagnosisEdit(QWidget* parent, const char* name, const QString& catalogue, QWidget* form,
                                std::function<Database&()> db) {
  // The name shows in the edit; the code is the second column.
  TInputEditBDE* e = NewLookup(parent, name, std::move(db),
                               TQueryOption::Over(catalogue,
                                                  {"JBMC00", "名称", "150", "是", "ICD900", "编码", "100", "是",
                                                   "PYSM00", "拼音编码", "100", "是", "WBSM00", "五笔编码", "100", "是"},
                                                  "ICD900", "JBMC00", "PYSM00", "WBSM00"));
  // The pointer is not kept because the edit owns the picker.
  new DiagnosisPicker(e, catalogue, form);
  return e;
}

}  // namespace his::patients
