/*
 * Describes three windows on what discharged patients still owe: a patient list, a table by
 * invoice item and a table by ward. The list composes its own SQL with a total row, while the
 * other two run a stored procedure and select its batch from BM_YYSFTJ, sharing the item columns
 * and their titles. The ward window goes a step further: fillSheet turns the result on its side
 * into the workbook F1Book1, and printing cuts that sheet into pages with ArrearsByWardPages. The
 * sheet's row layout is therefore a contract between those two functions, and the total has to be
 * the last row of the batch.
 */
#include "reports/income/discharge_arrears_report.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/grid_layouts.h"
#include "core/widgets/input_controls.h"
#include "printing/grid_report.h"
#include "printing/print_grid_form.h"
#include "reports/income/income_lines.h"
#include "reports/income/list_print.h"

namespace his::income {

using report_framework::Control;
using report_framework::ItemColumns;
using report_framework::ReportSpec;
using report_framework::TfrmReportWindow;
using report_framework::TypeItemColumnsAsMoney;

namespace {

const char* const kFailure = "出院病人欠费统计失败!";
const char* const kByWardCaption = "出院病人欠费报表（按病区）";
// One signature line for all three windows; the item and ward windows add the date of printing to
// it.
const char* const kSignatures = "分管院长:       科主任:       制单：       出纳：      会计：      复核：       ";

// Asks the clock at each call, so a caller that keeps the text keeps the day on which it was made.
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// The batch's item columns and its figures, as both batch windows select them.
QString batchColumns() {
  // The prefix obliges the selecting statement to call BM_YYSFTJ B. The text has no comma at
  // either end, so the caller puts one before it. The 129 must match the count given to
  // TypeItemColumnsAsMoney, or some item columns would go untyped.
  const QStringList items = ItemColumns(QStringLiteral("B."), 129);
  return items.join(QLatin1Char(',')) + QStringLiteral(",B.XMHJ00,B.YPHJ00");
}

// The item columns titled by the invoice items in use (SYBZ00 other than
// 1), by the two digits after "SFXM"; any other item column hidden.
void titleItemColumns(Database& db, std::vector<GridColumnSpec>& columns) {
  QHash<QString, QString> titles;
  // A null SYBZ00 counts as '0', so an item without the mark is in use.
  QSqlQuery q = db.select(QStringLiteral("select trim(BH0000), XMMC00 from BM_FPXM00 where coalesce(SYBZ00, '0') <> '1'"));
  while (q.next()) titles.insert(q.value(0).toString(), q.value(1).toString().trimmed());
  q.finish();
  for (GridColumnSpec& c : columns) {
    // Columns that are not items, such as the name and the total, keep the caption and visibility
    // they came with.
    if (!c.field.startsWith(QLatin1String("SFXM"), Qt::CaseInsensitive)) continue;
    // SFXM07 gives "07" and is shown if an item of that code is in use. SFXM100 gives "100", which
    // has three digits, and is hidden whatever the items are. The codes are compared as text, so
    // "7" does not match "07".
    const QString digits = c.field.mid(4);
    const auto title = titles.constFind(digits);
    c.visible = digits.size() == 2 && title != titles.constEnd();
    if (c.visible) c.caption = *title;
    c.width = report_framework::CharacterPixels(15);
  }
}

// Every column after the first that is blank in all rows is hidden.
void hideBlankColumns(TfrmReportWindow& w) {
  // Looks only at the rows shown and stops at the first text found in a column. When there are no
  // rows, nothing disproves that a column is blank, so only the first column stays.
  GridModel* m = w.Result;
  for (int c = 1; c < m->columnCount(); ++c) {
    if (!m->column(c).visible) continue;
    bool blank = true;
    for (int r = 0; r < m->shownRowCount() && blank; ++r) blank = m->editText(r, c).trimmed().isEmpty();
    if (blank) m->setColumnVisible(c, false);
  }
}

// The ward list of the batch windows: "所有病区" (-1), then the wards.
void fillWards(TfrmReportWindow& w) {
  // Finds the box by its object name, so addWardBox must have made it first.
  auto* ward = Control<TExpandComboBox>(w, "edBQMC00");
  // The two lists run in step: entry i of the names stands for entry i of the values. Whatever is
  // added to one must be added to the other at the same place.
  QStringList names{QStringLiteral("所有病区")}, values{QStringLiteral("-1")};
  QSqlQuery q = w.db().select(QStringLiteral("select BMMC00, BMBH00 from BM_BMBM00 where BMXZ00 = '9' order by BH0000, BMBH00"));
  while (q.next()) {
    names << q.value(0).toString().trimmed();
    values << q.value(1).toString().trimmed();
  }
  q.finish();
  ward->clear();
  ward->addItems(names);
  ward->setValues(values);
  ward->setCurrentIndex(0);
}

void addWardBox(TfrmReportWindow& w, QBoxLayout* box, const QString& label) {
  auto* caption = new QLabel(label, w.GroupBox1);
  auto* ward = new TExpandComboBox(w.GroupBox1);
  // fillWards and the inputs of the item report look the box up by this name.
  ward->setObjectName(QStringLiteral("edBQMC00"));
  caption->setBuddy(ward);
  box->addWidget(caption);
  box->addWidget(ward);
  // The figures shown belong to the ward they were run for, so another choice closes them. The
  // signal also comes when code changes the index, as fillWards does. With the window as context
  // the connection ends with it, so the captured reference is not used afterwards.
  QObject::connect(ward, &QComboBox::currentIndexChanged, &w, [&w] { w.CloseResult(); });
}

// ---- the list ----------------------------------------------------------------------------------------------------

void composeList(const TfrmReportWindow& w, QString& sql, Binds& binds) {
  // The same conditions on both parts, bound under each part's names.
  const auto conditions = [&w, &binds](const QString& part) {
    // The text is added after "where 1 = 1", so each condition starts with " and " and may be left
    // out. The part number keeps the names apart in the one statement: the ward is :lvBQMC1 for
    // the patients and :lvBQMC2 for the total. Both parts must get the same conditions, or the
    // total would not match the rows.
    QString c;
    report_framework::AddPeriodConditions(c, binds, QStringLiteral("A.CYRQ00"), QStringLiteral("A.CYSJ00"),
                                          QStringLiteral("CY") + part, w.period());
    // The box can be typed into, so the text itself is compared with DQBQMC. It has to be the
    // whole ward name; an empty box or 所有病区 sets no condition.
    const QString ward = w.edZXKSMC ? w.edZXKSMC->currentText().trimmed() : QString();
    if (!ward.isEmpty() && ward != QStringLiteral("所有病区")) {
      c += QStringLiteral(" and A.DQBQMC = :lvBQMC") + part;
      binds.push_back({QStringLiteral(":lvBQMC") + part, ward});
    }
    // "0" stands for no restriction by branch. Otherwise the patient's department DQKS00 must
    // belong to the chosen branch.
    if (w.as_YYID00() != QLatin1String("0")) {
      c += QStringLiteral(" and exists (select 1 from BM_BMBM00 where BMBH00 = A.DQKS00 and YYID00 = :lvYYID00") + part +
           QLatin1Char(')');
      binds.push_back({QStringLiteral(":lvYYID00") + part, w.as_YYID00()});
    }
    return c;
  };
  // The settling operator joined outward: a patient settled by an operator
  // of no employee row stays among the rows the total row counts.
  sql = QStringLiteral("select 0 as PX, A.ZYH000 as SX, A.ZYH000, A.XM0000, A.BRJTDZ, A.DQBQMC, A.RYRQ00, A.CYDJRQ,"
                       " A.FYHJJE, A.YJZJE0, A.QFJE00, A.CYRQ00, coalesce(B.ZWXM00, B.XM0000) as JZYXM0"
                       " from VW_ZY_BRQFXX A left join BM_YGBM00 B on B.YGBH00 = A.JZY000 where 1 = 1") +
        conditions(QStringLiteral("1")) +
        QStringLiteral(" union all select 1, '99999', null, null, null, ' 合   计 ', null, null,"
                       " sum(A.FYHJJE), sum(A.YJZJE0), sum(A.QFJE00), null, null from VW_ZY_BRQFXX A where 1 = 1") +
        conditions(QStringLiteral("2")) + QStringLiteral(" order by PX, SX");
}

QString listPeriod(const TfrmReportWindow& w, const QString& label) { return report_framework::PeriodText(label, w.period()); }

}  // namespace

// Builds the patient list: composeList writes the statement, and the framework's ward box supplies
// the ward it is limited to.
ReportSpec DischargeArrearsListSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("出院欠费病人报表");
  s.failureCaption = QString::fromUtf8(kFailure);
  s.period = report_framework::PeriodDefault::P2;
  s.periodLabel = QStringLiteral("统计日期");
  s.ward = ReportSpec::Ward::Wards;
  s.branch = true;
  s.hasSpecial = true;
  s.specialCaption = QStringLiteral("特殊打印");
  s.run = report_framework::RunKind::R2;
  // The statement joins the patients, with PX 0, to one total row with PX 1, and sorting by PX
  // keeps the total at the end. A sum without grouping gives a row even when no patient matches,
  // so an empty period still shows the total row, with null sums.
  s.compose = composeList;
  for (const char* f : {"FYHJJE", "YJZJE0", "QFJE00"}) s.captions.types.insert(QString::fromLatin1(f), GridValueType::Money);
  s.adjustColumns = [](const TfrmReportWindow&, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    // PX and SX are not listed, as they serve only the sorting.
    ShowListedColumns(columns,
                      {{"ZYH000", "住院号", 60},
                       {"XM0000", "姓  名", 61},
                       {"BRJTDZ", "地    址", 197},
                       {"DQBQMC", "病    区", 83},
                       {"RYRQ00", "入院日期", 63},
                       {"CYDJRQ", "出院日期", 63},
                       {"FYHJJE", "合计", 80},
                       {"YJZJE0", "预交金", 80},
                       {"QFJE00", "欠  费", 71},
                       {"CYRQ00", "出院结算日期", 96},
                       {"JZYXM0", "出院结算人", 92}},
                      {QStringLiteral("FYHJJE"), QStringLiteral("YJZJE0"), QStringLiteral("QFJE00")});
  };
  s.fillControls = [](TfrmReportWindow& w) {
    // Gives the framework's ward box the same object name as the box that addWardBox makes for the
    // item window.
    w.edZXKSMC->setObjectName(QStringLiteral("edBQMC00"));
    w.edZXKSMC->setEditable(true);
  };
  s.print = [](TfrmReportWindow& w) {
    if (!w.BtnPrint->isEnabled()) return;
    // The callback fits the common list form to this report: the signature line goes into
    // QRLabel9, and the labels this report does not use are emptied.
    PrintIncomeList(w.DBGridEh1, w.Title(), listPeriod(w, QStringLiteral("日期")), [](printing::TfrmMZSF_PreviewSFRBB& f) {
      f.lblSFY.clear();
      f.lblFHY.clear();
      f.QRLabel9 = QString::fromUtf8(kSignatures);
      f.QRLabel10.clear();
    });
  };
  s.special = [](TfrmReportWindow& w) {
    if (!w.BtnTSDY->isEnabled()) return;
    // Unlike the ordinary print, the title carries the chosen ward and the footer the operator and
    // the date.
    printing::PrintGrid(w.DBGridEh1, w.Title() + w.wardText(), listPeriod(w, QStringLiteral("出院时间")),
                        report_framework::ReportFooter(Session().OperatorName, QDate::currentDate()), QString(), QString(),
                        QString());
  };
  return s;
}

