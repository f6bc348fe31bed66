/*
 * Runs a dialog in which a patient's stay is found and outpatient charges are moved onto it. A
 * search by card or inpatient number ends in SearchStay, which sets the stay and patient ids, and
 * LoadLists then fills the grids of the current view. One view lists registrations and charges
 * that may move, the other the moves already made, and movedView_ tells them apart. The move takes
 * its registrations from the grid, not from a fresh query, so a search has to come first. After a
 * move the grids are read again by the serial it returned.
 */
#include "charges/scheduled_admission_form.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "charges/list_grid.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/picker_keys.h"
#include "deposits/payment_grid.h"

namespace his::charges {

namespace {

// Shared by the outpatient and the inpatient charge grids. The footer puts the fixed word 合计 under
// the first column and the sum under HJJE00.
std::vector<GridColumnSpec> ChargeLineColumns() {
  return {ListColumn("CZRQ00", "操作日期", 80, GridFooter::StaticText, "合计"), ListColumn("XMMC00", "项目名称", 160),
          AmountColumn("XMDJ00", "单价", 70), ListColumn("XMSL00", "数量", 60),
          AmountColumn("HJJE00", "金额", 80, GridFooter::Sum), ListColumn("ZRZYLS", "流水号", 60)};
}

std::vector<GridColumnSpec> DepositColumns() {
  return {ListColumn("JFRQ00", "操作日期"), ListColumn("JFSJ00", "操作时间"), ListColumn("CZYXM0", "操作员"),
          ListColumn("ZFFSMC", "支付方式"), AmountColumn("JFJE00", "金额"), ListColumn("ZRZYLS", "流水号", 60)};
}

}  // namespace

TFrmZYSF_ZRZYFY::TFrmZYSF_ZRZYFY(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("FrmZYSF_ZRZYFY"));
  setWindowTitle(QStringLiteral("择日住院费用处理"));
  resize(1000, 700);
  edksrq00 = RangeDateEdit(this, "edksrq00");
  edJSRQ00 = RangeDateEdit(this, "edJSRQ00");
  rbickh00 = new QRadioButton(QStringLiteral("就诊卡"), this);
  rbickh00->setObjectName(QStringLiteral("rbickh00"));
  rbzyh000 = new QRadioButton(QStringLiteral("住院号"), this);
  rbzyh000->setObjectName(QStringLiteral("rbzyh000"));
  // Checked before the toggled signal is connected, so FindingModeChanged does not run here; the
  // constructor calls it once at its end.
  rbickh00->setChecked(true);
  TBtnReadICK = NamedButton(this, QStringLiteral("读卡"), "TBtnReadICK");
  edICKH00 = NamedLineEdit(this, "edICKH00");
  bt_Query = NamedButton(this, QStringLiteral("查询"), "bt_Query");
  edBRXM00 = ReadOnlyLineEdit(this, "edBRXM00");
  edBRXB00 = ReadOnlyLineEdit(this, "edBRXB00");
  edBRFBMC = ReadOnlyLineEdit(this, "edBRFBMC");
  edBRZJBH = ReadOnlyLineEdit(this, "edBRZJBH");
  edzyh000 = ReadOnlyLineEdit(this, "edzyh000");
  eddqbq00 = ReadOnlyLineEdit(this, "eddqbq00");
  eddqks00 = ReadOnlyLineEdit(this, "eddqks00");
  edcwh000 = ReadOnlyLineEdit(this, "edcwh000");
  Bt_MZZRCX = NamedButton(this, QStringLiteral("门诊择日查询"), "Bt_MZZRCX");
  Bt_ZYZRCX = NamedButton(this, QStringLiteral("住院择日查询"), "Bt_ZYZRCX");
  Bt_ZRZYFYCL = NamedButton(this, QStringLiteral("择日费用处理"), "Bt_ZRZYFYCL");
  btexit = NamedButton(this, QStringLiteral("退出"), "btexit");

  DBEH_MZZYGH = NewListGrid(this, "DBEH_MZZYGH",
                            {ListColumn("XM0000", "姓名"), ListColumn("XB0000", "性别", 50), ListColumn("GHRQ00", "挂号日期"),
                             ListColumn("GHH000", "挂号号"), ListColumn("GHKSMC", "挂号科室", 100),
                             ListColumn("ZRZYLS", "流水号", 60)});
  dbeh_zyzrgh = NewListGrid(this, "dbeh_zyzrgh",
                            {ListColumn("CZRQ00", "操作日期"), ListColumn("GHH000", "挂号号"), ListColumn("ZRZYLS", "流水号", 60),
                             AmountColumn("HJJE00", "金额"), ListColumn("MZYJDH", "门诊医技单号", 100),
                             ListColumn("MZYJCX", "门诊冲销单号", 100), ListColumn("ZYYJDH", "住院医技单号", 100)});
  DBGridEh1 = NewListGrid(this, "DBGridEh1", ChargeLineColumns());
  DBEH_ZRZYZYFY = NewListGrid(this, "DBEH_ZRZYZYFY", ChargeLineColumns());
  DBEH_MZYJJZC = NewListGrid(this, "DBEH_MZYJJZC", DepositColumns());
  DBEH_ZYYJJZR = NewListGrid(this, "DBEH_ZYYJJZR", DepositColumns());
  lblMZFY = NewFooterLabel(this, "lblMZFY", DBGridEh1);
  lblZYFY = NewFooterLabel(this, "lblZYFY", DBEH_ZRZYZYFY);

