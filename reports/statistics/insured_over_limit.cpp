/*
 * Finds insured stays whose charges reach a limit, with one limit for ordinary and another for
 * rural insurance. A run passes through CheckConditions, which refuses bad input, then Compose,
 * which turns the inputs into one statement with its binds, and Read, which fetches the rows and
 * adds the age. Read also keeps the statement and binds, so that SortByTitles can fetch the same
 * rows in another order. A change of an input closes the result, so rows do not stay beside
 * conditions they were not read for. A double click opens another registered form for the
 * patient's hospital number.
 */
#include "reports/statistics/insured_over_limit.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <stdexcept>

#include "core/base/text_helpers.h"
#include "core/db/money.h"
#include "core/messages/messages.h"
#include "core/rights/form_registry.h"
#include "core/rights/rights.h"
#include "core/session/session_state.h"
#include "core/widgets/grid_sort.h"
#include "core/widgets/input_controls.h"
#include "reports/income/income_lines.h"
#include "reports/statistics/insured_charge_shares.h"

namespace his::statistics {

namespace rf = report_framework;
using rf::ListedColumn;
using rf::TfrmReportWindow;

namespace {

// The extra first choice of the ward list; it carries the value "0", which Compose takes as no
// ward condition.
const QString kAllWards = QStringLiteral("所有病区");
const QString kOrdinaryLimit = QStringLiteral("ZS_YBBRFYTSJE");
const QString kRuralLimit = QStringLiteral("ZS_NBBRFYTSJE");

// Year, month and day without separators sort as text in date order, which the comparisons in
// Compose rely on; shownDay is for the printed line only.
QString day(const QDateEdit* d) { return d->date().toString(QStringLiteral("yyyyMMdd")); }
QString shownDay(const QDateEdit* d) { return d->date().toString(QStringLiteral("yyyy-MM-dd")); }

// The inputs, found again by their names once the window is built.
void addControls(TfrmReportWindow& w, QBoxLayout* box) {
  QWidget* g = w.GroupBox1;
  auto* row = new QHBoxLayout;
  const auto labelled = [&](const QString& caption, QWidget* input) {
    auto* label = new QLabel(caption, g);
    label->setBuddy(input);
    row->addWidget(label);
    row->addWidget(input);
  };
  const auto check = [&](const QString& caption, const char* name) {
    auto* c = new QCheckBox(caption, g);
    c->setObjectName(QString::fromLatin1(name));
    row->addWidget(c);
    return c;
  };
  // Unlike check, this only creates the field: the caller has to add it to the row, alone or
  // through labelled.
  const auto edit = [&](const char* name) {
    auto* e = new QLineEdit(g);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaximumWidth(90);
    return e;
  };
  auto* ward = new TExpandComboBox(g);
  ward->setObjectName(QStringLiteral("EcbBQMC"));
  // Being editable, this list can hold a name that is no ward, which is why CheckConditions looks
  // the text up.
  ward->setEditable(true);
  labelled(QStringLiteral("病 区 名 称："), ward);
  labelled(QStringLiteral("住院号:"), edit("edtZYH"));
  labelled(QStringLiteral("床位号:"), edit("EdtCWH"));
  check(QStringLiteral("医保大中心"), "chk_DZX");
  auto* centre = new TExpandComboBox(g);
  centre->setObjectName(QStringLiteral("edYBZXMC"));
  centre->setMinimumWidth(140);
  row->addWidget(centre);
  box->insertLayout(0, row);
  auto* second = new QHBoxLayout;
  // The helpers above capture row by reference, so pointing it at the second layout sends
  // everything created from here on to the second line.
  row = second;
  check(QStringLiteral("入院日期"), "chkRYRQ");
  check(QStringLiteral("出院日期"), "chkCYRQ");
  check(QStringLiteral("医保费用总额>="), "chkYBFYZE");
  row->addWidget(edit("EdtYBFYZE"));
  check(QStringLiteral("农保费用总额>="), "chkNBFYZE");
  row->addWidget(edit("EdtNBFYZE"));
  row->addStretch();
  box->insertLayout(1, second);
}

// The amount a limit sends: the text as a number, none when not one.
std::optional<Money> amountOf(const QLineEdit* e) { return Money::parse(e->text().trimmed()); }

// Runs before the base class is constructed: self is captured for later calls and must not be used
// in this function itself.
StatisticsSpec overLimitSpec(TFrmZYSF_YBBRFYCJCX* self) {
  StatisticsSpec s = StatisticsOf(QStringLiteral("医保病人费用超界查询"));
  s.period = PeriodDefault::D1;
  s.change = ConditionChange::K2;
  s.close = CloseVariant::C3;
  s.special = SpecialPrint::S1;
  s.enterNavigation = true;
  s.report.hasPrint = false;
  s.report.hasShow = false;
  s.report.specialCaption = QStringLiteral("特殊打印");
  s.report.periodLabel = QString();
  s.report.addControls = addControls;
  s.report.fillControls = [self](TfrmReportWindow&) {
    self->InitConditions();
    self->EcbBQMC->setFocus();
  };
  s.report.beforeRun = [self](TfrmReportWindow&) { return self->CheckConditions(); };
  // The rows come from this callback and not from a fixed query, because the statement depends on
  // which inputs are filled and the age has to be added afterwards.
  s.report.computeRows = [self](const TfrmReportWindow&, Database& db) {
    QString sql;
    Binds binds;
    self->Compose(sql, binds);
    return self->Read(db, sql, binds);
  };
  s.report.afterRun = [self](TfrmReportWindow&) {
    if (self->Result->rowCount() > 0) return;
    ShowInfoBox(QStringLiteral("查询条件下查无记录,请重新确认！"));
    self->EcbBQMC->setFocus();
  };
  s.report.doubleClick = [self](TfrmReportWindow&) { self->DBGridEh1DblClick(); };
  // These results are computed or need a fixed type; Read passes this map on when it turns the
  // query into rows.
  s.report.captions.types.insert(QStringLiteral("HJJE00"), GridValueType::Money);
  s.report.captions.types.insert(QStringLiteral("ZYTS00"), GridValueType::Integer);
  s.report.captions.types.insert(QStringLiteral("ZYID00"), GridValueType::Integer);
  constexpr Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  // The first three footers read as one phrase, the label, the record count and 条, so these
  // columns belong side by side. BRNL00 is not in the select; Read supplies it.
  s.columns = {
      ListedColumn{"BMMC00", "病区名称", 94, GridFooter::StaticText, "合计记录数:"},
      ListedColumn{"ZYH000", "住院号", 71, GridFooter::Count, "", right},
      ListedColumn{"RYCWH0", "床位号", 58, GridFooter::StaticText, "条"},
      ListedColumn{"BRXM00", "姓名", 65},
      ListedColumn{"BRXB00", "性别", 36},
      ListedColumn{"BRNL00", "年龄", 46},
      ListedColumn{"YBMC00", "医保中心", 150},
      ListedColumn{"HJJE00", "总费用", 64},
      ListedColumn{"ZZYSXM", "主治医生", 67},
      ListedColumn{"RYRQ00", "入院日期", 70},
      ListedColumn{"CYRQ00", "出院日期", 66},
      ListedColumn{"ZYTS00", "住院天数", 59},
  };
  s.moneyColumns = {QStringLiteral("HJJE00")};
  s.moneyFormat = QStringLiteral("0.00");
  s.specialTitle = [](const TfrmStatisticsWindow&) { return QStringLiteral("住院医保病人费用超界统计表"); };
  s.periodLine = [self](const TfrmStatisticsWindow&) { return self->Subtitle(); };
  return s;
}

}  // namespace

TFrmZYSF_YBBRFYCJCX::TFrmZYSF_YBBRFYCJCX(Database& db, QWidget* parent)
    : TfrmStatisticsWindow(db, overLimitSpec(this), parent) {
  setObjectName(QStringLiteral("FrmZYSF_YBBRFYCJCX"));
  // The members are null until these lookups, so InitConditions, CheckConditions and Compose can
  // be called only after them.
  EcbBQMC = rf::Control<TExpandComboBox>(*this, "EcbBQMC");
  edYBZXMC = rf::Control<TExpandComboBox>(*this, "edYBZXMC");
  edtZYH = rf::Control<QLineEdit>(*this, "edtZYH");
  EdtCWH = rf::Control<QLineEdit>(*this, "EdtCWH");
  EdtYBFYZE = rf::Control<QLineEdit>(*this, "EdtYBFYZE");
  EdtNBFYZE = rf::Control<QLineEdit>(*this, "EdtNBFYZE");
  chkRYRQ = rf::Control<QCheckBox>(*this, "chkRYRQ");
  chkCYRQ = rf::Control<QCheckBox>(*this, "chkCYRQ");
  chk_DZX = rf::Control<QCheckBox>(*this, "chk_DZX");
  chkYBFYZE = rf::Control<QCheckBox>(*this, "chkYBFYZE");
  chkNBFYZE = rf::Control<QCheckBox>(*this, "chkNBFYZE");
  BtnQuery->setText(QStringLiteral("统计"));
  BtnQuery->setObjectName(QStringLiteral("btnBtnQuery"));
  BtnTSDY->setObjectName(QStringLiteral("btnBtnTSDY"));
  BtnExit->setText(QStringLiteral("退出"));
  BtnExit->setObjectName(QStringLiteral("btnClose"));
  // No new widgets: both names point at the base window's date edits, which are also renamed
  // below, so a search by their former names no longer finds them.
  QSRQ = edFromDate;
  ZZRQ = edToDate;
  QSRQ->setObjectName(QStringLiteral("QSRQ"));
  ZZRQ->setObjectName(QStringLiteral("ZZRQ"));
  if (auto* until = rf::Control<QLabel>(*this, "lblUntil")) until->setText(QStringLiteral("--"));
  lblPeriod->hide();
  setWindowState(windowState() | Qt::WindowMaximized);
  // Any change of an input closes the result (the period's, K2, the frame's).
  for (QLineEdit* e : {edtZYH, EdtCWH, EdtYBFYZE, EdtNBFYZE}) connect(e, &QLineEdit::textChanged, this, &TFrmZYSF_YBBRFYCJCX::CloseResult);
  // Both signals are needed because the ward can be typed: typing changes the text and may leave
  // the index as it was.
  for (QComboBox* c : {static_cast<QComboBox*>(EcbBQMC), static_cast<QComboBox*>(edYBZXMC)}) {
    connect(c, &QComboBox::currentIndexChanged, this, &TFrmZYSF_YBBRFYCJCX::CloseResult);
    connect(c, &QComboBox::editTextChanged, this, &TFrmZYSF_YBBRFYCJCX::CloseResult);
  }
  for (QCheckBox* c : {chkYBFYZE, chkNBFYZE}) connect(c, &QCheckBox::toggled, this, &TFrmZYSF_YBBRFYCJCX::CloseResult);
  // At most one period box: ticking one unticks the other.
  const auto exclusive = [this](QCheckBox* ticked, QCheckBox* other) {
    connect(ticked, &QCheckBox::toggled, this, [this, other](bool on) {
      // The other box is unticked with its signals held back, since its own handler would only
      // close the result a second time. Compose depends on this rule: both periods use the same
      // two bind names. Both boxes may be unticked.
      if (on && other->isChecked()) {
        const QSignalBlocker quiet(other);
        other->setChecked(false);
      }
      CloseResult();
    });
  };
  exclusive(chkRYRQ, chkCYRQ);
  exclusive(chkCYRQ, chkRYRQ);
  // FillCentreList closes the result itself, so this box needs no further connection for that.
  connect(chk_DZX, &QCheckBox::toggled, this, [this] { FillCentreList(); });
  connect(DBGridEh1, &TDBGridEh::sortMarkingChanged, this, &TFrmZYSF_YBBRFYCJCX::SortByTitles);
}

// Puts the inputs at their defaults: today for both dates, no period ticked, both limits ticked
// with their amounts from XT_XTCS00, and main centres only.
void TFrmZYSF_YBBRFYCJCX::InitConditions() {
  const QSignalBlocker quiet1(EcbBQMC), quiet2(chkRYRQ), quiet3(chkCYRQ);
  edtZYH->clear();
  EdtCWH->clear();
  chkRYRQ->setChecked(false);
  chkCYRQ->setChecked(false);
  QSRQ->setDate(QDate::currentDate());
  ZZRQ->setDate(QDate::currentDate());
  chkYBFYZE->setChecked(true);
  chkNBFYZE->setChecked(true);
  // Used when a parameter is missing or cannot be read.
  QString ordinary = QStringLiteral("0"), rural = QStringLiteral("0");
  try {
    FillWardList(db(), EcbBQMC, kAllWards, QStringLiteral("0"));
    // Every row of the two names, the last read winning.
    QSqlQuery q = db().select(QStringLiteral("select NAME00, VALUE0 from XT_XTCS00 where NAME00 = :a or NAME00 = :b"),
                              {{QStringLiteral(":a"), kOrdinaryLimit}, {QStringLiteral(":b"), kRuralLimit}});
    while (q.next()) {
      // A stored value that is no amount is shown as 0, so the defaults always pass the amount
      // check in CheckConditions.
      const QString value = q.value(1).toString().trimmed();
      const QString shown = Money::parse(value) ? value : QStringLiteral("0");
      (q.value(0).toString().trimmed() == kOrdinaryLimit ? ordinary : rural) = shown;
    }
    q.finish();
    db().rollback();
  } catch (const DbError& e) {
    db().rollback();
    ShowDbError(spec().failureCaption, QStringLiteral("统计失败!"), e.text());
  }
  // Outside the try block, so the fields are filled even after a database error, with whatever was
  // read up to then or 0.
  EdtYBFYZE->setText(ordinary);
  EdtNBFYZE->setText(rural);
  {
    // Ticking would fill the centre list through the signal, but only if the box was not ticked
    // already. Holding the signal back and calling FillCentreList below fills it exactly once in
    // both cases.
    const QSignalBlocker quiet(chk_DZX);
    chk_DZX->setChecked(true);
  }
  FillCentreList();
  CloseResult();
}

void TFrmZYSF_YBBRFYCJCX::FillCentreList() {
  {
    const QSignalBlocker quiet(edYBZXMC);
    edYBZXMC->clear();
    // The blank entry at index 0 means no centre condition. The value list starts with an empty
    // string to match, and each later entry adds one to both, as they are paired by position.
    edYBZXMC->addItem(QString());
    QStringList values{QString()};
    try {
      // The main centres (a category that is its own centre), or every category.
      QSqlQuery q = db().select(chk_DZX->isChecked()
                                    ? QStringLiteral("select YBMC00, YBZXLB from IC_YBBRLB where YBLB00 = YBZXLB and YBLB00 <> '0'"
                                                     " order by YBZXLB")
                                    : QStringLiteral("select YBMC00, YBZXLB from IC_YBBRLB where YBLB00 <> '0'"));
      while (q.next()) {
        edYBZXMC->addItem(q.value(0).toString().trimmed());
        values << q.value(1).toString().trimmed();
      }
      q.finish();
      db().rollback();
    } catch (const DbError& e) {
      db().rollback();
      ShowDbError(spec().failureCaption, QStringLiteral("统计失败!"), e.text());
    }
    // Done after a failed read too, so the entries that did arrive still have their values.
    edYBZXMC->setValues(values);
    edYBZXMC->setCurrentIndex(0);
  }
  // The signals were held back while the list was rebuilt, so the result is closed here once for
  // the whole change.
  CloseResult();
}

// Refuses the first condition that does not hold and puts the focus on its input. Compose relies
// on this check: it takes the amount of a ticked limit without testing it again.
bool TFrmZYSF_YBBRFYCJCX::CheckConditions() {
  if (chkYBFYZE->isChecked() && !amountOf(EdtYBFYZE)) {
    ShowInfoBox(QStringLiteral("医保费用总额一栏非有效金额！"));
    EdtYBFYZE->setFocus();
    return false;
  }
  if (chkNBFYZE->isChecked() && !amountOf(EdtNBFYZE)) {
    ShowInfoBox(QStringLiteral("农保费用总额一栏非有效金额！"));
    EdtNBFYZE->setFocus();
    return false;
  }
  // The dates matter only when one of the period boxes is ticked; the same day twice is allowed.
  if ((chkRYRQ->isChecked() || chkCYRQ->isChecked()) && ZZRQ->date() < QSRQ->date()) {
    ShowInfoBox(QStringLiteral("起日期不能大于止日期!请重新选择日期"));
    QSRQ->setFocus();
    return false;
  }
  // A typed ward name no ward has sends nothing: one of the list is needed.
  const int typed = EcbBQMC->findText(EcbBQMC->currentText());
  if (typed < 0) {
    ShowInfoBox(QStringLiteral("请从病区列表中选择病区名称！"));
    EcbBQMC->setFocus();
    return false;
  }
  // Compose takes the ward from the chosen entry's value, so a name typed without being picked
  // must first become the current entry.
  if (typed != EcbBQMC->currentIndex()) EcbBQMC->setCurrentIndex(typed);
  return true;
}

// Builds an inner select of the stays with their charges, adds one condition for each input that
// is filled, and wraps it so that the limits can test the computed HJJE00. The server's date goes
// in for the count of days, not the workstation's.
void TFrmZYSF_YBBRFYCJCX::Compose(QString& sql, Binds& binds) const {
  // Records the value and returns its placeholder, so that a condition and its bind are written in
  // one place and cannot drift apart.
  const auto bind = [&binds](const char* name, const QVariant& value) {
    binds.push_back({QString::fromLatin1(name), value});
    return QString::fromLatin1(name);
  };
  // The stays asked for with their charges so far (T), then the limits.
  QString inner =
      QStringLiteral(
          "select W.BMMC00, S.ZYH000, S.ZYID00, S.RYCWH0, P.BRXM00, P.BRXB00, P.BRCSRQ, E.YBMC00, E.SFXNH0, %1 HJJE00,"
          " S.ZZYSXM, S.RYRQ00, S.CYRQ00, %2 ZYTS00"
          " from ZY_BRXXB0 S join BM_BRXXB0 P on P.BRID00 = S.BRID00"
          " join IC_YBBRLB E on E.YBLB00 = P.YBLB00 and E.FBBH00 = P.FBBH00"
          " join BM_YBBRLB Y on Y.YBBRLB = P.YBBRLB and Y.YBZXLB = E.YBZXLB"
          " join BM_BMBM00 W on W.BMBH00 = S.DQBQ00"
          " where S.FBBH00 = 3")
          .arg(StayChargedSql(),
               income::StayDaysSql(QStringLiteral("S.RYRQ00"), QStringLiteral("S.CYRQ00"),
                                   bind(":lvToday", db().serverNow().date().toString(QStringLiteral("yyyyMMdd")))));
  const qint64 ward = EcbBQMC->currentValue().toLongLong();
  if (ward != 0) inner += QStringLiteral(" and S.DQBQ00 = ") + bind(":lvWard", ward);
  const QString number = edtZYH->text().trimmed(), bed = EdtCWH->text().trimmed();
  // Hospital number and bed are matched whole; part of a number finds nothing.
  if (!number.isEmpty()) inner += QStringLiteral(" and S.ZYH000 = ") + bind(":lvZYH000", number);
  if (!bed.isEmpty()) inner += QStringLiteral(" and S.RYCWH0 = ") + bind(":lvRYCWH0", bed);
  // Both days of the period count, as in every other window.
  const auto period = [&](const char* column) {
    inner += QStringLiteral(" and S.%1 >= %2 and S.%1 <= %3")
                 .arg(QLatin1String(column), bind(":lvFrom", day(QSRQ)), bind(":lvTo", day(ZZRQ)));
  };
  if (chkRYRQ->isChecked()) period("RYRQ00");
  if (chkCYRQ->isChecked()) period("CYRQ00");
  // Without a number, bed or period the search keeps to stays matching InWardCondition. Any one of
  // the three lifts that, while a ward or a centre alone does not.
  if (number.isEmpty() && bed.isEmpty() && !chkRYRQ->isChecked() && !chkCYRQ->isChecked())
    inner += QStringLiteral(" and ") + InWardCondition();
  if (edYBZXMC->currentIndex() > 0) {
    // With main centres listed the code is compared, which takes in each category under that
    // centre; otherwise just the category name chosen.
    if (chk_DZX->isChecked())
      inner += QStringLiteral(" and E.YBZXLB = ") + bind(":lvCentre", edYBZXMC->currentValue());
    else
      inner += QStringLiteral(" and E.YBMC00 = ") + bind(":lvCentre", edYBZXMC->currentText().trimmed());
  }
  // Each stay against its own scheme's limit; an unticked limit lets every
  // stay of its scheme pass. A number against a number on both engines
  // (SQLite puts any text above every number), the sum's floating noise
  // rounded away.
  const QString rural = QStringLiteral("coalesce(T.SFXNH0, '') = '1'");
  const auto atLeast = [&](const char* name, const QLineEdit* amount) {
    return QStringLiteral(" and round(T.HJJE00, 4) >= cast(%1 as numeric(14, 4))").arg(bind(name, amountOf(amount)->toVariant()));
  };
  const QString ordinaryTest = chkYBFYZE->isChecked() ? atLeast(":lvOrdinary", EdtYBFYZE) : QString();
  const QString ruralTest = chkNBFYZE->isChecked() ? atLeast(":lvRural", EdtNBFYZE) : QString();
  // With limits of 5000 ordinary and 3000 rural, a stay at 4000 is listed if rural and left out if
  // not. The four parts go in through one arg call, so percent signs inside them are not taken for
  // placeholders.
  sql = QStringLiteral("select T.* from (%1) T where ((not %2%3) or (%2%4)) order by T.BMMC00, T.RYCWH0, T.ZYH000")
            .arg(inner, rural, ordinaryTest, ruralTest);
}

GridRowSet TFrmZYSF_YBBRFYCJCX::Read(Database& db, const QString& sql, const Binds& binds) const {
  QSqlQuery q = db.select(sql, binds);
  GridRowSet rows = GridRowSet::FromQuery(q, spec().captions.types);
  q.finish();
  // Remembered only once the select has succeeded, so after a failed query sorting still works on
  // the previous statement.
  sql_ = sql;
  binds_ = binds;
  // The age on the server's today from the birth date, as the wards show it.
  const QDate today = db.serverNow().date();
  const int birth = rows.fieldIndex(QStringLiteral("BRCSRQ"));
  std::vector<QVariant> ages;
  for (int r = 0; r < rows.rowCount(); ++r) {
    QString age;
    // A birth date that cannot be read leaves the age blank and keeps the row. An entry is added
    // in either case, since the new field needs one value for each row.
    try {
      age = GetAgeTextOn(rows.text(r, birth).trimmed(), today).left(10);
    } catch (const std::invalid_argument&) {
    }
    ages.push_back(age);
  }
  rows.addField(QStringLiteral("BRNL00"), GridValueType::Text, ages);
  return rows;
}

void TFrmZYSF_YBBRFYCJCX::SortByTitles() {
  // Nothing to sort before the first run or in an empty result.
  if (sql_.isEmpty() || Result->rowCount() == 0) return;
  try {
    // The age is no column of the select: its order is the birth date's, the
    // other way round.
    GridSortColumns known = SortColumnsOf(*Result);
    QList<std::pair<int, SortMarker>> markers = Result->sortMarkers();
    // The markers are a copy, so reversing one changes the query and not the arrow in the title.
    // Ages rising from 30 to 70 mean birth dates falling, as the younger patient has the later
    // one.
    for (auto& [column, marker] : markers)
      if (known.at(column).compare(QLatin1String("BRNL00"), Qt::CaseInsensitive) == 0) {
        known.columns[column] = QStringLiteral("BRCSRQ");
        marker = marker == SortMarker::Ascending ? SortMarker::Descending : SortMarker::Ascending;
      }
    const QString sorted = SortQueryByGridTitle(sql_, known, markers);
    // The binds are those of the run, so sorting repeats its conditions and its day even if the
    // clock has moved on. They are copied because Read writes to the member.
    const Binds binds = binds_;
    Result->setRows(Read(db(), sorted, binds));
    sql_ = sorted;
    db().rollback();
  } catch (const DbError& e) {
    db().rollback();
    ShowDbError(windowTitle(), QStringLiteral("排序失败!"), e.text());
  }
}

void TFrmZYSF_YBBRFYCJCX::DBGridEh1DblClick() {
  if (Result->shownRowCount() == 0) return;
  const QString number = CurrentValue(QStringLiteral("ZYH000")).trimmed();
  try {
    // The right is asked for at each double click, before the form is created.
    const bool allowed = HoldsCommand(db(), QStringLiteral("Action_CX_BRFYLSCX"));
    db().rollback();
    if (!allowed) {
      ShowInfoBox(QStringLiteral("您没有使用住院病人医嘱查询的权限！"));
      return;
    }
  } catch (const DbError& e) {
    db().rollback();
    ShowDbError(windowTitle(), QStringLiteral("读取权限失败!"), e.text());
    return;
  }
  QWidget* form = CreateRegisteredForm(QStringLiteral("TfrmBQ_CYBRFYLSCX"));
  // No form comes back when the name is not registered, and the user is told so.
  if (!form) {
    ShowErrorBox(QStringLiteral("frmBQ_CYBRFYLSCX没有注册,请在TfrmMain.FormShow中注册! "));
    return;
  }
  // Nothing here keeps the pointer, so the form has to delete itself when closed.
  form->setAttribute(Qt::WA_DeleteOnClose);
  if (auto* edit = form->findChild<QLineEdit*>(QStringLiteral("EditZYH"))) edit->setText(number);
  form->show();
  // Clicked last: the query has to find the hospital number already in its field. Both children
  // are looked up by name and skipped if the form lacks them.
  if (auto* query = form->findChild<QPushButton*>(QStringLiteral("BtnQuery"))) query->click();
}

QString TFrmZYSF_YBBRFYCJCX::Subtitle() const {
  QString s = QStringLiteral(" 统计条件:  病区名称: ") + EcbBQMC->currentText();
  if (!edtZYH->text().trimmed().isEmpty()) s += QStringLiteral(" 住院号: ") + edtZYH->text().trimmed();
  if (!EdtCWH->text().trimmed().isEmpty()) s += QStringLiteral(" 床位号: ") + EdtCWH->text().trimmed();
  // At most one period box is ticked, so one label is enough to say which date the range applies
  // to.
  if (chkRYRQ->isChecked() || chkCYRQ->isChecked())
    s += (chkRYRQ->isChecked() ? QStringLiteral(" 入院日期: ") : QStringLiteral(" 出院日期: ")) + shownDay(QSRQ) +
         QStringLiteral(" 至 ") + shownDay(ZZRQ);
  // A chosen centre starts a second line, and the limits follow on it; without a centre they stay
  // on the first.
  if (edYBZXMC->currentIndex() > 0)
    s += QStringLiteral("\n 医保中心:") + edYBZXMC->currentText() +
         (chk_DZX->isChecked() ? QStringLiteral("(按大中心)") : QString());
  if (chkYBFYZE->isChecked()) s += QStringLiteral(" 医保费用总额>=") + EdtYBFYZE->text();
  if (chkNBFYZE->isChecked()) s += QStringLiteral(" 农保费用总额>=") + EdtNBFYZE->text();
  return s;
}

}  // namespace his::statistics
