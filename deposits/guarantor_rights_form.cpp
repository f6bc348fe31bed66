/*
 * Edits the list of employees who may guarantee or approve, one kind at a time. SetMode chooses
 * the kind and loads rows_, whose indexes match the grid rows; selecting a row copies it into the
 * fields through showRow. state_ holds the action code the next save will send, "1" for a new
 * right and "2" for a change, and employee_ says whom it concerns. Save and delete both end in
 * run, which writes, reloads the list and restores the selection.
 */
#include "deposits/guarantor_rights_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/db/money.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/lookup_edit.h"
#include "deposits/guarantee_service.h"
#include "deposits/payment_grid.h"

namespace his::deposits {

namespace {

// The order matters: LoadRights picks the three amounts by position, 5 to 7.
const QList<GridColumn> kColumns = {{"员工编码", "YGBH00"}, {"胸卡号", "XKH000"},   {"姓名", "ZWXM00"},
                                    {"性别", "XB0000"},     {"所在部门", "BMMC00"}, {"设置金额", "DBJE00"},
                                    {"已用金额", "YYJE00"}, {"剩余金额", "SYJE00"}};

QString text(const QVariantMap& row, const char* field) { return row.value(QString::fromLatin1(field)).toString().trimmed(); }

}  // namespace

// Builds the widgets but loads nothing; the grid stays empty until SetMode or LoadRights is
// called.
TfrmZYSF_DBQX00::TfrmZYSF_DBQX00(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName("TfrmZYSF_DBQX00");
  setWindowTitle(QStringLiteral("住院费用担保设置"));
  // Closing deletes the form, so it must be created with new and its pointer not used after the
  // close.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* root = new QVBoxLayout(this);
  DBGrid1 = NewPaymentGrid(this, "DBGrid1", kColumns);
  root->addWidget(DBGrid1);
  auto* fields = new QGridLayout;
  edXKH000 = new TInputEditBDE(this);
  edXKH000->setObjectName("edXKH000");
  // The connection is looked up when needed, so a setDatabase call made after construction still
  // takes effect.
  edXKH000->setDatabaseSource([this]() -> Database& { return database(); });
  // edXKH000Exit reads the chosen row by position in this list: 0 YGBH00, 1 XKH000, 2 ZWXM00, 5
  // BMMC00. Reordering the fields means changing the indexes there too.
  edXKH000->QueryOption = TQueryOption::Over(
      "VW_ZY_YGBM00",
      {"YGBH00", "员工编码", "0", "否", "XKH000", "胸卡号", "60", "是", "ZWXM00", "姓名", "70", "是", "PYSM00", "拼音编码",
       "60", "是", "WBSM00", "五笔编码", "60", "是", "BMMC00", "所在部门", "90", "是"},
      "XKH000", "ZWMC00", "PYSM00", "WBSM00");
  TakeSessionLookupDefaults(edXKH000);
  const auto edit = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    return e;
  };
  edXM0000 = edit("edXM0000");
  edBMMC00 = edit("edBMMC00");
  edDBJE00 = edit("edDBJE00");
  edDBMM00 = edit("edDBMM00");
  edDBMM00->setEchoMode(QLineEdit::Password);
  int col = 0;
  for (const auto& [label, w] : {std::pair{"胸卡号", static_cast<QLineEdit*>(edXKH000)}, std::pair{"姓名", edXM0000},
                                 std::pair{"所在部门", edBMMC00}, std::pair{"设置金额", edDBJE00},
                                 std::pair{"密码", edDBMM00}}) {
    fields->addWidget(new QLabel(QString::fromUtf8(label), this), 0, col++);
    fields->addWidget(w, 0, col++);
    w->installEventFilter(this);
  }
  root->addLayout(fields);
  auto* buttons = new QHBoxLayout;
  // Sets the five button pointers by reference, so it must come before the layout loop and the
  // connects that use them.
  MakeSettingsButtons(this, btnAdd, btnDel, btnSave, SpeedButton4, SpeedButton5);
  buttons->addStretch();
  for (QPushButton* b : {btnAdd, btnDel, btnSave, SpeedButton4, SpeedButton5}) buttons->addWidget(b);
  root->addLayout(buttons);
  connect(btnAdd, &QPushButton::clicked, this, &TfrmZYSF_DBQX00::btnAddClick);
  connect(btnDel, &QPushButton::clicked, this, &TfrmZYSF_DBQX00::btnDelClick);
  connect(btnSave, &QPushButton::clicked, this, &TfrmZYSF_DBQX00::btnSaveClick);
  connect(SpeedButton4, &QPushButton::clicked, this, &TfrmZYSF_DBQX00::LoadRights);
  connect(SpeedButton5, &QPushButton::clicked, this, &QWidget::close);
  connect(edXKH000, &QLineEdit::editingFinished, this, &TfrmZYSF_DBQX00::edXKH000Exit);
  connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this](int row) { showRow(row); });
}

