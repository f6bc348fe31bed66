/*
 * Defines three report windows on the shared report framework: invoice amounts by item, invoice
 * usage by cashier, and deposit receipt usage. Each has a function that fills a ReportSpec with
 * captions and callbacks, and one that creates the window from it. The first report hands the
 * framework a composed select; the other two compute their rows in code, one from a view and the
 * other through a stored procedure. Callbacks share state through the window itself: edits found
 * by object name, and the properties "count" and "ranAt", which are set around a run and read by
 * the prints.
 */
#include "reports/income/invoice_usage_report.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <map>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/messages/messages.h"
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

QString periodLine(const TfrmReportWindow& w) { return report_framework::PeriodText(QStringLiteral("统计时间"), w.period()); }
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// ---- invoice amounts by item ---------------------------------------------------------------------------------------

// The settlements whose invoice was printed in the period, by the settling
// clerk's department at settlement (else his own), his name and the branch.
QString settlementsOf(const TfrmReportWindow& w, Binds& binds) {
  // Returns the text from " from" onwards, so the report's select and the settlement count in
  // afterRun rest on the same conditions. The printed invoice is tested with exists, so several
  // ZY_PJSYQK rows for one invoice number do not multiply the settlement or its amounts. A JZYKS0
  // that is null or 0 falls back to the clerk's own department.
  QString sql = QStringLiteral(" from ZY_JZB000 B join BM_YGBM00 F on F.YGBH00 = B.JZY000"
                               " join BM_BMBM00 G on G.BMBH00 = case when coalesce(B.JZYKS0, 0) = 0 then F.BMBH00 else B.JZYKS0 end"
                               " where exists (select 1 from ZY_PJSYQK D where D.PJH000 = B.PJH000");
  // The period applies to the printing, D, and so must be added while the exists is still open;
  // the bracket after it closes the subquery, and the conditions that follow are on the
  // settlement.
  report_framework::AddPeriodConditions(sql, binds, QStringLiteral("D.DYRQ00"), QStringLiteral("D.DYSJ00"), QStringLiteral("KS"),
                                        w.period());
  sql += QLatin1Char(')');
  // The clerk is matched by name, ZWXM00 before XM0000, so clerks sharing a name are counted
  // together.
  const QString clerk = w.edSFY000->text();
  if (!clerk.trimmed().isEmpty()) {
    sql += QStringLiteral(" and coalesce(F.ZWXM00, F.XM0000) = :lvCZY000");
    binds.push_back({QStringLiteral(":lvCZY000"), clerk});
  }
  if (w.as_YYID00() != QLatin1String("0")) {
    sql += QStringLiteral(" and G.YYID00 = :lvYYID00");
    binds.push_back({QStringLiteral(":lvYYID00"), w.as_YYID00()});
  }
  return sql;
}

// Takes the total from the grid's footer, so the prints show the figure on the screen. It depends
// on the Sum footer that adjustColumns gives JE0000; a footer that does not parse counts as an
// empty Money.
QString amountsTotal(const TfrmReportWindow& w) {
  return Money::parse(w.Result->footerValue(w.Result->columnOfField(QStringLiteral("JE0000")))).value_or(Money()).toString(2);
}

// ---- invoice usage -------------------------------------------------------------------------------------------------

// Digits and backspace only; Enter moves on.
class SerialKeys : public QObject {
 public:
  // The filter belongs to its parent, while next is merely pointed to and must live as long as the
  // filter.
  SerialKeys(QWidget* next, QObject* parent) : QObject(parent), next_(next) {}

 protected:
  // Returning true swallows the key and returning false lets the edit have it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      next_->setFocus();
      return true;
    }
    // Tab and Backtab must pass too, or the keyboard could not leave the edit.
    if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) return false;
    // Keys without text, such as the arrows, are swallowed with the letters. The test for codes
    // below 128 is needed because isDigit also accepts full-width digits, which toLongLong would
    // not read.
    const QString t = k->text();
    return !(t.size() == 1 && t.at(0).isDigit() && t.at(0).unicode() < 128);
  }

 private:
  QWidget* next_;
};

