/*
 * Builds the ledger window from a StatisticsSpec and opens the charge detail of a day from it. A
 * run starts with beforeRun copying the number and the item kind from the controls into properties
 * of the window. The column captions, the status line and the double click read those properties,
 * so they go on describing the list on screen after the operator has edited the controls. Database
 * reads made for the status line and the double click end in a rollback, whether they succeed or
 * fail.
 */
#include "reports/statistics/charge_ledger_window.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>

#include "charges/charge_detail_form.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/pickers/patient_picker_form.h"
#include "core/session/session_state.h"
#include "reports/statistics/stay_days.h"

namespace his::statistics {

using report_framework::Control;
using report_framework::TfrmReportWindow;

namespace {

// Used for the select and for the money types alike, so that the GHKS columns fetched are the ones
// typed.
constexpr int kItems = 80;
// Property names under which the window keeps the choices of its last run; written in beforeRun
// only.
const char* const kLastNumber = "LastZYH000";
const char* const kRunByAccountingItem = "RunByAccountingItem";

QLineEdit* numberBox(const TfrmReportWindow& w) { return Control<QLineEdit>(w, "edZYH000"); }
bool byAccountingItem(const TfrmReportWindow& w) { return Control<QRadioButton>(w, "ckHSXM")->isChecked(); }
QLabel* statusPanel(const TfrmReportWindow& w) { return Control<QLabel>(w, "StatusPanel0"); }

// The space bar in the number opens the finder of patients in hospital.
class FinderKey : public QObject {
 public:
  // The edit box is the parent and deletes the filter with itself, which is why addControls can
  // drop the pointer.
  explicit FinderKey(QLineEdit* box) : QObject(box), box_(box) { box->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    // False passes the event on to the box. A space is swallowed even when the finder returns no
    // patient, in which case the number stays as it was.
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Space) return false;
    PatientPickerOptions options;
    options.byBed = report_framework::HospitalSwitchOn(QStringLiteral("LEDGERFINDBYBED"), Session().HospitalId);
    if (const auto row = PickInHospitalPatient(box_->window(), options)) box_->setText(row->value(QStringLiteral("ZYH000")).toString().trimmed());
    return true;
  }

 private:
  QLineEdit* box_;
};

void addControls(TfrmReportWindow& w, QBoxLayout* box) {
  QWidget* g = w.GroupBox1;
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("住院号"), g));
  auto* number = new QLineEdit(g);
  number->setObjectName(QStringLiteral("edZYH000"));
  row->addWidget(number);
  for (auto [name, caption] : {std::pair{"ckFPXM", "按票据项目显示(&M)"}, {"ckHSXM", "按核算项目显示(&N)"}}) {
    auto* r = new QRadioButton(QString::fromUtf8(caption), g);
    r->setObjectName(QString::fromLatin1(name));
    row->addWidget(r);
  }
  Control<QRadioButton>(w, "ckFPXM")->setChecked(true);
  box->addLayout(row);
  new FinderKey(number);
}

// GHKS41 and GHKS42 are fetched twice, under the aliases YJJHJ0 and YJJYE0 and again among the
// item columns. The case names four DYID00 values; anything else, null included, reads "中途结算".
QString select() {
  QStringList items;
  // Pads to two digits, so 7 gives A.GHKS07.
  for (int n = 1; n <= kItems; ++n) items << QStringLiteral("A.GHKS%1").arg(n, 2, 10, QLatin1Char('0'));
  return QStringLiteral("select A.GHRQ00, case A.DYID00 when 0 then '当日费用' when -1 then '  ' when 2 then '退费'"
                        " when 3 then '更正' else '中途结算' end CZBZ00, A.XMHJ00, A.GHKS41 as YJJHJ0, A.GHKS42 as YJJYE0, ") +
         items.join(QStringLiteral(", ")) +
         QStringLiteral(" from BM_GHKSTJ A where A.ID0000 = :lvID0000 order by A.GHRQ00, A.DYID00");
}

