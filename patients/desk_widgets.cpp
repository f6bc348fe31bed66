/*
 * Builds named edits and buttons and turns Enter in the card box into a card read, reporting to
 * the caller whether the key still needs handling.
 */
#include "patients/desk_widgets.h"

#include <QLineEdit>
#include <QPushButton>

#include "insurance/devices/card_reading_service.h"

namespace his::patients {

QLineEdit* NamedEdit(QWidget* parent, const char* name, bool readOnly) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setReadOnly(readOnly);
  return e;
}

QPushButton* NamedButton(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}

bool IsEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

bool CardBoxKey(QLineEdit* card, int key) {
  try {
    insurance::ReadMagneticCardOnEnter(QStringLiteral("1"), QStringLiteral("1"), card, key);
  } catch (const std::exception&) {
    // A reader exception ends like an unread card: the emptied box makes an Enter fall through to
    // the refocus below, and no error reaches the caller.
    card->clear();
  }
  if (!IsEnterKey(key) || !card->text().trimmed().isEmpty()) return false;
  card->setFocus();
  return true;
}

}  // namespace his::patients
