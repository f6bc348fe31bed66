#pragma once
// What the two admission desks do alike with the keyboard and when they are
// closed: Enter on a focused button presses it, Esc closes the desk, the
// desk's own underlined letters win over the menu bar's, and a desk the
// cashier has typed into asks before its entries are thrown away. After an
// admission both tell the cashier the numbers he writes on the papers.
#include <QObject>
#include <QString>
#include <Qt>

class QWidget;

namespace his::patients {

class DeskKeys : public QObject {
 public:
  // Wraps the desk's key handlers; the desk's own ones run first.
  explicit DeskKeys(QWidget* desk);

  // The entries are saved (or handed on): closing asks nothing any more.
  void SetDone() { done_ = true; }
  bool Typed() const { return typed_; }
  // For the desk's closeEvent: false when the cashier chose to keep typing.
  bool MayClose();

 private:
  void KeyDown(int& key, Qt::KeyboardModifiers modifiers);

  QWidget* desk_;
  bool typed_ = false;
  bool done_ = false;
};

// The box after an admission: the patient, his inpatient number and, when a
// deposit was taken, its receipt's number (the paper's serial, or the
// receipt id where no paper stock is kept).
QString AdmittedText(const QString& name, const QString& inpatientNo, bool depositTaken, const QString& serial,
                     qint64 receiptId);

}  // namespace his::patients
