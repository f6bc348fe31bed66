/*
 * Builds two cashier report windows, a journal of payments and a list of charge lines, by filling
 * a ReportSpec with settings and callbacks and handing it to TfrmReportWindow. The callbacks add
 * the report's own controls, turn their state and the period into a select with bound values, pick
 * the grid's columns and print the result. The added controls are found again by object name, so
 * they must exist before a select is composed, and their names must agree in both places. The
 * journal runs its select itself to report failures with the SQL, while the charge lines only
 * supply the composing function.
 */
#include "reports/income/cashier_journal_report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "printing/grid_report.h"
#include "printing/print_grid_form.h"
#include "reports/income/income_reports.h"
#include "reports/income/list_print.h"

namespace his::income {

using report_framework::Control;
using report_framework::ReportSpec;
using report_framework::TfrmReportWindow;

namespace {

// Compared in full with the window's cashier text; any other wording would be taken for a badge
// and used as a filter.
const char* const kAllCashiers = "所有收费员";

// The journal's select: each payment with its receipt and patient (a
// payment of neither is not listed), the cashier by the beginning of his
// badge, the period at its exact times, the cash alone or every way.
void composeJournal(const TfrmReportWindow& w, QString& sql, Binds& binds) {
  // The receipt's own type name wins, and the left join supplies one from the type table only
  // where the receipt has none. The cashier is tested with `exists` and not a join, so a payment
  // is listed once even if several staff rows match. Only zero amounts are left out; negative ones
  // stay in the list and its sum.
  sql = QStringLiteral("select B.PJXH00, coalesce(B.PLMC00, T.PLMC00) as PLMC00, C.MRN000, B.XM0000, A.DJH000, A.JFRQ00, A.JFSJ00,"
                       " A.JFJE00, A.CZYXM0, A.ZFFSMC, A.ZPKHYH, A.ZPH000, A.ZFFS00"
                       " from ZY_BRJFB0 A join ZY_PJSYQK B on B.PJH000 = A.PJH000 join BM_BRXXB0 C on C.BRID00 = A.BRID00"
                       " left join BM_PJLXB0 T on T.PLBH00 = B.PLBH00"
                       " where A.JFJE00 <> 0 and exists (select 1 from BM_YGBM00 Y where Y.YGBH00 = A.JFCZY0 and Y.XKH000 like :xkh000)");
  // The badge is what follows the first underscore, so "name_0123" binds "0123%"; text without an
  // underscore is used whole. The cut to 30 characters comes before the percent sign is added, so
  // the wildcard is never lost. For all cashiers the pattern is a bare "%", which still requires a
  // staff row with a badge that is not null.
  const QString text = w.cashierText();
  QString badge = QStringLiteral("%");
  if (text != QString::fromUtf8(kAllCashiers)) {
    const int at = text.indexOf(QLatin1Char('_'));
    badge = (at >= 0 ? text.mid(at + 1) : text).left(30) + QLatin1Char('%');
  }
  binds.push_back({QStringLiteral(":xkh000"), badge});
  report_framework::AddPeriodConditions(sql, binds, QStringLiteral("A.JFRQ00"), QStringLiteral("A.JFSJ00"), QStringLiteral("JF"),
                                        w.period());
  if (Control<QCheckBox>(w, "ckXJXX")->isChecked()) sql += QStringLiteral(" and A.ZFFS00 = 1");
}

// Uses the window's current title and not the spec's caption, so a title replaced in fillControls
// also appears on the printouts.
QString journalTitle(const TfrmReportWindow& w) { return Session().HospitalShortName + w.windowTitle(); }

// The charge lines' select: each line with its document, its stay and the
// stay's ward; the ward, cashier and departments bound where chosen.
void composeChargeLines(const TfrmReportWindow& w, QString& sql, Binds& binds) {
  // The joins are all inner, so a line without a matching document, stay or ward is not listed. A
  // stay is matched on both ZYH000 and ZYID00. The condition 1 = 1 lets each later filter be
  // appended with a leading "and", whichever of them apply.
  sql = QStringLiteral("select B.CZRQ00, B.CZSJ00, B.CZYXM0, A.XMMC00, A.XMDJ00, A.XMSL00, A.HJJE00, C.ZYH000, C.XM0000, C.XB0000,"
                       " C.RYCWH0, D.BMMC00 as DQBQMC from ZY_FYMX00 A join ZY_BRFY00 B on B.DJH000 = A.DJH000"
                       " join ZY_BRXXB0 C on C.ZYH000 = B.ZYH000 and C.ZYID00 = B.ZYID00 join BM_BMBM00 D on D.BMBH00 = C.DQBQ00"
                       " where 1 = 1");
  report_framework::AddPeriodConditions(sql, binds, QStringLiteral("B.CZRQ00"), QStringLiteral("B.CZSJ00"), QStringLiteral("CZ"),
                                        w.period());
  // The ward box is editable, so the text may be typed: blank text or the "所有病区" entry means no
  // filter, and anything else must equal the ward's name in full.
  const QString ward = Control<QComboBox>(w, "edBQMC00")->currentText().trimmed();
  if (!ward.isEmpty() && ward != QStringLiteral("所有病区")) {
    // The filter names D.BMMC00 because the alias DQBQMC from the select list cannot be used in
    // the where clause.
    sql += QStringLiteral(" and D.BMMC00 = :lvBQMC00");
    binds.push_back({QStringLiteral(":lvBQMC00"), ward});
  }
  const QString cashier = w.edSFY000->text();
  // Blanks alone count as no cashier chosen.
  if (!cashier.trimmed().isEmpty()) {
    sql += QStringLiteral(" and B.CZYXM0 = :lvCZYXM0");
    binds.push_back({QStringLiteral(":lvCZYXM0"), cashier});
  }
  // A department edit counts only with a chosen row (its fifth value the
  // department's number).
  for (const auto& [edit, column] : {std::pair{"edKDKSMC", "A.KDKS00"}, std::pair{"edZXKSMC", "A.ZXKS00"}}) {
    auto* e = Control<TInputEditBDE>(w, edit);
    // An emptied edit drops its filter even if ResultFields still holds an earlier row, and the
    // size check keeps at(4) below within range.
    if (e->text().trimmed().isEmpty() || e->ResultFields.size() <= 4) continue;
    // The bind name is made from the edit's object name, giving :lvedKDKSMC and :lvedZXKSMC, so
    // both department filters can be bound in one select.
    const QString name = QStringLiteral(":lv") + QString::fromLatin1(edit);
    sql += QStringLiteral(" and ") + QString::fromLatin1(column) + QStringLiteral(" = ") + name;
    binds.push_back({name, e->ResultFields.at(4).trimmed().toLongLong()});
  }
}

// Creates a labelled department lookup and adds it to the box. The name given here is the one
// composeChargeLines looks the edit up by, and the group box, as parent, owns both widgets.
TInputEditBDE* departmentEdit(TfrmReportWindow& w, QBoxLayout* box, const char* name, const char* caption) {
  auto* label = new QLabel(QString::fromUtf8(caption), w.GroupBox1);
  auto* e = new TInputEditBDE(w.GroupBox1);
  e->setObjectName(QString::fromLatin1(name));
  e->setDatabase(&w.db());
  // The columns come in groups of four: field, caption, width and whether it is shown. BMBH00 must
  // stay fifth although it is hidden, because composeChargeLines reads the department's number
  // from ResultFields.at(4); putting a column before it would filter on the wrong value.
  e->QueryOption = TQueryOption::Over(QStringLiteral("VW_ZY_KSMC00"),
                                      {QStringLiteral("BMMC00"), QStringLiteral("部门名称"), QStringLiteral("200"), QStringLiteral("是"),
                                       QStringLiteral("BH0000"), QStringLiteral("编号"), QStringLiteral("50"), QStringLiteral("是"),
                                       QStringLiteral("PYSM00"), QStringLiteral("拼音编码"), QStringLiteral("80"), QStringLiteral("是"),
                                       QStringLiteral("WBSM00"), QStringLiteral("五笔编码"), QStringLiteral("80"), QStringLiteral("是"),
                                       QStringLiteral("BMBH00"), QStringLiteral("部门编号"), QStringLiteral("0"), QStringLiteral("否")},
                                      QStringLiteral("BH0000"), QStringLiteral("BMMC00"), QStringLiteral("PYSM00"), QStringLiteral("WBSM00"));
  label->setBuddy(e);
  box->addWidget(label);
  box->addWidget(e);
  return e;
}

}  // namespace

ReportSpec CashJournalSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("收费员现金日记账");
  s.failureCaption = QStringLiteral("操作失败");
  s.period = report_framework::PeriodDefault::P1;
  s.periodLabel = QStringLiteral("操作日期");
  s.cashierCombo = true;
  s.hasSpecial = true;
  s.hasShow = true;
  s.run = report_framework::RunKind::R2;
  // The select run here, so a failure names its text.
  s.computeRows = [](const TfrmReportWindow& w, Database& db) {
    QString sql;
    Binds binds;
    composeJournal(w, sql, binds);
    try {
      return report_framework::RunComposedSelect(db, sql, binds);
    } catch (const DbError& e) {
      // Rolls back before the message is shown: after a failed statement PostgreSQL refuses
      // further ones until the transaction ends. The caller then gets an empty row set in place of
      // an exception.
      db.rollback();
      ShowMessageDialog(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text() + QLatin1Char(' ') + sql);
      return GridRowSet();
    }
  };
  s.captions.types.insert(QStringLiteral("JFJE00"), GridValueType::Money);
  s.adjustColumns = [](const TfrmReportWindow&, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    // The columns are listed in display order with caption, width and footer. ZFFS00 is selected
    // but not listed here. The sum footer on JFJE00 is also the source of the total in the print
    // callback, so removing it would change the printed total.
    ShowListedColumns(columns,
                      {{"JFRQ00", "操作日期", 68, GridFooter::StaticText, "合计"},
                       {"JFSJ00", "操作时间", 65, GridFooter::Count},
                       {"JFJE00", "金额", 87, GridFooter::Sum},
                       {"MRN000", "住院号", 82},
                       {"XM0000", "病人姓名", 60},
                       {"PJXH00", "票据序号", 59},
                       {"PLMC00", "票据类型", 74},
                       {"CZYXM0", "收费员", 71},
                       {"ZFFSMC", "支付方式", 60},
                       {"ZPKHYH", "银行名称", 69},
                       {"ZPH000", "银行卡号", 74}},
                      {QStringLiteral("JFJE00")}, QStringLiteral("0.00"));
  };
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* cash = new QCheckBox(QStringLiteral("现金支付"), w.GroupBox1);
    cash->setObjectName(QStringLiteral("ckXJXX"));
    // Cash only is the starting state. QCheckBox emits clicked for a user's action and not for
    // setChecked, so setting it in code does not run a query.
    cash->setChecked(true);
    box->addWidget(cash);
    // A click runs the journal again at once.
    QObject::connect(cash, &QCheckBox::clicked, &w, [&w] { w.BtnQueryClick(); });
  };
  s.fillControls = [](TfrmReportWindow& w) {
    w.edCZY000->setObjectName(QStringLiteral("edSFYXM0"));
    // With this site switch on, the same report goes by another title; its select and columns stay
    // the same.
    if (SiteSwitchOn(QStringLiteral("SFYXJRJZ_SRMX"))) w.setWindowTitle(QStringLiteral("收费员收入明细"));
  };
  s.print = [](TfrmReportWindow& w) {
    if (!w.BtnPrint->isEnabled()) return;
    // The total is read back from the grid's footer and not summed again, so the printout agrees
    // with the screen. A footer text that does not parse as money gives the default Money value.
    const QString sum = w.Result->footerValue(w.Result->columnOfField(QStringLiteral("JFJE00")));
    const QString total = Money::parse(sum).value_or(Money()).toString(2);
    // The total is captured by value, so the callback does not depend on this function's local
    // variables.
    PrintIncomeList(w.DBGridEh1, journalTitle(w), report_framework::PeriodText(QStringLiteral("日期"), w.period()),
                    [total](printing::TfrmMZSF_PreviewSFRBB& f) {
                      f.qrlbHJJE00_L = QStringLiteral("交款合计:");
                      f.qrlbHJJE00_V = total + QStringLiteral("元");
                    });
  };
  s.special = [](TfrmReportWindow& w) {
    if (!w.BtnTSDY->isEnabled()) return;
    // Prints the same grid through the general grid printer with the window's own footer, where
    // the print callback above passes a single total line.
    printing::PrintGrid(w.DBGridEh1, journalTitle(w), report_framework::PeriodText(QStringLiteral("统计时间"), w.period()),
                        w.Footer(), QString(), QString(), QString());
  };
  return s;
}

