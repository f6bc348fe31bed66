#pragma once
// The admission forms' field rules applied to their controls: the list of
// empty required fields (CheckRequiredFields for the new-patient form
// TfrmMZSF_BuyCardInfo, CheckRequiredFieldsFZRY for the known-patient form
// TfrmZYSF_BRRYDJ), where Enter goes (FocusNextField) and the first focus
// after loading (FocusFirstField). A form only hands over its widget and
// the rules; no form class of its own lives here.
//
// Which controls count is a deliberate table of exact classes, never
// subclasses: a plain QLineEdit, a plain QComboBox and TInputEditBDE can be
// empty; TExpandComboBox is visited but never counts as empty; everything
// else (TUserMaskEdit, date edits, the edits inside combo boxes, date edits
// and pop-ups) is not visited. Controls are visited in their creation order
// when the form keeps a CreationOrder, else parent by parent.
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "patients/field_rules_service.h"

class QWidget;

namespace his::patients {

// Records the order in which a form's controls are created. Make it the
// first child of the form (in its constructor, before any control); it
// watches the form and every container below it.
class CreationOrder : public QObject {
  Q_OBJECT
 public:
  explicit CreationOrder(QWidget* form);
  // The serial of an object; -1 when it was not seen being created.
  int serialOf(const QObject* object) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watch(QObject* object);
  QHash<const QObject*, int> serials_;
  int next_ = 0;
};

// The form's controls that the rules visit, in component order.
QList<QWidget*> RuleControls(QWidget* form);

// The captions of the empty required fields as " caption1, caption2" (each
// " " + caption + ",", the last comma cut); the first such control gets the
// focus. Empty when nothing is missing.
QString CheckRequiredFields(QWidget* form, const FieldRules& rules);
// Marks the controls the site's rules require of a new patient as the form's
// own required fields are marked, so the cashier sees them before 确定 asks.
void MarkRuleRequiredFields(QWidget* form, const FieldRules& rules);
QString CheckRequiredFieldsFZRY(QWidget* form, const FieldRules& rules);
// What the callers append to a non-empty list.
inline const QString kRequiredFieldsSuffix = QStringLiteral("  不能为空 请重新输入!");

// The Enter rule of the new-patient form for the active control: true when
// a GOTO / CAPTION-OBJECT rule moved the focus.
bool FocusNextField(QWidget* form, const FieldRules& rules, const QString& activeControlName);
// Enter on the form: the rule, else the next control in tab order; a combo
// box reached this way drops down.
void FollowEnter(QWidget* form, const FieldRules& rules);
// FIRST-GOTO of the form key: true when a rule names a control, which gets the focus.
bool FocusFirstField(QWidget* form, const FieldRules& rules, const QString& formKey);

}  // namespace his::patients
