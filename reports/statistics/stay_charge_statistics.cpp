/*
 * Counts the charges of inpatient stays by item column for a period, a ward and a category of
 * patient, and opens the single charges behind a chosen amount. PrepareRun turns the controls into
 * run_, the ward's id, the bed and the titles, and picks the procedure and the select that go with
 * them. The procedure fills a batch in BM_YYSFTJ, which the select joins to the stays; the column
 * captions, row colours and count footer are then laid over the rows. The detail window is opened
 * from run_ rather than from the controls, so its conditions follow the run and not later clicks.
 * The controls are found by object name, so a name given while building them has to match its
 * lookup.
 */
#include "reports/statistics/stay_charge_statistics.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTimeEdit>

#include "charges/charge_detail_form.h"
#include "core/base/text_helpers.h"
#include "core/messages/messages.h"
#include "core/session/db_lookups.h"
#include "core/session/session_state.h"
#include "core/widgets/grid_filter.h"
#include "reports/statistics/stay_days.h"

namespace his::statistics {

using report_framework::Control;
using report_framework::TfrmReportWindow;

namespace {

const QString kAllWards = QStringLiteral("所有病区");
const QString kAllCategories = QStringLiteral("所有");
// The item columns run from SFXM01 to SFXM80. SFXM98 and SFXM99 of the batch lie outside this
// range because they hold no amounts: the select reads them as the days and the ward number.
constexpr int kItems = 80;

// The frame hands its handlers a const TfrmReportWindow. The unchecked cast holds because these
// handlers are installed by this window's own declaration; given to another window they would read
// foreign memory.
TfrmZYSF_ZYBRFY_TJ0000& self(const TfrmReportWindow& w) {
  return static_cast<TfrmZYSF_ZYBRFY_TJ0000&>(const_cast<TfrmReportWindow&>(w));
}

QRadioButton* radio(QWidget* parent, const char* name, const QString& caption) {
  auto* r = new QRadioButton(caption, parent);
  r->setObjectName(QString::fromLatin1(name));
  return r;
}

// Builds the condition rows into a grid six columns wide and names each input that is looked up
// later. The constructor fetches them by these names straight after the base class is built, so a
// renamed control must be renamed there too.
void addControls(TfrmReportWindow& w, QBoxLayout* box) {
  QWidget* g = w.GroupBox1;
  auto* grid = new QGridLayout;
  box->addLayout(grid);
  // The time basis and the ward basis.
  auto* times = new QButtonGroup(g);
  auto* timeRow = new QHBoxLayout;
  for (auto [name, caption] : {std::pair{"rbJZSJ", "按记账时间(&J)"}, {"rbZYSJ", "按在院时间(&K)"}, {"rbCYSJ", "按出院时间(&C)"}}) {
    QRadioButton* r = radio(g, name, QString::fromUtf8(caption));
    times->addButton(r);
    timeRow->addWidget(r);
  }
  grid->addLayout(timeRow, 0, 0, 1, 4);
  // The time, ward and item-kind radios share the parent g, and Qt lets just one auto-exclusive
  // button per parent be checked. Separate button groups keep a choice of ward from clearing the
  // choice of time. The state and days radios need no group, since each set has its own group box
  // as parent.
  auto* wards = new QButtonGroup(g);
  auto* wardRow = new QHBoxLayout;
  for (auto [name, caption] : {std::pair{"rbKDBQ00", "按开单病区(&K)"}, {"rbDQBQ00", "按所在病区(&S)"}}) {
    QRadioButton* r = radio(g, name, QString::fromUtf8(caption));
    wards->addButton(r);
    wardRow->addWidget(r);
  }
  Control<QRadioButton>(w, "rbDQBQ00")->setChecked(true);
  grid->addLayout(wardRow, 0, 4, 1, 2);
  const auto labelled = [&](int row, int column, QLabel* label, QWidget* input) {
    label->setBuddy(input);
    grid->addWidget(label, row, column);
    grid->addWidget(input, row, column + 1);
  };
  auto* ward = new QComboBox(g);
  ward->setObjectName(QStringLiteral("edBQMC00"));
  ward->setEditable(true);
  ward->setMaxVisibleItems(15);
  auto* wardLabel = new QLabel(QStringLiteral("所在病区"), g);
  wardLabel->setObjectName(QStringLiteral("Label5"));
  labelled(1, 0, wardLabel, ward);
  auto* bed = new QLineEdit(g);
  bed->setObjectName(QStringLiteral("EdtCH"));
  labelled(1, 2, new QLabel(QStringLiteral("床号"), g), bed);
  auto* number = new QLineEdit(g);
  number->setObjectName(QStringLiteral("edZYH000"));
  labelled(1, 4, new QLabel(QStringLiteral("住院号"), g), number);
  auto* category = new QComboBox(g);
  category->setObjectName(QStringLiteral("edFBMC00"));
  category->setEditable(true);
  labelled(2, 0, new QLabel(QStringLiteral("费别"), g), category);
  // The patient state and the days basis.
  auto* state = new QGroupBox(QStringLiteral("病人状态"), g);
  state->setObjectName(QStringLiteral("GroupBoxState"));
  auto* stateRow = new QHBoxLayout(state);
  for (auto [name, caption] : {std::pair{"CKTotal", "全部病人"}, {"ckZY", "在院病人"}, {"ckCY", "出院病人"}})
    stateRow->addWidget(radio(state, name, QString::fromUtf8(caption)));
  grid->addWidget(state, 2, 2, 1, 2);
  auto* days = new QGroupBox(QStringLiteral("住院天数"), g);
  days->setObjectName(QStringLiteral("GroupBoxDays"));
  auto* dayRow = new QHBoxLayout(days);
  for (auto [name, caption] : {std::pair{"RBRYRQ", "按入院日期"}, {"RBTJRQ", "按统计日期"}})
    dayRow->addWidget(radio(days, name, QString::fromUtf8(caption)));
  Control<QRadioButton>(w, "RBRYRQ")->setChecked(true);
  grid->addWidget(days, 2, 4, 1, 2);
  auto* kinds = new QButtonGroup(g);
  auto* kindRow = new QHBoxLayout;
  for (auto [name, caption] : {std::pair{"ckFPXM", "按票据项目显示(&M)"}, {"ckHSXM", "按核算项目显示(&N)"}}) {
    QRadioButton* r = radio(g, name, QString::fromUtf8(caption));
    kinds->addButton(r);
    kindRow->addWidget(r);
  }
  Control<QRadioButton>(w, "ckHSXM")->setChecked(true);
  auto* surgery = new QCheckBox(QStringLiteral("手术病人"), g);
  surgery->setObjectName(QStringLiteral("CKSS"));
  kindRow->addWidget(surgery);
  grid->addLayout(kindRow, 3, 0, 1, 6);
}

// Needs the constructor to have finished, since TimeBasisChanged works through the member pointers
// set there. The lists are emptied first, so filling them again does not double the entries.
void fillControls(TfrmReportWindow& w) {
  Database& db = w.db();
  auto* ward = Control<QComboBox>(w, "edBQMC00");
  {
    // Every ward, stopped ones too: a period may reach back to them.
    const QSignalBlocker quiet(ward);
    ward->clear();
    ward->addItem(kAllWards);
    QSqlQuery q = db.select(QStringLiteral("select BMMC00 from VW_ZY_BQMC00 where BMXZ00 = '9' order by BH0000"));
    while (q.next()) ward->addItem(q.value(0).toString().trimmed());
    q.finish();
    ward->setCurrentIndex(0);
    ward->setEditText(kAllWards);
  }
  auto* category = Control<QComboBox>(w, "edFBMC00");
  {
    const QSignalBlocker quiet(category);
    category->clear();
    category->addItem(kAllCategories);
    QSqlQuery q = db.select(QStringLiteral("select YBMC00 from IC_YBBRLB order by YBLB00"));
    while (q.next()) category->addItem(q.value(0).toString().trimmed());
    q.finish();
    // The category starts blank, not on the first entry. A blank one is sent to the procedure as
    // 所有 but leaves the titles without a category, whereas choosing 所有 puts that word into them.
    category->setCurrentIndex(-1);
    category->setEditText(QString());
  }
  db.rollback();
  // The show selects charge time, which sets the rest.
  Control<QRadioButton>(w, "rbJZSJ")->setChecked(true);
  // Called directly because a radio that is already checked sends no toggled signal, and the
  // dependent controls would then keep their earlier state. Running it twice gives the same
  // result.
  self(w).TimeBasisChanged();
}

// Days and times are fixed-width text, so comparing them as text follows time order, also when
// joined: within one month, day 05 with 23:00:00 sorts before day 06 with 01:00:00. Another format
// here would break the comparisons in the select and in the detail's conditions.
QString day(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }
QString time(const QTime& t) { return t.toString(QStringLiteral("HH:mm:ss")); }

// The select over the run's batch: the stay of each row with its names, the
// operation in the surgery mode.
QString batchSelect(bool surgery, bool byAccountingItem, bool withBed, bool presentOccupant) {
  // The numbers are padded to two digits, and the drug ratio is slipped in behind the third item:
  // SFXM03, YPBL00, SFXM04 and so on up to SFXM80.
  QStringList items;
  for (int n = 1; n <= kItems; ++n) {
    items << QStringLiteral("A.SFXM%1").arg(n, 2, 10, QLatin1Char('0'));
    if (n == 3) items << QStringLiteral("A.BZSM01 YPBL00");
  }
  // The batch's total row matches no stay, so the left join leaves its number null and this label
  // takes its place. RowColoursOf compares the label exactly, leading and inner blanks included,
  // so both must change together.
  const QString stay = QStringLiteral("coalesce(B.ZYH000, ' 总 计') ZYH000");
  // The min keeps the subquery to one value when several rows share the code pair; without it a
  // second match would make the whole select fail. The voucher below relies on the same device and
  // also turns '0' into null.
  const QString category =
      QStringLiteral("(select min(aa.YBMC00) from IC_YBBRLB aa where aa.FBBH00 = B.FBBH00 and aa.YBLB00 = B.YBLB00) YBMC00");
  const QString voucher = QStringLiteral(
      "(select min(case when trim(f.BRGFZH) = '0' then null else trim(f.BRGFZH) end) from BM_BRXXB0 f where f.BRID00 = B.BRID00) BRGFZH");
  // Cuts the stay to the period: admitted on day 03 with a period from day 05 gives 05, admitted
  // on day 07 gives 07. The case keeps the total row blank, since databases differ on what
  // greatest and least return when one value is null.
  const QString first = QStringLiteral("case when B.ZYID00 is null then null else greatest(B.RYRQ00, :AS_SSKSRQ) end TJKSRQ");
  const QString last = QStringLiteral("case when B.ZYID00 is null then null else least(") +
                       OpenDaySql(QStringLiteral("B.CYRQ00"), QStringLiteral(":AS_TODAY")) +
                       QStringLiteral(", :AS_SSJSRQ) end TJJSRQ");
  QStringList fields;
  // The order of the fields is the order of the grid's columns. The surgery list adds the
  // operation's columns and leaves out the days; in the plain list the days stand after the two
  // period dates for accounting items and before them for invoice items.
  if (!surgery) {
    fields << QStringLiteral("B.CYRQ00") << QStringLiteral("A.BMBH00") << stay << QStringLiteral("B.YBZYH0")
           << QStringLiteral("B.XM0000") << QStringLiteral("B.XB0000") << category << voucher << QStringLiteral("B.RYCWH0")
           << QStringLiteral("C.BMMC00") << QStringLiteral("D.BMMC00 SZKSMC") << QStringLiteral("E.BMMC00 RZKSMC")
           << QStringLiteral("B.SXYSXM");
    const QString days = QStringLiteral("A.SFXM98 ZYTS00");
    if (byAccountingItem)
      fields << first << last << days;
    else
      fields << days << first << last;
  } else {
    fields << QStringLiteral("A.BMBH00") << QStringLiteral("B.YBZYH0") << stay << QStringLiteral("B.RYCWH0")
           << QStringLiteral("B.CYRQ00") << QStringLiteral("C.BMMC00") << QStringLiteral("B.XM0000") << QStringLiteral("B.XB0000")
           << category << voucher << QStringLiteral("F.SSMC00") << QStringLiteral("F.SSDJMC") << QStringLiteral("F.SSYSXM")
           << QStringLiteral("B.SXYSXM") << QStringLiteral("F.SSQSRQ") << QStringLiteral("F.SSQSSJ")
           << QStringLiteral("F.SSJSSJ") << first << last;
  }
  fields << QStringLiteral("A.XMHJ00") << items;
  // These are left joins so that the total row, and a stay whose ward or department is not found,
  // still appear. C is the ward the procedure put into the batch row, D and E are the departments
  // recorded on the stay.
  QString sql = QStringLiteral("select ") + fields.join(QStringLiteral(", ")) +
                QStringLiteral(" from BM_YYSFTJ A left join ZY_BRXXB0 B on B.ZYID00 = A.BMBH00"
                               " left join BM_BMBM00 C on C.BMBH00 = A.SFXM99"
                               " left join BM_BMBM00 D on D.BMBH00 = B.DQKS00"
                               " left join BM_BMBM00 E on E.BMBH00 = B.RZKS00");
  // An inner join, unlike those above: stays without a matching operation in the period drop out,
  // and so does the total row, which has no stay to match. A stay with two matching operations
  // gives two rows.
  if (surgery)
    sql += QStringLiteral(" join VW_SS_YW0000 F on F.ZYGHID = B.ZYID00 and F.SSQSRQ >= :AS_SSKSRQ and F.SSQSRQ <= :AS_SSJSRQ"
                          " and (F.SSFYBZ = '2' or F.MZFYBZ = '2')");
  sql += QStringLiteral(" where A.ID0000 = :lvID0000");
  // Patients now in hospital are found by who occupies the bed in BM_CWK000, other states and the
  // surgery list by the bed number on the stay. The :lvBed placeholder is written under the same
  // test that makes selectBinds supply it, a bed text that is not empty.
  if (withBed)
    sql += presentOccupant && !surgery ? QStringLiteral(" and B.ZYID00 in (select ZYID00 from BM_CWK000 where CH0000 = :lvBed)")
                                       : QStringLiteral(" and B.RYCWH0 = :lvBed");
  // The total row first; a blank-led text sorts apart on some collations.
  return sql + QStringLiteral(" order by case when B.ZYID00 is null then 0 else 1 end, ZYH000");
}

// The in-hospital basis counts at one moment, so its line ends after the start; the others go on
// to the end. The label in front is the one TimeBasisChanged set, and the days and times come from
// the pickers as they stand when the line is asked for.
QString periodLine(const TfrmStatisticsWindow& w) {
  QString text = w.lblPeriod->text() + QStringLiteral(":") + w.edFromDate->date().toString(QStringLiteral("yyyy-MM-dd")) +
                 QLatin1Char(' ') + time(w.edFromTime->time());
  if (self(w).rbZYSJ->isChecked()) return text;
  return text + QStringLiteral(" 至 ") + w.edToDate->date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
         time(w.edToTime->time());
}

// The list passes byKind and names accounting items after such a run; the special print keeps the
// general wording. With the category 自费 and the in-hospital state, an accounting run gives the
// hospital's short name, then 住院(在院自费)病人核算项目统计表.
QString title(const TfrmStatisticsWindow& w, bool byKind) {
  const auto& s = self(w);
  const bool accounting = byKind && s.LastRun().byAccountingItem;
  return Session().HospitalShortName.trimmed() + QStringLiteral("住院") + s.CategoryTitle.trimmed() +
         (accounting ? QStringLiteral("病人核算项目统计表") : QStringLiteral("病人费用统计表"));
}

}  // namespace

// Evaluated as an argument of the base constructor, before the window's own members exist. The
// handlers may therefore capture self for later, but nothing here may read or write through it
// while the declaration is being put together.
StatisticsSpec TfrmZYSF_ZYBRFY_TJ0000::Declaration(TfrmZYSF_ZYBRFY_TJ0000* self) {
  StatisticsSpec s = StatisticsOf(QStringLiteral("住院病人费用统计"));
  s.period = PeriodDefault::D2;
  s.close = CloseVariant::C2;
  s.enterNavigation = true;
  s.report.periodLabel = QStringLiteral("记账时间");
  s.report.run = report_framework::RunKind::R1;
  s.report.procedure = QStringLiteral("SP_ZY_ZYHSXM_SRTJ00");
  s.report.showCaption = QStringLiteral("选项(&T)");
  s.report.addControls = addControls;
  s.report.fillControls = fillControls;
  s.report.beforeRun = [self](TfrmReportWindow&) { return self->PrepareRun(); };
  // Blank conditions are sent as neutral values: "0" for the stay number and 所有 for the category.
  // The state goes as "1" in hospital, "2" discharged and "0" for both.
  s.report.inputs = [self](const TfrmReportWindow&) {
    const QString number = self->edZYH000->text().trimmed().isEmpty() ? QStringLiteral("0") : self->edZYH000->text();
    const QString category = self->edFBMC00->currentText().trimmed();
    const QString state = self->ckZY->isChecked() ? QStringLiteral("1") : self->ckCY->isChecked() ? QStringLiteral("2") : QStringLiteral("0");
    std::vector<report_framework::ProcInput> in{{QStringLiteral("as_KSMC00"), self->edBQMC00->currentText()},
                                                {QStringLiteral("as_ZYH000"), number}};
    const report_framework::ProcInput sfyb{QStringLiteral("as_SFYB00"), category.isEmpty() ? kAllCategories : category};
    const report_framework::ProcInput sfcy{QStringLiteral("as_SFCY00"), state};
    // The two procedures take the state and the category in opposite order. The choice follows
    // run_, so PrepareRun must have set it, together with the procedure's name, before the inputs
    // are gathered.
    if (self->run_.byAccountingItem) {
      in.push_back(sfcy);
      in.push_back(sfyb);
    } else {
      in.push_back(sfyb);
      in.push_back(sfcy);
    }
    in.push_back({QStringLiteral("as_SFKDBQ"), self->run_.byOrderingWard ? QStringLiteral("Y") : QStringLiteral("N")});
    in.push_back({QStringLiteral("as_SFJZSJ"), self->run_.timeBasis});
    // The days box is hidden for two of the time bases, but its radio is still read here.
    // TimeBasisChanged puts it back on the admission date at each change of basis, so a hidden box
    // sends "0".
    in.push_back({QStringLiteral("as_TSTJFS"), self->RBRYRQ->isChecked() ? QStringLiteral("0") : QStringLiteral("1")});
    return in;
  };
  s.report.selectBinds = [self](const TfrmReportWindow&) {
    Binds b{{QStringLiteral(":AS_SSKSRQ"), self->run_.fromDay},
            {QStringLiteral(":AS_SSJSRQ"), self->run_.toDay},
            {QStringLiteral(":AS_TODAY"), QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))}};
    if (!self->bed_.isEmpty()) b.push_back({QStringLiteral(":lvBed"), self->bed_});
    return b;
  };
  s.report.captions.named = {{QStringLiteral("ZYH000"), QStringLiteral("住院号"), 10},
                             {QStringLiteral("BMMC00"), QStringLiteral("病区"), 10},
                             {QStringLiteral("XM0000"), QStringLiteral("姓名"), 10},
                             {QStringLiteral("BRGFZH"), QStringLiteral("凭证号"), 10},
                             {QStringLiteral("ZYTS00"), QStringLiteral("天数"), 4},
                             {QStringLiteral("RZKSMC"), QStringLiteral("入院科室"), 10},
                             {QStringLiteral("SZKSMC"), QStringLiteral("所在科室"), 10},
                             {QStringLiteral("SXYSXM"), QStringLiteral("主管医生"), 10},
                             {QStringLiteral("XB0000"), QStringLiteral("性别"), 5},
                             {QStringLiteral("YBMC00"), QStringLiteral("医保中心类别"), 15},
                             {QStringLiteral("SSMC00"), QStringLiteral("手术名称"), 20},
                             {QStringLiteral("SSDJMC"), QStringLiteral("手术等级"), 8},
                             {QStringLiteral("SSYSXM"), QStringLiteral("手术医师"), 10},
                             {QStringLiteral("SSQSRQ"), QStringLiteral("开始日期"), 10},
                             {QStringLiteral("SSQSSJ"), QStringLiteral("开始时间"), 10},
                             {QStringLiteral("SSJSSJ"), QStringLiteral("结束时间"), 10},
                             {QStringLiteral("TJKSRQ"), QStringLiteral("统计起始日期"), 10},
                             {QStringLiteral("TJJSRQ"), QStringLiteral("统计结束日期"), 10},
                             {QStringLiteral("RYCWH0"), QStringLiteral("床号"), 0},
                             {QStringLiteral("XMHJ00"), QStringLiteral("合计"), 0},
                             {QStringLiteral("YPBL00"), QStringLiteral("药品比率%"), 0}};
  // Hidden but still selected, because other steps read them: CYRQ00 decides the red text, YBZYH0
  // the aqua background, and BMBH00 carries the stay id to the detail window. Removing them from
  // the select would break those without an error here.
  s.report.captions.hidden << QStringLiteral("CYRQ00") << QStringLiteral("BMBH00") << QStringLiteral("YBZYH0");
  s.report.captions.unformatted << QStringLiteral("ZYTS00");
  report_framework::TypeItemColumnsAsMoney(s.report.captions, kItems);
  s.report.captions.types.insert(QStringLiteral("XMHJ00"), GridValueType::Money);
  s.report.captions.types.insert(QStringLiteral("ZYTS00"), GridValueType::Integer);
  s.report.adjustColumns = [self](const TfrmReportWindow&, Database& db, qint64, std::vector<GridColumnSpec>& columns) {
    // The item captions of the run's kind, read once; a blank one hides its column.
    QHash<QString, QString> names;
    QSqlQuery q = db.select(self->run_.byAccountingItem ? QStringLiteral("select XLH000, XMMC00 from BM_PARAMS order by XLH000")
                                                        : QStringLiteral("select BH0000, XMMC00 from BM_FPXM00 where coalesce(SYBZ00, '0') <> '1' order by BH0000"));
    while (q.next()) {
      const QString key = q.value(0).toString().trimmed();
      // The first name read for a code stays when the code appears twice.
      if (!names.contains(key)) names.insert(key, q.value(1).toString().trimmed());
    }
    q.finish();
    // Accounting column 80 is the fixed remainder 其它; insert replaces whatever name the table may
    // have given that code. GetHSXMCaption follows the same rule.
    if (self->run_.byAccountingItem) names.insert(QStringLiteral("80"), QStringLiteral("其它"));
    for (GridColumnSpec& c : columns) {
      const QString upper = c.field.toUpper();
      if (upper == QLatin1String("CYRQ00") || upper == QLatin1String("BMBH00") || upper == QLatin1String("YBZYH0")) c.visible = false;
      if ((upper == QLatin1String("TJKSRQ") || upper == QLatin1String("TJJSRQ")) && self->run_.timeBasis == QLatin1String("N"))
        c.visible = false;
      // The column's digits are looked up as text, so SFXM12 takes the name stored under "12". A
      // code without a name yields an empty caption, and the column is hidden rather than shown
      // untitled.
      if (const auto digits = report_framework::ItemColumnDigits(c.field)) {
        c.caption = names.value(*digits);
        c.visible = !c.caption.isEmpty();
        c.width = report_framework::CharacterPixels(12);
      }
    }
  };
  s.report.afterRun = [self](TfrmReportWindow&) { self->SetCountFooter(); };
  s.report.doubleClick = [self](TfrmReportWindow&) { self->ShowItemDetail(); };
  s.listTitle = [](const TfrmStatisticsWindow& w) { return title(w, true); };
  s.specialTitle = [](const TfrmStatisticsWindow& w) { return title(w, false); };
  // title already begins with the hospital's short name, so the frame must not put a name before
  // it.
  s.specialTitleWhole = true;
  s.periodLine = periodLine;
  s.report.addBelow = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* bar = new QStatusBar(&w);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    for (const char* text : {"提示", " 双击鼠标显示病人该费用的明细信息", "红色:出院病人"})
      bar->addWidget(new QLabel(QString::fromUtf8(text), bar), 1);
    box->addWidget(bar);
  };
  return s;
}