// An empty edit counts as 0, so a first number of 100 with the last left empty gives the range 100
// to 0, which holds no serial.
QString serialText(const TfrmReportWindow& w, const char* name) {
  const QString t = Control<QLineEdit>(w, name)->text().trimmed();
  return t.isEmpty() ? QStringLiteral("0") : t;
}

// Each cashier's invoices of the range: the view's papers whose serial, a
// number, lies in it, and (with a prefix) drawn from a range of that prefix.
GridRowSet usageRows(const TfrmReportWindow& w, Database& db) {
  // Both ends are included. The comparison is by number, so serial "000123" lies in the range 100
  // to 200, which a comparison as text would deny.
  const qint64 first = serialText(w, "UMEdtQspjh").toLongLong(), last = serialText(w, "UMEdtZzpjh").toLongLong();
  Binds binds;
  QString sql = QStringLiteral("select A.CZYXM0, A.PJXH00, A.DYRQ00, A.DYSJ00, A.YXPJS0, A.YXPJJE, A.ZFPJS0, A.ZFPJJE"
                               " from VW_ZY_FPSYQK_TJ0000 A join VW_BM_PJLYQK B on B.PJLXBM = A.PLBH00 and A.CZYXM0 = B.SYRXM0"
                               " and A.PJLYID = B.PJLYID");
  const QString prefix = Control<QLineEdit>(w, "Edit1")->text().trimmed();
  if (!prefix.isEmpty()) {
    sql += QStringLiteral(" where trim(B.PJQZMC) = :lvPrefix");
    binds.push_back({QStringLiteral(":lvPrefix"), prefix});
  }
  // One cashier's running figures. The serials are kept as numbers for comparing and as texts for
  // showing, since the number loses leading zeros. The times are the earliest and latest found,
  // not necessarily those of the lowest and highest serial.
  struct Row {
    qint64 low = 0, high = 0;
    QString lowText, highText, firstAt, lastAt;
    qint64 used = 0, voided = 0;
    Money usedAmount, voidedAmount;
  };
  // Keyed by the trimmed cashier name, so rows that differ in padding fall together; a name's
  // first row creates its entry.
  std::map<QString, Row> rows;
  QSqlQuery q = db.select(sql, binds);
  while (q.next()) {
    bool numeric = false;
    const QString serial = q.value(1).toString().trimmed();
    const qint64 n = serial.toLongLong(&numeric);
    // The range is tested here and not in the select, so a serial that is no number is passed over
    // instead of failing a cast in the database.
    if (!numeric || n < first || n > last) continue;
    Row& r = rows[q.value(0).toString().trimmed()];
    const QString at = q.value(2).toString() + QLatin1Char(' ') + q.value(3).toString();
    // The empty text marks "nothing yet", because a low of 0 could not be told from a real serial
    // 0. Serials 105, 101, 110 move low from 105 to 101 and high from 105 to 110.
    if (r.lowText.isEmpty() || n < r.low) r.low = n, r.lowText = serial;
    if (r.highText.isEmpty() || n > r.high) r.high = n, r.highText = serial;
    // Times are compared as texts, which gives the earliest and latest as long as the view's date
    // and time texts sort in time order.
    if (r.firstAt.isEmpty() || at < r.firstAt) r.firstAt = at;
    if (r.lastAt.isEmpty() || at > r.lastAt) r.lastAt = at;
    // A row of the view carries counts and amounts, so these are summed and rows are not counted.
    r.used += q.value(4).toLongLong();
    r.usedAmount += Money::fromVariant(q.value(5));
    r.voided += q.value(6).toLongLong();
    r.voidedAmount += Money::fromVariant(q.value(7));
  }
  // Ends the select before the function calls below use the same database.
  q.finish();
  // The map is in name order, but the report runs by lowest serial; a map cannot be sorted by
  // value, hence the copy.
  std::vector<std::pair<QString, Row>> ordered(rows.begin(), rows.end());
  std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.second.low < b.second.low; });
  std::vector<QStringList> out;
  // One database call for each cashier, with the serial texts as stored, leading zeros included.
  for (const auto& [name, r] : ordered) {
    // The voided serials' text, at most 250 bytes.
    QByteArray voided = callFunction(db, QStringLiteral("SF_ZY_ZFPJXH"), {name, r.lowText, r.highText}).toString().toUtf8();
    // The cut may fall inside a character, so bytes are dropped until the text survives a round
    // trip through UTF-8. With three-byte characters, 250 bytes are 83 characters and one stray
    // byte, and 249 remain.
    if (voided.size() > 250) {
      voided.truncate(250);
      while (!voided.isEmpty() && QString::fromUtf8(voided).toUtf8() != voided) voided.chop(1);
    }
    out.push_back({name, r.lowText, r.firstAt, r.highText, r.lastAt, QString::number(r.used), r.usedAmount.toString(2),
                   QString::number(r.voided), r.voidedAmount.toString(2), QString::fromUtf8(voided)});
  }
  // Names, types and the values pushed above are matched by position, ten of each; a new column
  // has to go into the same place in all three, and into adjustColumns to be shown.
  return GridRowSet::FromTexts({QStringLiteral("czyxm0"), QStringLiteral("qypjxh"), QStringLiteral("qysj00"), QStringLiteral("zzpjxh"),
                                QStringLiteral("zzsj00"), QStringLiteral("yxpjs0"), QStringLiteral("yxpjje"), QStringLiteral("zfpjs0"),
                                QStringLiteral("zfpjje"), QStringLiteral("zfpjxh")},
                               {GridValueType::Text, GridValueType::Text, GridValueType::Text, GridValueType::Text,
                                GridValueType::Text, GridValueType::Integer, GridValueType::Money, GridValueType::Integer,
                                GridValueType::Money, GridValueType::Text},
                               out);
}

