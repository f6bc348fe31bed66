#pragma once
// What the patient-record windows build alike: edits and buttons under the
// names their forms give them, and the patient-card box's keys.
#include <Qt>

class QLineEdit;
class QPushButton;
class QWidget;

namespace his::patients {

QLineEdit* NamedEdit(QWidget* parent, const char* name, bool readOnly = false);
// A button that Enter in a box of the form does not press.
QPushButton* NamedButton(QWidget* parent, const char* name, const char* caption);
bool IsEnterKey(int key);

// A key in the read-only card box: Enter reads a magnetic card into it (card
// state "1"); a failed read empties it. True when the key is Enter and the
// box stays empty: the box keeps the focus and the key is taken.
bool CardBoxKey(QLineEdit* card, int key);

}  // namespace his::patients