  auto* find = new QHBoxLayout;
  find->addWidget(BuddyLabel(this, QStringLiteral("开始日期"), edksrq00));
  find->addWidget(edksrq00);
  find->addWidget(BuddyLabel(this, QStringLiteral("至"), edJSRQ00));
  find->addWidget(edJSRQ00);
  find->addWidget(rbickh00);
  find->addWidget(rbzyh000);
  find->addWidget(TBtnReadICK);
  find->addWidget(edICKH00);
  find->addWidget(bt_Query);
  find->addStretch();
  auto* stay = new QGridLayout;
  const std::pair<const char*, QLineEdit*> fields[] = {{"姓 名", edBRXM00}, {"性别", edBRXB00},  {"费别", edBRFBMC},
                                                       {"证件号", edBRZJBH}, {"住院号", edzyh000}, {"病区", eddqbq00},
                                                       {"科室", eddqks00},  {"床 号", edcwh000}};
  // Four pairs to a row, each taking a label column and a field column. Index 5 (病区) lands in row
  // 5 / 4 = 1, with its label in column (5 % 4) * 2 = 2 and its field in column 3.
  for (int i = 0; i < 8; ++i) {
    stay->addWidget(BuddyLabel(this, QString::fromUtf8(fields[i].first), fields[i].second), i / 4, (i % 4) * 2);
    stay->addWidget(fields[i].second, i / 4, (i % 4) * 2 + 1);
  }
  auto* views = new QHBoxLayout;
  for (QPushButton* b : {Bt_MZZRCX, Bt_ZYZRCX, Bt_ZRZYFYCL}) views->addWidget(b);
  views->addStretch();
  views->addWidget(btexit);
  auto* top = new QHBoxLayout;
  top->addWidget(StackedPanel(this, QStringLiteral("门诊择日挂号号列表"), {{DBEH_MZZYGH, 1}}), 2);
  top->addWidget(dbeh_zyzrgh, 2);
  top->addWidget(StackedPanel(this, QStringLiteral("门诊择日总费用"), {{DBGridEh1, 1}, {lblMZFY, 0}}), 3);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(StackedPanel(this, QStringLiteral("住院择日总费用"), {{DBEH_ZRZYZYFY, 1}, {lblZYFY, 0}}), 3);
  bottom->addWidget(StackedPanel(this, QStringLiteral("门诊预交金转出"), {{DBEH_MZYJJZC, 1}}), 2);
  bottom->addWidget(StackedPanel(this, QStringLiteral("住院预交金转入"), {{DBEH_ZYYJJZR, 1}}), 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(find);
  layout->addLayout(stay);
  layout->addLayout(views);
  layout->addLayout(top, 1);
  layout->addLayout(bottom, 1);
  // Matches the initial movedView_ of false: the registrations and the moves share one place, and
  // one of the two is hidden at a time.
  dbeh_zyzrgh->hide();

  // One connection is enough: the two radio buttons exclude each other, so this one toggles
  // whichever of them is picked.
  connect(rbickh00, &QRadioButton::toggled, this, [this] { FindingModeChanged(); });
  connect(TBtnReadICK, &QPushButton::clicked, this, [this] { TBtnReadICKClick(); });
  connect(bt_Query, &QPushButton::clicked, this, [this] { bt_QueryClick(); });
  connect(Bt_MZZRCX, &QPushButton::clicked, this, [this] { Bt_MZZRCXClick(); });
  connect(Bt_ZYZRCX, &QPushButton::clicked, this, [this] { Bt_ZYZRCXClick(); });
  connect(Bt_ZRZYFYCL, &QPushButton::clicked, this, [this] { Bt_ZRZYFYCLClick(); });
  connect(btexit, &QPushButton::clicked, this, &QWidget::close);
  // Follows the registration grid's model instead of the places that fill it, so a reset that
  // leaves no rows also disables the move.
  connect(DBEH_MZZYGH->gridModel(), &QAbstractItemModel::modelReset, this,
          [this] { Bt_ZRZYFYCL->setEnabled(ListRowCount(DBEH_MZZYGH) > 0); });
  edICKH00->installEventFilter(this);
  FindingModeChanged();
  // The grid has had no reset since the connection was made, so the starting state is set by hand.
  Bt_ZRZYFYCL->setEnabled(false);
}

void TFrmZYSF_ZRZYFY::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  // The default range is set on the first show only; showing the form again keeps the dates and
  // the patient.
  if (shown_) return;
  shown_ = true;
  const QDate today = ServerToday();
  edJSRQ00->setDate(today);
  // Both ends count in the queries, so the default range covers eight days: today and the seven
  // before it.
  edksrq00->setDate(today.addDays(-7));
  ClearStay();
}

