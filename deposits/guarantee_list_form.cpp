/*
 * Lists guarantees or allowed arrears, and lets the user add or cancel them. One form serves both
 * lists: the kind given to the constructor picks columns, captions, messages and the way a record
 * is cancelled. Searches run through LoadRecords, which turns the search fields into a
 * GuaranteeListSearch and refills rows_ and the grid together; adding and cancelling read a record
 * or open a dialog and then load again. Grid row r has to stay rows_[r], because currentRecord
 * picks the record by the row number.
 */
#include "deposits/guarantee_list_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/base/text_helpers.h"
#include "core/db/money.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/grid_filter.h"
#include "core/widgets/input_controls.h"
#include "deposits/deposit_desk_service.h"
#include "deposits/guarantee_registration_form.h"
#include "deposits/guarantee_service.h"

namespace his::deposits {

namespace {

const QString kAllWards = QStringLiteral("所有病区");

// A field the row lacks reads as an empty string, so callers need no test for it.
QString text(const QVariantMap& row, const char* field) { return row.value(QString::fromLatin1(field)).toString().trimmed(); }

// Builds the cancel request from a list row. The operator comes from the session at the moment of
// cancelling, not from the record, which may have been registered by someone else.
GuaranteeCancel CancelOf(const QVariantMap& r) {
  GuaranteeCancel c;
  c.recordId = r.value("BRDBID").toLongLong();
  c.accountCategory = r.value("JFLBID").toInt();
  c.patientId = r.value("BRID00").toLongLong();
  c.amount = Money::fromVariant(r.value("DBJE00"));
  c.kind = text(r, "SSLB00");
  c.operatorId = Session().OperatorId;
  c.operatorName = Session().OperatorName;
  return c;
}

}  // namespace

// Shows the record read-only and cancels it on save. It keeps its own copy of the row, so it does
// not depend on the list's rows_ while it is open.
TfrmZYSF_DanBao_Cancel::TfrmZYSF_DanBao_Cancel(Database& db, const QVariantMap& record, QWidget* parent)
    : QDialog(parent), db_(db), record_(record) {
  setObjectName("TfrmZYSF_DanBao_Cancel");
  setWindowTitle(QStringLiteral("取消担保病人"));
  auto* grid = new QGridLayout(this);
  int row = 0;
  const auto field = [&](const char* label, const QString& value) {
    auto* e = new QLineEdit(value, this);
    e->setReadOnly(true);
    grid->addWidget(new QLabel(QString::fromUtf8(label), this), row / 2, (row % 2) * 2);
    grid->addWidget(e, row / 2, (row % 2) * 2 + 1);
    ++row;
    return e;
  };
  edYGXM00 = field("担保人姓名", text(record, "YGXM00"));
  edXKH000 = field("胸 卡 号", text(record, "XKH000"));
  edZYH000 = field("病人住院号", text(record, "ZYH000"));
  edXM0000 = field("病人姓名", text(record, "XM0000"));
  edXB0000 = field("病人性别", text(record, "XB0000"));
  edMRN000 = field("病 案 号", text(record, "MRN000"));
  edDBJE00 = field("担保金额", Money::fromVariant(record.value("DBJE00")).toString(2));
  edDBRQ00 = field("担保日期", FormatDateCn(text(record, "DBRQ00")));
  BtnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  grid->addWidget(BtnSave, 5, 2);
  grid->addWidget(BtnExit, 5, 3);
  connect(BtnSave, &QPushButton::clicked, this, &TfrmZYSF_DanBao_Cancel::BtnSaveClick);
  connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmZYSF_DanBao_Cancel::BtnSaveClick() {
  try {
    // A refusal by the procedure and a database error each show a message and leave the dialog
    // open. accept() is reached on success alone, and it is the Accepted result that makes the
    // list load again.
    const ProcResult r = CancelGuaranteeRecord(db_, CancelOf(record_));
    if (!r.ok) return ShowMessageDialog(QStringLiteral("操作失败"), r.message, r.detail);
  } catch (const DbError& e) {
    return ShowDbError(QStringLiteral("操作失败"), QStringLiteral("取消担保失败!"), e.text());
  }
  accept();
}

// Builds the form for one kind. Nothing is loaded here; the wards are filled in showEvent, and the
// grid stays empty until a search.
GuaranteeListForm::GuaranteeListForm(const QString& kind, QWidget* parent) : TfrmOperateModel(parent), kind_(kind) {
  const bool guarantees = kind == "1";
  // The form deletes itself when closed, so it has to be created with new, and a pointer kept to
  // it dangles after closing.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* root = new QVBoxLayout(this);
  auto* search = new QHBoxLayout;
  edICKH00 = new QLineEdit(this);
  edICKH00->setObjectName("edICKH00");
  SpeedButton1 = new QPushButton(QStringLiteral("读卡(&R)"), this);
  edZYH000 = new QLineEdit(this);
  edZYH000->setObjectName("edZYH000");
  edRZBQMC = new QComboBox(this);
  edRZBQMC->setObjectName("edRZBQMC");
  EdtCH = new QLineEdit(this);
  EdtCH->setObjectName(guarantees ? "EdtCH" : "Edtch");
  ckYX = new QCheckBox(QStringLiteral("在用的(&Y)"), this);
  ckYX->setChecked(true);
  // The casts give the pairs one common type, without which the braced list could not be iterated.
  // An empty caption adds no label, as for the card button and the check box.
  for (const auto& [label, w] : {std::pair{"就诊卡号", static_cast<QWidget*>(edICKH00)},
                                 std::pair{"", static_cast<QWidget*>(SpeedButton1)},
                                 std::pair{"住院号", static_cast<QWidget*>(edZYH000)},
                                 std::pair{"病区", static_cast<QWidget*>(edRZBQMC)},
                                 std::pair{"床号", static_cast<QWidget*>(EdtCH)},
                                 std::pair{"", static_cast<QWidget*>(ckYX)}}) {
    if (*label) search->addWidget(new QLabel(QString::fromUtf8(label), this));
    search->addWidget(w);
  }
  root->addLayout(search);
  grid = new QTableWidget(this);
  grid->setObjectName(guarantees ? "DBGrid1" : "DBGridEh1");
  // The order here is the column order of the grid. LoadRecords finds the amount column by its
  // field name, so columns can be moved without touching it.
  columns_ = {{"病区名称", "BQMC00"}, {"床位号", "RYCWH0"}, {"病案号", "MRN000"}, {"住院号", "ZYH000"},
              {"病人姓名", "XM0000"}, {"性别", "XB0000"}};
  if (guarantees) {
    columns_ << GridColumn{"担保金额", "DBJE00"} << GridColumn{"担保人", "YGXM00"} << GridColumn{"担保日期", "DBRQ00"}
             << GridColumn{"担保时间", "DBSJ00"} << GridColumn{"终止日期", "DBJSRQ"} << GridColumn{"终止时间", "DBJSSJ"}
             << GridColumn{"取消人", "JSRXM0"} << GridColumn{"备注", "DBYY00"} << GridColumn{"账户名称", "JFLBMC"}
             << GridColumn{"是否有效", "SFYX00"};
  } else {
    columns_ << GridColumn{"设置金额", "DBJE00"} << GridColumn{"操作日期", "DBRQ00"} << GridColumn{"操作时间", "DBSJ00"}
             << GridColumn{"批准人", "YGXM00"} << GridColumn{"截止日期", "DBJSRQ"} << GridColumn{"截止时间", "DBJSSJ"}
             << GridColumn{"取消人", "JSRXM0"} << GridColumn{"备注", "DBYY00"} << GridColumn{"账户名称", "JFLBMC"};
  }
  SetupPaymentGrid(grid, columns_);
  root->addWidget(grid);
  auto* buttons = new QHBoxLayout;
  BtnQuery = new QPushButton(QStringLiteral("查询(&U)"), this);
  BtnRefresh = new QPushButton(QStringLiteral("刷新(&E)"), this);
  BtnAdd = new QPushButton(guarantees ? QStringLiteral("新担保(&A)") : QStringLiteral("设置欠费金额(&A)"), this);
  BtnDelete = new QPushButton(guarantees ? QStringLiteral("取消担保(&D)") : QStringLiteral("取消欠费金额(&D)"), this);
  BtnFilter = new QPushButton(QStringLiteral("过滤(&F)"), this);
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  buttons->addStretch();
  for (QPushButton* b : {BtnQuery, BtnRefresh, BtnAdd, BtnDelete, BtnFilter, BtnExit}) buttons->addWidget(b);
  root->addLayout(buttons);
  // Stays disabled until a load brings rows, as there is nothing to cancel before that.
  BtnDelete->setEnabled(false);
  BtnFilter->setVisible(false);
  if (!guarantees) {
    // Created for the arrears list alone; filter_ stays null for guarantees, which the uses of it
    // below and in LoadRecords test.
    filter_ = new TDbGridEhFilter(grid);
    connect(BtnFilter, &QPushButton::clicked, filter_, &TDbGridEhFilter::ShowFilterDialog);
  }
  connect(BtnQuery, &QPushButton::clicked, this, &GuaranteeListForm::LoadRecords);
  connect(BtnRefresh, &QPushButton::clicked, this, &GuaranteeListForm::LoadRecords);
  connect(ckYX, &QCheckBox::clicked, this, [this] {
    // Filtering is offered when expired records are listed too, that is with the box unchecked,
    // and just in the list that has a filter.
    BtnFilter->setVisible(filter_ && !ckYX->isChecked());
    LoadRecords();
  });
  // activated fires on a user's choice and not when showEvent fills the combo, so opening the form
  // starts no search. The bed is cleared because it was typed for the ward chosen before.
  connect(edRZBQMC, &QComboBox::activated, this, [this] {
    EdtCH->clear();
    LoadRecords();
  });
  connect(BtnAdd, &QPushButton::clicked, this, &GuaranteeListForm::BtnAddClick);
  connect(BtnDelete, &QPushButton::clicked, this, &GuaranteeListForm::BtnDeleteClick);
  connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
  connect(SpeedButton1, &QPushButton::clicked, this, [this] {
    // A card that was not read starts no search.
    if (ReadCardInto(edICKH00)) LoadRecords();
  });
  for (QWidget* w : {static_cast<QWidget*>(edICKH00), static_cast<QWidget*>(edZYH000), static_cast<QWidget*>(edRZBQMC),
                     static_cast<QWidget*>(EdtCH)})
    w->installEventFilter(this);
}

// A database set through setDatabase wins; otherwise the shared connection from HisDb() is used.
// It is looked up at each call, so setDatabase may come after construction.
Database& GuaranteeListForm::database() const { return db_ ? *db_ : HisDb(); }

void GuaranteeListForm::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  // Spontaneous show events come from the window system, for instance on restoring a minimised
  // window. Skipping them keeps the ward combo from being refilled while the user works.
  if (event->spontaneous()) return;
  SetupCardNoEdit(SpeedButton1, edICKH00);
  FillWardCombo(edRZBQMC, kAllWards, ListWards(database()));
}

// The card reader sees each key first. After that Enter leads through the search: an empty
// inpatient number moves on to the ward and a filled one loads, the ward leads to the bed, and the
// bed loads. Returning true ends the event, so the key does not also reach the field.
bool GuaranteeListForm::eventFilter(QObject* watched, QEvent* event) {
  if (CardReaderTookKey(watched, event, edICKH00)) return true;
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == edZYH000) {
        if (edZYH000->text().trimmed().isEmpty())
          edRZBQMC->setFocus();
        else
          LoadRecords();
      } else if (watched == edRZBQMC) {
        EdtCH->setFocus();
      } else if (watched == EdtCH) {
        LoadRecords();
      } else {
        focusNextChild();
      }
      return true;
    }
  }
  return TfrmOperateModel::eventFilter(watched, event);
}