// The base class has created the controls by the time this body runs, which is why they can be
// fetched by name here. Signals are connected after the pointers they use are set.
TfrmZYSF_ZYBRFY_TJ0000::TfrmZYSF_ZYBRFY_TJ0000(Database& db, QWidget* parent)
    : TfrmStatisticsWindow(db, Declaration(this), parent) {
  setObjectName(QStringLiteral("frmZYSF_ZYBRFY_TJ0000"));
  Label1 = lblPeriod;
  Label5 = Control<QLabel>(*this, "Label5");
  rbJZSJ = Control<QRadioButton>(*this, "rbJZSJ");
  rbZYSJ = Control<QRadioButton>(*this, "rbZYSJ");
  rbCYSJ = Control<QRadioButton>(*this, "rbCYSJ");
  rbKDBQ00 = Control<QRadioButton>(*this, "rbKDBQ00");
  rbDQBQ00 = Control<QRadioButton>(*this, "rbDQBQ00");
  edBQMC00 = Control<QComboBox>(*this, "edBQMC00");
  edFBMC00 = Control<QComboBox>(*this, "edFBMC00");
  EdtCH = Control<QLineEdit>(*this, "EdtCH");
  edZYH000 = Control<QLineEdit>(*this, "edZYH000");
  CKTotal = Control<QRadioButton>(*this, "CKTotal");
  ckZY = Control<QRadioButton>(*this, "ckZY");
  ckCY = Control<QRadioButton>(*this, "ckCY");
  RBRYRQ = Control<QRadioButton>(*this, "RBRYRQ");
  RBTJRQ = Control<QRadioButton>(*this, "RBTJRQ");
  ckFPXM = Control<QRadioButton>(*this, "ckFPXM");
  ckHSXM = Control<QRadioButton>(*this, "ckHSXM");
  CKSS = Control<QCheckBox>(*this, "CKSS");
  BtnQuery->setObjectName(QStringLiteral("BtnQuery"));
  // Moving from one radio to another toggles two buttons, one off and one on. Reacting to the one
  // switched on adjusts the form once per change.
  for (QRadioButton* r : {rbJZSJ, rbZYSJ, rbCYSJ})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) TimeBasisChanged();
    });
  const auto wardLabel = [this] { Label5->setText(rbKDBQ00->isChecked() ? QStringLiteral("开单病区") : QStringLiteral("所在病区")); };
  connect(rbKDBQ00, &QRadioButton::toggled, this, wardLabel);
  // Enter walks the period, the ward, bed, number and category; in the
  // category it runs.
  QWidget* order[] = {edFromDate, edFromTime, edToDate, edToTime, edBQMC00, EdtCH, edZYH000, edFBMC00};
  for (size_t i = 0; i + 1 < std::size(order); ++i) QWidget::setTabOrder(order[i], order[i + 1]);
  edFBMC00->installEventFilter(this);
  DBGridEh1->installEventFilter(this);
  report_framework::ColourRows(*this, [this](const GridModel& m, int row) { return RowColoursOf(m, row); });
}