// Shows the numbers as typed, so an empty edit stays empty here, whereas the run takes it as 0.
QString serialLine(const TfrmReportWindow& w) {
  return Control<QLineEdit>(w, "UMEdtQspjh")->text().trimmed() + QStringLiteral(" 至 ") +
         Control<QLineEdit>(w, "UMEdtZzpjh")->text().trimmed();
}

// ---- deposit receipt usage -----------------------------------------------------------------------------------------

GridRowSet depositUsageRows(const TfrmReportWindow& w, Database& db) {
  const report_framework::ReportPeriod p = w.period();
  StoredProc sp(db, QStringLiteral("SP_ZY_PJRTJB"));
  // The procedure is told not to commit, since its result rows are scratch rows that are read back
  // in this same transaction and then discarded.
  sp.set(QStringLiteral("PQSRQ00"), p.fromDate.toString(QStringLiteral("yyyyMMdd")))
      .set(QStringLiteral("PQSSJ00"), p.fromTime.toString(QStringLiteral("HH:mm:ss")))
      .set(QStringLiteral("PJZRQ00"), p.toDate.toString(QStringLiteral("yyyyMMdd")))
      .set(QStringLiteral("PJZSJ00"), p.toTime.toString(QStringLiteral("HH:mm:ss")))
      .set(QStringLiteral("pcommit"), QStringLiteral("N"))
      .set(QStringLiteral("pYYID00"), w.as_YYID00());
  GridRowSet rows;
  try {
    sp.exec();
    // The procedure can report a failure without raising an error. That is shown here, and the
    // empty row set returned leaves the grid without rows.
    if (!sp.succeeded()) {
      db.rollback();
      ShowMessageDialog(w.spec().failureCaption, sp.userMessage(), sp.systemMessage());
      return rows;
    }
    // The procedure returns in pzxjg00 the flag under which it filed its rows, so this picks out
    // the rows of this run. It has to happen before the rollback, which removes them.
    rows = report_framework::RunComposedSelect(
        db, QStringLiteral("select BMMC00, TEMP01, TEMP02, TEMP03, TEMP04, TEMP05 from BM_ZHTJ00_TEMP00 where FLAG00 = :flag"),
        {{QStringLiteral(":flag"), sp.get(QStringLiteral("pzxjg00")).toString()}});
  } catch (const DbError&) {
    // The run's scratch rows go with it, whatever happened.
    db.rollback();
    // Passed on after the rollback, so the caller still learns of the database error.
    throw;
  }
  // Reached on success as well: the scratch rows have been read and must not stay in the table.
  db.rollback();
  return rows;
}