void TFrmZYSF_ZRZYFY::FormKeyDown(int& key, Qt::KeyboardModifiers) {
  if (key == Qt::Key_Escape) {
    // Zeroing the key marks it as handled for the code that called this handler.
    key = 0;
    close();
  }
}

bool TFrmZYSF_ZRZYFY::eventFilter(QObject* watched, QEvent* event) {
  // Enter in the number field starts the search and is swallowed here, so it does not go on to the
  // dialog's own key handling.
  if (watched == edICKH00 && event->type() == QEvent::KeyPress && IsEnterKey(static_cast<QKeyEvent*>(event)->key())) {
    if (rbzyh000->isChecked()) bt_QueryClick();
    return true;
  }
  return TfrmOperateModel::eventFilter(watched, event);
}

// By card, the field is filled by the reader alone, so typing and the query button are disabled;
// by number it is the other way round. The text is cleared because a card number and an inpatient
// number share this one field.
void TFrmZYSF_ZRZYFY::FindingModeChanged() {
  const bool byCard = rbickh00->isChecked();
  TBtnReadICK->setEnabled(byCard);
  edICKH00->setEnabled(!byCard);
  bt_Query->setEnabled(!byCard);
  edICKH00->clear();
}

void TFrmZYSF_ZRZYFY::TBtnReadICKClick() {
  // The card number has to be in the field first, since SearchStay reads it from there. When the
  // read fails, the patient shown stays.
  if (deposits::ReadCardInto(edICKH00)) SearchStay(true);
}

void TFrmZYSF_ZRZYFY::bt_QueryClick() {
  if (edICKH00->text().trimmed().isEmpty()) {
    ShowWarningBox(QStringLiteral("请输入住院号"));
    return;
  }
  SearchStay(rbickh00->isChecked());
}

void TFrmZYSF_ZRZYFY::ClearStay() {
  for (QLineEdit* e : {edBRXM00, edBRXB00, edBRFBMC, edBRZJBH, edzyh000, eddqbq00, eddqks00, edcwh000}) e->clear();
}

void TFrmZYSF_ZRZYFY::CloseLists() {
  for (TDBGridEh* g : {DBEH_MZZYGH, dbeh_zyzrgh, DBGridEh1, DBEH_ZRZYZYFY, DBEH_MZYJJZC, DBEH_ZYYJJZR}) ClearListRows(g);
}

void TFrmZYSF_ZRZYFY::SearchStay(bool byCard) {
  // The ids, the fields and all six grids are emptied before the lookup, so a failed or empty
  // search cannot leave the former patient's rows beside a new number. Both ids then stay 0.
  stay_ = patient_ = 0;
  ClearStay();
  CloseLists();
  std::optional<ScheduledStay> s;
  try {
    s = byCard ? FindScheduledStayByCard(HisDb(), edICKH00->text()) : FindScheduledStayByNumber(HisDb(), edICKH00->text());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("查找住院病人出错."), e.text());
    return;
  }
  // A lookup that ran but found nobody is told apart from a database error, which has already
  // returned above.
  if (!s) {
    ShowWarningBox(QStringLiteral("未找到有效的住院病人基本信息！"));
    return;
  }
  stay_ = s->stay;
  patient_ = s->patient;
  edBRXM00->setText(s->name);
  edBRXB00->setText(s->sex);
  edBRFBMC->setText(s->feeName);
  edBRZJBH->setText(s->idNo);
  edzyh000->setText(s->inpatientNo);
  eddqbq00->setText(s->ward);
  eddqks00->setText(s->dept);
  edcwh000->setText(s->bed);
  LoadLists();
}

ScheduledRange TFrmZYSF_ZRZYFY::Range() const {
  // Read from the date fields at each call, so a changed date counts from the next query on. The
  // text form yyyyMMdd has a fixed width and therefore compares in date order.
  return {patient_, edksrq00->date().toString(QStringLiteral("yyyyMMdd")),
          edJSRQ00->date().toString(QStringLiteral("yyyyMMdd"))};
}