Database& TfrmZYSF_DBQX00::database() const { return db_ ? *db_ : HisDb(); }

// Any text other than "担保" selects kind "2". The reload replaces whatever was typed but not saved.
void TfrmZYSF_DBQX00::SetMode(const QString& mode) {
  const bool guarantee = mode == QStringLiteral("担保");
  kind_ = guarantee ? QStringLiteral("1") : QStringLiteral("2");
  setWindowTitle(guarantee ? QStringLiteral("住院费用担保设置") : QStringLiteral("住院费用欠费设置"));
  LoadRights();
}

void TfrmZYSF_DBQX00::LoadRights() {
  rows_ = ListGuarantorRights(database(), kind_);
  FillPaymentGrid(DBGrid1, kColumns, rows_);
  // FillPaymentGrid has created an item in every cell, so item() is not null here. It formats only
  // JFJE00 as money, hence this second pass: 1500 becomes 1500.00.
  for (int r = 0; r < rows_.size(); ++r)
    for (int c : {5, 6, 7})
      DBGrid1->item(r, c)->setText(Money::fromVariant(rows_[r].value(QString::fromLatin1(kColumns[c].field))).toString(2));
  btnDel->setEnabled(!rows_.isEmpty());
  btnSave->setEnabled(!rows_.isEmpty());
  if (!rows_.isEmpty()) {
    DBGrid1->setCurrentCell(0, 0);
    // Called directly as well, because setCurrentCell emits no signal when the cell is already
    // current.
    showRow(0);
  } else {
    state_ = QStringLiteral("2");
  }
}

void TfrmZYSF_DBQX00::showRow(int row) {
  // The grid reports row -1 when it has no current cell.
  if (row < 0 || row >= rows_.size()) return;
  const QVariantMap& r = rows_[row];
  edXKH000->setText(text(r, "XKH000"));
  edXM0000->setText(text(r, "ZWXM00"));
  edBMMC00->setText(text(r, "BMMC00"));
  edDBJE00->setText(Money::fromVariant(r.value("DBJE00")).toString(2));
  // The stored password is not shown; a blank one keeps it.
  edDBMM00->clear();
  employee_ = r.value("YGBH00").toInt();
  // Selecting a row drops an unfinished new entry and returns to changing an existing right.
  state_ = QStringLiteral("2");
}

void TfrmZYSF_DBQX00::btnAddClick() {
  if (state_ == "1" && !edXKH000->text().trimmed().isEmpty() &&
      AskYesNo(QStringLiteral("您刚才添加的内容未保存，是否要保存？"), QStringLiteral("添加确认")))
    btnSaveClick();
  for (QLineEdit* e : {static_cast<QLineEdit*>(edXKH000), edXM0000, edBMMC00, edDBJE00, edDBMM00}) e->clear();
  // Blocks saving until edXKH000Exit takes an employee from the lookup; a typed card number alone
  // is not enough.
  employee_ = -1;
  state_ = QStringLiteral("1");
  // LoadRights disables saving on an empty list, where the first right of a kind could otherwise
  // not be entered.
  btnSave->setEnabled(true);
  edXKH000->setFocus();
}

