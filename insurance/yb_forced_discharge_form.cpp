/*
 * Lets the user find an inpatient stay by card number or inpatient number and force its discharge
 * in the local system. A query fills stays_, which ShowStays copies into the grid in the same
 * order, so the grid's current row number is also the index into stays_. CurrentStay reads the
 * chosen record through that index, and both the discharge button's state and the discharge itself
 * depend on it. After a successful discharge the query runs again to refresh the list.
 */
#include "insurance/yb_forced_discharge_form.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "insurance/devices/card_reading_service.h"
#include "insurance/yb_forced_discharge_service.h"

namespace his::insurance {

namespace {

const QString kTip = QStringLiteral("提示");

// The caption is decoded as UTF-8 and the field name as Latin-1, so field must stay plain ASCII.
struct StayColumn {
  const char* caption;
  const char* field;
};
// Array order is the grid's column order, for headers and cells alike. The model takes its column
// count from the array's size, so a new entry needs no other change here.
const StayColumn kStayColumns[] = {
    {"住院号", "ZYH000"},   {"姓名", "XM0000"},     {"性别", "XB0000"},     {"入院日期", "RYRQ00"}, {"入院时间", "RYSJ00"},
    {"病区名称", "DQBQMC"}, {"科室名称", "DQKSMC"}, {"床位号", "RYCWH0"}, {"出院日期", "CYRQ00"},
};

}  // namespace

TFrmZYSF_YBBRQXCY::TFrmZYSF_YBBRQXCY(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("FrmZYSF_YBBRQXCY"));
  setWindowTitle(QStringLiteral("医保病人强行出院"));
  // Closing the form, also through btnExit, deletes it, so it must be created with new and not
  // used after closing.
  setAttribute(Qt::WA_DeleteOnClose);
  edICKH00 = new QLineEdit(this);
  edICKH00->setObjectName(QStringLiteral("edICKH00"));
  edZYH000 = new QLineEdit(this);
  edZYH000->setObjectName(QStringLiteral("edZYH000"));
  btnReadCard = new QPushButton(QStringLiteral("读卡(&R)"), this);
  btnQuery = new QPushButton(QStringLiteral("查询(&U)"), this);
  btnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  btnQXCY = new QPushButton(QStringLiteral("强行出院"), this);
  btnQXCY->setObjectName(QStringLiteral("btnQXCY"));
  btnQXCY->setEnabled(false);
  auto* entry = new QHBoxLayout;
  entry->addWidget(new QLabel(QStringLiteral("就诊卡号"), this));
  entry->addWidget(edICKH00);
  entry->addWidget(btnReadCard);
  entry->addWidget(new QLabel(QStringLiteral("住院号"), this));
  entry->addWidget(edZYH000);
  entry->addWidget(btnQuery);
  entry->addWidget(btnExit);
  entry->addStretch();

  model = new QStandardItemModel(0, int(std::size(kStayColumns)), this);
  QStringList captions;
  for (const StayColumn& c : kStayColumns) captions << QString::fromUtf8(c.caption);
  model->setHorizontalHeaderLabels(captions);
  DBGrid1 = new QTableView(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setModel(model);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrid1->verticalHeader()->hide();
  auto* box = new QGroupBox(QStringLiteral("医保病人详细信息："), this);
  auto* boxLayout = new QVBoxLayout(box);
  boxLayout->addWidget(DBGrid1, 1);
  auto* actions = new QHBoxLayout;
  actions->addStretch();
  actions->addWidget(btnQXCY);
  boxLayout->addLayout(actions);

  StatusBar1 = new QLabel(QStringLiteral("注意：此模块是用于处理医保住院病人在医保中心已经处于出院状态，但是本院系统中仍然处于在院，"
                                         "而实行强行出院！"),
                          this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setFrameShape(QFrame::StyledPanel);

  auto* root = new QVBoxLayout(this);
  root->addLayout(entry);
  root->addWidget(box, 1);
  root->addWidget(StatusBar1);

  for (QLineEdit* e : {edICKH00, edZYH000}) e->installEventFilter(this);
  // Only one of the two is filled: the card number clears the inpatient
  // number whenever it changes.
  connect(edICKH00, &QLineEdit::textChanged, this, [this] { edZYH000->clear(); });
  connect(btnReadCard, &QPushButton::clicked, this, &TFrmZYSF_YBBRQXCY::btnReadCardClick);
  connect(btnQuery, &QPushButton::clicked, this, &TFrmZYSF_YBBRQXCY::QueryStay);
  connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
  connect(btnQXCY, &QPushButton::clicked, this, &TFrmZYSF_YBBRQXCY::btnQXCYClick);
  // Must follow setModel, which gives the view a new selection model; a connection made earlier
  // would listen to the old one.
  connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { UpdateButton(); });
}

bool TFrmZYSF_YBBRQXCY::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    // Clearing a filled card box also fires its textChanged handler, which empties the number box.
    // A number typed alone survives a return to its box, because clearing an already empty card
    // box emits nothing.
    if (watched == edICKH00) edZYH000->clear();
    if (watched == edZYH000) edICKH00->clear();
  } else if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Enter only moves the focus to the query button and is swallowed here; it does not start
      // the query.
      btnQuery->setFocus();
      return true;
    }
  }
  return TfrmOperateModel::eventFilter(watched, event);
}

