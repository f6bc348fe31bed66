#pragma once
// TfrmSelectButton "选择确认框": the cashier of a listed site picks the format
// of the invoice about to print. Three buttons in one row, the first the
// default (Enter picks it); the window has no close box, and closing it any
// other way picks nothing.

#include <QDialog>

class QLabel;
class QPushButton;

namespace his::printing {

class TfrmSelectButton : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSelectButton(QWidget* parent = nullptr);

  QLabel* LblPrompt = nullptr;
  QPushButton* Btn1 = nullptr;  // "院内非正式(&1)"
  QPushButton* Btn2 = nullptr;  // "Quenhale医疗机构(&2)"
  QPushButton* Btn3 = nullptr;  // "省财政厅(&3)"

  // The chosen button's trimmed caption, and whether a button was chosen.
  QString Hint;
  bool ShowHint = false;

  void Btn1Click() { choose(Btn1); }
  void Btn2Click() { choose(Btn2); }
  void Btn3Click() { choose(Btn3); }

 private:
  void choose(QPushButton* button);
};

// Shows the dialog modally with the prompt. True and the chosen caption
// (accelerator included, "院内非正式(&1)") when a button was pressed; false
// and an empty choice otherwise.
bool ChooseInvoiceFormat(const QString& prompt, QString* choice);

}  // namespace his::printing
