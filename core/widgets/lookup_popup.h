#pragma once
// The pop-up list of a lookup edit ("辅助输入法提示"): the search text, the
// matching rows with their position numbers, the switches of the searched
// column (Ctrl+M) and of the match direction (Ctrl+P), and the memo of the
// current row. Enter or Space takes the current row, Ctrl with a digit the
// row with that number, Escape goes back to the code chosen before.

#include <QWidget>

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStandardItemModel;
class QTableView;
class QToolBar;
class QToolButton;

namespace his {

class TInputEditBDE;

class TfrmdisplayinputBDE : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmdisplayinputBDE(TInputEditBDE* edit);
  ~TfrmdisplayinputBDE() override;

  int Tag = 0;  // 1 while shown

  QLineEdit* EditInput = nullptr;
  QLabel* StTxtResult = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QToolButton* TlBtnInputField = nullptr;
  QToolButton* TlBtnPPFX = nullptr;
  QAction* menubm = nullptr;
  QAction* menumc = nullptr;
  QAction* menupym = nullptr;
  QAction* menuwbm = nullptr;
  QAction* MenuAll = nullptr;
  QAction* menuxhpp = nullptr;
  QAction* menuqhpp = nullptr;
  QAction* MenuWqpp = nullptr;
  QAction* ActionPPFX = nullptr;
  QAction* ActionInputField = nullptr;
  QTableView* DbGridEhInputHint = nullptr;
  QPlainTextEdit* DBMemo1 = nullptr;

  QString SearchPattern;
  bool ImeSwitched = false;

  // Hidden (Tag 0): hides and sends Enter to the form's current control.
  // Shown (Tag 1): places itself under the edit, shows and searches.
  Q_INVOKABLE void ShowOrHide();
  void FormShow();
  void SyncToolButtons();
  void BuildColumns();
  void RunSearch();
  void AcceptChoice();
  void CancelChoice();
  void StepInputField();
  void StepPPFX();

  // Sets the search text without searching.
  void setSearchTextSilently(const QString& text);
  // Rows of the last search; the field texts of one row.
  int rowCount() const;
  QStringList rowFields(int row) const;
  int currentRow() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void setFieldIndex(int index);
  void setDirection(int direction);
  void onSearchTextChanged(const QString& text);
  void updateRowNumbers();
  void updateCurrentPosition();
  void showCurrentRow();
  bool handleKeyRelease(QKeyEvent* event);

  TInputEditBDE* edit_;
  QStandardItemModel* model_;
  QActionGroup* fieldGroup_;
  QActionGroup* directionGroup_;
  QString orderField_;
  QString orderField1_;
  int fieldCount_ = 0;  // select fields of the last search
};

}  // namespace his
