/*
 * Offers the lines of a finished settlement for upload to the health records and passes the choice
 * to a stored procedure. OfferHealthRecord checks the conditions, hands the keys to the dialog
 * through SetStay and runs it; the first show event then makes FormShow fill both grids. lines_
 * and the rows of DBGridEh1 share one order, which lets Lines() join the ticks to the data by
 * index. BtnOKClick sends the result through SendHealthRecord in a single transaction.
 */
#include "settlement/health_record_form.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"

namespace his::settlement {

// Codes and flags are trimmed because they are later compared with "1" and "0", where padding
// would make them differ. A null flag arrives as an empty string.
std::vector<HealthRecordLine> ReadHealthRecordLines(Database& db, qint64 settlement, qint64 patient) {
  std::vector<HealthRecordLine> lines;
  QSqlQuery q = db.select("select XMBH00, XMMC00, XMJE00, JKJKBZ from VW_ZY_JZMX00_JKJK "
                          "where JZDH00 = :lvJZDH00 and BRID00 = :lvBRID00 order by XMBH00",
                          {{":lvJZDH00", settlement}, {":lvBRID00", patient}});
  while (q.next()) {
    HealthRecordLine l;
    l.XMBH00 = q.value(0).toString().trimmed();
    l.XMMC00 = q.value(1).toString().trimmed();
    l.XMJE00 = Money::fromVariant(q.value(2));
    l.JKJKBZ = q.value(3).toString().trimmed();
    lines.push_back(l);
  }
  return lines;
}

// Unticked lines are sent as well, carrying "0", so three lines make four calls whatever the
// ticks. The line calls have fixed settlement and patient flags of "1"; the two check boxes count
// only in the last call, which has item "0" and kind "1". Nothing is committed here, so after an
// error the caller must roll back the calls already made.
void SendHealthRecord(Database& db, qint64 stay, qint64 patient, qint64 settlement,
                      const std::vector<HealthRecordLine>& lines, bool patientInfo, bool settlementInfo) {
  const auto call = [&](const QString& item, const QString& lineFlag, const QString& settlementFlag,
                        const QString& kind, const QString& patientFlag) {
    StoredProc p(db, QStringLiteral("SP_JK_MZZYSC"));
    p.set("AD_MZZYID", stay).set("AD_BRID00", patient).set("AD_XMBH00", item).set("AD_JZDH00", settlement);
    p.set("AS_JZSCBZ", settlementFlag).set("AS_MXSCBZ", lineFlag).set("AS_BRSCBZ", patientFlag);
    p.set("AS_MZZYBZ", "1").set("AS_FLAG00", kind);
    p.exec();
  };
  for (const HealthRecordLine& l : lines) call(l.XMBH00, l.JKJKBZ, "1", "0", "1");
  call(QStringLiteral("0"), "1", settlementInfo ? "1" : "0", "1", patientInfo ? "1" : "0");
}

void OfferHealthRecord(QWidget* parent, const QString& feeCategory, const QString& inpatientNo, qint64 patient,
                       qint64 stay, qint64 settlement) {
  if (settlement == 0 || feeCategory.trimmed() != QLatin1String("3")) return;
  // Trimming comes before mid, as a leading blank would shift the position. "NNY" passes, while
  // the default "N" has no third character and yields an empty string, which leaves the offer off.
  if (StoreParam(QStringLiteral("JK_MZZYSFXZSCXX"), QStringLiteral("N")).trimmed().mid(2, 1) != QLatin1String("Y")) return;
  TFrmMZSF_JMJKDAOP options(parent);
  options.SetStay(inpatientNo, patient, stay, QString::number(settlement));
  options.exec();
}

TFrmMZSF_JMJKDAOP::TFrmMZSF_JMJKDAOP(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmMZSF_JMJKDAOP"));
  setWindowTitle(QStringLiteral("居民健康档案选项"));
  setModal(true);
  ChkBoxBRXX = new QCheckBox(QStringLiteral("病人所有信息"), this);
  ChkBoxBRXX->setObjectName(QStringLiteral("ChkBoxBRXX"));
  ChkBoxJZFY = new QCheckBox(QStringLiteral("本次结账信息"), this);
  ChkBoxJZFY->setObjectName(QStringLiteral("ChkBoxJZFY"));
  ChkBoxBRXX->setChecked(true);
  ChkBoxJZFY->setChecked(true);
  DBGridEh2 = new QTableWidget(0, 5, this);
  DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
  DBGridEh2->setHorizontalHeaderLabels(
      {QStringLiteral("诊断类别"), QStringLiteral("诊断名称"), QStringLiteral("诊断日期"), QStringLiteral("诊断时间"),
       QStringLiteral("诊疗结果")});
  DBGridEh2->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGridEh1 = new QTableWidget(0, 5, this);
  DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
  DBGridEh1->setHorizontalHeaderLabels({QStringLiteral("是否上传"), QStringLiteral("结账单号"), QStringLiteral("项目编号"),
                                        QStringLiteral("项目名称"), QStringLiteral("项目金额")});
  // This stops text editing only; the ticks in column 0 still answer to clicks through their item
  // flags.
  DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (QTableWidget* g : {DBGridEh1, DBGridEh2}) g->horizontalHeader()->setStretchLastSection(true);
  BtnOK = new QPushButton(QStringLiteral("确认(&Q)"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnOK->setDefault(true);
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(ChkBoxBRXX);
  boxes->addWidget(ChkBoxJZFY);
  boxes->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnExit);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(boxes);
  layout->addWidget(new QLabel(QStringLiteral("诊断信息"), this));
  layout->addWidget(DBGridEh2, 1);
  layout->addWidget(new QLabel(QStringLiteral("结账明细"), this));
  layout->addWidget(DBGridEh1, 2);
  layout->addLayout(buttons);
  resize(640, 480);
  // clicked fires for the user's click and not for setChecked, so ChkBoxBRXXClick has to call the
  // other box's handler itself.
  connect(ChkBoxBRXX, &QCheckBox::clicked, this, [this] { ChkBoxBRXXClick(); });
  connect(ChkBoxJZFY, &QCheckBox::clicked, this, [this] { ChkBoxJZFYClick(); });
  connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
  connect(BtnExit, &QPushButton::clicked, this, [this] { reject(); });
}

void TFrmMZSF_JMJKDAOP::SetStay(const QString& inpatientNo, qint64 patient, qint64 stay, const QString& settlement) {
  patient_ = patient;
  stay_ = stay;
  settlement_ = settlement.trimmed();
  if (!inpatientNo.trimmed().isEmpty()) setWindowTitle(QStringLiteral("居民健康档案选项 - ") + inpatientNo.trimmed());
  shown_ = false;
}

// Qt also sends show events when a minimized window is restored. Without shown_ the grids would be
// read again and the cashier's ticks lost; SetStay resets it so that a new stay is loaded.
void TFrmMZSF_JMJKDAOP::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void TFrmMZSF_JMJKDAOP::FormShow() {
  DBGridEh1->setRowCount(0);
  DBGridEh2->setRowCount(0);
  lines_.clear();
  if (settlement_.isEmpty()) return;
  Database& db = HisDb();
  try {
    QSqlQuery d = db.select("select ZDLBMC, ZDMC00, ZDRQ00, ZDSJ00, ZLXGMC from VW_BQ_BRZDXX_JKJK "
                            "where ZYID00 = :lvZYID00 order by ZDRQ00, ZDSJ00, ID0000",
                            {{":lvZYID00", stay_}});
    while (d.next()) {
      const int row = DBGridEh2->rowCount();
      DBGridEh2->insertRow(row);
      for (int c = 0; c < 5; ++c) DBGridEh2->setItem(row, c, new QTableWidgetItem(d.value(c).toString().trimmed()));
    }
    d.finish();
    lines_ = ReadHealthRecordLines(db, settlement_.toLongLong(), patient_);
    // Ends the transaction the reads may have opened, but only if it holds no writes: pending
    // writes belong to the caller, and neither this commit nor the rollback below may decide about
    // them.
    if (db.inTransaction() && !db.holdsWrites()) db.commit();
  } catch (const DbError& e) {
    // The cashier sees why the lists are empty; nothing is sent.
    if (db.inTransaction() && !db.holdsWrites()) db.rollback();
    ShowMessageDialog(QStringLiteral("操作失败"), QStringLiteral("读取结账明细失败！"), e.text());
    return;
  }
  for (const HealthRecordLine& l : lines_) {
    const int row = DBGridEh1->rowCount();
    DBGridEh1->insertRow(row);
    auto* tick = new QTableWidgetItem;
    tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    // A flag that is neither "1" nor "0" shows as half ticked, and Lines() turns an untouched half
    // tick into an empty flag.
    tick->setCheckState(l.JKJKBZ == QLatin1String("1")   ? Qt::Checked
                        : l.JKJKBZ == QLatin1String("0") ? Qt::Unchecked
                                                         : Qt::PartiallyChecked);
    DBGridEh1->setItem(row, 0, tick);
    const QStringList cells{settlement_, l.XMBH00, l.XMMC00, l.XMJE00.toString(2)};
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      DBGridEh1->setItem(row, c + 1, item);
    }
  }
}

// Works on a copy, so lines_ keeps the flags as read. Row i must stay line i: sorting or removing
// grid rows would attach ticks to the wrong items.
std::vector<HealthRecordLine> TFrmMZSF_JMJKDAOP::Lines() const {
  std::vector<HealthRecordLine> lines = lines_;
  for (int i = 0; i < int(lines.size()) && i < DBGridEh1->rowCount(); ++i) {
    const Qt::CheckState s = DBGridEh1->item(i, 0)->checkState();
    lines[size_t(i)].JKJKBZ = s == Qt::Checked ? QStringLiteral("1") : s == Qt::Unchecked ? QStringLiteral("0") : QString();
  }
  return lines;
}

void TFrmMZSF_JMJKDAOP::TickLines(bool on) {
  DBGridEh1->setUpdatesEnabled(false);
  for (int i = 0; i < DBGridEh1->rowCount(); ++i) DBGridEh1->item(i, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  DBGridEh1->setUpdatesEnabled(true);
}

void TFrmMZSF_JMJKDAOP::ChkBoxJZFYClick() { TickLines(ChkBoxJZFY->isChecked()); }

// The patient box drives the settlement box and all line ticks, but not the reverse: clearing the
// settlement box leaves this one as it is.
void TFrmMZSF_JMJKDAOP::ChkBoxBRXXClick() {
  ChkBoxJZFY->setChecked(ChkBoxBRXX->isChecked());
  ChkBoxJZFYClick();
}

// Without lines the button does nothing and the dialog stays open. The question comes before the
// transaction, so none is held open while the cashier decides.
void TFrmMZSF_JMJKDAOP::BtnOKClick() {
  if (lines_.empty()) return;
  if (!AskYesNo(QStringLiteral("是否确认所选上传内容？"), QStringLiteral("确认信息"))) return;
  Database& db = HisDb();
  try {
    TransactionGuard tx(db);
    SendHealthRecord(db, stay_, patient_, settlement_.toLongLong(), Lines(), ChkBoxBRXX->isChecked(),
                     ChkBoxJZFY->isChecked());
    tx.commit();
  } catch (const DbError& e) {
    // The guard has already been destroyed when this runs, hence the test whether a transaction is
    // still open. The dialog stays open with its ticks, so the cashier can confirm again.
    if (db.inTransaction()) db.rollback();
    ShowMessageDialog(QStringLiteral("操作失败"), QStringLiteral("保存数据出错！"), e.text());
    return;
  }
  accept();
}

}  // namespace his::settlement
