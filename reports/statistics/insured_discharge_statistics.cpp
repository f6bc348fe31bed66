/*
 * Runs a stored procedure for the active tab and shows the rows it leaves in BM_GHKSTJ under a
 * batch number. Run replaces the tab's old batch in one transaction and remembers the new number,
 * which composeTab then binds to read the rows back. After a run or a filter the footers are
 * worked out again from the rows shown. The tab index ties it all together: batches, view codes,
 * captions, grid names and title endings are looked up by it. Closing the window hands all the
 * batches over to be dropped.
 */
#include "reports/statistics/insured_discharge_statistics.h"

#include <QBoxLayout>
#include <QHash>
#include <algorithm>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTimeEdit>

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/grid_filter.h"
#include "core/widgets/grid_layouts.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"

namespace his::statistics {

namespace rf = report_framework;
using rf::Control;
using rf::ListedColumn;
using rf::TfrmReportWindow;
using GF = GridFooter;
using Self = TFrmZYSF_YBCYBRJSTJB;

namespace {

const QString kFailure = QStringLiteral("医保出院病人结算统计表失败!");
constexpr const char* kMoney = "#,##0.00";
// Indexed by Tab, like kTitleEnds below; a new tab needs an entry in both at the same position.
const char* const kViews[] = {"0", "1", "2", "3"};
// Each ending begins with the bracket that PrintTitle opens before the patient category, as in
// "(全部)-按病区".
const char* const kTitleEnds[] = {")-按病区", ")-按病人", ")-按科室", ")-按分中心"};

// The summed columns (their footers show the sum) and the quotient columns
// (their footers the window's formulas).
const QStringList kSummed = {"GHKS11", "GHKS12", "XMHJ00", "GHKS13", "GHKS14", "GHKS15", "GHKS17", "GHKS18", "GHKS19",
                             "GHKS20", "GHKS51", "GHKS52", "GHKS54", "GHKS26", "GHKS29", "GHKS30", "GHKS31"};
// The money columns shown "#,##0.00" (GHKS22 not on the patients' tab).
const QStringList kMoneyColumns = {"XMHJ00", "GHKS13", "GHKS14", "GHKS15", "GHKS16", "GHKS17", "GHKS18", "GHKS19",
                                   "GHKS20", "GHKS22", "GHKS23", "GHKS24", "GHKS25", "GHKS27", "GHKS28", "GHKS29",
                                   "GHKS30", "GHKS31", "GHKS32", "GHKS33", "GHKS34", "GHKS51", "GHKS52", "GHKS53",
                                   "GHKS54", "GHKS62"};

// The downcast is unchecked, so the callbacks using it may be set only on this window's spec.
Self& window(const TfrmStatisticsWindow& w) { return const_cast<Self&>(static_cast<const Self&>(w)); }

// Puts a tab's columns together from its own leading ones, a shared block of sums and a shared
// block of shares, then sets the number formats in one pass. Columns with a StaticText footer and
// no text here get their text later from SetSummaryFooters or SetPatientFooters, which find them
// by field name.
std::vector<ListedColumn> columnsOf(int tab) {
  std::vector<ListedColumn> c;
  const bool patients = tab == Self::kPatients;
  switch (tab) {
    case Self::kWards:
    case Self::kDepartments: c = {{"BMMC00", "病区名称", 0, GF::StaticText, "合计"}, {"GHKS11", "出院人数", 0, GF::Sum}}; break;
    case Self::kCentres: c = {{"YBMC00", "医保中心名称", 0, GF::StaticText, "合计"}, {"GHKS11", "出院人数", 0, GF::Sum}}; break;
    default:
      // BEIZH1 to BEIZH3 carry no footer text yet: SetPatientFooters writes the head count, the
      // average stay and the average cost under them.
      c = {{"BMMC00", "病区名称", 69, GF::StaticText, "合计"}, {"DQKSMC", "当前科室", 68, GF::Count},
           {"BEIZH1", "住院号", 70, GF::StaticText}, {"BEIZH2", "姓名", 111, GF::StaticText},
           {"BEIZH3", "主治医生姓名", 122, GF::StaticText}};
  }
  const std::vector<ListedColumn> rest = {
      {"GHKS12", "住院天数", 0, GF::Sum}, {"XMHJ00", "费用合计", patients ? 61 : 0, GF::Sum},
      {"GHKS13", "药品合计", 0, GF::Sum}, {"GHKS14", "现金支付", 0, GF::Sum}, {"GHKS15", "起付线", 0, GF::Sum},
      {"GHKS16", "分段比例", 0, GF::StaticText}, {"GHKS17", "部分自付", 0, GF::Sum},
      {"GHKS18", "完全自付(合计)", 0, GF::Sum}, {"GHKS19", "完全自付(药品)", 0, GF::Sum},
      {"GHKS20", "医保支付", 0, GF::Sum}, {"GHKS51", "统筹基金支付", 0, GF::Sum}, {"GHKS52", "医保账户支付", 0, GF::Sum},
      {"GHKS54", "商保基金支付", 0, GF::Sum}};
  c.insert(c.end(), rest.begin(), rest.end());
  // Only the summary tabs have GHKS21. GHKS22 is on both kinds of tab, but its footer divides by
  // days on the patients' tab and by discharges elsewhere.
  if (patients) {
    c.push_back({"GHKS22", "平均费用", 0, GF::StaticText});
  } else {
    c.push_back({"GHKS21", "平均住院日", 0, GF::StaticText});
    c.push_back({"GHKS22", "人均费用", 0, GF::StaticText});
  }
  const std::vector<ListedColumn> shares = {
      {"GHKS23", "完全自付占医药费比例%", 0, GF::StaticText}, {"GHKS24", "药品占医药费比例%", 0, GF::StaticText},
      {"GHKS25", "完全自付药品占全部药品比例%", 0, GF::StaticText},
      {"GHKS26", tab == Self::kWards ? "部分自付( 药品)" : "部分自付(药品)", 0, GF::Sum},
      {"GHKS27", "（完全+部分）自付药品/总药费", 0, GF::StaticText}, {"GHKS28", "完全+部分自付/总费用", 0, GF::StaticText},
      {"GHKS62", "医保目录外卫材占比", 0}, {"GHKS29", patients ? "麻醉科开单药品费" : "麻醉科开单药费", 0, GF::Sum},
      {"GHKS30", "麻醉科开单药品完全自付", 0, GF::Sum}, {"GHKS31", "麻醉科开单完全自付", 0, GF::Sum},
      {"GHKS32", "麻醉科完全自付占医药费比例%", 0, GF::StaticText}, {"GHKS33", "麻醉科药品占医药费比例%", 0, GF::StaticText},
      {"GHKS34", "麻醉科完全自付药品占全部药品比例%", 0, GF::StaticText}};
  c.insert(c.end(), shares.begin(), shares.end());
  // Formats go by field name after the parts are joined, so a column gets the same format on each
  // tab, with GHKS22 on the patients' tab as the one exception.
  for (ListedColumn& k : c) {
    const QString f = QString::fromLatin1(k.field);
    if (kMoneyColumns.contains(f) && !(patients && f == QLatin1String("GHKS22"))) k.format = kMoney;
    if (f == QLatin1String("GHKS11") || f == QLatin1String("GHKS12")) k.format = "0";
  }
  return c;
}

// Selects one tab's rows by its batch number. The rows coded 9999 and 9998 are left out, because
// the totals and averages on screen are footers that must follow a filter; a row with a null
// GHKS01 fails the "not in" test as well.
void composeTab(const TfrmStatisticsWindow& w, int tab, QString& sql, Binds& binds) {
  switch (tab) {
    case Self::kWards:
    case Self::kDepartments:
      // Wards and departments share this text, and only the batch bound differs. The left join
      // keeps a row whose code has no entry in BM_BMBM00, with an empty name.
      sql = QStringLiteral(
          "select A.*, case when A.GHKS01 = 9999 then '  合 计' else B.BMMC00 end as BMMC00 from BM_GHKSTJ A"
          " left join BM_BMBM00 B on B.BMBH00 = A.GHKS01 where A.ID0000 = :lvID0000 and A.GHKS01 not in (9999, 9998)"
          " order by B.PXXH00, B.BH0000");
      break;
    case Self::kPatients:
      // Unlike the name of GHKS01, the stay and its current department are inner joins: a row
      // whose GHKS02 finds no stay, or whose stay has no known department, does not appear.
      sql = QStringLiteral(
          "select A.*, case when A.GHKS01 = 9999 then '  合 计' when A.GHKS01 = 9998 then '  平 均' else B.BMMC00 end"
          " as BMMC00, K.BMMC00 as DQKSMC from BM_GHKSTJ A left join BM_BMBM00 B on B.BMBH00 = A.GHKS01"
          " join ZY_BRXXB0 Z on Z.ZYID00 = A.GHKS02 join BM_BMBM00 K on K.BMBH00 = Z.DQKS00"
          " where A.ID0000 = :lvID0000 and A.GHKS01 not in (9999, 9998) order by B.PXXH00, B.BH0000, A.GHKS99, A.BEIZH1");
      break;
    default:
      // Here the name comes from the batch row itself, out of GHRQ00, so no department table is
      // joined.
      sql = QStringLiteral(
          "select A.*, case when A.GHKS01 = 9999 then '  合 计' else A.GHRQ00 end as YBMC00 from BM_GHKSTJ A"
          " where A.ID0000 = :lvID0000 and A.GHKS01 not in (9999, 9998)");
  }
  // Bound by the tab the page belongs to and not by the tab now active, so each page reads its own
  // last run.
  binds = {{QStringLiteral(":lvID0000"), window(w).batches()[size_t(tab)]}};
}

std::vector<ResultPage> pagesOf() {
  std::vector<ResultPage> pages(Self::kTabCount);
  const char* captions[] = {"按病区汇总", "按病人显示", "按当前科室汇总", "按医保分中心统计"};
  const char* grids[] = {"dbEhBQ", "DBEhBR", "DBEhDQKS", "DBEhFZX"};
  for (int t = 0; t < Self::kTabCount; ++t) {
    ResultPage& p = pages[size_t(t)];
    p.caption = QString::fromUtf8(captions[t]);
    // The index is captured by value, because the loop variable is gone when the page is composed.
    p.compose = [t](const TfrmStatisticsWindow& w, QString& sql, Binds& binds) { composeTab(w, t, sql, binds); };
    p.columns = columnsOf(t);
    p.gridName = QString::fromLatin1(grids[t]);
    // The switches are applied when the columns are adjusted and not in columnsOf, because the
    // constructor reads the two parameters only after this spec has been built.
    p.adjustColumns = [t](const TfrmStatisticsWindow& w, Database&, std::vector<GridColumnSpec>& columns) {
      window(w).ApplyColumnSwitches(columns);
      if (t == Self::kPatients)
        for (GridColumnSpec& c : columns)
          if (c.field.compare(QLatin1String("GHKS22"), Qt::CaseInsensitive) == 0) c.visible = false;
    };
  }
  return pages;
}

void addControls(TfrmReportWindow& w, QBoxLayout* layout) {
  QWidget* g = w.GroupBox1;
  auto* row = new QHBoxLayout;
  // Gives the input the object name by which Run, the constructor and the print texts find it
  // again; a name changed here must change there too.
  const auto labelled = [&](const QString& caption, QWidget* input, const char* name) {
    input->setObjectName(QString::fromLatin1(name));
    auto* label = new QLabel(caption, g);
    label->setBuddy(input);
    row->addWidget(label);
    row->addWidget(input);
  };
  auto* population = new TExpandComboBox(g);
  population->addItems({QStringLiteral("全部"), QStringLiteral("普通病人"), QStringLiteral("特殊人群")});
  // Values pair with items by position: the third item, 特殊人群, stands for "1".
  population->setValues({QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("1")});
  labelled(QStringLiteral("病人类别:"), population, "ECB_BRLB");
  auto* centre = new TExpandComboBox(g);
  centre->addItems({QStringLiteral("全部"), QStringLiteral("职工医保"), QStringLiteral("城镇医保"), QStringLiteral("新农合"),
                    QStringLiteral("异地医保"), QStringLiteral("铁路医保")});
  // The codes are not in item order: 城镇医保 is "2" and 新农合 is "1". An item added or moved above must
  // be added or moved here as well.
  centre->setValues({QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("3"),
                     QStringLiteral("4")});
  labelled(QStringLiteral("医保中心:"), centre, "ECB_YBDQFL");
  auto* ward = NewDepartmentLookup(g, w.db(), QStringLiteral("VW_ZY_BQMC00"), "edZXKSMC");
  labelled(QStringLiteral("病  区:"), ward, "edZXKSMC");
  auto* injury = new QComboBox(g);
  // Run sends the index of this list as the code, 0 for 全部, 1 for 外伤 and 2 for 非外伤, so reordering
  // the items would change what the procedure is asked.
  injury->addItems({QStringLiteral("全部"), QStringLiteral("外伤"), QStringLiteral("非外伤")});
  labelled(QStringLiteral("外伤情况:"), injury, "EdtWSQK");
  // Left empty here; the constructor fills it from XT_YYXX00.
  labelled(QStringLiteral("医院简称"), new TExpandComboBox(g), "edYYJC00");
  row->addStretch();
  layout->addLayout(row);
}

// Called while the base class is still to be constructed, so self is only captured by the
// callbacks and not used here.
StatisticsSpec specOf(Self* self) {
  StatisticsSpec s = StatisticsOf(QStringLiteral("医保出院病人结算统计表"));
  s.report.failureCaption = kFailure;
  s.period = PeriodDefault::D2;
  s.change = ConditionChange::K1;
  s.list = ListPrint::L2;
  s.special = SpecialPrint::S1;
  s.close = CloseVariant::C1;
  s.report.periodLabel = QStringLiteral("出院日期：");
  s.report.printCaption = QStringLiteral("打印列表");
  s.report.specialCaption = QStringLiteral("特殊打印");
  s.report.showCaption = QStringLiteral("显示设置");
  s.report.addControls = addControls;
  s.pages = pagesOf();
  s.runBatches = [self](TfrmStatisticsWindow&) { return self->Run(); };
  s.report.afterRun = [self](TfrmReportWindow&) {
    if (self->currentPage() != Self::kPatients) AutoFitGridColumns(self->DBGridEh1);
    // The footer texts are plain strings worked out from the old rows, so they have to be built
    // anew after each run.
    self->currentPage() == Self::kPatients ? self->SetPatientFooters() : self->SetSummaryFooters();
  };
  s.report.doubleClick = [self](TfrmReportWindow&) {
    self->DbGridEhFilter1->ShowFilterDialog();
    // A filter changes which rows are shown, and the sums count only those, so the footers are
    // redone once the dialog returns.
    self->currentPage() == Self::kPatients ? self->SetPatientFooters() : self->SetSummaryFooters();
  };
  s.periodLine = [self](const TfrmStatisticsWindow&) { return self->PeriodText(); };
  s.listTitle = [self](const TfrmStatisticsWindow&) { return self->PrintTitle(); };
  s.specialTitle = [self](const TfrmStatisticsWindow&) { return self->PrintTitle(); };
  s.specialTitleWhole = true;
  return s;
}

}  // namespace

TFrmZYSF_YBCYBRJSTJB::TFrmZYSF_YBCYBRJSTJB(Database& db, QWidget* parent) : TfrmStatisticsWindow(db, specOf(this), parent) {
  setObjectName(QStringLiteral("FrmZYSF_YBCYBRJSTJB"));
  setWindowTitle(QStringLiteral("医保出院病人结算统计表"));
  BtnQuery->setText(QStringLiteral("统计(&U)"));
  // Only an exact "Y" turns a switch on; a missing parameter falls back to "N".
  fundColumns_ = StoreParam(QStringLiteral("ZY_SFXSYBZFMX"), QStringLiteral("N")) == QLatin1String("Y");
  materialShare_ = StoreParam(QStringLiteral("ZY_YBWWCLZBSFXS"), QStringLiteral("N")) == QLatin1String("Y");
  ApplyFrameLookupDefaults(this);
  auto* hospital = Control<TExpandComboBox>(*this, "edYYJC00");
  try {
    QStringList ids, names;
    QSqlQuery q = db.select(QStringLiteral("select YYID00, YYJC00 from XT_YYXX00"));
    while (q.next()) {
      ids << q.value(0).toString().trimmed();
      names << q.value(1).toString().trimmed();
    }
    q.finish();
    db.rollback();
    // With exactly one hospital that one is the whole list. Otherwise 全部 with the value "0" goes
    // first: three hospitals give four entries, and an empty table gives 全部 alone. Ids and names
    // must grow together, as they are paired by position.
    if (ids.size() != 1) {
      ids.prepend(QStringLiteral("0"));
      names.prepend(QStringLiteral("全部"));
    }
    const QSignalBlocker quiet(hospital);
    hospital->addItems(names);
    hospital->setValues(ids);
    hospital->setCurrentIndex(0);
  } catch (const DbError& e) {
    db.rollback();
    ShowDbError(kFailure, QStringLiteral("统计失败!"), e.text());
  }
  // A tab or a hospital chosen runs at once; a category, centre or injury
  // closes every tab.
  connect(PageControl1, &QTabBar::currentChanged, this, [this] { BtnQueryClick(); });
  // Connected only after the list has been filled, so that choosing its first entry in the
  // constructor cannot start a run.
  connect(hospital, &QComboBox::currentIndexChanged, this, [this] { BtnQueryClick(); });
  for (const char* name : {"ECB_BRLB", "ECB_YBDQFL", "EdtWSQK"})
    connect(Control<QComboBox>(*this, name), &QComboBox::currentIndexChanged, this, [this] { ClosePages(); });
}

TFrmZYSF_YBCYBRJSTJB::~TFrmZYSF_YBCYBRJSTJB() = default;

std::optional<QString> TFrmZYSF_YBCYBRJSTJB::wardCode() const {
  const auto code = ChosenLookupValue(Control<TInputEditBDE>(*this, "edZXKSMC"), 1);
  // Only a value that is present but empty becomes "-1"; the missing value is passed on as it is,
  // because Run tells a wrong entry from a blank one by it.
  if (code && code->isEmpty()) return QStringLiteral("-1");
  return code;
}

// Refuses an unknown ward before touching the database, then deletes the tab's old batch, executes
// the procedure and commits, all in one transaction. The window's own state changes last, so a run
// that fails leaves the number of rows that still exist.
bool TFrmZYSF_YBCYBRJSTJB::Run() {
  // The filter was chosen for the rows about to be replaced.
  DbGridEhFilter1->ClearFilter();
  const int tab = currentPage();
  const auto ward = wardCode();
  if (!ward) {
    ShowInfoBox(QStringLiteral("请从列表中选择病区!"));
    return false;
  }
  const auto day = [](const QDateEdit* d) { return d->date().toString(QStringLiteral("yyyyMMdd")); };
  const auto time = [](const QTimeEdit* t) { return t->time().toString(QStringLiteral("HH:mm:ss")); };
  try {
    TransactionGuard tx(db());
    // This tab's previous batch goes with its new one; a failed run keeps it.
    if (batches_[size_t(tab)] != 0)
      db().exec(QStringLiteral("delete from BM_GHKSTJ where ID0000 = :id"), {{QStringLiteral(":id"), batches_[size_t(tab)]}});
    StoredProc p(db(), QStringLiteral("SP_ZY_YBCYBRJSTJ"));
    p.set(QStringLiteral("AS_KSRQ00"), day(edFromDate));
    p.set(QStringLiteral("AS_JSRQ00"), day(edToDate));
    p.set(QStringLiteral("AS_KSSJ00"), time(edFromTime));
    p.set(QStringLiteral("AS_JSSJ00"), time(edToTime));
    // The category travels as a number, "-1" as -1.0, while the centre below is sent as text.
    p.set(QStringLiteral("AS_TJLB00"), Control<TExpandComboBox>(*this, "ECB_BRLB")->currentValue().toDouble());
    p.set(QStringLiteral("AS_YBZXLB"), Control<TExpandComboBox>(*this, "ECB_YBDQFL")->currentValue().trimmed());
    p.set(QStringLiteral("AS_TJFS00"), QString::fromLatin1(kViews[tab]));
    p.set(QStringLiteral("AS_BQBM00"), *ward);
    p.set(QStringLiteral("AS_WSQK00"), double(Control<QComboBox>(*this, "EdtWSQK")->currentIndex()));
    const QString hospital = Control<TExpandComboBox>(*this, "edYYJC00")->currentValue();
    // The value is empty when the hospital list could not be read; "0" is then sent, the same as
    // for 全部.
    p.set(QStringLiteral("AS_YYID00"), hospital.isEmpty() ? QStringLiteral("0") : hospital);
    p.exec();
    // Set as soon as the procedure has executed, so it names the view last sent even if the
    // message check below rejects the run.
    lastView_ = QString::fromLatin1(kViews[tab]);
    // A message from the procedure counts as a refusal. The rollback also takes back the delete
    // above, so the tab's earlier batch and its number still match.
    if (!p.userMessage().trimmed().isEmpty()) {
      tx.rollback();
      ShowMessageDialog(kFailure, p.userMessage(), p.systemMessage());
      BtnQuery->setEnabled(true);
      return false;
    }
    const qint64 batch = p.get(QStringLiteral("AD_ID0000")).toLongLong();
    tx.commit();
    // Stored only after the commit: had the commit thrown, the old number would still be the right
    // one, since its rows come back with the rollback.
    batches_[size_t(tab)] = batch;
  } catch (const DbError& e) {
    db().rollback();
    ShowDbError(kFailure, QStringLiteral("统计失败!"), e.text());
    return false;
  }
  return true;
}

int TFrmZYSF_YBCYBRJSTJB::ColumnIndexOf(const GridModel& grid, const QString& field) {
  for (int c = 0; c < grid.columnCount(); ++c)
    if (grid.column(c).field.compare(field, Qt::CaseInsensitive) == 0) return c;
  return -1;
}

void TFrmZYSF_YBCYBRJSTJB::ApplyColumnSwitches(std::vector<GridColumnSpec>& columns) const {
  for (GridColumnSpec& c : columns) {
    const QString f = c.field.toUpper();
    // Either GHKS20 is visible or the three columns GHKS51, GHKS52 and GHKS54 are, so the payment
    // is shown as one amount or split by fund and not both ways at once.
    if (f == QLatin1String("GHKS20")) c.visible = !fundColumns_;
    if (f == QLatin1String("GHKS51") || f == QLatin1String("GHKS52") || f == QLatin1String("GHKS54")) c.visible = fundColumns_;
    // This switch only hides: when it is on, the column keeps the visibility it came with.
    if (f == QLatin1String("GHKS62") && !materialShare_) c.visible = false;
  }
}

namespace {

// Σ of a field over the rows the grid shows.
Money shownSum(const GridModel& grid, const char* field) {
  // A field the result lacks sums to 0, and a row without an amount is passed over. Day and
  // discharge counts go through here too, so they come back as Money like the amounts.
  const int f = grid.rows().fieldIndex(QString::fromLatin1(field));
  Money total;
  if (f < 0) return total;
  for (int r = 0; r < grid.shownRowCount(); ++r)
    if (const auto m = grid.rows().money(grid.sourceRow(r), f)) total += *m;
  return total;
}

// The quotient footers both footer lines share.
void shareFooters(const GridModel& g, std::vector<GridColumnSpec>& columns, QHash<QString, QString>& texts) {
  const auto S = [&g](const char* f) { return shownSum(g, f); };
  // A difference and not a quotient: cash of 1000 less 200 wholly self-paid, 150 partly self-paid
  // and a deductible of 300 leaves 350.00.
  texts[QStringLiteral("GHKS16")] = (S("GHKS14") - S("GHKS18") - S("GHKS17") - S("GHKS15")).toString(2);
  // The shares divide sums and do not average the rows' own percentages. Rows of 10 out of 100 and
  // 90 out of 300 give 100 out of 400, which is 25 percent, where the mean of 10 and 30 would be
  // 20.
  texts[QStringLiteral("GHKS23")] = QuotientText(S("GHKS18"), S("XMHJ00"), 100);
  texts[QStringLiteral("GHKS24")] = QuotientText(S("GHKS13"), S("XMHJ00"), 100);
  texts[QStringLiteral("GHKS25")] = QuotientText(S("GHKS19"), S("GHKS13"), 100);
  texts[QStringLiteral("GHKS27")] = QuotientText(S("GHKS19") + S("GHKS26"), S("GHKS13"), 100);
  texts[QStringLiteral("GHKS28")] = QuotientText(S("GHKS18") + S("GHKS17"), S("XMHJ00"), 100);
  texts[QStringLiteral("GHKS32")] = QuotientText(S("GHKS31"), S("XMHJ00"), 100);
  texts[QStringLiteral("GHKS33")] = QuotientText(S("GHKS29"), S("XMHJ00"), 100);
  texts[QStringLiteral("GHKS34")] = QuotientText(S("GHKS30"), S("GHKS13"), 100);
  // Writes every text gathered, the caller's included, so callers must put in their own entries
  // before the call. A column without a text keeps the footer it has.
  for (GridColumnSpec& c : columns)
    if (const auto t = texts.constFind(c.field.toUpper()); t != texts.constEnd()) {
      c.footer = GridFooter::StaticText;
      c.footerText = *t;
    }
}

}  // namespace

void TFrmZYSF_YBCYBRJSTJB::SetSummaryFooters() {
  const GridModel& g = *Result;
  std::vector<GridColumnSpec> columns = g.columns();
  // Weighted by discharges: 30 days over 4 discharges give 7.50, whatever the averages of the
  // single rows are.
  const Money discharges = shownSum(g, "GHKS11");
  QHash<QString, QString> texts{{QStringLiteral("GHKS21"), QuotientText(shownSum(g, "GHKS12"), discharges)},
                                {QStringLiteral("GHKS22"), QuotientText(shownSum(g, "XMHJ00"), discharges)}};
  shareFooters(g, columns, texts);
  Result->setColumns(columns);
}

void TFrmZYSF_YBCYBRJSTJB::SetPatientFooters() {
  const GridModel& g = *Result;
  std::vector<GridColumnSpec> columns = g.columns();
  const int n = g.shownRowCount();
  // fromUnits takes raw units, so the head count is scaled by kUnit to make 5 patients the amount
  // 5; unscaled, the averages would come out too large by that factor.
  const Money count = Money::fromUnits(qint64(n) * Money::kUnit);
  const auto average = [&](const char* prefix, const Money& sum) {
    const QString q = QuotientText(sum, count);
    // An average that comes out as 0.00 leaves the footer blank, prefix included.
    return q == QLatin1String("0.00") ? QString() : QString::fromUtf8(prefix) + q;
  };
  // GHKS22 here is cost per day of stay, not per head: 3000 over 10 days gives 300.00.
  QHash<QString, QString> texts{{QStringLiteral("BEIZH1"), QStringLiteral("人数:") + QString::number(n)},
                                {QStringLiteral("BEIZH2"), average("天数平均:", shownSum(g, "GHKS12"))},
                                {QStringLiteral("BEIZH3"), average("费用平均:", shownSum(g, "XMHJ00"))},
                                {QStringLiteral("GHKS22"), QuotientText(shownSum(g, "XMHJ00"), shownSum(g, "GHKS12"))}};
  shareFooters(g, columns, texts);
  Result->setColumns(columns);
}

QString TFrmZYSF_YBCYBRJSTJB::PrintTitle() const {
  const QString chosen = Control<TExpandComboBox>(*this, "edYYJC00")->currentText().trimmed();
  // With 全部 chosen the title names the hospital of the session, since no single one was picked.
  const QString hospital = chosen == QStringLiteral("全部") ? Session().HospitalShortName.trimmed() : chosen;
  return hospital + QStringLiteral("医保出院病人结算统计表 (") + Control<QComboBox>(*this, "ECB_BRLB")->currentText() +
         QString::fromUtf8(kTitleEnds[currentPage()]);
}

QString TFrmZYSF_YBCYBRJSTJB::PeriodText() const {
  return rf::PeriodText(QStringLiteral("统计时间"), period()) + QStringLiteral("  医保中心: ") +
         Control<QComboBox>(*this, "ECB_YBDQFL")->currentText();
}

void TFrmZYSF_YBCYBRJSTJB::closeEvent(QCloseEvent* event) {
  DbGridEhFilter1->ClearFilter();
  std::vector<qint64*> kept;
  // The batches of all four tabs are collected, not just the active one's, because each tab keeps
  // its own rows in the table.
  for (qint64& b : batches_) kept.push_back(&b);
  DropBatches(db(), QStringLiteral("BM_GHKSTJ"), kept);
  TfrmStatisticsWindow::closeEvent(event);
}

}  // namespace his::statistics