// Returns a new window that the caller has to take charge of. The window goes on using `db` for
// its queries, so the database must outlive it.
TfrmReportWindow* NewCashJournal(Database& db) {
  auto* w = new TfrmReportWindow(db, CashJournalSpec());
  w->setObjectName(QStringLiteral("frmMZSF_SFYXJRJZ"));
  return w;
}

// Unlike the journal, this spec sets `compose` and no computeRows, so running the select is left
// to the window. It also asks for a check for an empty result, with its own message.
ReportSpec ChargeLinesSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("收费员分收费项目统计");
  s.failureCaption = QStringLiteral("收费员分收费项目统计失败!");
  s.period = report_framework::PeriodDefault::P1;
  s.periodLabel = QStringLiteral("操作时间");
  s.resultLabel = QStringLiteral("查询结果列表:");
  s.printCaption = QStringLiteral("打印列表(&P)");
  s.operatorLookup = true;
  s.hasSpecial = true;
  s.hasShow = true;
  s.run = report_framework::RunKind::R2;
  s.compose = composeChargeLines;
  s.checkEmpty = true;
  s.emptyText = QStringLiteral("系统查找不到符合条件的信息!");
  s.emptyCaption = QStringLiteral("系统提示");
  // Only the line total is typed as money; unit price and quantity are plain real numbers.
  s.captions.types = {{QStringLiteral("HJJE00"), GridValueType::Money}, {QStringLiteral("XMDJ00"), GridValueType::Real},
                      {QStringLiteral("XMSL00"), GridValueType::Real}};
  s.adjustColumns = [](const TfrmReportWindow&, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    // XB0000 is selected but not listed here. The static texts label the footers beside them:
    // "次数:" stands before the count under the date, while "合计:" belongs to the sum under the
    // amount.
    ShowListedColumns(columns,
                      {{"DQBQMC", "病区名称", 87, GridFooter::StaticText, "次数:"},
                       {"CZRQ00", "操作日期", 59, GridFooter::Count},
                       {"CZSJ00", "操作时间", 59},
                       {"ZYH000", "住院号", 56},
                       {"RYCWH0", "床位号", 43},
                       {"XM0000", "姓名", 45},
                       {"XMMC00", "项目名称", 101, GridFooter::StaticText, "合计:"},
                       {"XMDJ00", "单价", 48},
                       {"XMSL00", "数量", 29},
                       {"HJJE00", "金额", 80, GridFooter::Sum},
                       {"CZYXM0", "操作员", 47}},
                      {QStringLiteral("HJJE00")});
  };
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* label = new QLabel(QStringLiteral("病区名称"), w.GroupBox1);
    auto* ward = new QComboBox(w.GroupBox1);
    ward->setObjectName(QStringLiteral("edBQMC00"));
    ward->setEditable(true);
    label->setBuddy(ward);
    box->addWidget(label);
    box->addWidget(ward);
    // Both names must match the pairs in composeChargeLines, which tie the first edit to A.KDKS00
    // and the second to A.ZXKS00.
    departmentEdit(w, box, "edKDKSMC", "开单科室");
    departmentEdit(w, box, "edZXKSMC", "执行科室");
  };
  s.fillControls = [](TfrmReportWindow& w) {
    auto* ward = Control<QComboBox>(w, "edBQMC00");
    // Cleared first, so filling the box again does not repeat the wards.
    ward->clear();
    // This entry must read exactly as the text composeChargeLines compares with; otherwise it
    // would be bound as a ward's name and match nothing.
    ward->addItem(QStringLiteral("所有病区"));
    QSqlQuery q = w.db().select(QStringLiteral("select BMMC00 from VW_ZY_BQMC00 where BMXZ00 = '9' order by BH0000"));
    while (q.next()) ward->addItem(q.value(0).toString().trimmed());
    // Ends the read so that the query does not stay active on the connection the report's select
    // will use.
    q.finish();
    ward->setCurrentIndex(0);
  };
  // When nothing was found, the focus goes to the ward box, ready for another choice.
  s.afterRun = [](TfrmReportWindow& w) {
    if (w.Result->rowCount() == 0) Control<QComboBox>(w, "edBQMC00")->setFocus();
  };
  s.print = [](TfrmReportWindow& w) {
    if (!w.BtnPrint->isEnabled()) return;
    // The title begins with the cashier's text; with none entered it is just "分收费项目统计表".
    PrintIncomeList(w.DBGridEh1, w.edSFY000->text().trimmed() + QStringLiteral("分收费项目统计表"),
                    report_framework::PeriodText(QStringLiteral("统计时间"), w.period()),
                    [](printing::TfrmMZSF_PreviewSFRBB& f) { f.lblSFY.clear(); });
  };
  s.special = [](TfrmReportWindow& w) {
    if (!w.BtnTSDY->isEnabled()) return;
    // Here the title begins with the hospital's short name and not the cashier, so the two
    // printouts of the same grid are headed differently.
    printing::PrintGrid(w.DBGridEh1, Session().HospitalShortName + QStringLiteral("分收费项目统计表"),
                        report_framework::PeriodText(QStringLiteral("统计时间"), w.period()), w.Footer(), QString(), QString(),
                        QString());
  };
  return s;
}

// As with the journal, the caller takes charge of the returned window and must keep `db` alive as
// long as it; the department lookups also hold a pointer to that database.
TfrmReportWindow* NewChargeLines(Database& db) {
  auto* w = new TfrmReportWindow(db, ChargeLinesSpec());
  w->setObjectName(QStringLiteral("frmZYSF_SFYMX0_LLXMTJ"));
  return w;
}

}  // namespace his::income