TfrmReportWindow* NewDischargeArrearsList(Database& db) {
  auto* w = new TfrmReportWindow(db, DischargeArrearsListSpec());
  w->setObjectName(QStringLiteral("FrmZYSF_BB_CYQFBRBB"));
  return w;
}

// ---- by item -----------------------------------------------------------------------------------------------------

ReportSpec DischargeArrearsByItemSpec() {
  // Builds the table with a row a patient and a column an invoice item. In its batch BMBH00 holds
  // the patient's ZYID00, and 999999999 marks the total row.
  ReportSpec s;
  s.caption = QStringLiteral("出院病人欠费报表（按项目）");
  s.failureCaption = QString::fromUtf8(kFailure);
  s.period = report_framework::PeriodDefault::P2;
  s.periodLabel = QStringLiteral("操作日期:");
  s.run = report_framework::RunKind::R1;
  s.procedure = QStringLiteral("SP_ZY_CYBRQFTJ");
  // Dates stored as eight digits are cut up and joined again, 20240131 becoming 2024-01-31. The
  // discharge date is SJCYRQ, or CYRQ00 where that is null. The total row matches no patient, so
  // the left join is what keeps it; its name comes from the marker 999999999, which also sorts it
  // last.
  s.select = QStringLiteral("select A.ZYH000,") +
             QStringLiteral(" case when A.SJRYRQ is null then null else substr(A.SJRYRQ, 1, 4) || '-' || substr(A.SJRYRQ, 5, 2)"
                            " || '-' || substr(A.SJRYRQ, 7, 2) end as SJRYRQ,"
                            " case when coalesce(A.SJCYRQ, A.CYRQ00) is null then null"
                            " else substr(coalesce(A.SJCYRQ, A.CYRQ00), 1, 4) || '-' || substr(coalesce(A.SJCYRQ, A.CYRQ00), 5, 2)"
                            " || '-' || substr(coalesce(A.SJCYRQ, A.CYRQ00), 7, 2) end as SJCYRQ,"
                            " case when B.BMBH00 = 999999999 then '合   计 ' else A.XM0000 end as XM0000,"
                            " (select BMMC00 from BM_BMBM00 where BMBH00 = A.DQBQ00) as BMMC00, B.BMBH00, B.ID0000, ") +
             batchColumns() +
             QStringLiteral(" from BM_YYSFTJ B left join ZY_BRXXB0 A on A.ZYID00 = B.BMBH00 where B.ID0000 = :lvID0000"
                            " order by case when B.BMBH00 = 999999999 then 1 else 0 end, A.ZYH000");
  s.captions.named = {{QStringLiteral("ZYH000"), QStringLiteral("住院号"), 10},
                      {QStringLiteral("SJRYRQ"), QStringLiteral("入院日期"), 10},
                      {QStringLiteral("SJCYRQ"), QStringLiteral("出院日期"), 10},
                      {QStringLiteral("XM0000"), QStringLiteral("姓名"), 10},
                      {QStringLiteral("BMMC00"), QStringLiteral("病区"), 10},
                      {QStringLiteral("XMHJ00"), QStringLiteral("合 计"), 15}};
  // The first two are selected for the batch's own sake and YPHJ00 comes with batchColumns; none
  // of them is meant for the reader.
  s.captions.hidden = {QStringLiteral("BMBH00"), QStringLiteral("ID0000"), QStringLiteral("YPHJ00")};
  s.captions.types.insert(QStringLiteral("XMHJ00"), GridValueType::Money);
  TypeItemColumnsAsMoney(s.captions, 129);
  s.inputs = [](const TfrmReportWindow& w) {
    // The first entry of the list gives -1, for all wards. An empty value is turned into the same
    // number, since converting an empty text would give 0.
    const QString ward = Control<TExpandComboBox>(w, "edBQMC00")->currentValue();
    return std::vector<report_framework::ProcInput>{{QStringLiteral("AS_BQDM00"), ward.isEmpty() ? qint64(-1) : ward.toLongLong()}};
  };
  s.adjustColumns = [](const TfrmReportWindow&, Database& db, qint64, std::vector<GridColumnSpec>& columns) {
    titleItemColumns(db, columns);
  };
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) { addWardBox(w, box, QStringLiteral("病区名称:")); };
  s.fillControls = fillWards;
  s.afterRun = [](TfrmReportWindow& w) {
    // Blank columns go first, so that the widths are then fitted to the columns that remain.
    hideBlankColumns(w);
    AutoFitGridColumns(w.DBGridEh1);
  };
  // The split print on the report's own settings, the first column on every
  // sheet; else the grid printer.
  s.split.columnsPerSheet = Params().ParamCYBRQFMXBBLS > 0 ? Params().ParamCYBRQFMXBBLS : 8;
  // A setting of zero or less falls back to 25 rows, as the columns fall back to 8. Both are read
  // when the spec is built, so a changed setting reaches windows opened later.
  s.split.rowsPerSheet = Params().ParamCYBRQFMXBBHS > 0 ? Params().ParamCYBRQFMXBBHS : 25;
  s.split.repeatedColumns = 1;
  // The repeated column comes on top of the count: with 8 columns a sheet carries the inpatient
  // number and 8 others.
  s.split.columnsCountRepeated = false;
  s.split.titleSize = 15;
  s.split.subtitleSize = 14;
  s.split.footerSize = 14;
  s.split.footer = QStringLiteral("制单：       出纳：       会计：        复核：       制表时间:") + today();
  s.titleOf = [](const TfrmReportWindow&) { return Session().HospitalShortName + QStringLiteral("出院病人欠费明细报表"); };
  s.gridSubtitle = [](const TfrmReportWindow& w) { return listPeriod(w, QStringLiteral("统计时间")); };
  s.gridFooter = [](const TfrmReportWindow&) { return QString::fromUtf8(kSignatures) + QStringLiteral("制表时间:") + today(); };
  s.print = [](TfrmReportWindow& w) {
    if (!w.BtnPrint->isEnabled()) return;
    // Renews the date, because the spec's footer was made when the window was and the window may
    // stay open past midnight.
    w.mutableSpec().split.footer = QStringLiteral("制单：       出纳：       会计：        复核：       制表时间:") + today();
    // The pages are split unless the setting is "N", and then only where SplitApplies agrees;
    // everything else goes to the grid printer.
    if (Params().ParamCYBRQFMXBB_SFCF.trimmed() != QLatin1String("N") && w.SplitApplies()) return w.SplitPrint(false);
    w.runRoute(report_framework::PrintRoute::G);
  };
  return s;
}

