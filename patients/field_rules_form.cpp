/*
 * Applies a hospital's field rules to the widgets of a form. RuleControls picks and orders the
 * controls, and the required checks and the marking walk that list, while the focus jumps search
 * all child widgets by name. A control's object name leads to its caption, and the caption to the
 * rule. CreationOrder supplies the order from ChildAdded events, so it has to exist before the
 * controls it is to number.
 */
#include "patients/field_rules_form.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <climits>

#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"

namespace his::patients {

CreationOrder::CreationOrder(QWidget* form) : QObject(form) {
  setObjectName(QStringLiteral("hisCreationOrder"));
  watch(form);
}

void CreationOrder::watch(QObject* object) {
  if (object == this) return;
  object->installEventFilter(this);
}

int CreationOrder::serialOf(const QObject* object) const { return serials_.value(object, -1); }

bool CreationOrder::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ChildAdded) {
    QObject* child = static_cast<QChildEvent*>(event)->child();
    // A control moved into a layout's widget keeps the place of its creation.
    if (child != this && !serials_.contains(child)) {
      serials_.insert(child, next_++);
      // Without this, a later control allocated at the same address would inherit the serial of
      // the deleted one.
      connect(child, &QObject::destroyed, this, [this, child] { serials_.remove(child); });
      // ChildAdded goes to the direct parent alone, so a container has to be watched itself for
      // its children to be numbered.
      watch(child);
    }
  }
  return QObject::eventFilter(watched, event);
}

namespace {

enum class ControlKind { NotVisited, CanBeEmpty, NeverEmpty };

// The exact classes the rules know; a subclass is another class.
ControlKind KindOf(const QWidget* w) {
  // Compares meta-objects by address. A subclass declared without Q_OBJECT shares the meta-object
  // of its base and so passes for the base class.
  const QMetaObject* m = w->metaObject();
  if (m == &QLineEdit::staticMetaObject || m == &QComboBox::staticMetaObject || m == &TInputEditBDE::staticMetaObject)
    return ControlKind::CanBeEmpty;
  if (m == &TExpandComboBox::staticMetaObject) return ControlKind::NeverEmpty;
  return ControlKind::NotVisited;
}

// Parts of another control (the edit of a combo box or a date edit) or of a
// pop-up window are not the form's fields.
bool IsInnerPart(const QWidget* w, const QWidget* form) {
  // The walk ends below the form; a form that is itself a window would otherwise exclude all of
  // its controls.
  for (const QWidget* p = w->parentWidget(); p && p != form; p = p->parentWidget()) {
    if (p->isWindow() || qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p)) return true;
  }
  return w->isWindow();
}

bool IsEmptyControl(const QWidget* w) {
  // The text is not trimmed, so a field holding one blank counts as filled.
  if (const auto* e = qobject_cast<const QLineEdit*>(w)) return e->text().isEmpty();
  if (const auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText().isEmpty();
  return false;
}

QWidget* FindControl(QWidget* form, const QString& upperName) {
  // Not limited to RuleControls, so a rule may send the focus to a control that the required check
  // does not visit, such as a date edit. Of two equal names the first found wins.
  for (QWidget* w : form->findChildren<QWidget*>())
    if (w->objectName().toUpper() == upperName.toUpper()) return w;
  return nullptr;
}

QString CheckRequired(QWidget* form, const FieldRules& rules, FieldRuleSet set) {
  QString list;
  bool focused = false;
  for (QWidget* w : RuleControls(form)) {
    const QString caption = rules.captionOf(set, w->objectName());
    if (caption.isEmpty() || !rules.isRequired(set, caption)) continue;
    if (KindOf(w) != ControlKind::CanBeEmpty || !IsEmptyControl(w)) continue;
    list += " " + caption + ",";
    if (!focused) {
      w->setFocus(Qt::OtherFocusReason);
      focused = true;
    }
  }
  list.chop(1);
  return list;
}

}  // namespace

QList<QWidget*> RuleControls(QWidget* form) {
  QList<QWidget*> controls;
  for (QWidget* w : form->findChildren<QWidget*>())
    if (KindOf(w) != ControlKind::NotVisited && !IsInnerPart(w, form)) controls << w;
  // Controls not seen being created have serial -1 and sort last, keeping their order among
  // themselves: serials 5, -1, 2 come out as 2, 5, -1.
  if (const auto* order = form->findChild<CreationOrder*>(QString(), Qt::FindDirectChildrenOnly)) {
    std::stable_sort(controls.begin(), controls.end(), [order](const QWidget* a, const QWidget* b) {
      const int sa = order->serialOf(a), sb = order->serialOf(b);
      return (sa < 0 ? INT_MAX : sa) < (sb < 0 ? INT_MAX : sb);
    });
  }
  return controls;
}

QString CheckRequiredFields(QWidget* form, const FieldRules& rules) {
  return CheckRequired(form, rules, FieldRuleSet::NewPatient);
}

// Marks a required TExpandComboBox too, although the check before saving does not report one.
void MarkRuleRequiredFields(QWidget* form, const FieldRules& rules) {
  for (QWidget* w : RuleControls(form)) {
    const QString caption = rules.captionOf(FieldRuleSet::NewPatient, w->objectName());
    if (!caption.isEmpty() && rules.isRequired(FieldRuleSet::NewPatient, caption)) MarkRequiredField(w);
  }
}

QString CheckRequiredFieldsFZRY(QWidget* form, const FieldRules& rules) {
  return CheckRequired(form, rules, FieldRuleSet::KnownPatient);
}

bool FocusNextField(QWidget* form, const FieldRules& rules, const QString& activeControlName) {
  QString caption = rules.captionOf(FieldRuleSet::NewPatient, activeControlName);
  if (caption.isEmpty()) return false;
  // A field the desk has switched off passes Enter on along its own rule.
  for (int step = 0; step < 100; ++step) {
    // Each pass follows one GOTO link from caption to caption. The limit of 100 passes ends a ring
    // of rules whose controls are all disabled or hidden, say A to B and back to A.
    caption = rules.gotoCaption(caption);
    const QString target = rules.controlOfCaption(caption);
    // A caption without a GOTO rule becomes "N", which is then looked up as a caption and normally
    // gives "N" again, so this one test catches both missing links.
    if (target == QLatin1String("N")) return false;
    // A rule naming a control the form does not have falls back to tab order.
    QWidget* w = FindControl(form, target);
    if (!w) return false;
    // isVisibleTo ignores whether the form itself is shown yet; isVisible would reject every
    // control of a form still hidden.
    if (w->isEnabled() && w->isVisibleTo(form)) {
      w->setFocus(Qt::TabFocusReason);
      return true;
    }
  }
  return false;
}

void FollowEnter(QWidget* form, const FieldRules& rules) {
  QWidget* active = QApplication::focusWidget();
  const QString name = active ? active->objectName() : QString();
  if (!FocusNextField(form, rules, name)) MoveFocusInForm(form, false);
  // The focus widget is asked for again because the lines above have moved the focus.
  if (auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget())) combo->showPopup();
}

// The result says that a rule exists, not that the focus moved: it is also true when the form has
// no control of that name.
bool FocusFirstField(QWidget* form, const FieldRules& rules, const QString& formKey) {
  const QString target = rules.firstFocusControl(formKey);
  if (target == QLatin1String("N")) return false;
  if (QWidget* w = FindControl(form, target)) w->setFocus(Qt::OtherFocusReason);
  return true;
}

}  // namespace his::patients
