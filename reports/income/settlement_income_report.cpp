/*
 * Computes and prints the settlement income of a period through the hooks of a report window.
 * runRows lets the procedure fill BM_GHKSTJ, fetches the rows and adjusts their total; afterRun
 * then reads the fee category names, the payers' sums and, where Panel3 is shown, the deposit
 * figures into labels below the grid. The three prints take their payer and balance texts from
 * those labels instead of querying again, so afterRun has to come before them. The controls made
 * by addControls and addBelow are found again by object name, so a renamed control must be renamed
 * in its lookups too.
 */
#include "reports/income/settlement_income_report.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTimeEdit>
#include <cstdlib>

#include "core/base/text_helpers.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "printing/grid_report.h"
#include "printing/print_grid_form.h"
#include "reports/income/deposit_figures.h"
#include "reports/income/income_reports.h"

namespace his::income {

using report_framework::Control;
using report_framework::ReportSpec;
using report_framework::TfrmReportWindow;

namespace {

const char* const kCaption = "住院结算收入报表(费别－财务项目)";
const char* const kTemplate = "住院结算收入报表(费别财务项目).fr3";
// Where the hospital reports the whole of yesterday by default.
const char* const kYesterdaySwitch = "JSSRBB_ZR";
const char* const kSignature = "制单：                 出纳：              会计：          复核：    ";

// The payers in the order the prints list them: the status bar's panels
// (caption at `panel` - 1, value at `panel`), the sum, and the labels of
// the report-form line, the template line and the line with balance.
struct Payer {
  int panel;
  const char *caption, *formLabel, *templateLabel, *balanceLabel;
  Money SettlementPayers::*sum;
};
// The order here is the print order only; the place on the screen comes from `panel`, so the third
// entry sits at 17 while the fourth sits at 5. Values take the odd panels and captions the even
// ones before them. The first entry's balanceLabel starts with a space because lineWithBalance
// appends it straight after the difference.
const Payer kPayers[] = {
    {1, "出院欠费", "出院欠费合计：", "出院欠费合计：", " 出院欠费:", &SettlementPayers::arrears},
    {3, "医保帐户", "医保帐户：", "医保帐户：", "医保帐户:", &SettlementPayers::account},
    {17, "新农合", "新农合：", "新农合：", "新农合:", &SettlementPayers::rural},
    {5, "医保统筹", "医保统筹：", "医保统筹：", "医保统筹:", &SettlementPayers::fund},
    {7, "商保帐户", "商保帐户：", "商保帐户：", "商保帐户:", &SettlementPayers::commercialAccount},
    {9, "商保基金", "商保基金：", "商保基金：", "商保基金：", &SettlementPayers::commercialFund},
    {11, "个人现金", "个人现金：", "个人现金：", "个人现金:", &SettlementPayers::cash},
    {13, "公费自付", "公费自付：", "公费自付：", "公费自付：", &SettlementPayers::publicSelfPaid},
    {15, "公务员补助", "公务员补助：", "公务员补助：", "公务员补助:", &SettlementPayers::civilServant},
    {19, "民政医疗救助", "民政医疗救助：", "民政医疗救助:", "民政医疗救助:", &SettlementPayers::civilAid},
    {21, "医院支付", "医院支付:", "医院支付:", "医院支付:", &SettlementPayers::hospital},
};
// One more than the highest value panel in kPayers (21), as the panels count from 0. A payer added
// at panel 23 needs 24 here, or its label is never created.
constexpr int kPanels = 22;

// The fee categories' names in the order of their columns (FBBH00).
QStringList feeCategoryNames(Database& db) {
  // The position in this list, not the value of FBBH00, ties a name to its column: the first name
  // belongs to GHKS01, the third to GHKS03. runRows, adjustColumns and fillTemplate rely on the
  // same order.
  QStringList names;
  QSqlQuery f = db.select(QStringLiteral("select FBMC00 from BM_BRFBB0 order by FBBH00"));
  while (f.next()) names << f.value(0).toString().trimmed();
  return names;
}

// n times the amount, exactly.
Money times(const Money& m, int n) {
  // Repeated addition keeps the sum in Money, with no floating point in between. For 1.10 and n =
  // -2 the loop gives 2.20 and the return -2.20; n = 0 gives zero.
  Money r;
  for (int i = 0; i < std::abs(n); ++i) r += m;
  return n < 0 ? Money() - r : r;
}

// Finds a status bar label by the name addBelow gave it. It needs addBelow to have run and i to
// lie from 0 to kPanels - 1; for anything else findChild returns null.
QLabel* panel(const TfrmReportWindow& w, int i) {
  return w.findChild<QLabel*>(QStringLiteral("SBJe_%1").arg(i));
}

QComboBox* kindBox(const TfrmReportWindow& w) { return Control<QComboBox>(w, "ComboBox1"); }
bool portrait(const TfrmReportWindow& w) { return Control<QRadioButton>(w, "RBtZx")->isChecked(); }
// isHidden tells whether the panel itself was hidden, so the answer is right even while the window
// is not on the screen yet; isVisible would be false then.
bool balanceShown(const TfrmReportWindow& w) { return !Control<QWidget>(w, "Panel3")->isHidden(); }

// The period line of the prints: "统计时间:" and the two instants.
QString periodText(const TfrmReportWindow& w) { return report_framework::PeriodText(QStringLiteral("统计时间"), w.period()); }

QString branchPrefix(const TfrmReportWindow& w) {
  return report_framework::BranchTitle(w.edYYJC00->currentText(), w.edYYJC00->currentIndex() <= 0, Session().HospitalShortName);
}

QString specialTitle(const TfrmReportWindow& w) {
  return branchPrefix(w) + QStringLiteral("住院结算收入报表(") + kindBox(w)->currentText() + QLatin1Char(')');
}

// The payer entries with one of the label sets, each "label value元 ".
QString payerEntries(const TfrmReportWindow& w, const char* Payer::*label) {
  // Takes the text the panel shows, not the sum, so a split arrears figure is printed with its
  // split: "100.00(正数:150.00,负数:-50.00)元 ".
  QString line;
  for (const Payer& p : kPayers) line += QString::fromUtf8(p.*label) + panel(w, p.panel)->text() + QStringLiteral("元 ");
  return line;
}

// The deposit figures as the panel shows them, kept for the prints.
QString closingText(const TfrmReportWindow& w) { return Control<QLabel>(w, "LabelBQJC00")->text(); }
QString takingsText(const TfrmReportWindow& w) { return Control<QLabel>(w, "LabelJKJE00")->text(); }
QString differenceText(const TfrmReportWindow& w) { return Control<QLabel>(w, "lblBQYE")->text(); }

QString lineWithBalance(const TfrmReportWindow& w) {
  // The three deposit texts already end in 元 from fillBalance, so none is added here, unlike in
  // payerEntries.
  return QStringLiteral("本期结存:") + closingText(w) + QStringLiteral(" 缴款金额:") + takingsText(w) + QStringLiteral(" 本期差额:") +
         differenceText(w) + payerEntries(w, &Payer::balanceLabel);
}

void fillPayers(TfrmReportWindow& w, Database& db) {
  const report_framework::ReportPeriod p = w.period();
  const QString from = DepositInstant(p.fromDate, p.fromTime), to = DepositInstant(p.toDate, p.toTime);
  const SettlementPayers sums = SettlementPayerSums(db, from, to);
  // Each payer's member pointer picks its sum, so the order of kPayers need not match the order of
  // the fields in SettlementPayers. The arrears get their plain sum here too, which the split
  // below replaces.
  for (const Payer& payer : kPayers) panel(w, payer.panel)->setText((sums.*payer.sum).toString(2));
  QLabel* arrears = panel(w, 1);
  // Without settlements in the period there is nothing to split, so the plain figure stays even
  // with the parameter at Y.
  const bool split = sums.any && StoreParam(QStringLiteral("ZY_JSBBQFJECFXS"), QStringLiteral("N")).trimmed() == QLatin1String("Y");
  // Set on every run, so that a panel widened for the split text shrinks back when a later period
  // has no settlements.
  arrears->setFixedWidth(split ? 240 : 60);
  if (split)
    arrears->setText(sums.arrears.toString(2) + QStringLiteral("(正数:") + sums.arrearsPaid.toString(2) + QStringLiteral(",负数:") +
                     sums.arrearsBack.toString(2) + QLatin1Char(')'));
}

void fillBalance(TfrmReportWindow& w, Database& db) {
  const report_framework::ReportPeriod p = w.period();
  const QString from = DepositInstant(p.fromDate, p.fromTime), to = DepositInstant(p.toDate, p.toTime);
  Binds binds;
  // The binds go in empty and are then handed to the select, so this call must come before it: the
  // SQL pieces and their binds belong together.
  const DepositSums s = DepositFigureSums(from, to, binds, QStringLiteral("jb"));
  QSqlQuery q = db.select(QStringLiteral("select %1, %2, %3, %4").arg(s.opening, s.received, s.takenBack, s.closing) + DepositRows(false),
                          binds);
  q.next();
  const Money received = Money::fromVariant(q.value(1)), taken = Money::fromVariant(q.value(2));
  const Money closing = Money::fromVariant(q.value(3));
  q.finish();
  // Date and time are joined to one text of fixed width, so comparing texts compares instants:
  // from 8:00 on 5 January 2024 the bound is "2024010508:00:00". Both ends are included, and
  // coalesce turns a period without payments into 0.
  const Money takings = Money::fromVariant(db.scalar(
      QStringLiteral("select coalesce(sum(JFJE00), 0) from ZY_BRJFB0 where ZFFS00 = 1 and JFRQ00 >= :fd and JFRQ00 || JFSJ00 >= :f"
                     " and JFRQ00 <= :td and JFRQ00 || JFSJ00 <= :t"),
      {{QStringLiteral(":fd"), from.left(8)}, {QStringLiteral(":f"), from}, {QStringLiteral(":td"), to.left(8)}, {QStringLiteral(":t"), to}}));
  Control<QLabel>(w, "LabelBQJC00")->setText(FormatMoneyPicture(closing, QStringLiteral("#.00")) + QStringLiteral("元"));
  // The difference is what was received less what was taken back within the period; the closing
  // balance is not part of it.
  Control<QLabel>(w, "lblBQYE")->setText(FormatMoneyPicture(received - taken, QStringLiteral("#.00")) + QStringLiteral("元"));
  Control<QLabel>(w, "LabelJKJE00")->setText(FloatToStrSafe(takings.toDouble(), QStringLiteral("0")) + QStringLiteral("元"));
}

// The run: the procedure's rows fetched and its work rolled back, the
// total adjusted as the hospital's parameter says.
GridRowSet runRows(const TfrmReportWindow& w, Database& db) {
  // The parameter is checked before anything runs, so a malformed value costs no procedure run:
  // the user sees the message and the result is an empty row set.
  const QString setting = StoreParam(QStringLiteral("ZY_BRJSSRBBHJJE"), QStringLiteral("N"));
  const TotalAdjustment adjust = ParseTotalAdjustment(setting);
  if (!adjust.ok) {
    ShowCaptionedBox(QStringLiteral("提示"),
                     QStringLiteral("系统参数ZY_BRJSSRBBHJJE的值[%1]不正确,只能是N,或由J、Y和正负号组成(如-J-Y)!").arg(setting.trimmed()),
                     BoxInfo);
    return GridRowSet();
  }
  QStringList columns;
  const int categories = int(feeCategoryNames(db).size());
  // Two digits padded with a zero: three categories give GHKS01, GHKS02 and GHKS03. The three
  // fixed columns follow in the order 98, 99, 97, which is also the order of the result's fields.
  for (int i = 1; i <= categories; ++i) columns << QStringLiteral("GHKS%1").arg(i, 2, 10, QLatin1Char('0'));
  columns << QStringLiteral("GHKS98") << QStringLiteral("GHKS99") << QStringLiteral("GHKS97");
  const report_framework::ReportPeriod p = w.period();
  report_framework::BatchRequest r;
  r.procedure = QStringLiteral("SP_ZY_JSSRBB");
  r.kind = report_framework::RunKind::R1b;
  // Dates go as eight digits and times as HH:mm:ss. as_XXLB00 is the bare index of ComboBox1 (0 to
  // 2), so the order of its items is part of the call.
  r.inputs = {{QStringLiteral("as_KSRQ00"), p.fromDate.toString(QStringLiteral("yyyyMMdd"))},
              {QStringLiteral("as_JSRQ00"), p.toDate.toString(QStringLiteral("yyyyMMdd"))},
              {QStringLiteral("as_KSSJ00"), p.fromTime.toString(QStringLiteral("HH:mm:ss"))},
              {QStringLiteral("as_JSSJ00"), p.toTime.toString(QStringLiteral("HH:mm:ss"))},
              {QStringLiteral("as_XXLB00"), QString::number(kindBox(w)->currentIndex())},
              {QStringLiteral("as_YYID00"), w.as_YYID00()}};
  // The rows are picked by ID0000, the run's own id, and keep the order of DYID00, though that
  // column is not fetched itself.
  r.select = QStringLiteral("select GHRQ00, XMHJ00, %1 from BM_GHKSTJ where ID0000 = :lvID0000 order by DYID00")
                 .arg(columns.join(QStringLiteral(", ")));
  r.scratchTables = {QStringLiteral("BM_GHKSTJ")};
  const report_framework::BatchResult out = report_framework::RunReportBatch(db, r);
  if (!out.ok()) {
    ShowMessageDialog(w.spec().failureCaption, out.userMessage, out.systemMessage);
    return GridRowSet();
  }
  // The rows as fetched, the total adjusted.
  const GridRowSet& got = out.rows;
  QStringList fields{QStringLiteral("GHRQ00"), QStringLiteral("XMHJ00")};
  fields << columns;
  // Types and fields go by position. Every column is money except the first, GHRQ00, which holds
  // the row's name.
  std::vector<GridValueType> types(size_t(fields.size()), GridValueType::Money);
  types[0] = GridValueType::Text;
  std::vector<QStringList> rows;
  // Looked up once by name, since the adjustment of each row needs both amounts, whatever column
  // is being copied at the moment.
  const int reduced = got.fieldIndex(QStringLiteral("GHKS99")), discounted = got.fieldIndex(QStringLiteral("GHKS97"));
  for (int row = 0; row < got.rowCount(); ++row) {
    QStringList values;
    for (const QString& field : fields) {
      const int at = got.fieldIndex(field);
      if (field == QLatin1String("GHRQ00")) {
        values << got.text(row, at);
        continue;
      }
      // An amount that is null or unreadable as money counts as zero, in the total's adjustment as
      // well.
      Money v = got.money(row, at).value_or(Money());
      // Only the total changes; GHKS99 and GHKS97 are still shown as fetched. With "-J-Y", a total
      // of 1000.00, reductions of 50.00 and discounts of 20.00 give 1000.00 - 50.00 - 20.00 =
      // 930.00.
      if (field == QLatin1String("XMHJ00"))
        v = v + times(got.money(row, reduced).value_or(Money()), adjust.reductions) +
            times(got.money(row, discounted).value_or(Money()), adjust.discounts);
      values << v.toString(2);
    }
    rows.push_back(values);
  }
  return GridRowSet::FromTexts(fields, types, rows);
}

void printList(TfrmReportWindow& w) {
  // A disabled button means the result no longer fits the choice in ComboBox1, so a call that
  // arrives by another way prints nothing either.
  if (!w.BtnPrint->isEnabled()) return;
  QString payers = payerEntries(w, &Payer::formLabel);
  if (balanceShown(w))
    payers += QStringLiteral("本期结存：") + closingText(w) + QStringLiteral(" 本期差额: ") + differenceText(w) +
              QStringLiteral("  缴款金额：") + takingsText(w);
  // Label7 sits on the hidden Panel2; its text can still be read there, so the label must stay
  // although nobody sees it.
  const QString signature = Control<QLabel>(w, "Label7")->text();
  printing::PrintGridReport([&](printing::TfrmMZSF_PreviewSFRBB& f) {
    // "0" is portrait and "1" landscape, the same coding fillControls expects in PageOrientation.
    f.SetPaper(Params().PageWidth, Params().PageHeight, portrait(w) ? QStringLiteral("0") : QStringLiteral("1"));
    for (const char* label : {"qrlbHJJE00_L", "qrlbHJJE00_V", "QRLabel8", "lblSFY", "QRLabel10", "lblFHY"})
      f.SetLabel(QString::fromLatin1(label), QString());
    f.QRLabel7 = payers;
    f.QRLabel9 = signature;
    f.lblYY = periodText(w);
    printing::BuildQuickRepFromGridEh(w.DBGridEh1, f, branchPrefix(w) + QString::fromUtf8(kCaption));
  });
}

void printSpecial(TfrmReportWindow& w) {
  if (!w.BtnTSDY->isEnabled()) return;
  // The payers reach this print only as part of the line with balance; while Panel3 is hidden the
  // line is empty.
  printing::PrintGrid(w.DBGridEh1, specialTitle(w), periodText(w), balanceShown(w) ? lineWithBalance(w) : QString(),
                      QStringLiteral("制单:            出纳:            会计：           复核：           打印时间:") +
                          QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                      QString(), QString());
}

QString fillTemplate(const TfrmReportWindow& w, printing::LayoutForm& form) {
  form.SetValue(QStringLiteral("Memo_title"), specialTitle(w));
  form.SetValue(QStringLiteral("Memo_TJSJ"), periodText(w));
  form.SetValue(QStringLiteral("Memo_HJ"), balanceShown(w) ? lineWithBalance(w) : payerEntries(w, &Payer::templateLabel));
  // The layout carries twelve fee categories; the spare ones print empty.
  const QStringList names = w.property("feeCategories").toStringList();
  // value() gives an empty text past the end of the list, so spare titles are blanked. With five
  // names, Memo_Ctitle6 to 12 are empty and Memo_Data6 to 12 are hidden.
  for (int i = 1; i <= 12; ++i) {
    form.SetValue(QStringLiteral("Memo_Ctitle%1").arg(i), names.value(i - 1));
    if (i > names.size()) form.HideItem(QStringLiteral("Page1"), QStringLiteral("Memo_Data%1").arg(i));
  }
  printing::PageSetup setup;
  setup.landscape = !portrait(w);
  form.SetPageSetup(QStringLiteral("Page1"), setup);
  printing::DataSet rows;
  const GridModel* m = w.Result;
  QStringList wanted{QStringLiteral("GHRQ00"), QStringLiteral("XMHJ00"), QStringLiteral("GHKS98"), QStringLiteral("GHKS99"),
                     QStringLiteral("GHKS97")};
  for (int i = 1; i <= 12; ++i) wanted << QStringLiteral("GHKS%1").arg(i, 2, 10, QLatin1Char('0'));
  const GridRowSet& set = m->rows();
  // A column missing from the result is left out instead of sent empty. With five categories
  // GHKS06 to GHKS12 drop out, and the row values below follow the reduced list, so columns and
  // values stay aligned.
  for (const QString& c : wanted)
    if (set.fieldIndex(c) >= 0) rows.columns << c;
  for (int r = 0; r < set.rowCount(); ++r) {
    QVariantList values;
    for (const QString& c : rows.columns) values << set.value(r, set.fieldIndex(c));
    rows.rows.push_back(values);
  }
  form.SetData(QStringLiteral("Page1"), std::move(rows));
  return QStringLiteral("Page1");
}

QString builtInLayout() {
  QFile f(QStringLiteral(":/income/住院结算收入报表(费别财务项目).layout"));
  // A resource that cannot be opened gives an empty text, not an error.
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void addControls(TfrmReportWindow& w, QBoxLayout* box) {
  auto* label = new QLabel(QStringLiteral("财务项目选项："), w.GroupBox1);
  box->addWidget(label);
  auto* kind = new QComboBox(w.GroupBox1);
  kind->setObjectName(QStringLiteral("ComboBox1"));
  // The index is sent to the procedure as as_XXLB00 and the text goes into the print titles.
  // Reordering the items would change what is computed without any error.
  kind->addItems({QStringLiteral("发票项目"), QStringLiteral("一级核算项目"), QStringLiteral("二级核算项目")});
  label->setBuddy(kind);
  box->addWidget(kind);
  auto* paper = new QGroupBox(QStringLiteral("纸张方向"), w.GroupBox1);
  paper->setObjectName(QStringLiteral("GroupBoxPaper"));
  auto* radios = new QHBoxLayout(paper);
  auto* group = new QButtonGroup(paper);
  for (const auto& [name, caption] : {std::pair{"RBtHx", "横向"}, std::pair{"RBtZx", "纵向"}}) {
    auto* b = new QRadioButton(QString::fromUtf8(caption), paper);
    b->setObjectName(QString::fromLatin1(name));
    group->addButton(b);
    radios->addWidget(b);
  }
  Control<QRadioButton>(w, "RBtHx")->setChecked(true);
  box->addWidget(paper);
  // The grid still holds the rows of the former choice, while specialTitle reads the current one,
  // so printing is blocked to keep a title from standing over the wrong figures. Connecting after
  // addItems keeps the box's own first selection from triggering this. BtnFr3 is looked up at the
  // time of the change and may not exist.
  QObject::connect(kind, &QComboBox::currentIndexChanged, &w, [&w] {
    w.BtnPrint->setEnabled(false);
    w.BtnTSDY->setEnabled(false);
    if (QPushButton* fr3 = w.RowButton(QStringLiteral("BtnFr3"))) fr3->setEnabled(false);
  });
}

void addBelow(TfrmReportWindow& w, QBoxLayout* box) {
  // The payers' status bar: caption and value panels in pairs.
  auto* bar = new QWidget(&w);
  bar->setObjectName(QStringLiteral("SBJe"));
  auto* panels = new QHBoxLayout(bar);
  panels->setContentsMargins(2, 0, 2, 0);
  // All panels must exist and carry their names before the loop over kPayers, which reaches them
  // through panel().
  for (int i = 0; i < kPanels; ++i) {
    auto* p = new QLabel(bar);
    p->setObjectName(QStringLiteral("SBJe_%1").arg(i));
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Sunken);
    panels->addWidget(p);
  }
  for (const Payer& payer : kPayers) {
    // Caption and value are neighbours: for the payer at 17, panel 16 gets 新农合 and panel 17 the
    // amount.
    panel(w, payer.panel - 1)->setText(QString::fromUtf8(payer.caption));
    panel(w, payer.panel)->setText(QStringLiteral("0.00"));
    panel(w, payer.panel)->setMinimumWidth(60);
  }
  panel(w, 1)->setFixedWidth(60);
  panels->addStretch(1);
  box->addWidget(bar);

  // The deposit balance of the period and the cash taken.
  auto* balance = new QWidget(&w);
  balance->setObjectName(QStringLiteral("Panel3"));
  auto* row = new QHBoxLayout(balance);
  for (const auto& [caption, name] : {std::pair{"本期结存：", "LabelBQJC00"}, std::pair{"缴款金额：", "LabelJKJE00"},
                                      std::pair{"本期差额：", "lblBQYE"}}) {
    row->addWidget(new QLabel(QString::fromUtf8(caption), balance));
    auto* value = new QLabel(balance);
    value->setObjectName(QString::fromLatin1(name));
    value->setText(QStringLiteral(".00元"));
    row->addWidget(value);
  }
  auto* signature = new QLabel(QString::fromUtf8(kSignature), balance);
  signature->setObjectName(QStringLiteral("Label15"));
  row->addWidget(signature);
  row->addStretch(1);
  box->addWidget(balance);
  // The older panel stays hidden; its signature line is the list's.
  auto* older = new QWidget(&w);
  older->setObjectName(QStringLiteral("Panel2"));
  auto* olderRow = new QHBoxLayout(older);
  auto* label7 = new QLabel(QString::fromUtf8(kSignature), older);
  label7->setObjectName(QStringLiteral("Label7"));
  olderRow->addWidget(label7);
  // Hidden explicitly, so it stays hidden when the window is shown; a child left alone would
  // appear with its parent.
  older->hide();
  box->addWidget(older);
}

void fillControls(TfrmReportWindow& w) {
  if (HospitalSwitchOn(QString::fromLatin1(kYesterdaySwitch), Session().DeptHospitalId)) {
    // The end time is 23:59:59 and the period includes both ends, so this covers yesterday to its
    // last second.
    const QDate yesterday = QDate::currentDate().addDays(-1);
    w.edFromDate->setDate(yesterday);
    w.edToDate->setDate(yesterday);
    w.edFromTime->setTime(QTime(0, 0, 0));
    w.edToTime->setTime(QTime(23, 59, 59));
  }
  kindBox(w)->setCurrentIndex(0);
  // Only "0" selects portrait; a blank or any other setting falls to landscape.
  Control<QRadioButton>(w, Params().PageOrientation.trimmed() == QLatin1String("0") ? "RBtZx" : "RBtHx")->setChecked(true);
  // This visibility is the one switch for the deposit figures: balanceShown reads it to decide
  // whether afterRun queries them and whether the prints carry them.
  Control<QWidget>(w, "Panel3")->setVisible(Params().ParamJSBBSFXSJCJE.trimmed() == QLatin1String("Y"));
}

}  // namespace

TotalAdjustment ParseTotalAdjustment(const QString& value) {
  TotalAdjustment out;
  const QString v = value.trimmed();
  if (v.isEmpty() || v.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0) return out;
  // Between two terms a sign is required, so "JY" and "--J" are refused, as is a lower-case "j",
  // although "n" is accepted above. A term may repeat: "-J-J" takes the reductions off twice.
  static const QRegularExpression terms(QStringLiteral("^[+-]?[JY]([+-][JY])*$"));
  if (!terms.match(v).hasMatch()) return {false, 0, 0};
  int sign = 1;
  // "-J-Y" runs as follows: the first minus sets sign to -1, J makes reductions -1, the second
  // minus sets sign to -1 again, Y makes discounts -1. In "J-Y" the J has no sign and counts as
  // +1.
  for (const QChar c : v) {
    if (c == QLatin1Char('+')) sign = 1;
    else if (c == QLatin1Char('-')) sign = -1;
    else {
      (c == QLatin1Char('J') ? out.reductions : out.discounts) += sign;
      sign = 1;
    }
  }
  return out;
}

SettlementPayers SettlementPayerSums(Database& db, const QString& from, const QString& to) {
  // The order of the sums must match the order of `fields` below, since the values are read by
  // position. The date bounds repeat what the joined instants already demand, so the instants
  // decide at the edges.
  QSqlQuery q = db.select(
      QStringLiteral("select sum(CYQFJE), sum(GRZHZF), sum(XNHZF0), sum(TCJJZF), sum(SBGRZH), sum(SBTCJJ), sum(YBXJZF),"
                     " sum(JZZFJE), sum(GWYBZ0), sum(YBYL18), sum(YYZFJE), sum(CYYSK0), sum(CYYTK0) from VW_ZY_JSBBXX"
                     " where JZRQ00 >= :fd and JZRQ00 <= :td and JZRQ00 || JZSJ00 >= :f and JZRQ00 || JZSJ00 <= :t"),
      {{QStringLiteral(":fd"), from.left(8)}, {QStringLiteral(":td"), to.left(8)}, {QStringLiteral(":f"), from}, {QStringLiteral(":t"), to}});
  SettlementPayers s;
  if (q.next()) {
    // An empty period sums to nothing at all.
    s.any = !q.value(0).isNull();
    // One target for each sum in the select, in the same order; a new sum needs its place in both
    // and a higher loop limit. This is not the order of kPayers.
    Money* fields[] = {&s.arrears,      &s.account,        &s.rural,         &s.fund,     &s.commercialAccount,
                       &s.commercialFund, &s.cash,         &s.publicSelfPaid, &s.civilServant, &s.civilAid,
                       &s.hospital,     &s.arrearsPaid,    &s.arrearsBack};
    for (int i = 0; i < 13; ++i) *fields[i] = Money::fromVariant(q.value(i));
  }
  q.finish();
  return s;
}

ReportSpec SettlementIncomeSpec() {
  ReportSpec s;
  s.caption = QString::fromUtf8(kCaption);
  s.failureCaption = QStringLiteral("住院结算收入报表统计失败!");
  s.period = report_framework::PeriodDefault::P2;
  s.periodLabel = QStringLiteral("结算日期:");
  s.branch = true;
  s.branchOwnersOnly = true;
  s.hasSpecial = true;
  s.run = report_framework::RunKind::R2;
  s.computeRows = runRows;
  s.templateFile = QString::fromUtf8(kTemplate);
  s.missingTemplateText = QStringLiteral("【住院结算收入报表(费别财务项目).fr3】  打印模板不存在，请和管理员联系！");
  s.builtInTemplate = builtInLayout();
  s.fillTemplate = fillTemplate;
  s.rowButtons = {{QStringLiteral("FR3打印"), QStringLiteral("BtnFr3"),
                   [](TfrmReportWindow& w) { w.runRoute(report_framework::PrintRoute::F); }}};
  s.addControls = addControls;
  s.addBelow = addBelow;
  s.fillControls = fillControls;
  // The fixed columns 97 to 99 are tested before the general GHKS prefix; otherwise they would be
  // taken for category numbers and lose their captions. GHKS03 gives n = 3 and so the third name;
  // a number beyond the list gets an empty caption.
  s.adjustColumns = [](const TfrmReportWindow&, Database& db, qint64, std::vector<GridColumnSpec>& columns) {
    const QStringList names = feeCategoryNames(db);
    for (GridColumnSpec& c : columns) {
      const QString f = c.field.toUpper();
      c.displayFormat = QStringLiteral("0.00");
      if (f == QLatin1String("GHRQ00")) {
        c.caption = QStringLiteral("项目名称");
        c.width = 100;
        // This column holds names, so the number format set for every column above is removed
        // again.
        c.displayFormat.clear();
      } else if (f == QLatin1String("XMHJ00")) {
        c.caption = QStringLiteral("合计");
        c.width = 120;
      } else if (f == QLatin1String("GHKS98")) {
        c.caption = QStringLiteral("出院欠费结算");
        c.width = 120;
      } else if (f == QLatin1String("GHKS99")) {
        c.caption = QStringLiteral("其中减免");
      } else if (f == QLatin1String("GHKS97")) {
        c.caption = QStringLiteral("其中优惠");
      } else if (f.startsWith(QLatin1String("GHKS"))) {
        const int n = f.mid(4).toInt();
        c.caption = names.value(n - 1);
        if (n <= 2) c.width = 120;
      }
    }
  };
  // Runs its own queries after the rows are in, and ends with a rollback on both paths, as they
  // only read. When the payers' query fails, the panels keep their earlier texts, since these are
  // set only after the sums have arrived.
  s.afterRun = [](TfrmReportWindow& w) {
    try {
      // The names row of the layout's column titles, as the grid has them.
      w.setProperty("feeCategories", feeCategoryNames(w.db()));
      fillPayers(w, w.db());
      if (balanceShown(w)) fillBalance(w, w.db());
      w.db().rollback();
    } catch (const DbError& e) {
      w.db().rollback();
      ShowDbError(w.spec().failureCaption, QStringLiteral("统计失败!"), e.text());
    }
  };
  s.print = printList;
  s.special = printSpecial;
  return s;
}

TfrmReportWindow* NewSettlementIncomeReport(Database& db) {
  auto* w = new TfrmReportWindow(db, SettlementIncomeSpec());
  w->setObjectName(QStringLiteral("frmZYSF_BB_JSSRBB"));
  return w;
}

}  // namespace his::income
