/*
 * Inserts a key filter between a desk and the form key handlers it already has, and remembers
 * across keystrokes whether anything printable was typed and whether the entries are settled.
 * Those two flags alone decide if closing asks a question. The admission text is a separate
 * function that uses neither.
 */
#include "patients/desk_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>

#include "core/messages/messages.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/mnemonics.h"

namespace his::patients {

DeskKeys::DeskKeys(QWidget* desk) : QObject(desk), desk_(desk) {
  KeepOwnMnemonics(desk);
  FormKeyHandlers h = GetFormKeyHandlers(desk);
  const auto keyDown = h.onKeyDown;
  const auto keyPress = h.onKeyPress;
  h.onKeyDown = [this, keyDown](int& key, Qt::KeyboardModifiers m) {
    if (keyDown) keyDown(key, m);
    // A desk handler that sets the key to 0 has used it up, so Enter and Esc then have no effect
    // here.
    if (key != 0) KeyDown(key, m);
  };
  h.onKeyPress = [this, keyPress](QChar& ch) {
    if (keyPress) keyPress(ch);
    if (!ch.isNull() && ch.isPrint()) typed_ = true;
  };
  SetFormKeyHandlers(desk, h);
}

void DeskKeys::KeyDown(int& key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) return;
  QWidget* focus = QApplication::focusWidget();
  // Keys of an open list or of another window are theirs.
  if (!focus || focus->window() != desk_->window() || !desk_->isAncestorOf(focus)) return;
  if (key == Qt::Key_Escape) {
    key = 0;
    desk_->close();
    return;
  }
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
  if (auto* button = qobject_cast<QAbstractButton*>(focus); button && button->isEnabled()) {
    key = 0;
    button->click();
  }
}

bool DeskKeys::MayClose() {
  if (done_ || !typed_) return true;
  if (!AskYesNo(QStringLiteral("病人信息尚未保存,确定放弃本次登记吗?"), QStringLiteral("退出确认"))) return false;
  // Remembering the yes keeps a repeated close attempt from asking again.
  done_ = true;
  return true;
}

QString AdmittedText(const QString& name, const QString& inpatientNo, bool depositTaken, const QString& serial,
                     qint64 receiptId) {
  QString text = QStringLiteral("病人: ") + name.trimmed() + QStringLiteral(" 成功办理入院登记!\n住院号: ") +
                 inpatientNo.trimmed();
  if (!depositTaken) return text;
  // A blank serial or "0" means no paper number: "0" with receipt 512 prints 512, "A17" prints
  // A17.
  const QString paper = serial.trimmed();
  return text + QStringLiteral("\n预交金票据号: ") +
         (paper.isEmpty() || paper == QLatin1String("0") ? QString::number(receiptId) : paper);
}

}  // namespace his::patients
