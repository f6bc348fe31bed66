/*
 * Lists the stays with charges in a period, shows the lines of the current stay on request, and
 * starts the sending of that stay. BtnQueryClick freezes the fields in listed_ and loads stays_;
 * Fill shows them, and StayChanged then follows the grid's current row. Sorting and the detail
 * lines work from listed_, not from the live fields, so edits made after a query have no effect
 * until the next one. Row r of the upper grid is stays_[r], which is why a new order is loaded
 * from the database and the grid itself is never sorted.
 */
#include "settlement/yb_period_send_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/lookup_edit.h"
#include "core/widgets/lookup_popup.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_sequences.h"
#include "insurance/yb_session.h"
#include "settlement/yb_charge_list_form.h"

namespace his::settlement {

namespace {

const QString kCaption = QStringLiteral("医保指定日期费用发送");

// The grid owns the new items and deletes those they replace. The row must already exist, so
// callers set the row count first.
void Put(QTableWidget* grid, int row, const QStringList& cells) {
  for (int c = 0; c < cells.size(); ++c) grid->setItem(row, c, new QTableWidgetItem(cells[c]));
}

QString Footer(size_t rows, const Money& sum) {
  return QStringLiteral("共 %1 条    合计金额: %2").arg(rows).arg(sum.toString(2));
}

}  // namespace

TfrmZYSF_ZYYBZDFYFS::TfrmZYSF_ZYYBZDFYFS(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_ZYYBZDFYFS"));
  setWindowTitle(kCaption);
  setAttribute(Qt::WA_DeleteOnClose);
  auto named = [this](QLineEdit* e, const char* name) {
    e->setObjectName(QLatin1String(name));
    return e;
  };
  edZYH = named(new QLineEdit(this), "edZYH");
  edXM = named(new QLineEdit(this), "edXM");
  edCWH = named(new QLineEdit(this), "edCWH");
  edBQMC = WardLookup(this, "edBQMC");
  edKSMC = DepartmentLookup(this, "edKSMC");
  edCZYXM = OperatorLookup(this, "edCZYXM");
  edFromCZRQ = new QDateEdit(QDate::currentDate(), this);
  edEndCZRQ = new QDateEdit(QDate::currentDate(), this);
  edFromTime = new QTimeEdit(QTime(0, 0, 0), this);
  edToTime = new QTimeEdit(QTime(23, 59, 59), this);
  for (QDateEdit* d : {edFromCZRQ, edEndCZRQ}) {
    d->setDisplayFormat("yyyy-MM-dd");
    d->setCalendarPopup(true);
  }
  for (QTimeEdit* t : {edFromTime, edToTime}) t->setDisplayFormat("HH:mm:ss");
  edFromCZRQ->setObjectName("edFromCZRQ");
  edEndCZRQ->setObjectName("edEndCZRQ");
  edFromTime->setObjectName("edFromTime");
  edToTime->setObjectName("edToTime");
  EXP_BRLB = new QComboBox(this);
  EXP_BRLB->setObjectName("EXP_BRLB");
  CBShowDetail = new QCheckBox(QStringLiteral("显示明细信息(&S)"), this);
  CBShowDetail->setObjectName("CBShowDetail");
  BtnQuery = new QPushButton(QStringLiteral("查询(&U)"), this);
  BtnQuery->setObjectName("BtnQuery");
  btnPrintZYRQD = new QPushButton(QStringLiteral("发送医保(&V)"), this);
  btnPrintZYRQD->setObjectName("btnPrintZYRQD");
  // Sending needs a current stay, so StayChanged is what enables this button.
  btnPrintZYRQD->setEnabled(false);
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  BtnExit->setObjectName("BtnExit");
  DBGridEh2 = UploadGrid(this, "DBGridEh2",
                   {"住院号", "病案号", "姓名", "性别", "出生日期", "科室名称", "病区名称", "床号", "合计金额"});
  DBGridDetail = UploadGrid(this, "DBGridDetail",
                      {"日期", "编码", "项目名称", "规格", "单位", "单价", "数量", "金额", "自负比例", "发票项目"});
  lblStayFooter = new QLabel(this);
  lblStayFooter->setObjectName("lblStayFooter");
  lblDetailFooter = new QLabel(this);
  lblDetailFooter->setObjectName("lblDetailFooter");
  PLShowDetailInfo = new QWidget(this);
  PLShowDetailInfo->setObjectName("PLShowDetailInfo");
  {
    auto* l = new QVBoxLayout(PLShowDetailInfo);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(QStringLiteral("该病人对应的明细信息:"), PLShowDetailInfo));
    l->addWidget(DBGridDetail, 1);
    l->addWidget(lblDetailFooter);
  }
  PLShowDetailInfo->setVisible(false);

