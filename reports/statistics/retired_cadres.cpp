/*
 * Sums the charges of retired cadres over a period and shows them in two windows. retiredSpec
 * gives both the procedure to run, the select that reads its batch and the column rules. The
 * by-stay window leaves the rows in the grid and prints the grid. The by-ward window turns the
 * result on its side: after a run with rows, FillSheet copies it into the workbook F1Book1 and
 * puts that sheet into the grid in place of the rows read, and PrintSheet prints the workbook.
 * Printing by ward therefore depends on FillSheet having run.
 */
#include "reports/statistics/retired_cadres.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTimeEdit>

#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "core/widgets/grid_layouts.h"
#include "core/widgets/input_controls.h"
#include "printing/print_grid_form.h"
#include "printing/print_job.h"

namespace his::statistics {

namespace rf = report_framework;
using rf::Control;
using rf::TfrmReportWindow;

namespace {

const QString kFailure = QStringLiteral("本院离休病人统计失败!");
const QString kSignatures = QStringLiteral("分管院长:       科主任:       制单：       出纳：      会计：      复核：       ");

QString periodText(const TfrmReportWindow& w) {
  return w.edFromDate->date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
         w.edFromTime->time().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" 至 ") +
         w.edToDate->date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
         w.edToTime->time().toString(QStringLiteral("HH:mm:ss"));
}

// The captions and formats both windows give the batch's columns: the
// stay's or ward's texts and the total named, an invoice item's column under
// its item's name (hidden without one), every other column hidden.
void retiredColumns(Database& db, std::vector<GridColumnSpec>& columns, bool byWard) {
  // The number beside each caption is a width in characters, turned into pixels below.
  const QHash<QString, std::pair<QString, int>> named{
      {QStringLiteral("ZYH000"), {QStringLiteral("住院号"), 10}},  {QStringLiteral("XM0000"), {QStringLiteral("姓名"), 10}},
      {QStringLiteral("BMMC00"), {byWard ? QStringLiteral("病区名称") : QStringLiteral("病区"), byWard ? 20 : 10}},
      {QStringLiteral("RYRQ00"), {QStringLiteral("入院日期"), 15}}, {QStringLiteral("CYRQ00"), {QStringLiteral("出院日期"), 15}},
      {QStringLiteral("XMHJ00"), {QStringLiteral("合 计"), 15}}};
  // Takes exactly two digits: SFXM07 is an invoice item, SFXM7 and SFXM007 are not. Fields are put
  // in upper case before the test, as the pattern and the keys above are.
  static const QRegularExpression item(QStringLiteral("^SFXM[0-9]{2}$"));
  for (GridColumnSpec& c : columns) {
    const QString f = c.field.toUpper();
    if (const auto n = named.constFind(f); n != named.constEnd()) {
      c.caption = n->first;
      c.width = rf::CharacterPixels(n->second);
      c.visible = true;
    } else if (item.match(f).hasMatch()) {
      // The name is looked up for each item column. An item without one gets an empty caption,
      // which hides the column and so keeps it off the ward sheet as well.
      c.caption = InvoiceItemCaption(db, f);
      c.width = rf::CharacterPixels(15);
      c.visible = !c.caption.isEmpty();
    } else {
      c.visible = false;
    }
    // FillSheet strips the thousands commas of this format again.
    if (item.match(f).hasMatch() || f == QLatin1String("XMHJ00")) c.displayFormat = QStringLiteral("#,###.00");
  }
}

// Holds what the two windows share; byWard picks the period label, the procedure, the select and
// some captions and widths. Each constructor then adds its own inputs, afterRun and print.
StatisticsSpec retiredSpec(const QString& caption, bool byWard) {
  StatisticsSpec s = StatisticsOf(caption);
  s.report.failureCaption = kFailure;
  s.period = PeriodDefault::D3;
  s.change = ConditionChange::K3;
  s.special = SpecialPrint::None;
  s.close = CloseVariant::C3;
  s.report.hasShow = false;
  s.report.hasSpecial = false;
  s.report.periodLabel = byWard ? QStringLiteral("统计日期:") : QStringLiteral("操作日期:");
  s.report.doubleClick = [](TfrmReportWindow&) {};
  s.report.run = rf::RunKind::R1;
  s.report.procedure = byWard ? QStringLiteral("SP_ZY_BYLXBRTJBQ") : QStringLiteral("SP_ZY_BRLXBRTJ");
  // By ward, the left join keeps a row whose BMBH00 matches no ward, and the case sorts it last:
  // FillSheet takes the last row for the total. With wards 01 and 02 the order is 01, 02, total.
  // By stay, BMBH00 holds the stay id, and the plain join drops rows that match no stay or no
  // ward.
  s.report.select =
      byWard ? QStringLiteral("select C.BMMC00, B.* from BM_YYSFTJ B left join BM_BMBM00 C on B.BMBH00 = C.BMBH00"
                              " where B.ID0000 = :lvID0000 order by case when C.BMBH00 is null then 1 else 0 end, C.BMBH00")
             : QStringLiteral("select A.ZYH000, A.XM0000, C.BMMC00, A.RYRQ00, A.CYRQ00, B.* from ZY_BRXXB0 A, BM_YYSFTJ B,"
                              " BM_BMBM00 C where A.ZYID00 = B.BMBH00 and A.DQBQ00 = C.BMBH00 and B.ID0000 = :lvID0000");
  s.report.adjustColumns = [byWard](const TfrmReportWindow&, Database& db, qint64, std::vector<GridColumnSpec>& columns) {
    retiredColumns(db, columns, byWard);
  };
  return s;
}

}  // namespace