// Red text and the aqua background are independent, so a discharged insured patient shows both.
// Insured means a YBZYH0 that is neither blank nor "0", on a row with a patient name; the surgery
// list has no aqua. The total row returns early and stays plain.
report_framework::RowColours TfrmZYSF_ZYBRFY_TJ0000::RowColoursOf(const GridModel& m, int row) const {
  report_framework::RowColours out;
  const auto text = [&](const char* field) {
    const int c = m.columnOfField(QString::fromLatin1(field));
    // A column missing from the result reads as empty text, so its rule does not apply instead of
    // reading a cell that is not there.
    return c < 0 ? QString() : m.editText(row, c);
  };
  if (text("ZYH000") == QStringLiteral(" 总 计")) return out;
  if (!text("CYRQ00").trimmed().isEmpty()) out.text = kRowRed;
  const QString insured = text("YBZYH0").trimmed();
  if (!run_.surgery && !insured.isEmpty() && insured != QLatin1String("0") && !text("XM0000").trimmed().isEmpty())
    out.background = kRowAqua;
  return out;
}

// Enter runs the statistics from the category box and acts like a double click in the grid.
// Returning true consumes the key, so neither widget handles it a second time.
bool TfrmZYSF_ZYBRFY_TJ0000::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == edFBMC00) {
        BtnQueryClick();
        return true;
      }
      if (watched == DBGridEh1) {
        ShowItemDetail();
        return true;
      }
    }
  }
  return TfrmStatisticsWindow::eventFilter(watched, event);
}

