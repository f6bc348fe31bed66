/*
 * Sums the non-cash parts of settlements by insurance name for a period and shows them in a grid.
 * fillControls loads the scheme box and keeps the site's sub-centre choice in a window property;
 * compose reads both when it builds the query. The same column names run through the select, the
 * money types and the shown columns, so a new part has to be added in each of these places.
 */
#include "reports/income/non_cash_items_report.h"

#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimeEdit>

#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "printing/print_grid_form.h"
#include "reports/income/list_print.h"

namespace his::income {

using report_framework::Control;
using report_framework::ReportSpec;
using report_framework::TfrmReportWindow;

namespace {

// The object name is given in addControls, which has to run before this lookup.
TExpandComboBox* schemeBox(const TfrmReportWindow& w) { return Control<TExpandComboBox>(w, "edYBZXMC"); }

// The schemes by the name of their insurance centre, or each category by its
// own name where the site shows the sub-centres. A settlement is one of its
// category (YBLB00 of its fee category), counted once.
void compose(const TfrmReportWindow& w, QString& sql, Binds& binds) {
  const bool subCentres = w.property("subCentres").toBool();
  // XNHZF0 is shown within TCJJZF, not in a column of its own, and is counted once in HJJE00. With
  // 100 in GRZHZF, 250 in TCJJZF, 50 in XNHZF0 and the rest 0, the row shows 100, 300 and a total
  // of 400. The outer coalesce turns an empty sum into 0. The %1 is the table that supplies the
  // names to group by.
  sql = QStringLiteral(
            "select a.YBMC00, coalesce(sum(b.GRZHZF), 0) as GRZHZF, coalesce(sum(b.TCJJZF + b.XNHZF0), 0) as TCJJZF,"
            " coalesce(sum(b.SBGRZH), 0) as SBGRZH, coalesce(sum(b.SBTCJJ), 0) as SBTCJJ, coalesce(sum(b.GWYBZ0), 0) as GWYBZ0,"
            " coalesce(sum(b.YBYL18), 0) as YBYL18, coalesce(sum(b.YBYL05), 0) as YBYL05,"
            " coalesce(sum(b.GRZHZF + b.TCJJZF + b.XNHZF0 + b.SBGRZH + b.SBTCJJ + b.GWYBZ0 + b.YBYL18 + b.YBYL05), 0) as HJJE00"
            " from %1 a join VW_ZY_JSBBXX b on a.YBLB00 = b.YBLB00 and a.FBBH00 = b.FBBH00"
            " where b.JZRQ00 || b.JZSJ00 >= :lvFrom and b.JZRQ00 || b.JZSJ00 <= :lvTo")
            .arg(subCentres ? QStringLiteral("IC_YBBRLB") : QStringLiteral("VW_SF_ICYBBRLB"));
  const report_framework::ReportPeriod p = w.period();
  // Date and time are joined as eight digits and HH:mm:ss, the same form as JZRQ00 || JZSJ00. The
  // width is fixed, so comparing the texts compares the instants, and both ends of the period are
  // included.
  binds.push_back({QStringLiteral(":lvFrom"), p.fromDate.toString(QStringLiteral("yyyyMMdd")) + p.fromTime.toString(QStringLiteral("HH:mm:ss"))});
  binds.push_back({QStringLiteral(":lvTo"), p.toDate.toString(QStringLiteral("yyyyMMdd")) + p.toTime.toString(QStringLiteral("HH:mm:ss"))});
  const QString scheme = schemeBox(w)->currentValue().trimmed();
  // -1 is the entry "全部"; an empty value, as when nothing is selected, also leaves the query
  // unrestricted.
  if (!scheme.isEmpty() && scheme != QLatin1String("-1")) {
    sql += QStringLiteral(" and b.YBLB00 = :lvYBLB00");
    binds.push_back({QStringLiteral(":lvYBLB00"), scheme});
  }
  // Grouping is by name alone, so categories that share a YBMC00 fall into one row.
  sql += QStringLiteral(" group by a.YBMC00 order by a.YBMC00");
}

// Guards against a badly written setting: "08:00" has no seconds, does not parse and gives the
// fallback, while blanks around a full time do no harm.
QTime timeOf(const QString& text, const QTime& fallback) {
  const QTime t = QTime::fromString(text.trimmed(), QStringLiteral("HH:mm:ss"));
  return t.isValid() ? t : fallback;
}

}  // namespace

ReportSpec NonCashItemsSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("非现金项目报表");
  s.failureCaption = QStringLiteral("非现金项目报表统计失败!");
  s.period = report_framework::PeriodDefault::P1;
  s.periodLabel = QStringLiteral("结账日期");
  s.printCaption = QStringLiteral("打印");
  s.run = report_framework::RunKind::R2;
  s.compose = compose;
  s.captions.types = {{QStringLiteral("GRZHZF"), GridValueType::Money}, {QStringLiteral("TCJJZF"), GridValueType::Money},
                      {QStringLiteral("SBGRZH"), GridValueType::Money}, {QStringLiteral("SBTCJJ"), GridValueType::Money},
                      {QStringLiteral("GWYBZ0"), GridValueType::Money}, {QStringLiteral("YBYL18"), GridValueType::Money},
                      {QStringLiteral("YBYL05"), GridValueType::Money}, {QStringLiteral("HJJE00"), GridValueType::Money}};
  // The second list names the same eight amounts that are typed as money above; YBMC00 is text and
  // stays out of it.
  s.adjustColumns = [](const TfrmReportWindow&, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    ShowListedColumns(columns,
                      {{"YBMC00", "医保中心", 100},
                       {"GRZHZF", "医保账户", 80},
                       {"TCJJZF", "统筹基金", 80},
                       {"SBGRZH", "商保账户", 80},
                       {"SBTCJJ", "商保基金", 80},
                       {"GWYBZ0", "公务员补助", 80},
                       {"YBYL18", "民政医疗", 80},
                       {"YBYL05", "医院支付", 80},
                       {"HJJE00", "合计", 90}},
                      {QStringLiteral("GRZHZF"), QStringLiteral("TCJJZF"), QStringLiteral("SBGRZH"), QStringLiteral("SBTCJJ"),
                       QStringLiteral("GWYBZ0"), QStringLiteral("YBYL18"), QStringLiteral("YBYL05"), QStringLiteral("HJJE00")},
                      QStringLiteral("0.00"));
  };
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* label = new QLabel(QStringLiteral("医保中心"), w.GroupBox1);
    box->addWidget(label);
    auto* scheme = new TExpandComboBox(w.GroupBox1);
    scheme->setObjectName(QStringLiteral("edYBZXMC"));
    label->setBuddy(scheme);
    box->addWidget(scheme);
  };
  // Replaces the framework's dates with the last seven days up to today, and the times with the
  // site's statistics hours, or 08:00:00 and 17:00:00 where these are missing or unreadable.
  s.fillControls = [](TfrmReportWindow& w) {
    w.BtnQuery->setText(QStringLiteral("统计"));
    const QDate today = QDate::currentDate();
    w.edFromDate->setDate(today.addDays(-7));
    w.edFromTime->setTime(timeOf(StoreParam(QStringLiteral("SF_TJKSSJ"), QStringLiteral("08:00:00")), QTime(8, 0, 0)));
    w.edToDate->setDate(today);
    w.edToTime->setTime(timeOf(StoreParam(QStringLiteral("SF_TJJSSJ"), QStringLiteral("17:00:00")), QTime(17, 0, 0)));
    // Kept on the window because compose needs it at each run and has no access to the setting's
    // text; anything but "Y" means the names of the insurance centres.
    w.setProperty("subCentres", StoreParam(QStringLiteral("ZY_FXJXMBBSFXXFZX"), QStringLiteral("N")).trimmed() == QLatin1String("Y"));
    QStringList items{QStringLiteral("全部")}, values{QStringLiteral("-1")};
    // The box lists the categories of IC_YBBRLB whichever naming the site uses, and its values are
    // the YBLB00 codes that compose filters by. Under centre names a single chosen category
    // therefore appears under the name of its centre.
    QSqlQuery q = w.db().select(QStringLiteral("select YBMC00, YBLB00 from IC_YBBRLB order by PXH000, YBLB00"));
    while (q.next()) {
      items << q.value(0).toString().trimmed();
      values << q.value(1).toString().trimmed();
    }
    TExpandComboBox* box = schemeBox(w);
    box->clear();
    box->addItems(items);
    box->setValues(values);
    box->setCurrentIndex(0);
  };
  s.print = [](TfrmReportWindow& w) {
    // An empty result prints nothing and gives no message.
    if (w.Result->rowCount() == 0) return;
    printing::PrintGrid(w.DBGridEh1, QStringLiteral("非现金项目报表"), QStringLiteral(" "),
                        QStringLiteral("审核人:                制表人: ") + Session().OperatorName + QStringLiteral("   制表时间:") +
                            QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                        QString(), QString(), QString());
  };
  return s;
}

TfrmReportWindow* NewNonCashItemsReport(Database& db) {
  auto* w = new TfrmReportWindow(db, NonCashItemsSpec());
  w->setObjectName(QStringLiteral("FrmZYSF_FXJXMBB"));
  return w;
}

}  // namespace his::income