// ---- 按病人 -------------------------------------------------------------------

namespace {

void addWardList(TfrmReportWindow& w, QBoxLayout* layout) {
  auto* row = new QHBoxLayout;
  auto* ward = new TExpandComboBox(w.GroupBox1);
  ward->setObjectName(QStringLiteral("edBQMC00"));
  auto* label = new QLabel(QStringLiteral("病区名称:"), w.GroupBox1);
  label->setBuddy(ward);
  row->addWidget(label);
  row->addWidget(ward);
  row->addStretch();
  layout->addLayout(row);
}

}  // namespace

TFrmZYSF_TJ_BYLXBRTJBR::TFrmZYSF_TJ_BYLXBRTJBR(Database& db, QWidget* parent)
    : TfrmStatisticsWindow(db,
                           [] {
                             // The spec is built before the base class is constructed, so the ward
                             // list can only be filled in the body below, once the base has run
                             // addWardList.
                             StatisticsSpec s = retiredSpec(QStringLiteral("本院离休病人统计（按病人）"), false);
                             s.report.addControls = addWardList;
                             s.report.inputs = [](const TfrmReportWindow& w) {
                               const QString v = Control<TExpandComboBox>(w, "edBQMC00")->currentValue();
                               // No value counts as all wards, the same -1 that the list's first
                               // entry carries.
                               return std::vector<rf::ProcInput>{
                                   {QStringLiteral("AS_BQDM00"), v.isEmpty() ? qint64(-1) : v.toLongLong()}};
                             };
                             s.report.afterRun = [](TfrmReportWindow& w) { AutoFitGridColumns(w.DBGridEh1); };
                             s.report.print = [](TfrmReportWindow& w) {
                               printing::PrintGrid(w.DBGridEh1,
                                                   Session().HospitalShortName.trimmed() +
                                                       QStringLiteral("本院住院离休病人统计（按病人）"),
                                                   rf::PeriodText(QStringLiteral("统计时间"), w.period()),
                                                   kSignatures.trimmed() + QStringLiteral("       制表时间:") +
                                                       QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                                                   QString(), QString(), QString());
                             };
                             return s;
                           }(),
                           parent) {
  setObjectName(QStringLiteral("FrmZYSF_TJ_BYLXBRTJBR"));
  setWindowTitle(QStringLiteral("本院离休病人统计（按病人）"));
  BtnQuery->setText(QStringLiteral("统计(&U)"));
  resize(671, 420);
  auto* ward = Control<TExpandComboBox>(*this, "edBQMC00");
  try {
    // Values follow the captions one for one; the -1 belongs to 所有病区.
    QStringList values{QStringLiteral("-1")};
    ward->addItem(QStringLiteral("所有病区"));
    QSqlQuery q = db.select(QStringLiteral("select BMBH00, BMMC00 from bm_bmbm00 where BMXZ00 = '9' and flag00 = '1'"));
    while (q.next()) {
      values << q.value(0).toString().trimmed();
      ward->addItem(q.value(1).toString().trimmed());
    }
    q.finish();
    db.rollback();
    ward->setValues(values);
    ward->setCurrentIndex(0);
  } catch (const DbError& e) {
    db.rollback();
    ShowDbError(kFailure, QStringLiteral("统计失败!"), e.text());
  }
  // A changed time stops printing too.
  for (QTimeEdit* t : {edFromTime, edToTime})
    connect(t, &QTimeEdit::timeChanged, this, [this] { BtnPrint->setEnabled(false); });
  BtnQuery->setFocus();
}