// Fits the form to the time basis. Charge time offers the three patient states, the days basis and
// a full period; the in-hospital basis leaves just all patients and a single moment; discharge
// time leaves just discharged patients and a full period.
void TfrmZYSF_ZYBRFY_TJ0000::TimeBasisChanged() {
  auto* state = Control<QGroupBox>(*this, "GroupBoxState");
  auto* days = Control<QGroupBox>(*this, "GroupBoxDays");
  QLabel* until = Control<QLabel>(*this, "lblUntil");
  const bool atMoment = rbZYSJ->isChecked(), byDischarge = rbCYSJ->isChecked();
  SetPeriodLabel(atMoment ? QStringLiteral("在院时间") : byDischarge ? QStringLiteral("出院时间") : QStringLiteral("记账时间"));
  // The state that gets checked is one that stays visible. PrepareRun and the inputs read these
  // radios whether they are shown or not, so a hidden one left checked would go into the run
  // unseen.
  CKTotal->setVisible(!byDischarge);
  ckZY->setVisible(!atMoment && !byDischarge);
  ckCY->setVisible(!atMoment);
  (atMoment ? CKTotal : byDischarge ? ckCY : ckZY)->setChecked(true);
  state->setVisible(true);
  days->setVisible(!atMoment && !byDischarge);
  RBRYRQ->setChecked(true);
  for (QWidget* x : std::initializer_list<QWidget*>{edToDate, edToTime, until})
    if (x) x->setVisible(!atMoment);
}