// Without a branch box the brackets stay empty.
QString depositUsageTitle(const TfrmReportWindow& w) {
  return QStringLiteral("预交金发票日统计表(") + (w.edYYJC00 ? w.edYYJC00->currentText() : QString()) + QLatin1Char(')');
}

}  // namespace

// The select is composed from the window's controls, and afterRun then counts the settlements
// behind it for the prints.
ReportSpec InvoiceAmountsSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("住院票据金额明细统计");
  s.failureCaption = QStringLiteral("住院票据金额明细统计失败!");
  s.period = report_framework::PeriodDefault::P1;
  s.periodLabel = QStringLiteral("操作时间:");
  s.operatorLookup = true;
  s.operatorView = QStringLiteral("VW_SF_YGBM00");
  s.branch = true;
  s.hasSpecial = true;
  s.run = report_framework::RunKind::R2;
  // The inner select yields settlement numbers, and their items are summed by item name; items
  // with different numbers but one name share a line. settlementsOf adds its binds while the text
  // is being put together.
  s.compose = [](const TfrmReportWindow& w, QString& sql, Binds& binds) {
    sql = QStringLiteral("select C.XMMC00, sum(A.XMJE00) as JE0000 from ZY_JZMX00 A join BM_FPXM00 C on C.BH0000 = A.XMBH00"
                         " join (select B.JZDH00") +
          settlementsOf(w, binds) + QStringLiteral(") S on S.JZDH00 = A.JZDH00 group by C.XMMC00 order by C.XMMC00");
  };
  s.captions.types = {{QStringLiteral("JE0000"), GridValueType::Money}};
  // The Sum footer on JE0000 is more than display: amountsTotal reads the printed total from it.
  s.adjustColumns = [](const TfrmReportWindow&, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    ShowListedColumns(columns,
                      {{"XMMC00", "项目名称", 215, GridFooter::StaticText, "合计"}, {"JE0000", "金额", 227, GridFooter::Sum}},
                      {QStringLiteral("JE0000")});
  };
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* label = new QLabel(QStringLiteral("操作员"), w.GroupBox1);
    label->setBuddy(w.edSFY000);
    box->addWidget(label);
  };
  s.fillControls = [](TfrmReportWindow& w) {
    // The edit gets another object name, so a lookup by name must use "edCZY000"; the code here
    // keeps to the pointer.
    w.edSFY000->setObjectName(QStringLiteral("edCZY000"));
    // Gives the prints a count before the first run has set one.
    w.setProperty("count", QStringLiteral("0"));
    if (SiteSwitchOn(QStringLiteral("PJSYQK_SRHZ"))) w.setWindowTitle(QStringLiteral("住院票据收入汇总"));
  };
  // The number of the settlements counted, for the prints.
  s.afterRun = [](TfrmReportWindow& w) {
    // Reads the controls again and needs binds of its own. The count cannot come from the grid,
    // whose rows are items and not settlements.
    Binds binds;
    const QString sql = QStringLiteral("select count(*)") + settlementsOf(w, binds);
    try {
      w.setProperty("count", QString::number(w.db().scalar(sql, binds).toLongLong()));
      w.db().rollback();
    } catch (const DbError& e) {
      w.db().rollback();
      // The grid is already filled at this point, so a failed count is reported and set to 0
      // rather than left at the figure of an earlier run.
      w.setProperty("count", QStringLiteral("0"));
      ShowDbError(w.spec().failureCaption, QStringLiteral("统计失败!"), e.text());
    }
  };
  s.print = [](TfrmReportWindow& w) {
    // Checked here as well, so a call that does not come from the button obeys its state too.
    if (!w.BtnPrint->isEnabled()) return;
    const QString total = amountsTotal(w), count = w.property("count").toString();
    // The lambda holds total and count by reference, so it may be used only until this callback
    // returns.
    PrintIncomeList(w.DBGridEh1, w.Title(), periodLine(w), [&](printing::TfrmMZSF_PreviewSFRBB& f) {
      f.qrlbHJJE00_L = QStringLiteral("合计金额:");
      f.qrlbHJJE00_V = total + QStringLiteral("元");
      f.QRLabel7 = QStringLiteral("合计票据张数：") + count;
    });
  };
  s.special = [](TfrmReportWindow& w) {
    if (!w.BtnTSDY->isEnabled()) return;
    printing::PrintGrid(w.DBGridEh1, w.Title(), periodLine(w),
                        QStringLiteral("审核人:_________    操作员: ") + w.edSFY000->text() + QStringLiteral("合计金额：") + amountsTotal(w) +
                            QStringLiteral("元, 合计票据张数：") + w.property("count").toString() + QStringLiteral("   制表时间:") + today(),
                        QString(), QString(), QString());
  };
  return s;
}