// Gives the item columns their names by the two digits in the field: GHKS07 looks up code "07". A
// code without a name hides its column, so only items known to the chosen table are shown. The
// item kind comes from the last run, because the same digits mean other items in the other table.
void captionItems(const TfrmReportWindow& w, Database& db, qint64, std::vector<GridColumnSpec>& columns) {
  const bool accounting = w.property(kRunByAccountingItem).toBool();
  QHash<QString, QString> names;
  // Invoice items marked '1' in SYBZ00 are left out and their columns hidden; a null mark counts
  // as '0' and stays.
  QSqlQuery q = db.select(accounting ? QStringLiteral("select XLH000, XMMC00 from BM_PARAMS")
                                     : QStringLiteral("select BH0000, XMMC00 from BM_FPXM00 where coalesce(SYBZ00, '0') <> '1'"));
  while (q.next()) {
    const QString key = q.value(0).toString().trimmed();
    // The first row read for a code wins.
    if (!names.contains(key)) names.insert(key, q.value(1).toString().trimmed());
  }
  q.finish();
  // A width the hospital set for the item columns; anything but a positive
  // whole number keeps their own.
  bool number = false;
  const int width = StoreParam(QStringLiteral("ZY_ZYBEFYMXZ_FPXMKD"), QStringLiteral("0")).trimmed().toInt(&number);
  for (GridColumnSpec& c : columns) {
    const QString upper = c.field.toUpper();
    if (upper.startsWith(QLatin1String("GHKS")) && upper.size() == 6) {
      const QString digits = upper.mid(4);
      c.caption = names.value(digits);
      c.visible = !c.caption.isEmpty();
      c.displayFormat = QStringLiteral("#,###.00");
    }
    if (number && width > 0 && upper.contains(QLatin1String("GHKS"))) c.width = report_framework::CharacterPixels(width);
    // The aliases do not start with GHKS, so the branch above never reaches them; they lose any
    // display format they came with.
    if (upper == QLatin1String("YJJHJ0") || upper == QLatin1String("YJJYE0")) c.displayFormat.clear();
  }
}

}  // namespace

// A blank number stands for all patients, matching the "0" that inputs sends to the procedure. A
// number with several stays is described by the one with the highest ZYID00, as only the first row
// is read. The caller must end the read with a rollback.
QString LedgerStatusLine(Database& db, const QString& number) {
  if (number.trimmed().isEmpty()) return QStringLiteral("全部病人统计");
  QString ward, no, name, admitted, discharged, days;
  QSqlQuery q = db.select(QStringLiteral("select ") + StayDaysSql(QStringLiteral("A.RYRQ00"), QStringLiteral("A.CYRQ00"),
                                                                  QStringLiteral("server_date()")) +
                              QStringLiteral(" ZYTS00, A.ZYH000, A.XM0000, A.RYRQ00, A.CYRQ00, B.BMMC00 from ZY_BRXXB0 A"
                                             " join BM_BMBM00 B on A.DQBQ00 = B.BMBH00 where A.ZYH000 = :number order by A.ZYID00 desc"),
                          {{QStringLiteral(":number"), number}});
  // The join needs the ward's row in BM_BMBM00. Without a match the labels are still returned,
  // with nothing after them.
  if (q.next()) {
    days = q.value(0).toString().trimmed();
    no = q.value(1).toString().trimmed();
    name = q.value(2).toString().trimmed();
    admitted = q.value(3).toString().trimmed();
    discharged = q.value(4).toString().trimmed();
    ward = q.value(5).toString().trimmed();
  }
  q.finish();
  return QStringLiteral("病区名称:") + ward + QStringLiteral("、住院号:") + no + QStringLiteral("、病人:") + name +
         QStringLiteral("、入出院时间:") + admitted + QStringLiteral("至") + discharged + QStringLiteral(" 、住院天数:") + days;
}

// The clicked row gives the day and the clicked column the item. A click does nothing before the
// first run or on an empty list.
void ShowDayDetail(TfrmStatisticsWindow& w) {
  if (w.batch() == 0 || w.Result->shownRowCount() == 0) return;
  const QModelIndex at = w.DBGridEh1->currentIndex();
  if (!at.isValid()) return;
  const QString number = w.property(kLastNumber).toString();
  // The last run's stay (the latest of its number), its name and bed from its own row.
  qint64 stay = 0;
  QString name, bed;
  try {
    // Sorted like the query in LedgerStatusLine, so that the detail and the status line take the
    // same stay when a number has several.
    QSqlQuery q = w.db().select(QStringLiteral("select ZYID00, XM0000, RYCWH0 from ZY_BRXXB0 where ZYH000 = :number order by ZYID00 desc"),
                                {{QStringLiteral(":number"), number}});
    if (q.next()) {
      stay = q.value(0).toLongLong();
      name = q.value(1).toString().trimmed();
      bed = q.value(2).toString().trimmed();
    }
    q.finish();
    w.db().rollback();
  } catch (const DbError& e) {
    w.db().rollback();
    ShowDbError(w.windowTitle(), QStringLiteral("读取病人信息失败!"), e.text());
    return;
  }
  // The header fields and the stay are set before one of the ShowBy calls, and the window is
  // placed only after that.
  auto* detail = new charges::TfrmZYSF_ZYBRFY_TJMX00();
  detail->edZYH000->setText(number);
  detail->edXM0000->setText(name);
  detail->edCWH000->setText(bed);
  detail->SetStayId(stay);
  const QString day = w.CurrentValue(QStringLiteral("GHRQ00")).trimmed();
  const QString field = w.Result->column(at.column()).field.toUpper();
  const QVariantMap binds{{QStringLiteral(":dDay"), day}};
  // On GHKS07 the detail gets the day as an extra condition and "07" as the item. Other columns,
  // such as the date, the total or the aliased YJJHJ0, fall to the last branch and show the day
  // without an item filter.
  if (field.startsWith(QLatin1String("GHKS"))) {
    detail->SetExtraCondition(QStringLiteral("CZRQ00 = :dDay"), binds);
    if (w.property(kRunByAccountingItem).toBool())
      detail->ShowByHSXM(field.mid(4));
    else
      detail->ShowByFPXM(field.mid(4));
  } else {
    detail->ShowByFilter(QStringLiteral("CZRQ00 = :dDay"), binds);
  }
  report_framework::ShowBeside(&w, detail);
}