TfrmReportWindow* NewDischargeArrearsByItem(Database& db) {
  auto* w = new TfrmReportWindow(db, DischargeArrearsByItemSpec());
  w->setObjectName(QStringLiteral("FrmZYSF_BB_CYBRQFXM"));
  return w;
}

// ---- by ward -----------------------------------------------------------------------------------------------------

namespace {

// The sheet cut back to its two header rows, its first cell the report's name.
void resetSheet(TfrmReportWindow& w) {
  // Runs when the controls are filled and again before each run, so figures of an earlier run do
  // not stay on the sheet if the new one fails. With maxRow at 2 the print handler also finds
  // nothing to print.
  w.F1Book1.clear();
  w.F1Book1.cell(1, 1).text = QString::fromUtf8(kByWardCaption);
  w.F1Book1.maxRow = 2;
  w.F1Book1.maxCol = std::max(w.F1Book1.maxCol, 1);
  w.ShowSplitSheet(true);
}

// The run's rows transposed: the items down, the total and the wards across.
void fillSheet(TfrmReportWindow& w) {
  using printing::BorderStyle;
  printing::Workbook& book = w.F1Book1;
  book.clear();
  const GridModel* m = w.Result;
  const GridRowSet& rows = m->rows();
  std::vector<int> items;  // the shown item columns, in order
  int wardName = -1, whole = -1;
  // Sorts the visible columns into the ward's name, the total and the items. It relies on
  // titleItemColumns having hidden the unused items: whatever else is visible here becomes a line
  // of the sheet.
  for (int c = 0; c < m->columnCount(); ++c) {
    if (!m->column(c).visible) continue;
    const QString field = m->column(c).field.toUpper();
    if (field == QLatin1String("BMMC00")) wardName = c;
    else if (field == QLatin1String("XMHJ00")) whole = c;
    else items.push_back(c);
  }
  const int r = m->shownRowCount();
  // Counts the item rows, the caption row and the total row. With 5 items, 3 wards and the total,
  // r is 4 and n is 7: captions stand in row 3, items in rows 4 to 8, the total in row 9 and the
  // signatures in row 10.
  const int n = int(items.size()) + 2;
  book.cell(1, 1).text = QString::fromUtf8(kByWardCaption);
  book.maxRow = 2;
  book.maxCol = 1;
  // Without rows or without the total column only the title is shown, and the sheet stays too
  // short to be printed.
  if (r == 0 || whole < 0) return w.ShowSplitSheet(true);
  // Takes positions as shown in the grid and translates both to the places in the row set. A null
  // amount gives an empty text, not 0.00.
  const auto value = [&](int row, int column) {
    const std::optional<Money> v = rows.money(m->sourceRow(row), m->fieldOf(column));
    return v ? v->toString(2) : QString();
  };
  // One column for the item titles, one for the total and r - 1 for the wards make r + 1.
  book.maxCol = r + 1;
  book.maxRow = n + 3;
  const report_framework::ReportPeriod p = w.period();
  book.cell(2, 1).text = QStringLiteral("日期：") + p.fromDate.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                         p.fromTime.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("至") +
                         p.toDate.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                         p.toTime.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" 打印日期：") +
                         QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat) + QStringLiteral(" 打印人：") +
                         Session().OperatorName;
  book.merge({2, 1, 2, book.maxCol});
  // This holds only while the select puts the row without a ward last. Another order there would
  // print a ward's figures under the total's heading.
  const int total = r - 1;  // the total row sorts last
  const auto put = [&](int row, int col, const QString& text, bool number) {
    printing::Cell& cell = book.cell(row, col);
    cell.text = text;
    // An empty text is not marked as a number, so a missing amount stays a blank cell.
    cell.number = number && !text.isEmpty();
  };
  put(3, 1, QStringLiteral("发票项目"), false);
  put(3, 2, QStringLiteral(" 合  计"), false);
  // The wards start in column 3, because the total stands before them in column 2 and can be
  // repeated next to the titles on each page.
  for (int k = 0; k < total; ++k) put(3, 3 + k, wardName >= 0 ? m->displayText(k, wardName) : QString(), false);
  for (int t = 0; t < int(items.size()); ++t) {
    put(4 + t, 1, m->column(items[size_t(t)]).caption, false);
    put(4 + t, 2, value(total, items[size_t(t)]), true);
    for (int k = 0; k < total; ++k) put(4 + t, 3 + k, value(k, items[size_t(t)]), true);
  }
  put(n + 2, 1, QStringLiteral(" 合  计"), false);
  // Comes from the batch's own XMHJ00 and is not added up from the item rows above.
  put(n + 2, 2, value(total, whole), true);
  for (int k = 0; k < total; ++k) put(n + 2, 3 + k, value(k, whole), true);
  printing::Cell& footer = book.cell(n + 3, 1);
  footer.text = QStringLiteral("                         制单：       出纳：        会计：       复核：");
  footer.format.bold = true;
  footer.format.fontSize = 13;
  book.merge({n + 3, 1, n + 3, book.maxCol});
  // The frame starts at the caption row and takes in the signature row; the title and the period
  // stay without lines.
  for (int row = 3; row <= book.maxRow; ++row)
    for (int col = 1; col <= book.maxCol; ++col) {
      printing::Cell& cell = book.cell(row, col);
      cell.left = cell.top = cell.right = cell.bottom = BorderStyle::Thin;
    }
  book.printArea = {1, 1, book.maxRow, book.maxCol};
  w.ShowSplitSheet(true);
}

}  // namespace

