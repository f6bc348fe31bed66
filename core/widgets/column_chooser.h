#pragma once
// TDBgridEhAgent: the column chooser report and list windows put next to a
// grid. Its dialog "设置选项" lists the hidden columns on the left ("待选字段：")
// and the shown ones on the right ("选中字段：") by their title captions; the
// operator moves them across and OK shows exactly the chosen ones. The grid's
// column order never changes, and an empty choice changes nothing. A grid
// without columns leaves the chooser idle.
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QListWidget;
class QPushButton;
class QTableView;

namespace his {

class TDBgridEhAgent : public QObject {
  Q_OBJECT
 public:
  explicit TDBgridEhAgent(QObject* parent = nullptr);
  ~TDBgridEhAgent() override;

  // The grid served.
  QPointer<QTableView> Source;

  // Builds the dialog (hidden) and reads the grid's captions, field names and
  // widths.
  void AgentCreate();
  // Reads the grid again, shows the dialog modally and applies the choice.
  void ShowOptions();

  // What AgentCreate read, in column order.
  QStringList captions() const { return captions_; }
  QStringList fieldNames() const { return fields_; }
  QStringList widths() const { return widths_; }
  bool read() const { return read_; }

  // The dialog while it exists (tests drive it).
  QDialog* dialog() const { return dialog_; }
  QListWidget* lbLeft = nullptr;   // 待选字段：
  QListWidget* lbRight = nullptr;  // 选中字段：
  QPushButton* btnRight = nullptr;     // >(&1)
  QPushButton* btnAllRight = nullptr;  // >>(&2)
  QPushButton* btnLeft = nullptr;      // <(&3)
  QPushButton* btnAllLeft = nullptr;   // <<(&4)
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

 private:
  void freeDialog();
  void moveSelected(QListWidget* from, QListWidget* to);
  void moveAll(QListWidget* from, QListWidget* to);
  void confirm();

  QPointer<QDialog> dialog_;
  QStringList captions_, fields_, widths_;
  bool read_ = false;
};

}  // namespace his