// Must follow LoadBedNoPrefix, which PrepareRun calls for the chosen ward. With the prefix A a
// typed 12 becomes A12; an empty field gives an empty text, which means no bed condition.
QString TfrmZYSF_ZYBRFY_TJ0000::BedText() const {
  if (EdtCH->text().trimmed().isEmpty()) return {};
  // The ward's prefix and the typed number; the code column keeps no padding.
  return PadRight((Session().BedNoPrefix + EdtCH->text().trimmed()).trimmed(), 10).trimmed();
}

// Checks the conditions, then freezes them for the run. Both refusals tell the operator why and
// come before run_ is written, so run_ still describes the earlier run after them. The order
// matters: the ward's prefix before the bed, and run_ and the bed before the select.
bool TfrmZYSF_ZYBRFY_TJ0000::PrepareRun() {
  // The end pickers are hidden for this basis and may hold an old value. Copying the start into
  // them makes the period a single moment, so the end day bound to the select equals the start
  // day.
  if (rbZYSJ->isChecked()) {
    edToDate->setDate(edFromDate->date());
    edToTime->setTime(edFromTime->time());
  }
  DbGridEhFilter1->ClearFilter();
  // The accounting items must be set up before they can be counted.
  if (ckHSXM->isChecked()) {
    try {
      // Every database step here, failed or not, ends in a rollback, as it only reads and should
      // leave no transaction open while a message box waits.
      const qint64 items = db().scalar(QStringLiteral("select count(*) Num from BM_PARAMS")).toLongLong();
      db().rollback();
      if (items < 1) {
        ShowCaptionedBox(QStringLiteral("系统提示"), QStringLiteral("请先进行核算项目参数设置,再进行本操作!"), BoxInfo);
        return false;
      }
    } catch (const DbError& e) {
      db().rollback();
      ShowDbError(spec().failureCaption, QStringLiteral("统计失败!"), e.text());
      return false;
    }
  }
  CategoryTitle.clear();
  SelectedWardId = 0;
  // The prefix lives in the session, beyond this window. Without the reset a run over all wards
  // would put the last ward's prefix before the bed number.
  Session().BedNoPrefix.clear();
  if (edBQMC00->currentText().trimmed().isEmpty()) edBQMC00->setEditText(kAllWards);
  const QString ward = edBQMC00->currentText().trimmed();
  try {
    if (ward != kAllWards) {
      LoadBedNoPrefix(ward, QString());
      // When several wards share the name, the one with the lowest BH0000 counts. A typed name
      // that matches no ward gives 0, which ShowItemDetail takes as no ward condition.
      const QVariant id = db().scalar(QStringLiteral("select BMBH00 from VW_ZY_BQMC00 where trim(BMMC00) = :name order by BH0000"),
                                      {{QStringLiteral(":name"), ward}});
      SelectedWardId = id.isValid() && !id.isNull() ? id.toLongLong() : 0;
    }
    db().rollback();
  } catch (const DbError& e) {
    db().rollback();
    ShowDbError(spec().failureCaption, QStringLiteral("统计失败!"), e.text());
    return false;
  }
  // The title part is built from the inside out: the category first, then the state in brackets
  // around it. All patients get no brackets, and a blank category with discharged patients gives
  // (出院).
  if (!edFBMC00->currentText().trimmed().isEmpty()) CategoryTitle = edFBMC00->currentText().trimmed();
  if (ckZY->isChecked()) CategoryTitle = QStringLiteral("(在院") + CategoryTitle + QStringLiteral(")");
  if (ckCY->isChecked()) CategoryTitle = QStringLiteral("(出院") + CategoryTitle + QStringLiteral(")");
  // Y stands for charge time, N for the in-hospital moment and M for discharge time. The same
  // letter goes to the procedure, hides the two period columns under N and chooses the detail's
  // time condition, so a new value needs handling in each place.
  run_.timeBasis = rbZYSJ->isChecked() ? QStringLiteral("N") : rbCYSJ->isChecked() ? QStringLiteral("M") : QStringLiteral("Y");
  run_.byAccountingItem = ckHSXM->isChecked();
  run_.surgery = CKSS->isChecked();
  run_.byOrderingWard = rbKDBQ00->isChecked();
  run_.fromDay = day(edFromDate->date());
  run_.fromTime = time(edFromTime->time());
  run_.toDay = day(edToDate->date());
  run_.toTime = time(edToTime->time());
  bed_ = BedText();
  presentOccupant_ = ckZY->isChecked();
  // The declaration named one procedure, but the choice is made anew for each run. Procedure,
  // failure caption and select are set together so that they describe the same kind of run.
  mutableSpec().procedure = run_.byAccountingItem ? QStringLiteral("SP_ZY_ZYHSXM_SRTJ00") : QStringLiteral("SP_ZY_BQBRFY_TJ0000");
  mutableSpec().failureCaption = run_.byAccountingItem ? QStringLiteral("住院病人核算项目统计失败!") : QStringLiteral("住院病人费用统计失败!");
  mutableSpec().select = batchSelect(run_.surgery, run_.byAccountingItem, !bed_.isEmpty(), presentOccupant_);
  return true;
}