  auto* head = new QGridLayout;
  auto put = [&](int row, int col, const QString& caption, QWidget* w) {
    head->addWidget(new QLabel(caption, this), row, col);
    head->addWidget(w, row, col + 1);
  };
  put(0, 0, QStringLiteral("住院号"), edZYH);
  put(0, 2, QStringLiteral("姓名"), edXM);
  put(0, 4, QStringLiteral("病区"), edBQMC);
  put(0, 6, QStringLiteral("床号"), edCWH);
  put(1, 0, QStringLiteral("操作员"), edCZYXM);
  put(1, 2, QStringLiteral("科室"), edKSMC);
  put(1, 4, QStringLiteral("病人类别"), EXP_BRLB);
  auto* period = new QHBoxLayout;
  period->addWidget(new QLabel(QStringLiteral("操作日期"), this));
  for (QWidget* w : std::initializer_list<QWidget*>{edFromCZRQ, edFromTime, new QLabel(QStringLiteral("至"), this),
                                                    edEndCZRQ, edToTime})
    period->addWidget(w);
  period->addStretch();
  period->addWidget(CBShowDetail);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {BtnQuery, btnPrintZYRQD, BtnExit}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  layout->addLayout(period);
  layout->addWidget(DBGridEh2, 3);
  layout->addWidget(lblStayFooter);
  layout->addWidget(PLShowDetailInfo, 2);
  layout->addLayout(buttons);

  try {
    EXP_BRLB->addItems(PatientClassNames(HisDb()));
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("读取病人类别失败！"), e.text());
  }
  ApplySessionLookupDefaults(this);
  // Enter moves on; the department's Enter goes to the query.
  for (QWidget* w : std::initializer_list<QWidget*>{edZYH, edXM, edBQMC, edCWH, edCZYXM, edKSMC, edFromCZRQ,
                                                    edFromTime, edEndCZRQ, edToTime, EXP_BRLB})
    w->installEventFilter(this);

  connect(BtnQuery, &QPushButton::clicked, this, [this] { BtnQueryClick(); });
  connect(btnPrintZYRQD, &QPushButton::clicked, this, [this] { btnPrintZYRQDClick(); });
  connect(BtnExit, &QPushButton::clicked, this, [this] { close(); });
  connect(CBShowDetail, &QCheckBox::toggled, this, [this] { CBShowDetailClick(); });
  // The signal also fires when only the column changes; comparing with shownRow_ keeps a sideways
  // move from querying the class and details again.
  connect(DBGridEh2, &QTableWidget::currentCellChanged, this, [this](int row) {
    if (row != shownRow_) StayChanged();
  });
  connect(DBGridEh2->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (stays_.empty()) return;
    sort_.Click(DBGridEh2->horizontalHeader(), column);
    try {
      // Reloads the search that is listed, only in the new order. If the load throws, stays_ isn't
      // assigned, so the grid and the vector still agree.
      stays_ = LoadPeriodStays(HisDb(), listed_, sort_.markers());
    } catch (const DbError& e) {
      ShowDbError(kCaption, QStringLiteral("查询病人失败！"), e.text());
      return;
    }
    Fill();
  });

  // Built with an empty stay because none is chosen yet. The member is public and is read only
  // when sending, so it can be replaced any time before that.
  hooks = SessionChargeListHooks(this, ChargeListStay{});
}