void GuaranteeListForm::FormKeyDown(int& key, Qt::KeyboardModifiers modifiers) {
  // Just the bare key closes the form; Esc with a modifier goes on to the base class.
  if (key == Qt::Key_Escape && modifiers == Qt::NoModifier) {
    key = 0;
    close();
    return;
  }
  TfrmOperateModel::FormKeyDown(key, modifiers);
}

// Runs the search and shows its result. The kind, the in-force box and today's date go in with
// each search; card and inpatient number are passed as typed.
void GuaranteeListForm::LoadRecords() {
  if (filter_) filter_->ClearFilter();
  GuaranteeListSearch s;
  s.kind = kind_;
  s.inForceOnly = ckYX->isChecked();
  s.today = QDate::currentDate().toString("yyyyMMdd");
  s.cardNo = edICKH00->text();
  s.stayNo = edZYH000->text();
  // A ward of -1 is treated as no ward: the name stays unset and the bed gets no prefix. For a
  // chosen ward, PaddedBed receives that ward's bed prefix, or an empty one if it has none.
  const int ward = ChosenWard(edRZBQMC);
  if (ward != -1) s.wardName = edRZBQMC->currentText();
  if (!EdtCH->text().trimmed().isEmpty()) {
    const QString prefix = ward == -1 ? QString() : WardBedPrefix(database(), ward).value_or(QString()).trimmed();
    s.bed = PaddedBed(prefix, EdtCH->text()).trimmed();
  }
  s.orderByStay = kind_ == "1";
  try {
    // rows_ is replaced once the query has succeeded. After a DbError the old rows and the grid
    // that shows them stay together, and the cancel button keeps its state.
    rows_ = LoadGuaranteeRecords(database(), s);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询担保欠费信息失败!"), e.text());
    return;
  }
  // Anything but "Y" counts as no longer in force, a missing value included.
  FillPaymentGrid(grid, columns_, rows_, [](const QVariantMap& r) {
    return r.value("SFYX00").toString().trimmed() == "Y" ? QColor(Qt::black) : QColor(Qt::red);
  });
  // Rewrites the amounts with two decimals. It has to follow FillPaymentGrid, since the cells it
  // changes must exist by then.
  for (int c = 0; c < columns_.size(); ++c)
    if (QLatin1String(columns_[c].field) == QLatin1String("DBJE00"))
      for (int r = 0; r < rows_.size(); ++r) grid->item(r, c)->setText(Money::fromVariant(rows_[r].value("DBJE00")).toString(2));
  BtnDelete->setEnabled(!rows_.isEmpty());
  if (rows_.isEmpty()) {
    ShowCaptionedBox(QStringLiteral("提示"),
                     kind_ == "1" ? QStringLiteral("系统没有找到住院病人设置的担保信息！")
                                  : QStringLiteral("系统没有找到病人的欠费设置信息！"),
                     BoxInfo);
    edZYH000->setFocus();
    return;
  }
  // Selecting the first row gives the cancel button a current record straight away.
  grid->selectRow(0);
  grid->setFocus();
}