// Cuts a sheet laid out by fillSheet into printable pages without touching the sheet itself. The
// title, period and signatures are given anew by the caller, so of the sheet only rows 3 to maxRow
// - 1 are used.
printing::Workbook ArrearsByWardPages(const printing::Workbook& shown, int rows, int columns, const QString& title,
                                      const QString& subtitle, const QString& footer) {
  // The shown sheet as a grid: its third row the captions, the item rows and
  // the total row the rows, the item titles and the total repeated.
  printing::GridSnapshot grid;
  for (int col = 1; col <= shown.maxCol; ++col) {
    printing::GridColumn c;
    c.title = shown.text(3, col);
    // The first column holds the item titles; the others hold amounts.
    c.numeric = col > 1;
    grid.columns.push_back(c);
  }
  // Stops before the signature row. On a sheet of 10 rows it takes rows 4 to 9, the last of them
  // the total.
  for (int row = 4; row <= shown.maxRow - 1; ++row) {
    QStringList line;
    for (int col = 1; col <= shown.maxCol; ++col) line << shown.text(row, col);
    grid.rows.push_back(line);
  }
  report_framework::SplitSpec spec;
  spec.repeatedColumns = 2;
  // Here the repeated columns are part of the count: of 8 columns, 2 are the titles and the total,
  // which leaves 6 wards a page. That is why the count below must not fall under 3.
  spec.columnsCountRepeated = true;
  // At least one ward a page, however few columns the setting gives.
  spec.columnsPerSheet = std::max(3, columns);
  // Keeps the split going forward when the number given is zero or negative.
  spec.rowsPerSheet = std::max(1, rows);
  spec.titleSize = 15;
  spec.subtitleSize = 14;
  spec.bodySize = 12;
  spec.footerSize = 14;
  return report_framework::BuildSplitSheet(grid, spec, title, subtitle, footer);
}