// Finds the name of a single invoice item, leaving out those marked '1' in SYBZ00 as the column
// captions do. An unknown code gives an empty text.
QString TfrmZYSF_ZYBRFY_TJ0000::GetFPXMCaption(Database& db, const QString& digits) const {
  QSqlQuery q = db.select(QStringLiteral("select XMMC00 from BM_FPXM00 where coalesce(SYBZ00, '0') <> '1' and BH0000 = :code"),
                          {{QStringLiteral(":code"), digits}});
  return q.next() ? q.value(0).toString().trimmed() : QString();
}

QString TfrmZYSF_ZYBRFY_TJ0000::GetHSXMCaption(Database& db, const QString& digits) const {
  if (digits == QLatin1String("80")) return QStringLiteral("其它");
  QSqlQuery q = db.select(QStringLiteral("select XMMC00 from BM_PARAMS where XLH000 = :code order by XLH000"),
                          {{QStringLiteral(":code"), digits}});
  return q.next() ? q.value(0).toString().trimmed() : QString();
}

// Works on a copy of the columns and hands it back whole. The count stands under the patient's
// name and its label under the first visible column other than the name. Twelve rows with the
// total row among them show 11, twelve rows of the surgery list show 12.
void TfrmZYSF_ZYBRFY_TJ0000::SetCountFooter() {
  std::vector<GridColumnSpec> columns = Result->columns();
  const int name = Result->columnOfField(QStringLiteral("XM0000"));
  // The total row is not a patient; the surgery list has none.
  const int patients = Result->rowCount() - (run_.surgery ? 0 : 1);
  bool labelled = false;
  for (int c = 0; c < int(columns.size()); ++c) {
    GridColumnSpec& spec = columns[size_t(c)];
    if (c == name) {
      spec.footer = GridFooter::StaticText;
      // An empty result outside the surgery mode would come to -1; the max shows 0 instead.
      spec.footerText = QString::number(std::max(0, patients));
    } else if (!labelled && spec.visible) {
      spec.footer = GridFooter::StaticText;
      spec.footerText = QStringLiteral("合计记录数:");
      labelled = true;
    }
  }
  Result->setColumns(std::move(columns));
}

