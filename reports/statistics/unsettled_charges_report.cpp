/*
 * Sets up a statistics window that runs a stored procedure for one moment and shows the rows it
 * left in BM_YYSFTJ. NewUnsettledChargesReport fills a StatisticsSpec with the free functions here
 * as hooks, builds the window from it and then connects the signals. The functions keep no state
 * of their own: they read the window's controls by object name, so addControls must have run
 * before the others. The item kind chosen there steers the procedure's input, the column captions,
 * the printed title and whether one row can go through the hospital's template.
 */
#include "reports/statistics/unsettled_charges_report.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimeEdit>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/grid_filter.h"
#include "core/widgets/grid_layouts.h"
#include "core/widgets/input_controls.h"
#include "printing/print_grid_form.h"
#include "printing/templates/template_print.h"

namespace his::statistics {

using report_framework::Control;
using report_framework::TfrmReportWindow;

namespace {

// Sets the number of item columns both for the select list and for their money type, so the two
// stay in step. Captions are looked up by two digits, which 99 still fits.
constexpr int kItems = 99;

// These lookups go by object name, so a control renamed in addControls or in the row buttons has
// to be renamed here too.
TExpandComboBox* kindBox(const TfrmReportWindow& w) { return Control<TExpandComboBox>(w, "edJBMC00"); }
QCheckBox* byDepartment(const TfrmReportWindow& w) { return Control<QCheckBox>(w, "CB_ZXKS00"); }
QPushButton* customPrint(const TfrmReportWindow& w) { return w.RowButton(QStringLiteral("BtnPrint_ZDY")); }

// Gives text such as "2024-03-05 23:59:59", used for the grid print's period line and as the
// template's TJRQ00.
QString moment(const TfrmReportWindow& w) {
  return w.edFromDate->date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
         w.edFromTime->time().toString(QStringLiteral("HH:mm:ss"));
}

void addControls(TfrmReportWindow& w, QBoxLayout* box) {
  QWidget* g = w.GroupBox1;
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("财务项目："), g));
  auto* kind = new TExpandComboBox(g);
  kind->setObjectName(QStringLiteral("edJBMC00"));
  kind->addItems({QStringLiteral("发票项目"), QStringLiteral("一级核算项目"), QStringLiteral("二级核算项目")});
  // The other functions compare these values, not the captions or the index, so a caption can
  // change without touching them. The same number goes to the procedure as as_TJLB00.
  kind->setValues({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
  kind->setCurrentIndex(0);
  row->addWidget(kind);
  auto* department = new QCheckBox(QStringLiteral("是否按执行科室统计"), g);
  department->setObjectName(QStringLiteral("CB_ZXKS00"));
  row->addWidget(department);
  // Position 0 puts this row above whatever the box already holds.
  box->insertLayout(0, row);
}

// The day's inpatient hand-in time once some is set up, else the day's end.
void followCutOff(TfrmReportWindow& w) {
  try {
    const auto cut = report_framework::FollowCutOff(w.db(), w.edFromDate->date(), false, Session().DeptHospitalId);
    w.db().rollback();
    if (cut) w.edFromTime->setTime(*cut);
  } catch (const DbError& e) {
    w.db().rollback();
    ShowDbError(w.windowTitle(), QStringLiteral("读取交款时间失败!"), e.text());
  }
}

void fillControls(TfrmReportWindow& w) {
  w.edFromDate->setDate(QDate::currentDate());
  // Has to come before followCutOff, which changes the time only when it finds a cut-off; with
  // none, 23:59:59 stands.
  w.edFromTime->setTime(QTime(23, 59, 59));
  followCutOff(w);
  kindBox(w)->setCurrentIndex(0);
  // The parameter doubles as the template's number in custom, so zero or less means there is
  // nothing to print with and the button stays hidden.
  customPrint(w)->setVisible(Params().ParamZDY_ZYBRWJSFYBB > 0);
  w.BtnQuery->setFocus();
}

// Codes -1, -2 and -3 are the total rows, named by the case when the left join finds no
// department. They share the sort key '-1', and within it the descending code puts -1 first, then
// -2, then -3: this period, last month, the difference. The left join keeps them in the result,
// where an inner join would drop any code without a department.
QString select() {
  return QStringLiteral("select coalesce(A.BMMC00, case B.BMBH00 when -1 then '本期合计数' when -2 then '上月合计数'"
                        " when -3 then '与上月差额' end) BMMC00,"
                        " case when B.BMBH00 in (-1, -2, -3) then '-1' else A.BMXZ00 end XZSX00, B.ID0000, B.BMBH00, B.XMHJ00,"
                        " B.YPHJ00, ") +
         report_framework::ItemColumns(QStringLiteral("B."), kItems).join(QStringLiteral(", ")) +
         QStringLiteral(", B.SJYSXM from BM_YYSFTJ B left join BM_BMBM00 A on A.BMBH00 = B.BMBH00 where B.ID0000 = :lvID0000"
                        " order by case when B.BMBH00 in (-1, -2, -3) then '-1' else A.BMXZ00 end desc, B.BMBH00 desc");
}

// The item names of the kind chosen, by the column's two digits.
void captionItems(const TfrmReportWindow& w, Database& db, qint64, std::vector<GridColumnSpec>& columns) {
  const QString kind = kindBox(w)->currentValue();
  QHash<QString, QString> names;
  // Kinds 1 and 2 read the same table but key it by different columns; any other value falls to
  // the invoice items.
  const QString sql = kind == QLatin1String("1")   ? QStringLiteral("select BH0000, HSXMMC from BM_YYHSXM")
                      : kind == QLatin1String("2") ? QStringLiteral("select HSXMID, HSXMMC from BM_YYHSXM")
                                                   : QStringLiteral("select BH0000, XMMC00 from BM_FPXM00");
  QSqlQuery q = db.select(sql);
  while (q.next()) {
    QString key = q.value(0).toString().trimmed();
    // HSXMID is taken as a number and padded to match the column digits: 7 becomes "07", 12 stays
    // "12".
    if (kind == QLatin1String("2")) key = QStringLiteral("%1").arg(key.toInt(), 2, 10, QLatin1Char('0'));
    // When a key comes twice, the first name read is kept.
    if (!names.contains(key)) names.insert(key, q.value(1).toString().trimmed());
  }
  q.finish();
  for (GridColumnSpec& c : columns) {
    // Field names are compared in upper case, so the case the database returns them in does not
    // matter.
    const QString upper = c.field.toUpper();
    if (upper == QLatin1String("BMBH00") || upper == QLatin1String("ID0000") || upper == QLatin1String("XZSX00") ||
        upper == QLatin1String("YPHJ00") || upper == QLatin1String("SJYSXM"))
      c.visible = false;
    if (upper == QLatin1String("BMMC00")) {
      c.caption = QStringLiteral("病区名称");
      c.width = report_framework::CharacterPixels(20);
    }
    if (upper == QLatin1String("XMHJ00")) {
      c.caption = QStringLiteral("合 计");
      c.width = report_framework::CharacterPixels(15);
    }
    // An item column without a name for its digits gets an empty caption and is hidden, so the
    // grid shows just the items defined for the chosen kind.
    if (const auto digits = report_framework::ItemColumnDigits(c.field)) {
      c.caption = names.value(*digits);
      c.visible = !c.caption.isEmpty();
      c.width = report_framework::CharacterPixels(15);
    }
  }
}

// The template print needs a row to print and the invoice kind, value "0". Both can change on
// their own, so this is called after a run, when the rows change and when another kind is picked.
void followRows(TfrmReportWindow& w) {
  const bool rows = w.Result->shownRowCount() > 0;
  customPrint(w)->setEnabled(rows && kindBox(w)->currentValue() == QLatin1String("0"));
}

// Index 0 or no selection counts as all branches and gives the session's hospital name with
// "(全部)"; a later entry gives its own name. The kind's caption closes the title, as in "(发票项目)".
QString specialTitle(const TfrmStatisticsWindow& w) {
  const QString hospital = w.edYYJC00->currentIndex() > 0 ? w.edYYJC00->currentText().trimmed()
                                                          : Session().HospitalShortName.trimmed() + QStringLiteral("(全部)");
  return hospital + QStringLiteral("在院病人未结算费用报表(") + kindBox(w)->currentText() + QStringLiteral(")");
}

void special(TfrmReportWindow& w) {
  // The cast holds because this hook is installed just by NewUnsettledChargesReport, which builds
  // a TfrmStatisticsWindow.
  printing::PrintGrid(w.DBGridEh1, specialTitle(static_cast<TfrmStatisticsWindow&>(w)), QStringLiteral("统计时间:") + moment(w),
                      QStringLiteral("分管院长:       科主任:       制单:") + Session().OperatorName +
                          QStringLiteral(" 出纳：      会计：      复核：       制表时间:") +
                          QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                      QString(), QString(), QString());
}

// Prints the current row alone, reading it again from the run's batch by its code. Total rows work
// too: "-1" converts to -1 and the case supplies the name. Without a batch or a shown row it
// returns quietly.
void custom(TfrmReportWindow& w) {
  if (w.batch() == 0 || w.Result->shownRowCount() == 0) return;
  const QString row = w.CurrentValue(QStringLiteral("BMBH00")).trimmed();
  try {
    const QString why = printing::PrintSqlByTemplate(
        w.db(),
        QStringLiteral("select case B.BMBH00 when -1 then '本期合计数' when -2 then '上月合计数' when -3 then '与上月差额'"
                       " else A.BMMC00 end BMMC00, :TJRQ00 TJRQ00, B.* from BM_YYSFTJ B left join BM_BMBM00 A on A.BMBH00 = B.BMBH00"
                       " where B.ID0000 = :ID0000 and B.BMBH00 = :BMBH00"),
        {{QStringLiteral(":TJRQ00"), moment(w)}, {QStringLiteral(":ID0000"), w.batch()}, {QStringLiteral(":BMBH00"), row.toLongLong()}},
        QStringLiteral("0"), QString::number(Params().ParamZDY_ZYBRWJSFYBB));
    // Ends the transaction before the warning box, which would otherwise hold it open until the
    // user answers. A refusal by the template print comes back as text, a database failure as
    // DbError.
    w.db().rollback();
    if (!why.isEmpty()) ShowWarningBox(why);
  } catch (const DbError& e) {
    w.db().rollback();
    ShowDbError(w.windowTitle(), QStringLiteral("打印失败!"), e.text());
  }
}

}  // namespace

// The spec must be complete before it is moved into the window, and the connections must wait
// until the window has made its controls. The window is created without a parent and handed to the
// caller.
TfrmStatisticsWindow* NewUnsettledChargesReport(Database& db) {
  StatisticsSpec s = StatisticsOf(QStringLiteral("在院病人未结算费用报表"));
  s.period = PeriodDefault::D2;
  s.close = CloseVariant::C2;
  s.special = SpecialPrint::S1;
  s.report.failureCaption = QStringLiteral("在院病人未结算费用报表!");
  s.report.resultLabel = QStringLiteral("统计结果列表:");
  s.report.periodLabel = QStringLiteral("统计日期：");
  s.report.branch = true;
  s.report.branchOwnersOnly = true;
  s.report.hasPrint = false;
  s.report.specialCaption = QStringLiteral("特殊打印");
  s.report.showCaption = QStringLiteral("显示设置");
  s.report.run = report_framework::RunKind::R1;
  s.report.procedure = QStringLiteral("SP_ZY_WJFYBB");
  // For 5 March 2024 at 23:59:59, first-level items and the box unticked, the procedure gets
  // "20240305", "23:59:59", 1 and "-1"; ticking the box turns the last into "0".
  s.report.inputs = [](const TfrmReportWindow& w) {
    return std::vector<report_framework::ProcInput>{
        {QStringLiteral("as_TJRQ00"), w.edFromDate->date().toString(QStringLiteral("yyyyMMdd"))},
        {QStringLiteral("as_TJSJ00"), w.edFromTime->time().toString(QStringLiteral("HH:mm:ss"))},
        {QStringLiteral("as_TJLB00"), kindBox(w)->currentValue().toInt()},
        {QStringLiteral("as_TJKS00"), byDepartment(w)->isChecked() ? QStringLiteral("0") : QStringLiteral("-1")}};
  };
  s.report.select = select();
  report_framework::TypeItemColumnsAsMoney(s.report.captions, kItems);
  s.report.captions.types.insert(QStringLiteral("XMHJ00"), GridValueType::Money);
  s.report.captions.types.insert(QStringLiteral("YPHJ00"), GridValueType::Money);
  s.report.adjustColumns = captionItems;
  s.report.addControls = addControls;
  s.report.fillControls = fillControls;
  s.report.special = special;
  s.report.rowButtons.push_back({QStringLiteral("刷新"), QStringLiteral("BtnFilter"),
                                 [](TfrmReportWindow& w) { w.DbGridEhFilter1->ClearFilter(); }});
  s.report.rowButtons.push_back({QStringLiteral("自定义打印"), QStringLiteral("BtnPrint_ZDY"), custom});
  s.report.afterRun = [](TfrmReportWindow& w) {
    AutoFitGridColumns(w.DBGridEh1);
    followRows(w);
  };
  s.specialTitle = specialTitle;
  s.specialTitleWhole = true;
  auto* w = new TfrmStatisticsWindow(db, std::move(s));
  w->setObjectName(QStringLiteral("FrmZYSF_BB_BQWJSFY"));
  // One moment: the period's end is not asked.
  for (QWidget* x : std::initializer_list<QWidget*>{w->edToDate, w->edToTime, Control<QLabel>(*w, "lblUntil")}) x->hide();
  // While the window is hidden a date change reads nothing, since fillControls sets the date and
  // then asks for the cut-off itself.
  QObject::connect(w->edFromDate, &QDateEdit::dateChanged, w, [w] {
    if (w->isVisible()) followCutOff(*w);
  });
  QObject::connect(kindBox(*w), &QComboBox::currentIndexChanged, w, [w] { followRows(*w); });
  // Rows can change by a model reset or by replacement, and the button has to follow both. With w
  // as the context object, the connections end with the window.
  QObject::connect(w->Result, &GridModel::modelReset, w, [w] { followRows(*w); });
  QObject::connect(w->Result, &GridModel::rowsReplaced, w, [w] { followRows(*w); });
  return w;
}

}  // namespace his::statistics
