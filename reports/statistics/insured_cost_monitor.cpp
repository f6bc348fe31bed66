/*
 * Shows what insured in-patients of one category owe so far, against a ceiling found by the
 * category's name. The spec handed to the base window supplies callbacks that build the inputs,
 * fill the category list and compose two queries over one shared derived table. Run puts the
 * ceiling and the overall average in the status bar, and the pages then list the same stays by
 * ward and by patient. Marked compares each patient's row with the ceiling Run left behind, so row
 * colours mean something only after a run.
 */
#include "reports/statistics/insured_cost_monitor.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QStatusBar>

#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "reports/statistics/insured_charge_shares.h"

namespace his::statistics {

namespace rf = report_framework;
using rf::ListedColumn;
using rf::TfrmReportWindow;

namespace {

// The downcast is unchecked, so only a window built from monitorSpec may come in here.
TfrmZYSF_YBBRFYJK& monitor(const TfrmReportWindow& w) {
  return const_cast<TfrmZYSF_YBBRFYJK&>(static_cast<const TfrmZYSF_YBBRFYJK&>(w));
}

// The displayed name is the key of every query here, and it is read afresh at each call: ceiling,
// average and lists belong together only while the choice stays the same.
QString category(const TfrmReportWindow& w) { return monitor(w).edYBZXMC->currentText(); }

// The insured patients in hospital of the chosen category, one row a stay
// (YBMC00, BMMC00, YBKH00, ZYH000, XM0000, RYCWH0) with its unsettled
// charges (WJSJE0), as a derived table T; its binds appended.
QString patientsOf(const TfrmReportWindow& w, Binds& binds) {
  binds.push_back({QStringLiteral(":lvYBMC00"), category(w)});
  // A null or a blank CYRQ00 both count as still in hospital. The coalesce keeps stays whose
  // BRZT00 is null, because null <> '9' is not true in SQL. The category is joined on YBLB00 and
  // FBBH00 together, since both appear in the patient's key to it.
  return QStringLiteral(
             " from (select E.YBMC00, W.BMMC00, P.YBKH00, S.ZYH000, S.XM0000, S.RYCWH0, %1 WJSJE0"
             " from ZY_BRXXB0 S join BM_BRXXB0 P on P.BRID00 = S.BRID00"
             " join IC_YBBRLB E on E.YBLB00 = P.YBLB00 and E.FBBH00 = P.FBBH00"
             " join BM_BMBM00 W on W.BMBH00 = S.DQBQ00"
             " where S.YBZYH0 <> '0' and E.YBLB00 <> '0' and (S.CYRQ00 is null or trim(S.CYRQ00) = '')"
             " and coalesce(S.BRZT00, '') <> '9' and E.YBMC00 = :lvYBMC00) T")
      .arg(StayUnsettledSql());
}

// The inputs and panels, found again by their names once the window is built.
void addControls(TfrmReportWindow& w, QBoxLayout* box) {
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("医保类别"), w.GroupBox1);
  auto* category = new QComboBox(w.GroupBox1);
  category->setObjectName(QStringLiteral("edYBZXMC"));
  category->setMinimumWidth(160);
  label->setBuddy(category);
  row->addWidget(label);
  row->addWidget(category);
  box->insertLayout(0, row);
}

void addStatusBar(TfrmReportWindow& w, QBoxLayout* box) {
  auto* bar = new QStatusBar(&w);
  bar->setObjectName(QStringLiteral("StatusBar1"));
  bar->setSizeGripEnabled(false);
  // Placeholder texts only: Run overwrites panels 1 and 2, so the amount shown at opening is not a
  // ceiling that was read.
  const char* const texts[] = {"医保限额", "40000.00", "该类别的医保病人平均费用: "};
  const int widths[] = {60, 80, 0};
  for (int i = 0; i < 3; ++i) {
    auto* panel = new QLabel(QString::fromUtf8(texts[i]), bar);
    panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    panel->setAlignment(Qt::AlignCenter);
    if (widths[i] > 0) panel->setMinimumWidth(widths[i]);
    // A width of 0 gives the panel stretch 1, so the average takes the space the two fixed panels
    // leave.
    bar->addWidget(panel, widths[i] > 0 ? 0 : 1);
  }
  box->addWidget(bar);
}

// The categories as read (a name may repeat), none chosen.
void fillCategories(TfrmReportWindow& w) {
  auto& m = monitor(w);
  try {
    const QSignalBlocker quiet(m.edYBZXMC);
    m.edYBZXMC->clear();
    QSqlQuery q = w.db().select(QStringLiteral("select YBMC00 from IC_YBBRLB where YBLB00 <> '0'"));
    while (q.next()) m.edYBZXMC->addItem(q.value(0).toString());
    // Finished before the rollback, so that no open cursor is left when the transaction ends.
    q.finish();
    // Qt makes the first item added to an empty combo current. Resetting to -1 gives the empty
    // text that Run refuses.
    m.edYBZXMC->setCurrentIndex(-1);
    w.db().rollback();
  } catch (const DbError& e) {
    w.db().rollback();
    ShowDbError(w.spec().failureCaption, QStringLiteral("统计失败!"), e.text());
  }
}

// Evaluated before the base class is constructed, so self may only be captured here and not
// dereferenced.
StatisticsSpec monitorSpec(TfrmZYSF_YBBRFYJK* self) {
  StatisticsSpec s = StatisticsOf(QStringLiteral("医保病人费用监控"));
  s.close = CloseVariant::C3;
  s.list = ListPrint::L3;
  s.special = SpecialPrint::None;
  s.report.noPeriod = true;
  s.report.hasShow = false;
  s.report.hasSpecial = false;
  s.report.printCaption = QStringLiteral("打印(&P)");
  s.report.addControls = addControls;
  s.report.addBelow = addStatusBar;
  s.report.fillControls = fillCategories;
  // Both amounts are computed expressions of the queries, so their type is given by result name.
  s.report.captions.types.insert(QStringLiteral("WJSJE0"), GridValueType::Money);
  s.report.captions.types.insert(QStringLiteral("JE0000"), GridValueType::Money);
  s.moneyColumns = {QStringLiteral("WJSJE0"), QStringLiteral("JE0000")};
  s.moneyFormat = QStringLiteral("0.00");
  s.runBatches = [](TfrmStatisticsWindow& w) { return static_cast<TfrmZYSF_YBBRFYJK&>(w).Run(); };
  s.readAllPages = true;
  ResultPage wards;
  wards.caption = QStringLiteral("分病区的监控 ");
  wards.gridName = QStringLiteral("DBGrid2");
  wards.compose = [](const TfrmStatisticsWindow& w, QString& sql, Binds& binds) {
    // The mean over a ward's stays. A ward with one stay at 100 and a ward with three at 300 show
    // 100 and 300, while the status bar shows 250, because it averages stays and not wards.
    sql = QStringLiteral("select T.YBMC00, T.BMMC00, avg(T.WJSJE0) JE0000") + patientsOf(w, binds) +
          QStringLiteral(" group by T.YBMC00, T.BMMC00 order by T.BMMC00");
  };
  wards.columns = {ListedColumn{"YBMC00", "医保类别", 141}, ListedColumn{"BMMC00", "病区名称", 153},
                   ListedColumn{"JE0000", "平均费用", 172}};
  ResultPage patients;
  patients.caption = QStringLiteral("分病人的监控 ");
  patients.gridName = QStringLiteral("DBGrid1");
  patients.compose = [](const TfrmStatisticsWindow& w, QString& sql, Binds& binds) {
    sql = QStringLiteral("select T.*") + patientsOf(w, binds) + QStringLiteral(" order by T.BMMC00, T.ZYH000");
  };
  patients.columns = {ListedColumn{"YBMC00", "医保类别", 85},    ListedColumn{"BMMC00", "病区名称", 64},
                      ListedColumn{"ZYH000", "住院号", 78},      ListedColumn{"XM0000", "姓名", 56},
                      ListedColumn{"RYCWH0", "床位号", 48},      ListedColumn{"YBKH00", "医保卡号", 94},
                      ListedColumn{"WJSJE0", "病人总费用", 84}};
  patients.rowColours = [self](const GridModel& m, int row) {
    rf::RowColours c;
    if (self->Marked(m, row)) c.text = kRowRed;
    return c;
  };
  // The order must match enum Tab, as the title and the opening tab go by these positions.
  s.pages = {wards, patients};
  s.listTitle = [](const TfrmStatisticsWindow& w) {
    return Session().HospitalShortName +
           (w.currentPage() == TfrmZYSF_YBBRFYJK::kWards ? QStringLiteral("分病区监控报表") : QStringLiteral("分病人监控报表"));
  };
  s.periodLine = [](const TfrmStatisticsWindow&) { return QString(); };
  return s;
}

}  // namespace

