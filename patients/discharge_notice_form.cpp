/*
 * Lists discharged stays and previews the discharge notice of the one selected. A search by card
 * or inpatient number refills the grid's model, whose reset signal decides whether printing is
 * enabled. Printing takes only ZYID00 from the selected row, reads the notice's fields anew by
 * that key and hands them to the preview. The database, card reader and preview can each be
 * replaced through a setter; the shared connection, the insurance reader and the report layout
 * serve when none was set.
 */
#include "patients/discharge_notice_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/widgets/input_controls.h"
#include "insurance/devices/card_reading_service.h"
#include "patients/desk_widgets.h"
#include "patients/discharge_notice_service.h"
#include "printing/layout_form.h"
#include "printing/rp_preview_form.h"

namespace his::patients {

namespace {

// Caption and column name of each grid column. The names must occur in the select of the service's
// SearchDischarged, which also fetches ZYID00 and BRZT00 for the code here though neither is
// shown.
const QList<RecordListColumn> kColumns = {
    {"住院号", "ZYH000"},   {"姓名", "XM0000"},     {"性别", "XB0000"},   {"入院日期", "RYRQ00"}, {"入院时间", "RYSJ00"},
    {"病区名称", "DQBQMC"}, {"科室名称", "DQKSMC"}, {"床位号", "RYCWH0"}, {"出院日期", "CYRQ00"},
};

// The notice is a report: previewed without the overprint box.
void PreviewNotice(const QHash<QString, QString>& fields) {
  auto form = printing::OpenLayoutForm<printing::LayoutForm>(QStringLiteral("TfrmZYSF_PrintCYTZD0"));
  if (!form) return;
  for (auto it = fields.begin(); it != fields.end(); ++it) form->SetValue(it.key(), it.value());
  printing::BillPreviewRequest r;
  r.kind = QStringLiteral("9");
  r.hideOverprintBox = true;
  form->Preview(QStringLiteral("QuickRep1"), r);
}

}  // namespace

TfrmZYSF_FSCYTZ::TfrmZYSF_FSCYTZ(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_FSCYTZ"));
  setWindowTitle(QStringLiteral("发送病人出院通知"));
  auto* root = new QVBoxLayout(this);
  auto* search = new QGridLayout;
  edICKH00 = NamedEdit(this, "edICKH00", true);
  edICKH00->setEchoMode(QLineEdit::Password);
  SpeedButton1 = NamedButton(this, "SpeedButton1", "读卡(&R)");
  edZYH000 = NamedEdit(this, "edZYH000");
  BtnQuery = NamedButton(this, "BtnQuery", "查询(&U)");
  BtnExit = NamedButton(this, "BtnExit", "退出(&X)");
  search->addWidget(new QLabel(QStringLiteral("就诊卡号"), this), 0, 0);
  search->addWidget(edICKH00, 0, 1);
  search->addWidget(SpeedButton1, 0, 2);
  search->addWidget(new QLabel(QStringLiteral("住院号"), this), 0, 3);
  search->addWidget(edZYH000, 0, 4);
  search->addWidget(BtnQuery, 0, 5);
  search->addWidget(BtnExit, 0, 6);
  root->addLayout(search);
  auto* head = new QHBoxLayout;
  head->addWidget(new QLabel(QStringLiteral("已在住院处办理出院手续的病人列表:"), this));
  head->addStretch();
  BtnPrint = NamedButton(this, "BtnPrint", "打印出院通知单(&P)");
  BtnPrint->setEnabled(false);
  head->addWidget(BtnPrint);
  root->addLayout(head);
  model_ = new RecordListModel(kColumns, this);
  // Discharged in arrears, the charges not settled: red.
  model_->setColour([](const PickRows& rows, int row) {
    // An invalid QColor stands for no colour of its own. The state is trimmed first, so a padded
    // "5 " still turns the row red.
    return rows.value(row, "BRZT00").toString().trimmed() == QLatin1String("5") ? QColor(Qt::red) : QColor();
  });
  DBGrid1 = NewRecordGrid(this, "DBGrid1", model_);
  root->addWidget(DBGrid1, 1);
  auto* status = new QStatusBar(this);
  auto* hint = new QLabel(QStringLiteral("红色: 该病人是欠费出院,同时该病人的费用未结算"), status);
  hint->setAlignment(Qt::AlignCenter);
  status->addWidget(hint, 1);
  root->addWidget(status);

  connect(BtnQuery, &QPushButton::clicked, this, &TfrmZYSF_FSCYTZ::BtnQueryClick);
  connect(SpeedButton1, &QPushButton::clicked, this, &TfrmZYSF_FSCYTZ::SpeedButton1Click);
  connect(BtnPrint, &QPushButton::clicked, this, &TfrmZYSF_FSCYTZ::BtnPrintClick);
  connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
  // Bound to the reset rather than to the search, so an empty result switches printing off just as
  // a filled one switches it on.
  connect(model_, &QAbstractItemModel::modelReset, this, &TfrmZYSF_FSCYTZ::srcGetCYBRXXDataChange);
  for (QWidget* w : std::initializer_list<QWidget*>{edICKH00, edZYH000}) w->installEventFilter(this);
}

Database& TfrmZYSF_FSCYTZ::database() const { return db_ ? *db_ : HisDb(); }

void TfrmZYSF_FSCYTZ::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  // Qt sends a show event at each showing, so the flag keeps the card box from being set up twice.
  if (shownOnce_) return;
  shownOnce_ = true;
  SetupCardNoEdit(SpeedButton1, edICKH00);
}