// Builds the table by ward. The grid's result is only the raw material here; what the operator
// sees and prints is the sheet that fillSheet makes of it.
ReportSpec DischargeArrearsByWardSpec() {
  ReportSpec s;
  s.caption = QString::fromUtf8(kByWardCaption);
  s.failureCaption = QString::fromUtf8(kFailure);
  s.period = report_framework::PeriodDefault::P2;
  s.periodLabel = QStringLiteral("统计日期:");
  s.enterMovesFocus = true;
  s.run = report_framework::RunKind::R1;
  s.procedure = QStringLiteral("SP_ZY_CYBRQFTJBQ");
  // A row whose BMBH00 matches no ward is kept by the left join and sorted last, which is where
  // fillSheet expects the total.
  s.select = QStringLiteral("select C.BMMC00, B.BMBH00, B.ID0000, ") + batchColumns() +
             QStringLiteral(" from BM_YYSFTJ B left join BM_BMBM00 C on C.BMBH00 = B.BMBH00 where B.ID0000 = :lvID0000"
                            " order by case when C.BMBH00 is null then 1 else 0 end, C.BMBH00");
  s.captions.named = {{QStringLiteral("BMMC00"), QStringLiteral("病区名称"), 20}, {QStringLiteral("XMHJ00"), QStringLiteral("合 计"), 15}};
  s.captions.hidden = {QStringLiteral("BMBH00"), QStringLiteral("ID0000"), QStringLiteral("YPHJ00")};
  s.captions.types.insert(QStringLiteral("XMHJ00"), GridValueType::Money);
  TypeItemColumnsAsMoney(s.captions, 129);
  // This window has no ward box, so the procedure is always asked for all wards.
  s.inputs = [](const TfrmReportWindow&) {
    return std::vector<report_framework::ProcInput>{{QStringLiteral("AS_BQDM00"), qint64(-1)}};
  };
  s.adjustColumns = [](const TfrmReportWindow&, Database& db, qint64, std::vector<GridColumnSpec>& columns) {
    // Must be done before fillSheet runs, as the titles become the first column of the sheet and
    // the hidden items are left out of it.
    titleItemColumns(db, columns);
  };
  s.beforeRun = [](TfrmReportWindow& w) {
    // The old figures go and printing is shut off before the procedure starts, so an unfinished
    // run leaves nothing to print.
    resetSheet(w);
    w.BtnPrint->setEnabled(false);
    return true;
  };
  s.fillControls = resetSheet;
  s.afterRun = fillSheet;
  s.print = [](TfrmReportWindow& w) {
    // Fewer than 4 rows means that the sheet has its headings but no figures.
    if (!w.BtnPrint->isEnabled() || w.F1Book1.maxRow < 4) return;
    printing::Workbook pages;
    try {
      // Unlike the item report, the two settings are read at each print, with 25 rows and 8
      // columns in place of a value of zero or less.
      pages = ArrearsByWardPages(
          w.F1Book1, Params().ParamEJBBCFHS > 0 ? Params().ParamEJBBCFHS : 25, Params().ParamEJBBCFLS > 0 ? Params().ParamEJBBCFLS : 8,
          Session().HospitalShortName + QString::fromUtf8(kByWardCaption), listPeriod(w, QStringLiteral("统计时间")),
          QString::fromUtf8(kSignatures) + QStringLiteral("制表时间:") + today());
    } catch (const std::exception&) {
      ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("拆分打印失败!"), BoxInfo);
      return;
    }
    // Stands outside the try block, so the message about splitting appears only when the pages
    // could not be built.
    report_framework::PrintSplitBook(pages);
  };
  return s;
}

TfrmReportWindow* NewDischargeArrearsByWard(Database& db) {
  auto* w = new TfrmReportWindow(db, DischargeArrearsByWardSpec());
  w->setObjectName(QStringLiteral("FrmZYSF_BB_CYBRQFBQ"));
  w->setWindowState(Qt::WindowMaximized);
  return w;
}

}  // namespace his::income