// No parent is passed, so the caller has to take charge of the window.
TfrmReportWindow* NewInvoiceAmounts(Database& db) {
  auto* w = new TfrmReportWindow(db, InvoiceAmountsSpec());
  w->setObjectName(QStringLiteral("frmZYSF_PJSYQK_TJBB00"));
  return w;
}

// The range of serial numbers takes the place of a period, and usageRows computes the rows.
ReportSpec InvoiceUsageSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("住院发票使用情况统计");
  s.failureCaption = QStringLiteral("住院发票使用情况统计失败!");
  s.noPeriod = true;
  s.hasSpecial = true;
  s.specialCaption = QStringLiteral("特殊打印(&V)");
  s.run = report_framework::RunKind::R2;
  s.computeRows = usageRows;
  // Notes the time of the run, so a later print shows when the figures were taken and not when
  // they were printed. Returning true lets the run go on.
  s.beforeRun = [](TfrmReportWindow& w) {
    w.setProperty("ranAt", QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return true;
  };
  // The field names must match those usageRows gives its columns. The serial and time columns have
  // no sum; the two amounts are listed again at the end apart from the counts.
  s.adjustColumns = [](const TfrmReportWindow&, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    ShowListedColumns(columns,
                      {{"czyxm0", "收费员", 53, GridFooter::StaticText, "合计"},
                       {"qypjxh", "票据起始号", 89},
                       {"qysj00", "启用时间", 84},
                       {"zzpjxh", "票据终止号", 96},
                       {"zzsj00", "结束时间", 81},
                       {"yxpjs0", "发票总张数", 90, GridFooter::Sum},
                       {"yxpjje", "发票总金额", 93, GridFooter::Sum},
                       {"zfpjs0", "作废发票张数", 92, GridFooter::Sum},
                       {"zfpjje", "作废发票金额", 85, GridFooter::Sum},
                       {"zfpjxh", "作废发票票据号", 120}},
                      {QStringLiteral("yxpjje"), QStringLiteral("zfpjje")});
  };
  // serialText, serialLine, usageRows and fillControls find these edits by object name, so a name
  // changed here must be changed there too.
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    const auto edit = [&](const char* name, const char* caption) {
      auto* label = new QLabel(QString::fromUtf8(caption), w.GroupBox1);
      auto* e = new QLineEdit(w.GroupBox1);
      e->setObjectName(QString::fromLatin1(name));
      label->setBuddy(e);
      box->addWidget(label);
      box->addWidget(e);
      return e;
    };
    QLineEdit* first = edit("UMEdtQspjh", "票据起始号");
    QLineEdit* last = edit("UMEdtZzpjh", "票据终止号");
    edit("Edit1", "票据前缀");
    // Enter leads from the first number to the last and on to the query button, so both edits must
    // exist before the filters are set. Each filter is a child of its edit and goes with it. The
    // prefix edit has none, since a prefix may hold letters.
    first->installEventFilter(new SerialKeys(last, first));
    last->installEventFilter(new SerialKeys(w.BtnQuery, last));
  };
  s.fillControls = [](TfrmReportWindow& w) {
    Control<QLineEdit>(w, "UMEdtQspjh")->clear();
    Control<QLineEdit>(w, "UMEdtZzpjh")->clear();
    Control<QLineEdit>(w, "UMEdtQspjh")->setFocus();
  };
  s.print = [](TfrmReportWindow& w) {
    // Without rows nothing is printed; this covers the time before the first run too.
    if (w.Result->rowCount() == 0) return;
    PrintIncomeList(w.DBGridEh1, Session().HospitalShortName + QStringLiteral("住院发票使用情况统计"),
                    QStringLiteral("发票起始序号:") + serialLine(w), [](printing::TfrmMZSF_PreviewSFRBB& f) { f.lblSFY.clear(); });
  };
  s.special = [](TfrmReportWindow& w) {
    if (w.Result->rowCount() == 0) return;
    printing::PrintGrid(w.DBGridEh1, Session().HospitalShortName + QStringLiteral("住院发票使用情况统计表"),
                        QStringLiteral("统计起止票据号:") + serialLine(w),
                        QStringLiteral("审核人:_________    制表人: ") + Session().OperatorName + QStringLiteral("   制表时间:") +
                            w.property("ranAt").toString(),
                        QString(), QString(), QString());
  };
  return s;
}