// No record when nothing is current or when the current row is hidden, so a row the user cannot
// see is not cancelled.
std::optional<QVariantMap> GuaranteeListForm::currentRecord() const {
  const int r = grid->currentRow();
  if (r < 0 || r >= rows_.size() || grid->isRowHidden(r)) return std::nullopt;
  return rows_[r];
}

void GuaranteeListForm::BtnAddClick() {
  TfrmZYSF_DanBao_ADD000 dialog(database(), this);
  // The mode has to be set before exec(), as it selects the people and the end date the dialog
  // offers. For guarantees the inpatient number already typed is carried over.
  dialog.SetMode(kind_ == "1" ? QStringLiteral("担保") : QStringLiteral("欠费"));
  if (kind_ == "1") dialog.edZYH000->setText(edZYH000->text());
  if (dialog.exec() == QDialog::Accepted) LoadRecords();
}

// Cancels the selected record if it is still in force. A guarantee goes through its own dialog,
// which does the cancelling itself; an arrears record is cancelled here after a yes.
void GuaranteeListForm::BtnDeleteClick() {
  const auto record = currentRecord();
  if (!record) return;
  if (text(*record, "SFYX00") != "Y") {
    ShowCaptionedBox(QStringLiteral("系统提示"),
                     kind_ == "1" ? QStringLiteral("您所选择的担保记录已失效！")
                                  : QStringLiteral("您所选择的设置欠费的记录已失效！"),
                     BoxInfo);
    return;
  }
  if (kind_ == "1") {
    TfrmZYSF_DanBao_Cancel dialog(database(), *record, this);
    if (dialog.exec() == QDialog::Accepted) LoadRecords();
    return;
  }
  if (!AskYesNo(QStringLiteral("确定取消该病人的欠费的金额设置吗?"), QStringLiteral("取消确认"))) return;
  try {
    // A refusal or an error returns before the reload, leaving the list and the selection as they
    // were.
    const ProcResult r = CancelGuaranteeRecord(database(), CancelOf(*record));
    if (!r.ok) return ShowMessageDialog(QStringLiteral("操作失败"), r.message, r.detail);
  } catch (const DbError& e) {
    return ShowDbError(QStringLiteral("操作失败"), QStringLiteral("取消欠费失败!"), e.text());
  }
  LoadRecords();
}

TfrmZYSF_DanBaoCir::TfrmZYSF_DanBaoCir(QWidget* parent) : GuaranteeListForm(QStringLiteral("1"), parent) {
  setObjectName("TfrmZYSF_DanBaoCir");
  setWindowTitle(QStringLiteral("住院预交金担保管理"));
}

TfrmZYSF_QianFeiGL::TfrmZYSF_QianFeiGL(QWidget* parent) : GuaranteeListForm(QStringLiteral("2"), parent) {
  setObjectName("TfrmZYSF_QianFeiGL");
  setWindowTitle(QStringLiteral("住院预交金欠费管理"));
}

}  // namespace his::deposits