// Reached by a double click and by Enter in the grid. An item column opens the charges behind the
// amount, while other columns open the filter dialog. A row without a stay number only gets the
// focus back.
void TfrmZYSF_ZYBRFY_TJ0000::ShowItemDetail() {
  const QModelIndex at = DBGridEh1->currentIndex();
  if (!at.isValid()) return;
  const QString field = Result->column(at.column()).field;
  const auto digits = report_framework::ItemColumnDigits(field);
  if (!field.toUpper().startsWith(QLatin1String("SFXM")) || !digits) {
    DbGridEhFilter1->ShowFilterDialog();
    return;
  }
  const QString number = CurrentValue(QStringLiteral("ZYH000"));
  if (number.trimmed().isEmpty()) {
    DBGridEh1->setFocus();
    return;
  }
  auto* detail = new charges::TfrmZYSF_ZYBRFY_TJMX00();
  detail->edZYH000->setText(number);
  detail->edXM0000->setText(CurrentValue(QStringLiteral("XM0000")));
  detail->edCWH000->setText(CurrentValue(QStringLiteral("RYCWH0")));
  // The lines as the run that made the row counted them.
  QStringList conditions;
  QVariantMap binds;
  // The joined day and time set the exact limits: from day 05 at 08:00:00, a charge on day 05 at
  // 07:30:00 passes the day test but fails the joined one. The plain day bounds exclude nothing
  // more, but let the database narrow the rows on the bare column. Basis N has an upper limit
  // alone, and basis M adds no time condition.
  if (run_.timeBasis == QLatin1String("Y")) {
    conditions << QStringLiteral("CZRQ00 >= :dFromDay and CZRQ00 <= :dToDay and CZRQ00 || CZSJ00 >= :dFrom and CZRQ00 || CZSJ00 <= :dTo");
    binds.insert(QStringLiteral(":dFromDay"), run_.fromDay);
    binds.insert(QStringLiteral(":dToDay"), run_.toDay);
    binds.insert(QStringLiteral(":dFrom"), run_.fromDay + run_.fromTime);
    binds.insert(QStringLiteral(":dTo"), run_.toDay + run_.toTime);
  } else if (run_.timeBasis == QLatin1String("N")) {
    conditions << QStringLiteral("CZRQ00 || CZSJ00 <= :dFrom");
    binds.insert(QStringLiteral(":dFrom"), run_.fromDay + run_.fromTime);
  }
  // The ward narrows the charges only when the run counted by ordering ward. By the patient's own
  // ward, charges ordered elsewhere belong to the amount too, so no condition is added.
  if (run_.byOrderingWard && SelectedWardId != 0) {
    conditions << QStringLiteral("KDBQ00 = :dWard");
    binds.insert(QStringLiteral(":dWard"), SelectedWardId);
  }
  detail->SetExtraCondition(conditions.join(QStringLiteral(" and ")), binds, {QStringLiteral("CZRQ00"), QStringLiteral("CZSJ00")});
  // BMBH00 is the hidden column the select joins to ZYID00, so it identifies the stay itself; the
  // number shown in the grid serves for display in the detail window.
  detail->SetStayId(CurrentValue(QStringLiteral("BMBH00")).toLongLong());
  // The same digits mean different items in the two kinds of run, so the kind has to come from
  // run_ and not from the radio, which may have been changed since.
  if (run_.byAccountingItem)
    detail->ShowByHSXM(*digits);
  else
    detail->ShowByFPXM(*digits);
  report_framework::ShowBeside(this, detail);
}

}  // namespace his::statistics
