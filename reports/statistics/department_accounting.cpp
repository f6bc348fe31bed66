/*
 * Counts department charges by first and second department, with the choices on the window
 * deciding the procedure, its inputs, the select and the look of the columns. The specification's
 * callbacks keep a pointer to the window and ask it for its choices at the time of a run. Select()
 * takes the ticked drug classes out of the total while adjustColumns hides the columns that hold
 * nothing else, so both have to know the same classes. Total rows are marked by key numbers in
 * BM_YYSFTJ, which Select() turns into texts and the row colouring then recognises by those texts.
 */
#include "reports/statistics/department_accounting.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlQuery>

#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "report_framework/report_run_service.h"
#include "reports/income/income_lines.h"

namespace his::statistics {

namespace rf = report_framework;
using rf::Control;
using rf::TfrmReportWindow;
using Self = TFrmZYSF_KSFYHSTJ;

namespace {

// Item columns run from SFXM01 to SFXM60. Select() and the money types both use this count. It has
// to stay below 99, because SFXM99 holds the second department and SFXM101 to SFXM105 hold keys
// and deductions.
constexpr int kItems = 60;
const QColor kPurple{128, 0, 128}, kGreen{0, 128, 0};


// A titled group of radio buttons or boxes in a row.
template <class Button>
void group(QWidget* parent, QBoxLayout* row, const char* title, std::initializer_list<std::pair<const char*, const char*>> items) {
  // Each group gets a box of its own as parent, since radio buttons exclude one another among
  // siblings. Under one shared parent, choosing the patients would clear the choice of items.
  auto* box = new QGroupBox(QString::fromUtf8(title), parent);
  auto* l = new QHBoxLayout(box);
  for (const auto& [caption, name] : items) {
    auto* b = new Button(QString::fromUtf8(caption), box);
    b->setObjectName(QLatin1String(name));
    l->addWidget(b);
  }
  row->addWidget(box);
}

void addControls(TfrmReportWindow& w, QBoxLayout* layout) {
  QWidget* g = w.GroupBox1;
  auto* first = new QHBoxLayout;
  for (const auto& [caption, name] : {std::pair{"所在病区", "edbqmc00"}, std::pair{"科室名称", "edKDKSMC"}}) {
    first->addWidget(new QLabel(QString::fromUtf8(caption), g));
    auto* box = new TExpandComboBox(g);
    box->setObjectName(QLatin1String(name));
    box->setMinimumWidth(120);
    first->addWidget(box);
  }
  group<QRadioButton>(g, first, "", {{"开单科室", "RBKDKS00"}, {"执行科室", "RBZXKS00"}});
  group<QRadioButton>(g, first, "病人情况", {{"全部病人", "CKTotal"}, {"在院病人", "ckZY"}, {"出院病人", "ckCY"}});
  first->addStretch();
  layout->addLayout(first);
  auto* second = new QHBoxLayout;
  group<QRadioButton>(g, second, "核算项目", {{"发票项目", "ckFPXM"}, {"一级核算", "ckYJHSXM"}, {"二级核算", "ckEJHSXM"}});
  group<QRadioButton>(g, second, "数据显示", {{"显示汇总", "RBXSHZ"}, {"显示明细", "RBXSMX"}});
  group<QCheckBox>(g, second, "是否扣除", {{"西药费", "CBXYF00"}, {"成药费", "CBCYF00"}, {"草药费", "CBCYF01"}});
  second->addStretch();
  layout->addLayout(second);
  // One default for each of the four radio groups. It comes last because the buttons are looked up
  // by name under the window.
  for (const char* name : {"RBKDKS00", "CKTotal", "ckFPXM", "RBXSHZ"}) Control<QRadioButton>(w, name)->setChecked(true);
}

void fillControls(TfrmReportWindow& w) {
  // Row 0 of both combos has the value "-1", and each record adds one row and one value, so
  // currentValue() is the number belonging to the text shown.
  const auto fill = [&](const char* name, const QString& all, const QString& sql) {
    auto* box = Control<TExpandComboBox>(w, name);
    box->clear();
    QStringList values{QStringLiteral("-1")};
    box->addItem(all);
    QSqlQuery q = w.db().select(sql);
    while (q.next()) {
      // Read by field name, as select * fixes no position for the columns.
      box->addItem(q.value(QStringLiteral("BMMC00")).toString().trimmed());
      values << q.value(QStringLiteral("BMBH00")).toString().trimmed();
    }
    box->setValues(values);
    box->setCurrentIndex(0);
  };
  fill("edbqmc00", QStringLiteral("所有病区"), QStringLiteral("select * from VW_ZY_BQMC00 where BMXZ00 = '9'"));
  fill("edKDKSMC", QStringLiteral("所有科室"), QStringLiteral("select * from VW_ZY_KSSRMC order by BH0000"));
}

// Builds the SQL case that turns a key column into a name: 9999, 99999 and 999999 become the given
// texts, other keys are looked up in BM_BMBM00. A null text drops its branch, so SFXM101 without a
// subtotal starts "case when A.SFXM101 = 99999 then '合计'". An empty or blank text is not null and
// keeps it. At least one text must be given, since case followed directly by else is no valid SQL.
// The texts go between quotes unescaped, so only fixed ones without a quote may be passed.
QString departmentName(const QString& column, const QString& subtotal, const QString& total, const QString& whole) {
  QString out = QStringLiteral("case");
  for (const auto& [key, text] : {std::pair{9999, subtotal}, std::pair{99999, total}, std::pair{999999, whole}})
    if (!text.isNull()) out += QStringLiteral(" when A.%1 = %2 then '%3'").arg(column).arg(key).arg(text);
  return out + QStringLiteral(" else (select B.BMMC00 from BM_BMBM00 B where B.BMBH00 = A.%1) end").arg(column);
}

}  // namespace

// Compares the texts that Select() writes for the special keys, so a label changed there has to be
// changed here as well or its rows lose their colour.
rf::RowColours DepartmentAccountingColours(const GridModel& m, int row) {
  rf::RowColours c;
  const GridRowSet& rows = m.rows();
  // The fields are read from the row set, whose index is the source row and not the row of the
  // grid.
  const int r = m.sourceRow(row);
  const auto text = [&](const char* field) {
    const int f = rows.fieldIndex(QLatin1String(field));
    // A field the select left out gives an empty text and matches nothing; XM0000, for one, exists
    // only in the detail.
    return f < 0 ? QString() : rows.text(r, f).trimmed();
  };
  // In this order; a later match draws over an earlier one.
  if (text("XM0000") == QStringLiteral("小计")) c.text = kPurple;
  if (text("KDYSKS") == QStringLiteral("合计")) c.text = kGreen;
  if (text("KDKSMC") == QStringLiteral("汇总")) c.text = kRowRed;
  return c;
}

// Called from the constructor's initialiser, before the base of self is built. It may therefore
// only store the pointer in the callbacks and must not call the window itself.
StatisticsSpec accountingSpec(Self* self) {
  StatisticsSpec s = StatisticsOf(QStringLiteral("科室费用分科核算统计"));
  s.report.failureCaption = QStringLiteral("科室费用分科核算统计失败!");
  s.period = PeriodDefault::D4;
  s.change = ConditionChange::K1;
  s.special = SpecialPrint::S1;
  s.close = CloseVariant::C3;
  s.report.periodLabel = QStringLiteral("统计日期");
  s.report.hasPrint = false;
  s.report.hasShow = false;
  s.report.hasSpecial = true;
  s.report.specialCaption = QStringLiteral("打印");
  s.report.addControls = addControls;
  s.report.fillControls = fillControls;
  s.report.doubleClick = [](TfrmReportWindow&) {};
  s.report.run = rf::RunKind::R1;
  // adjustColumns reads BM_GHKSTJ_KSDY00 again under the batch number, so its rows must still be
  // there when the columns are set up.
  s.report.scratchTables = {QStringLiteral("BM_YYSFTJ"), QStringLiteral("BM_GHKSTJ_KSDY00")};
  s.report.captions.named = {{QStringLiteral("KDKSMC"), QStringLiteral("科室1"), 12},
                             {QStringLiteral("KDYSKS"), QStringLiteral("科室2"), 12},
                             {QStringLiteral("XM0000"), QStringLiteral("姓名"), 10},
                             {QStringLiteral("XMHJ00"), QStringLiteral("合计"), 12}};
  rf::TypeItemColumnsAsMoney(s.report.captions, kItems);
  s.report.captions.types.insert(QStringLiteral("XMHJ00"), GridValueType::Money);
  // Chosen anew for each run, since both depend on the buttons at that moment. Only the discharged
  // patients have a procedure of their own; all and in hospital share the other.
  s.report.prepareRun = [self](const TfrmReportWindow&, rf::ReportSpec& spec) {
    spec.procedure = self->patients() == QLatin1String("2") ? QStringLiteral("SP_ZY_FKHSTJ_CYBRTJ") : QStringLiteral("SP_ZY_FKHSTJ");
    spec.select = self->Select();
  };
  // Both procedures get this same list. Date and time travel apart: 31 January 2024, 08:30 goes
  // out as "20240131" and "08:30:00".
  s.report.inputs = [self](const TfrmReportWindow& w) {
    const auto day = [](const QDateEdit* d) { return d->date().toString(QStringLiteral("yyyyMMdd")); };
    const auto time = [](const QTimeEdit* t) { return t->time().toString(QStringLiteral("HH:mm:ss")); };
    return std::vector<rf::ProcInput>{
        {QStringLiteral("as_KSRQ00"), day(w.edFromDate)},
        {QStringLiteral("as_KSSJ00"), time(w.edFromTime)},
        {QStringLiteral("as_JSRQ00"), day(w.edToDate)},
        {QStringLiteral("as_JSSJ00"), time(w.edToTime)},
        {QStringLiteral("as_BQBH00"), Control<TExpandComboBox>(w, "edbqmc00")->currentValue()},
        {QStringLiteral("as_KSBH00"), Control<TExpandComboBox>(w, "edKDKSMC")->currentValue()},
        {QStringLiteral("as_KDZXKS"), Control<QRadioButton>(w, "RBZXKS00")->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("as_SFCY00"), self->patients()},
        {QStringLiteral("as_TJFS00"), self->detail() ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("as_TJHSFS"), self->itemKind()}};
  };
  // Each item column under its item's caption, hidden without one or when
  // every item it could hold is of a drug class taken out.
  s.report.adjustColumns = [self](const TfrmReportWindow&, Database& db, qint64 batch, std::vector<GridColumnSpec>& columns) {
    // Exactly two digits, in either case of letters, so XMHJ00 and the name columns do not match
    // and are left as they are.
    static const QRegularExpression item(QStringLiteral("^SFXM(\\d{2})$"), QRegularExpression::CaseInsensitiveOption);
    const QStringList classes = self->deducted();
    QSet<QString> removed;
    if (!classes.isEmpty()) {
      // Each ticked class gets a bind of its own: two ticks give "not in (:c0,:c1)" with the two
      // codes behind them.
      Binds binds;
      QStringList names;
      for (int i = 0; i < classes.size(); ++i) {
        names << QStringLiteral(":c%1").arg(i);
        binds.emplace_back(names.last(), classes[i]);
      }
      // The coalesce is there so that an item without a class counts as one that is kept. A bare
      // null would satisfy neither this test nor its negation.
      const QString others = QStringLiteral("coalesce(F.TJLB00, '') not in (%1)").arg(names.join(QLatin1Char(',')));
      QString sql;
      if (self->itemKind() == QLatin1String("0")) {
        // For invoice items the number of the item is the number of its column, so the items of
        // the ticked classes name the columns to hide directly.
        sql = QStringLiteral("select distinct trim(F.BH0000) from BM_FPXM00 F where not (%1)").arg(others);
      } else {
        // Bound in this branch alone, as the invoice statement has no :id.
        binds.emplace_back(QStringLiteral(":id"), batch);
        const QString match = self->itemKind() == QLatin1String("1") ? QStringLiteral("E.YJHSBH") : QStringLiteral("E.EJHSBH");
        // For accounting items the batch's own table says which item a column stands for. A column
        // is taken out only if no charge item under it belongs to a class that stays, so one
        // mixing XY with other classes remains visible. An accounting number without any charge
        // items also meets the not exists and is hidden. Rows marked '*' are passed over.
        sql = QStringLiteral("select B.BH0000 from BM_GHKSTJ_KSDY00 B where B.ID0000 = :id and trim(B.GHKSMC) <> '*'"
                             " and not exists (select 1 from VW_BM_EJHSXM E join BM_YYSFXM I on I.HSXMID = E.HSXMID"
                             " join BM_FPXM00 F on F.FPXMID = I.ZYFPID where %1 = trim(B.GHKSMC) and %2)")
                  .arg(match, others);
      }
      // Numbers are padded to two digits, so "3" becomes "03" and equals the digits captured from
      // SFXM03.
      QSqlQuery q = db.select(sql, binds);
      while (q.next()) removed.insert(q.value(0).toString().trimmed().rightJustified(2, QLatin1Char('0')));
    }
    for (GridColumnSpec& c : columns) {
      const auto m = item.match(c.field);
      if (!m.hasMatch()) continue;
      c.caption = self->itemKind() == QLatin1String("0") ? self->InvoiceItemCaption(c.field)
                                                        : self->AccountingItemCaption(c.field, self->itemKind(), batch);
      c.visible = !c.caption.isEmpty() && !removed.contains(m.captured(1));
      c.width = rf::CharacterPixels(9);
    }
  };
  s.specialTitle = [self](const TfrmStatisticsWindow&) {
    return Session().HospitalShortName.trimmed() +
           (self->detail() ? QStringLiteral("科室分科核算明细汇总统计报表") : QStringLiteral("科室分科核算汇总统计报表"));
  };
  s.specialTitleWhole = true;
  s.periodLine = [](const TfrmStatisticsWindow& w) {
    return QStringLiteral("统计日期") + w.edFromDate->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 至") +
           w.edToDate->date().toString(QStringLiteral("yyyy-MM-dd"));
  };
  return s;
}

// The lookups by name in the body rely on the base constructor having added the controls already.
TFrmZYSF_KSFYHSTJ::TFrmZYSF_KSFYHSTJ(Database& db, QWidget* parent) : TfrmStatisticsWindow(db, accountingSpec(this), parent) {
  setObjectName(QStringLiteral("FrmZYSF_KSFYHSTJ"));
  setWindowTitle(QStringLiteral("科室费用分科核算统计"));
  BtnQuery->setText(QStringLiteral("统计"));
  setWindowState(windowState() | Qt::WindowMaximized);
  rf::ColourRows(*this, DepartmentAccountingColours);
  // The boxes are unticked when made; this brings them in line with the kind checked by default.
  PresetDeductions();
  // Another variant, group, side or kind of item closes the result; a kind
  // presets the boxes.
  for (const char* name : {"RBXSHZ", "RBXSMX", "CKTotal", "ckZY", "ckCY", "RBKDKS00", "RBZXKS00", "ckFPXM", "ckYJHSXM", "ckEJHSXM"})
    connect(Control<QRadioButton>(*this, name), &QRadioButton::clicked, this, [this] { CloseResult(); });
  // Each click on a kind overwrites ticks set by hand, even a click on the kind already chosen.
  for (const char* name : {"ckFPXM", "ckYJHSXM", "ckEJHSXM"})
    connect(Control<QRadioButton>(*this, name), &QRadioButton::clicked, this, [this] { PresetDeductions(); });
  // The handlers below answer to clicks only, so the starting text is written here to fit 显示汇总,
  // the default.
  lblResult->setText(QStringLiteral("汇总显示"));
  for (const char* name : {"RBXSHZ", "RBXSMX"})
    connect(Control<QRadioButton>(*this, name), &QRadioButton::clicked, this,
            [this] { lblResult->setText(detail() ? QStringLiteral("明细显示") : QStringLiteral("汇总显示")); });
}

TFrmZYSF_KSFYHSTJ::~TFrmZYSF_KSFYHSTJ() = default;

bool TFrmZYSF_KSFYHSTJ::detail() const { return Control<QRadioButton>(*this, "RBXSMX")->isChecked(); }

// Anything but the two accounting levels counts as "0". The string also goes to the procedure as
// as_TJHSFS, so the codes cannot be renumbered here alone.
QString TFrmZYSF_KSFYHSTJ::itemKind() const {
  if (Control<QRadioButton>(*this, "ckYJHSXM")->isChecked()) return QStringLiteral("1");
  if (Control<QRadioButton>(*this, "ckEJHSXM")->isChecked()) return QStringLiteral("2");
  return QStringLiteral("0");
}

// The code is both the input as_SFCY00 and, as "2", the switch to the other procedure in
// prepareRun.
QString TFrmZYSF_KSFYHSTJ::patients() const {
  if (Control<QRadioButton>(*this, "ckZY")->isChecked()) return QStringLiteral("1");
  if (Control<QRadioButton>(*this, "ckCY")->isChecked()) return QStringLiteral("2");
  return QStringLiteral("0");
}

// The codes are matched against TJLB00 in adjustColumns and against the column table in Select().
// A class added here needs an entry there too, or its column would vanish while the total kept its
// amount.
QStringList TFrmZYSF_KSFYHSTJ::deducted() const {
  QStringList out;
  for (const auto& [name, cls] : {std::pair{"CBXYF00", "XY"}, std::pair{"CBCYF00", "ZCY"}, std::pair{"CBCYF01", "CY"}})
    if (Control<QCheckBox>(*this, name)->isChecked()) out << QLatin1String(cls);
  return out;
}

// Invoice items ("0") tick 西药费 and 草药费, the first level ("1") ticks none, the second ("2") ticks
// all three.
void TFrmZYSF_KSFYHSTJ::PresetDeductions() {
  const QString kind = itemKind();
  Control<QCheckBox>(*this, "CBXYF00")->setChecked(kind != QLatin1String("1"));
  Control<QCheckBox>(*this, "CBCYF00")->setChecked(kind == QLatin1String("2"));
  Control<QCheckBox>(*this, "CBCYF01")->setChecked(kind != QLatin1String("1"));
}

QString TFrmZYSF_KSFYHSTJ::Select() const {
  // The classes taken out of the total, whatever the kind of item.
  QString total = QStringLiteral("coalesce(A.XMHJ00, 0)");
  // With XY and CY ticked the total reads "coalesce(A.XMHJ00, 0) - coalesce(A.SFXM103, 0) -
  // coalesce(A.SFXM105, 0)". Without the coalesce a single null amount would make the whole total
  // null. The item columns themselves are selected unreduced.
  const QStringList classes = deducted();
  for (const auto& [cls, column] : {std::pair{"XY", "SFXM103"}, std::pair{"ZCY", "SFXM104"}, std::pair{"CY", "SFXM105"}})
    if (classes.contains(QLatin1String(cls))) total += QStringLiteral(" - coalesce(A.%1, 0)").arg(QLatin1String(column));
  QString items;
  for (int n = 1; n <= kItems; ++n) items += QStringLiteral(", A.SFXM") + income::ColumnDigits(n);
  // The summary passes a null subtotal, which drops the 9999 branch. The second name is a blank
  // for 999999, because the first column already says 汇总 on that row.
  QString sql = QStringLiteral("select ") + departmentName(QStringLiteral("SFXM101"), detail() ? QStringLiteral("小计") : QString(),
                                                           QStringLiteral("合计"), QStringLiteral("汇总")) +
                QStringLiteral(" KDKSMC, ") +
                departmentName(QStringLiteral("SFXM99"), detail() ? QStringLiteral("小计") : QString(), QStringLiteral("合计"),
                               QStringLiteral(" ")) +
                QStringLiteral(" KDYSKS, ");
  // In the detail BMBH00 is a doctor's number, or 9999 for the subtotal. The two higher keys stay
  // blank, as the department columns carry their labels.
  if (detail())
    sql += QStringLiteral("case when A.BMBH00 = 9999 then '小计' when A.BMBH00 in (99999, 999999) then ' '"
                          " else (select Y.ZWXM00 from BM_YGBM00 Y where Y.YGBH00 = A.BMBH00) end XM0000, ");
  sql += total + QStringLiteral(" XMHJ00") + items + QStringLiteral(" from BM_YYSFTJ A where A.ID0000 = :lvID0000");
  // Sorting by the key columns brings rows keyed 99999 and 999999 after those with smaller keys,
  // which places the totals behind what they add up.
  return sql + (detail() ? QStringLiteral(" order by A.SFXM101, A.SFXM99, A.SFXM102") : QStringLiteral(" order by A.SFXM101, A.SFXM102"));
}

QString TFrmZYSF_KSFYHSTJ::InvoiceItemCaption(const QString& field) const { return statistics::InvoiceItemCaption(db(), field); }

// Only "2" asks for the second level; any other level is treated as the first. The batch is needed
// because the item behind a column can differ from run to run.
QString TFrmZYSF_KSFYHSTJ::AccountingItemCaption(const QString& field, const QString& level, qint64 batch) const {
  return statistics::AccountingItemCaption(db(), field, level == QLatin1String("2"), batch);
}

// The button is set before the run, since the select and the inputs read detail(); the other way
// round the previous variant would run.
void TFrmZYSF_KSFYHSTJ::RunSummary() {
  Control<QRadioButton>(*this, "RBXSHZ")->setChecked(true);
  BtnQueryClick();
}

void TFrmZYSF_KSFYHSTJ::RunDetail() {
  Control<QRadioButton>(*this, "RBXSMX")->setChecked(true);
  BtnQueryClick();
}

}  // namespace his::statistics