TfrmZYSF_YBBRFYJK::TfrmZYSF_YBBRFYJK(Database& db, QWidget* parent) : TfrmStatisticsWindow(db, monitorSpec(this), parent) {
  setObjectName(QStringLiteral("frmZYSF_YBBRFYJK"));
  edYBZXMC = rf::Control<QComboBox>(*this, "edYBZXMC");
  for (int i = 0; i < 3; ++i) StatusPanel[i] = findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(i));
  BtnQuery->setText(QStringLiteral("统计(&U)"));
  PageControl1->setCurrentIndex(kPatients);
}

bool TfrmZYSF_YBBRFYJK::Run() {
  // Reset before the check below, so that a run refused for want of a category leaves no old
  // ceiling to mark rows by.
  ceiling_ = Money();
  StatusPanel[1]->setText(QStringLiteral(" "));
  StatusPanel[2]->setText(QStringLiteral(" "));
  if (edYBZXMC->currentText().trimmed().isEmpty()) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("请先输入医保类别名称!"), BoxPlain);
    edYBZXMC->setFocus();
    return false;
  }
  // An aggregate without group by yields one row even when no class matches, which is how coalesce
  // gets to supply the 0. If several classes share the name, the highest ceiling counts.
  try {
    // The class of the category's name; none (or one without a ceiling) is 0.
    ceiling_ = Money::fromVariant(db().scalar(
        QStringLiteral("select coalesce(max(ZYZFSX), 0) from BM_YBBRLB where BRLBMC = :lvYBMC00"),
        {{QStringLiteral(":lvYBMC00"), edYBZXMC->currentText()}}));
    StatusPanel[1]->setText(ceiling_.toString(2));
    Binds binds;
    // Built on the same derived table as the lists, so the average covers the stays the patients'
    // tab asks for.
    const QString sql = QStringLiteral("select avg(T.WJSJE0)") + patientsOf(*this, binds);
    const Money average = Money::fromVariant(db().scalar(sql, binds));
    StatusPanel[2]->setText(QStringLiteral("该类别的医保病人平均费用: ") + average.toString(2));
    db().rollback();
  } catch (const DbError& e) {
    db().rollback();
    ShowDbError(spec().failureCaption, QStringLiteral("统计失败!"), e.text());
    return false;
  }
  return true;
}

bool TfrmZYSF_YBBRFYJK::Marked(const GridModel& m, int row) const {
  // A class without a ceiling marks nobody.
  if (ceiling_.isZero()) return false;
  // The row passed in is the grid's own position; sourceRow maps it to the stored row before the
  // amount is read.
  const GridRowSet& rows = m.rows();
  const int f = rows.fieldIndex(QStringLiteral("WJSJE0"));
  if (f < 0) return false;
  const std::optional<Money> charges = rows.money(m.sourceRow(row), f);
  // The ceiling itself counts as reached: with 40000.00, charges of 40000.00 are marked and
  // 39999.99 are not. A row without an amount is not marked.
  return charges && *charges >= ceiling_;
}

}  // namespace his::statistics