TFrmZYSF_TJ_BYLXBRTJBR::~TFrmZYSF_TJ_BYLXBRTJBR() = default;

// ---- 按病区 -------------------------------------------------------------------

TFrmZYSF_TJ_BYLXBRTJBQ::TFrmZYSF_TJ_BYLXBRTJBQ(Database& db, QWidget* parent)
    : TfrmStatisticsWindow(db,
                           [this] {
                             StatisticsSpec s = retiredSpec(QStringLiteral("本院离休病人统计（按病区）"), true);
                             s.report.inputs = [](const TfrmReportWindow&) {
                               // There is no ward to choose here: -1 asks for all wards, and each
                               // becomes a column.
                               return std::vector<rf::ProcInput>{{QStringLiteral("AS_BQDM00"), qint64(-1)}};
                             };
                             // FillSheet reads Result, so it can only follow a run. The window is
                             // merely captured here, as its base class does not exist yet.
                             s.report.afterRun = [this](TfrmReportWindow&) { FillSheet(); };
                             s.report.print = [this](TfrmReportWindow&) {
                               // A print that failed says why.
                               if (const QString why = PrintSheet(); !why.isEmpty() && rows_ > 0) ShowErrorBox(why);
                             };
                             return s;
                           }(),
                           parent) {
  setObjectName(QStringLiteral("FrmZYSF_TJ_BYLXBRTJBQ"));
  setWindowTitle(QStringLiteral("本院离休病人统计（按病区）"));
  BtnQuery->setText(QStringLiteral("统计(&U)"));
  resize(786, 469);
  setWindowState(windowState() | Qt::WindowMaximized);
  F1Book1.cell(1, 1).text = QStringLiteral("本院离休病人统计（按病区）");
  F1Book1.maxRow = 2;
}

TFrmZYSF_TJ_BYLXBRTJBQ::~TFrmZYSF_TJ_BYLXBRTJBQ() = default;