// Takes the fields as text in the form the SQL compares: days as yyyyMMdd, times as HH:mm:ss. The
// bed prefix comes from the session, not from a field of this form.
PeriodSearch TfrmZYSF_ZYYBZDFYFS::Search() const {
  PeriodSearch s;
  s.inpatientNo = edZYH->text().trimmed();
  s.name = edXM->text().trimmed();
  s.ward = edBQMC->text().trimmed();
  s.bed = edCWH->text().trimmed();
  s.bedPrefix = Session().BedNoPrefix;
  s.operatorName = edCZYXM->text().trimmed();
  s.department = edKSMC->text().trimmed();
  s.fromDate = edFromCZRQ->date().toString("yyyyMMdd");
  s.fromTime = edFromTime->time().toString("HH:mm:ss");
  s.toDate = edEndCZRQ->date().toString("yyyyMMdd");
  s.toTime = edToTime->time().toString("HH:mm:ss");
  return s;
}

void TfrmZYSF_ZYYBZDFYFS::BtnQueryClick() {
  // The prefix is settled before Search copies it into listed_. Without the clear, the prefix of a
  // formerly picked ward would still be put before the bed number when the ward field is blank.
  Session().BedNoPrefix.clear();
  if (!edBQMC->text().trimmed().isEmpty()) LoadPickedWardBedPrefix(edBQMC, kCaption);
  listed_ = Search();
  sort_.Clear(DBGridEh2->horizontalHeader());
  try {
    stays_ = LoadPeriodStays(HisDb(), listed_);
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("查询病人失败！"), e.text());
    // A failed query drops the former list too, since listed_ already describes the new search and
    // the two must belong together.
    stays_.clear();
  }
  Fill();
  if (stays_.empty()) {
    ShowCaptionedBox(QStringLiteral("系统提示"), QStringLiteral("系统查找不到满足条件的记录!"), BoxInfo);
    edZYH->setFocus();
  } else {
    DBGridEh2->setFocus();
  }
}

void TfrmZYSF_ZYYBZDFYFS::Fill() {
  // -2 equals no row the grid can report, not even the -1 of an empty grid, so any row signal
  // raised while filling counts as a change.
  shownRow_ = -2;
  DBGridEh2->setRowCount(int(stays_.size()));
  Money sum;
  for (int r = 0; r < int(stays_.size()); ++r) {
    const PeriodStay& s = stays_[size_t(r)];
    Put(DBGridEh2, r,
        {s.ZYH000, s.MRN000, s.XM0000, s.XB0000, s.CSRQ00, s.RZKSMC, s.RYBQMC, s.RYCWH0, s.HJJE00.toString(2)});
    sum = sum + s.HJJE00;
  }
  lblStayFooter->setText(Footer(stays_.size(), sum));
  if (!stays_.empty()) DBGridEh2->setCurrentCell(0, 0);
  // Called directly because the grid sends no signal when its current cell stays put, for example
  // when it was at 0,0 before a new query as well.
  StayChanged();
}

// Brings all that depends on the current stay into line: the send button, the patient class and,
// if ticked, the detail lines. It also runs with no current row, and then disables sending and
// clears the class.
void TfrmZYSF_ZYYBZDFYFS::StayChanged() {
  const int row = DBGridEh2->currentRow();
  shownRow_ = row;
  const bool any = row >= 0 && row < int(stays_.size());
  btnPrintZYRQD->setEnabled(any);
  QString cls;
  if (any) {
    try {
      cls = StayClassName(HisDb(), stays_[size_t(row)]);
    } catch (const DbError& e) {
      ShowDbError(kCaption, QStringLiteral("读取病人类别失败！"), e.text());
    }
  }
  // findText gives -1 for a name the list doesn't hold, so an unknown class leaves the box
  // unselected, just like an empty one.
  EXP_BRLB->setCurrentIndex(cls.isEmpty() ? -1 : EXP_BRLB->findText(cls));
  if (CBShowDetail->isChecked()) LoadDetails();
}