TfrmStatisticsWindow* NewChargeLedger(Database& db) {
  StatisticsSpec s = StatisticsOf(QStringLiteral("住院病人费用明细账"));
  s.period = PeriodDefault::D0;
  s.close = CloseVariant::C3;
  s.special = SpecialPrint::S1;
  s.report.noPeriod = true;
  s.report.hasShow = false;
  s.report.failureCaption = QStringLiteral("住院病人费用明细账统计失败!");
  s.report.resultLabel = QStringLiteral("住院病人费用明细列表:");
  s.report.run = report_framework::RunKind::R1;
  s.report.procedure = QStringLiteral("SP_ZY_BRMXZ0_TJ0000");
  s.report.scratchTables = {QStringLiteral("BM_GHKSTJ")};
  s.report.select = select();
  // Only the test for blank trims; a number that is not blank goes to the procedure as typed.
  s.report.inputs = [](const TfrmReportWindow& w) {
    const QString number = numberBox(w)->text();
    return std::vector<report_framework::ProcInput>{
        {QStringLiteral("as_ZYH000"), number.trimmed().isEmpty() ? QStringLiteral("0") : number},
        {QStringLiteral("as_TJBZ00"), byAccountingItem(w) ? QStringLiteral("1") : QStringLiteral("0")}};
  };
  // Must store the very controls that inputs reads, otherwise captions and double click would
  // describe another run than the one listed.
  s.report.beforeRun = [](TfrmReportWindow& w) {
    w.setProperty(kLastNumber, numberBox(w)->text());
    w.setProperty(kRunByAccountingItem, byAccountingItem(w));
    return true;
  };
  s.report.captions.named = {{QStringLiteral("GHRQ00"), QStringLiteral("操作日期"), 10},
                             {QStringLiteral("CZBZ00"), QStringLiteral("内容"), 10},
                             {QStringLiteral("XMHJ00"), QStringLiteral("合计"), 0},
                             {QStringLiteral("YJJHJ0"), QStringLiteral("预交金合计"), 0},
                             {QStringLiteral("YJJYE0"), QStringLiteral("余额"), 0}};
  for (int n = 1; n <= kItems; ++n)
    s.report.captions.types.insert(QStringLiteral("GHKS%1").arg(n, 2, 10, QLatin1Char('0')), GridValueType::Money);
  for (const char* f : {"XMHJ00", "YJJHJ0", "YJJYE0"}) s.report.captions.types.insert(QString::fromLatin1(f), GridValueType::Money);
  s.report.adjustColumns = captionItems;
  s.report.addControls = addControls;
  s.report.addBelow = [](TfrmReportWindow& w, QBoxLayout* box) { report_framework::AddTotalsPanel(w, box); };
  // Runs once the list is there, so a failed read here is reported and leaves only the status text
  // unchanged.
  s.report.afterRun = [](TfrmReportWindow& w) {
    try {
      statusPanel(w)->setText(LedgerStatusLine(w.db(), w.property(kLastNumber).toString()));
      w.db().rollback();
    } catch (const DbError& e) {
      w.db().rollback();
      ShowDbError(w.windowTitle(), QStringLiteral("读取病人信息失败!"), e.text());
    }
  };
  s.report.doubleClick = [](TfrmReportWindow& w) { ShowDayDetail(static_cast<TfrmStatisticsWindow&>(w)); };
  s.listTitle = [](const TfrmStatisticsWindow&) {
    return Session().HospitalShortName.trimmed() + QStringLiteral("住院病人费用明细账");
  };
  // Copies the function as it is now, so listTitle has to be assigned first.
  s.specialTitle = s.listTitle;
  s.specialTitleWhole = true;
  // The report has no period, so this line carries the status text that afterRun set.
  s.periodLine = [](const TfrmStatisticsWindow& w) { return statusPanel(w)->text(); };
  // The spec is moved into the window; s must not be read after this.
  auto* w = new TfrmStatisticsWindow(db, std::move(s));
  w->setObjectName(QStringLiteral("frmZYSF_ZYFYMX_CIR000"));
  return w;
}

}  // namespace his::statistics