TfrmReportWindow* NewInvoiceUsage(Database& db) {
  auto* w = new TfrmReportWindow(db, InvoiceUsageSpec());
  w->setObjectName(QStringLiteral("frmZYSF_ZYPJQK_TJ0000"));
  return w;
}

// The rows come from a stored procedure by way of depositUsageRows. Unlike the invoice amounts
// report, it does not offer all branches together.
ReportSpec DepositReceiptUsageSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("预交金发票使用报表");
  s.failureCaption = QStringLiteral("预交金发票使用报表统计失败!");
  s.period = report_framework::PeriodDefault::P2;
  s.periodLabel = QStringLiteral("操作日期:");
  s.branch = true;
  s.hasSpecial = true;
  s.specialCaption = QStringLiteral("特殊打印");
  s.run = report_framework::RunKind::R2;
  s.computeRows = depositUsageRows;
  // The scratch table's columns have neutral names; what TEMP01 to TEMP05 hold for this report is
  // told by the captions here.
  s.adjustColumns = [](const TfrmReportWindow&, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    ShowListedColumns(columns, {{"BMMC00", "收款员", 56},
                                {"TEMP01", "预交金收款票据号", 127},
                                {"TEMP02", "预交金退款票据号", 132},
                                {"TEMP03", "住院发票号", 97},
                                {"TEMP04", "作废预交金收款票据号", 147},
                                {"TEMP05", "作废住院发票号", 112}});
  };
  s.fillControls = [](TfrmReportWindow& w) {
    // Every branch by name, no "all": the first one chosen.
    if (w.edYYJC00->count() > 1 && w.edYYJC00->itemText(0) == QStringLiteral("全 部")) {
      // The box keeps its values in a list beside the names, matched by index, so both lose their
      // first entry together. Names "全 部", A, B with values 0, 1, 2 become A, B with 1, 2;
      // dropping the name alone would give A the value 0. When "全 部" is the sole entry it stays,
      // so the box is not left empty.
      QStringList values = w.edYYJC00->Values;
      w.edYYJC00->removeItem(0);
      values.removeFirst();
      w.edYYJC00->setValues(values);
      w.edYYJC00->setCurrentIndex(0);
    }
  };
  s.print = [](TfrmReportWindow& w) {
    if (!w.BtnPrint->isEnabled()) return;
    const QString title = depositUsageTitle(w);
    // The title is captured by value, so the lambda does not depend on this callback's locals.
    PrintIncomeList(w.DBGridEh1, title, periodLine(w), [title](printing::TfrmMZSF_PreviewSFRBB& f) {
      f.QRLabel8.clear();
      f.QRLabel9 = QStringLiteral("制单：");
      f.QRLabel10 = QStringLiteral("复核：");
      f.lblSFY.clear();
    });
  };
  s.special = [](TfrmReportWindow& w) {
    if (!w.BtnTSDY->isEnabled()) return;
    // The time shown is the day of printing, not the time of the run as in the invoice usage
    // report.
    printing::PrintGrid(w.DBGridEh1, depositUsageTitle(w), periodLine(w),
                        QStringLiteral("制单:_________ 复核：_________    制表人: ") + Session().OperatorName + QStringLiteral("   制表时间:") + today(),
                        QString(), QString(), QString());
  };
  return s;
}

TfrmReportWindow* NewDepositReceiptUsage(Database& db) {
  auto* w = new TfrmReportWindow(db, DepositReceiptUsageSpec());
  w->setObjectName(QStringLiteral("frmZYSF_BB_YJJFPRTJB"));
  return w;
}

}  // namespace his::income