void TFrmZYSF_TJ_BYLXBRTJBQ::FillSheet() {
  // g is the live model, which setRows further down overwrites with the sheet, so everything
  // needed from the result is read before that. A second call without a new run would meet the
  // turned table, whose fields are C1, C2 and so on, with no BMMC00.
  const GridModel& g = *Result;
  const int n = g.rowCount();
  if (n == 0) return;
  // The listed columns: the ward's name first, then the total and the items shown.
  std::vector<int> listed;
  const int nameColumn = g.columnOfField(QStringLiteral("BMMC00"));
  // The name takes index 0, so the loop over the figures starts at 1.
  listed.push_back(nameColumn);
  for (int c = 0; c < g.columnCount(); ++c)
    if (c != nameColumn && g.column(c).visible) listed.push_back(c);
  const int cols = int(listed.size());
  rows_ = n;
  columns_ = cols;
  printing::Workbook& book = F1Book1;
  book.clear();
  book.cell(1, 1).text = QStringLiteral("本院离休病人统计（按病区）");
  book.cell(2, 1).text = QStringLiteral("单位：元 日期：") + periodText(*this) + QStringLiteral(" 打印日期：") +
                         QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 打印人：") +
                         Session().OperatorName;
  book.cell(3, 1).text = QStringLiteral("发票项目");
  book.cell(3, 2).text = QStringLiteral("合 计");
  // The last row is the total: it stands once, as column 2.
  for (int r = 0; r + 1 < n; ++r) book.cell(3, 3 + r).text = g.editText(r, nameColumn).trimmed();
  // Turns the table: a result column becomes a sheet row and a ward a sheet column. With 4 result
  // rows, three wards and the total, wards r = 0 to 2 go to columns 3 to 5 and the total, row 3,
  // to column 2. The first listed figure, i = 1, lands on sheet row 4.
  for (int i = 1; i < cols; ++i) {
    const int sheetRow = 3 + i;
    book.cell(sheetRow, 1).text = g.column(listed[size_t(i)]).caption;
    printing::Cell& total = book.cell(sheetRow, 2);
    total.text = g.displayText(n - 1, listed[size_t(i)]).trimmed().remove(QLatin1Char(','));
    total.number = true;
    for (int r = 0; r + 1 < n; ++r) {
      printing::Cell& cell = book.cell(sheetRow, 3 + r);
      // The display text carries commas: 1,234.50 is stored as 1234.50, so that the cell can count
      // as a number.
      cell.text = g.displayText(r, listed[size_t(i)]).trimmed().remove(QLatin1Char(','));
      cell.number = true;
    }
  }
  book.cell(cols + 2, 1).text = QStringLiteral("   ") + kSignatures;
  // One column of captions, one of totals and n - 1 wards: 4 result rows make 5 columns.
  book.maxCol = n + 1;
  book.maxRow = cols + 2;
  printing::SetBorders(book, {3, 1, cols + 2, n + 1}, printing::BorderStyle::Thin, printing::BorderStyle::Thin);
  for (int row : {1, 2, cols + 2})
    for (int c = 1; c <= n + 1; ++c) book.cell(row, c).format.bold = row == 1;
  book.printArea = {3, 1, cols + 2, n + 1};
  // The grid shows the sheet as it stands.
  QStringList fields;
  for (int c = 1; c <= n + 1; ++c) fields << QStringLiteral("C%1").arg(c);
  std::vector<QStringList> lines;
  // Starts at row 3, so the ward names become the grid's first line; the grid's own column
  // captions are left empty.
  for (int r = 3; r <= cols + 2; ++r) {
    QStringList line;
    for (int c = 1; c <= n + 1; ++c) line << book.text(r, c);
    lines.push_back(line);
  }
  // One type for each of the n + 1 fields, all text, since the ward names and the figures now
  // share columns.
  GridRowSet sheet = GridRowSet::FromTexts(fields, std::vector<GridValueType>(size_t(n + 1), GridValueType::Text), lines);
  std::vector<GridColumnSpec> columns;
  for (int c = 1; c <= n + 1; ++c) columns.push_back({QStringLiteral("C%1").arg(c), QString(), c == 1 ? 120 : 90});
  Result->setRows(std::move(sheet));
  Result->setColumns(columns);
  BtnPrint->setEnabled(true);
}

QString TFrmZYSF_TJ_BYLXBRTJBQ::PrintSheet() {
  // rows_ is 0 until FillSheet has laid out a result. The print callback tests rows_ as well, so
  // this text does not reach the user.
  if (rows_ == 0) return QStringLiteral("nothing to print");
  // The A4 sides, 210 by 297, change places for a landscape sheet. The pages are laid out afresh
  // from F1Book1 at each print.
  const printing::PreparedReport pages =
      printing::LayOutWorkbook(F1Book1, F1Book1.landscape ? QSizeF(297, 210) : QSizeF(210, 297));
  return printing::PrintOnCurrentPrinter(pages);
}

}  // namespace his::statistics