void TfrmZYSF_DBQX00::edXKH000Exit() {
  const QStringList& r = edXKH000->ResultFields;
  // Fewer than six fields means no employee was picked, so the present one stays.
  if (r.size() < 6 || edXKH000->text().trimmed().isEmpty()) return;
  employee_ = r.value(0).trimmed().toInt();
  edXKH000->setText(r.value(1).trimmed());
  edXM0000->setText(r.value(2).trimmed());
  edBMMC00->setText(r.value(5).trimmed());
}

void TfrmZYSF_DBQX00::run(const QString& action) {
  const QString typed = edDBJE00->text().trimmed();
  // A blank amount counts as zero. Text that does not parse, a negative amount or one failing
  // fitsEntry stops here, before anything is written.
  const auto amount = typed.isEmpty() ? std::optional<Money>(Money()) : Money::parse(typed);
  if (!amount || *amount < Money() || !amount->fitsEntry()) {
    ShowCaptionedBox(QStringLiteral("系统提示"),
                     QStringLiteral("您所输入的担保金额不是有效的担保金额,请重新输入!"), BoxInfo);
    edDBJE00->setFocus();
    return;
  }
  // Both are taken before LoadRights, which sets state_ back to "2" and moves the selection to row
  // 0. After a change on row 3 the form thus returns to row 3.
  const QString wasState = state_;
  const int remembered = DBGrid1->currentRow();
  RightEdit e;
  e.employeeNo = employee_;
  e.amount = *amount;
  e.typedPassword = edDBMM00->text();
  e.action = action;
  e.kind = kind_;
  e.operatorId = Session().OperatorId;
  try {
    const ProcResult r = SaveGuarantorRight(database(), e);
    if (!r.ok) ShowMessageDialog(QStringLiteral("操作失败"), r.message, r.detail);
  } catch (const DbError& ex) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("担保权限保存失败!"), ex.text());
  }
  // Reloads after a refusal or a database error too, so the fields then show stored values and not
  // the rejected input.
  LoadRights();
  const int row = wasState == "1" ? int(rows_.size()) - 1 : remembered;
  // After a delete the selection stays on the first row. The range check covers a list that came
  // back shorter.
  if (action != "3" && row >= 0 && row < rows_.size()) {
    DBGrid1->setCurrentCell(row, 0);
    showRow(row);
  }
}

void TfrmZYSF_DBQX00::btnSaveClick() {
  if (edXKH000->text().trimmed().isEmpty() || employee_ < 0) {
    ShowCaptionedBox(QStringLiteral("系统提示"), QStringLiteral("请先输入员工的胸卡号！"), BoxInfo);
    edXKH000->setFocus();
    return;
  }
  // The state doubles as the action code sent to the procedure.
  run(state_);
}

void TfrmZYSF_DBQX00::btnDelClick() {
  if (employee_ < 0) return;
  state_ = QStringLiteral("3");
  run(QStringLiteral("3"));
}

bool TfrmZYSF_DBQX00::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // While an existing right is being changed the card number is locked, since another number
    // would point to another employee. Enter, Tab and Backtab still pass, so the field can be
    // left.
    if (watched == edXKH000 && state_ == "2" && !enter && key != Qt::Key_Tab && key != Qt::Key_Backtab) {
      ShowCaptionedBox(QStringLiteral("非法操作"), QStringLiteral("只能修改担保金额!"), BoxWarning);
      return true;
    }
    if (enter) {
      if (watched == edXKH000 && !edXKH000->text().trimmed().isEmpty()) edDBJE00->setFocus();
      else if (watched == edXM0000) edBMMC00->setFocus();
      else if (watched == edBMMC00) edDBJE00->setFocus();
      else if (watched == edDBJE00 && !edDBJE00->text().trimmed().isEmpty()) edDBMM00->setFocus();
      else if (watched == edDBMM00) edXKH000->setFocus();
      // Enter is consumed even when the focus does not move, as with a blank amount, so it never
      // reaches the base form or a default button.
      return true;
    }
  }
  return TfrmOperateModel::eventFilter(watched, event);
}

}  // namespace his::deposits