void TFrmZYSF_YBBRQXCY::btnReadCardClick() {
  // Needed although a card change clears this box too: reading the same card again leaves the text
  // unchanged, so textChanged would not fire.
  edZYH000->clear();
  QString card;
  ReadPatientCard(QStringLiteral("1"), &card);
  edICKH00->setText(card.trimmed());
  if (!edICKH00->text().isEmpty()) QueryStay();
}

void TFrmZYSF_YBBRQXCY::QueryStay() {
  bool asked = false;
  PickRows rows;
  // Reads into a local first, so a database error leaves stays_ and the grid as they were, still
  // matching each other.
  try {
    rows = QueryForcedDischargeStays(HisDb(), edICKH00->text(), edZYH000->text(), &asked);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询病人信息失败！"), e.text());
    return;
  }
  if (!asked) return;
  // Set before ShowStays, since removing and selecting rows there triggers UpdateButton, which
  // reads stays_.
  stays_ = rows;
  ShowStays();
  if (stays_.size() == 0) {
    ShowCaptionedBox(kTip, QStringLiteral("病人信息输入不正确！请重新输入病人信息!"), BoxWarning);
    edZYH000->setFocus();
    return;
  }
  DBGrid1->setFocus();
}

void TFrmZYSF_YBBRQXCY::ShowStays() {
  model->removeRows(0, model->rowCount());
  for (int r = 0; r < stays_.size(); ++r) {
    QList<QStandardItem*> items;
    for (const StayColumn& c : kStayColumns)
      items << new QStandardItem(stays_.value(r, QString::fromLatin1(c.field)).toString().trimmed());
    model->appendRow(items);
  }
  if (stays_.size() > 0) DBGrid1->setCurrentIndex(model->index(0, 0));
  // Settles the button once the rows are final, whatever the selection signals did meanwhile.
  UpdateButton();
}

QVariantMap TFrmZYSF_YBBRQXCY::CurrentStay() const {
  const QModelIndex i = DBGrid1->currentIndex();
  // With no current row the map is empty and its ids convert to 0, which disables the button and
  // stops btnQXCYClick.
  return i.isValid() ? stays_.row(i.row()) : QVariantMap();
}

void TFrmZYSF_YBBRQXCY::UpdateButton() {
  btnQXCY->setEnabled(CurrentStay().value("BRID00").toLongLong() > 0);
}

void TFrmZYSF_YBBRQXCY::btnQXCYClick() {
  const qint64 stay = CurrentStay().value("ZYID00").toLongLong();
  if (stay <= 0) return;
  ForcedDischargeOutcome out;
  try {
    // The parameter counts as on only for exactly "Y"; a lower-case "y" or an empty value passes
    // false.
    out = ForceDischargeStay(HisDb(), stay, Params().ParamYTFSFYXCY == QLatin1String("Y"));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("病人强行出院操作失败"), QStringLiteral("病人强行出院操作失败"), e.text());
    return;
  }
  // A refusal is checked first, then a failure message; success is reported only when both are
  // empty.
  if (!out.refusal.isEmpty()) {
    ShowCaptionedBox(kTip, out.refusal, BoxWarning);
    return;
  }
  if (!out.userMessage.isEmpty()) {
    ShowMessageDialog(QStringLiteral("病人强行出院操作失败"), out.userMessage, out.systemMessage);
    return;
  }
  ShowCaptionedBox(kTip, QStringLiteral("该住院病人强行出院成功!"), BoxInfo);
  QueryStay();
}

}  // namespace his::insurance