// Lines are loaded only while the panel is shown, so ticking the box has to fetch them for the row
// that is already current.
void TfrmZYSF_ZYYBZDFYFS::CBShowDetailClick() {
  PLShowDetailInfo->setVisible(CBShowDetail->isChecked());
  if (CBShowDetail->isChecked()) LoadDetails();
}

// Starts from an empty list, so with no current row or after a failed query the grid and its
// footer show zero lines rather than those of another stay.
void TfrmZYSF_ZYYBZDFYFS::LoadDetails() {
  lines_.clear();
  const int row = DBGridEh2->currentRow();
  if (row >= 0 && row < int(stays_.size())) {
    try {
      lines_ = LoadPeriodLines(HisDb(), stays_[size_t(row)], listed_);
    } catch (const DbError& e) {
      ShowDbError(kCaption, QStringLiteral("查询明细失败！"), e.text());
    }
  }
  DBGridDetail->setRowCount(int(lines_.size()));
  Money sum;
  for (int r = 0; r < int(lines_.size()); ++r) {
    const PeriodLine& l = lines_[size_t(r)];
    Put(DBGridDetail, r,
        {l.CZRQ00, l.GJBM01, l.XMMC00, l.XMGG00, l.XMDW00, l.XMDJ00.toString(4), l.XMSL00.toString(2),
         l.HJJE00.toString(2), l.ZFBL00.toString(2), l.FPXMMC});
    sum = sum + l.HJJE00;
  }
  lblDetailFooter->setText(Footer(lines_.size(), sum));
}

// Makes the exchange and send objects for this one call, runs the send for the current row and
// decides from the result whether the same stay may be sent again at once.
void TfrmZYSF_ZYYBZDFYFS::btnPrintZYRQDClick() {
  const int row = DBGridEh2->currentRow();
  if (row < 0 || row >= int(stays_.size())) return;
  // Disabled first so that a second click can't start another send while dialogs and the wait are
  // open. After Sent or WaitFailed it stays disabled until StayChanged runs again, by a row change
  // or a new list.
  btnPrintZYRQD->setEnabled(false);
  const insurance::YBExchangeSettings settings = insurance::SessionYBSettings();
  insurance::YBExchangeService exchange(HisDb(), settings, insurance::YB(), insurance::SessionYBAsker());
  PeriodSend send(HisDb(), exchange, settings, insurance::YB(), hooks);
  send.XNHBRSFCSICKH = StoreParam("ZY_XNHBRSFCSICKH", "N");
  send.IsRailwayYB = insurance::RailwayYBConfirmed();
  // Starting from NotWritten makes a database error end like a cancelled send: the button comes
  // back and the cashier can try again.
  PeriodSendResult result = PeriodSendResult::NotWritten;
  try {
    // The class shown in the box goes along, not the one stored for the stay. A class picked by
    // mouse therefore decides which centre's lines are sent.
    result = send.Send(stays_[size_t(row)], EXP_BRLB->currentText().trimmed());
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("医保接口文件生成失败!"), e.text());
  }
  if (result == PeriodSendResult::NotWritten) {
    btnPrintZYRQD->setEnabled(true);
    return;
  }
  Session().CardPortInUse = QStringLiteral("1");
}

// Handles keys for the widgets the constructor registered. The class list is tested first, so
// Enter is swallowed there instead of moving the focus; returning true ends the handling of a key.
bool TfrmZYSF_ZYYBZDFYFS::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // The class list takes no keys: it changes by a pick only.
    if (watched == EXP_BRLB && key != Qt::Key_Tab && key != Qt::Key_Backtab) return true;
    // A lookup's open list takes its own Enter.
    const auto* lookup = qobject_cast<TInputEditBDE*>(watched);
    const bool listOpen = lookup && lookup->Popup() && lookup->Popup()->isVisible();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !listOpen) {
      // This only focuses the query button; the query itself needs a further key or click.
      if (watched == edKSMC) BtnQuery->setFocus();
      else focusNextChild();
      return true;
    }
  }
  return TfrmOperateModel::eventFilter(watched, event);
}

}  // namespace his::settlement