// The card box sees the key first, then Enter is handled: in a filled inpatient number it
// searches, elsewhere it moves the focus. True swallows the key; false lets the box receive it as
// ordinary typing.
bool TfrmZYSF_FSCYTZ::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return TfrmOperateModel::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (watched == edICKH00 && CardBoxKey(edICKH00, key)) return true;
  if (!IsEnterKey(key)) return false;
  if (watched == edZYH000 && !edZYH000->text().trimmed().isEmpty()) {
    SearchDischarged();
    return true;
  }
  MoveFocusInForm(this, false);
  return true;
}

void TfrmZYSF_FSCYTZ::BtnQueryClick() { SearchDischarged(); }

void TfrmZYSF_FSCYTZ::SpeedButton1Click() {
  const QString card = cardReader_ ? cardReader_() : insurance::ReadPatientCard(QStringLiteral("1"));
  edICKH00->setText(card.trimmed());
  // A read that gave nothing still empties the box, so the last patient's card number does not
  // linger, but it starts no search.
  if (!card.trimmed().isEmpty()) SearchDischarged();
}

void TfrmZYSF_FSCYTZ::SearchDischarged() {
  PickRows rows;
  try {
    // The namespace must be written out: inside the member of the same name a bare call would find
    // the member, not the service. The result goes to a local first, so a failed read leaves the
    // old list standing.
    rows = patients::SearchDischarged(database(), edICKH00->text(), edZYH000->text());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询出院病人信息失败!"), e.text());
    return;
  }
  model_->setRecords(std::move(rows));
  if (model_->rowCount() == 0) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("没有符合要出院的病人信息!"), BoxInfo);
    edICKH00->setFocus();
    return;
  }
  DBGrid1->selectRow(0);
  DBGrid1->setFocus();
}

void TfrmZYSF_FSCYTZ::srcGetCYBRXXDataChange() { BtnPrint->setEnabled(model_->rowCount() > 0); }

// Row in the records, not in the view: a selected line is mapped back through sourceRow. Without a
// selection the first row counts, and -1 means the list is empty.
int TfrmZYSF_FSCYTZ::currentRow() const {
  const QModelIndex i = DBGrid1->currentIndex();
  return i.isValid() ? model_->sourceRow(i.row()) : (model_->rowCount() > 0 ? 0 : -1);
}

QColor TfrmZYSF_FSCYTZ::RowColour(int row) const {
  return model_->data(model_->index(row, 0), Qt::ForegroundRole).value<QColor>();
}

void TfrmZYSF_FSCYTZ::BtnPrintClick() {
  const int row = currentRow();
  if (row < 0) return;
  PrintDischargeNotice(model_->records().value(row, "ZYID00").toLongLong());
}

void TfrmZYSF_FSCYTZ::PrintDischargeNotice(qint64 stayId) {
  std::optional<QHash<QString, QString>> fields;
  try {
    fields = DischargeNoticeFields(database(), stayId);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取病人出院信息失败!"), e.text());
    return;
  }
  // No such stay any more: nothing is previewed and no message appears.
  if (!fields) return;
  if (preview_)
    preview_(*fields);
  else
    PreviewNotice(*fields);
}

}  // namespace his::patients