void TFrmZYSF_ZRZYFY::LoadLists() {
  // No patient has been found, so there is nothing to ask for.
  if (stay_ == 0) return;
  const ScheduledRange r = Range();
  try {
    // This view fills two grids and leaves the four others as CloseLists left them. DBGridEh1
    // serves both views: here it holds lines that may still move, below it holds lines that have
    // moved.
    if (!movedView_) {
      SetListRows(DBEH_MZZYGH, ScheduledRegistrations(HisDb(), r));
      SetListRows(DBGridEh1, MovableOutpatientLines(HisDb(), r));
      return;
    }
    SetListRows(dbeh_zyzrgh, ChargeMoves(HisDb(), r));
    SetListRows(DBGridEh1, MovedOutpatientLines(HisDb(), r));
    SetListRows(DBEH_ZRZYZYFY, MovedInpatientLines(HisDb(), r));
    SetListRows(DBEH_MZYJJZC, MovedOutDeposits(HisDb(), r));
    SetListRows(DBEH_ZYYJJZR, MovedInDeposits(HisDb(), r));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取择日住院费用出错."), e.text());
  }
}

void TFrmZYSF_ZRZYFY::Bt_MZZRCXClick() {
  // Switching the view empties the grids without reading them again; the next search fills them,
  // as LoadLists is called from SearchStay.
  movedView_ = false;
  Bt_ZRZYFYCL->setVisible(true);
  // The registration grid sits in a titled panel, so the panel is hidden or shown to take the
  // title along. The grid of moves has no panel and is switched itself.
  DBEH_MZZYGH->parentWidget()->setVisible(true);
  dbeh_zyzrgh->setVisible(false);
  CloseLists();
}

void TFrmZYSF_ZRZYFY::Bt_ZYZRCXClick() {
  movedView_ = true;
  // The list that feeds the move is not on show in this view, so its button goes too.
  Bt_ZRZYFYCL->setVisible(false);
  DBEH_MZZYGH->parentWidget()->setVisible(false);
  dbeh_zyzrgh->setVisible(true);
  CloseLists();
}

QList<qint64> TFrmZYSF_ZRZYFY::ListedRegistrations() const {
  QList<qint64> ids;
  for (int r = 0; r < ListRowCount(DBEH_MZZYGH); ++r) {
    // GHID00 is not among the grid's columns but is read from the row by name. A blank value
    // converts to 0 and is left out by the test below.
    const qint64 id = ListValueAt(DBEH_MZZYGH, r, QStringLiteral("GHID00")).toLongLong();
    if (id > 0) ids << id;
  }
  return ids;
}

void TFrmZYSF_ZRZYFY::Bt_ZRZYFYCLClick() {
  if (!AskYesNo(QStringLiteral("确定要把该病人的门诊择日费用转为住院费用?"), QStringLiteral("费用转化提示"))) return;
  // Collected after the question is answered, from the rows listed at that moment. An empty list
  // stops here, before the procedure is called.
  const QList<qint64> registrations = ListedRegistrations();
  if (registrations.isEmpty()) {
    ShowWarningBox(QStringLiteral("未找到有效的挂号,无法继续找到费用处理！"));
    return;
  }
  const MoveResult r = MoveScheduledCharges(
      HisDb(), {edzyh000->text(), patient_, registrations, int(Session().OperatorId), int(Session().DeptId)});
  // On a refusal or a database error the grids keep what they showed, as nothing was moved.
  if (!r.ok) {
    ShowMessageDialog(QStringLiteral("操作失败"), r.message, r.detail);
    return;
  }
  serial_ = r.serial;
  const ScheduledRange range = Range();
  // The move is already committed at this point. An error while reading affects the display alone,
  // and the success message below still holds.
  try {
    // These four grids show just this move, picked by its serial, whereas LoadLists picks rows by
    // patient and range of days.
    SetListRows(DBEH_MZYJJZC, SerialOutDeposits(HisDb(), range, serial_));
    SetListRows(DBEH_ZYYJJZR, SerialInDeposits(HisDb(), range, serial_));
    SetListRows(DBEH_ZRZYZYFY, SerialInpatientLines(HisDb(), range, serial_));
    SetListRows(DBGridEh1, SerialOutpatientLines(HisDb(), range, serial_));
    // The registrations again, each with the move that took it: a second
    // press asks the procedure again, which finds nothing left to move.
    SetListRows(DBEH_MZZYGH, ScheduledRegistrations(HisDb(), range));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取择日住院费用出错."), e.text());
  }
  ShowInfoBox(QStringLiteral("择日住院费用转换成功！"));
}

}  // namespace his::charges
