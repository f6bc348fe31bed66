/*
 * Lists the stays of one of five categories with their fee sums, and prints a front page for the
 * current stay. checkRun vets the inputs; stayRows then has conditions build one where clause,
 * uses it in two selects, for stays and for sums, and joins the results in memory by ZYID00. The
 * category box reruns the query, while fee, ward, class and scheme changes refill the insurance
 * centres. Apart from that, PrintFrontPage opens a layout form, lets FillFrontPage read and fill
 * it, and prints or previews it.
 */
#include "reports/statistics/admission_discharge_query.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <cmath>

#include "core/db/money.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "printing/layout_form.h"
#include "reports/statistics/stay_days.h"

namespace his::statistics {

using report_framework::Control;
using report_framework::TfrmReportWindow;

namespace {

// Serves as the first entry of several boxes and, for the centre box, as the text conditions
// compares with to mean no centre is chosen.
const QString kAll = QStringLiteral("全部");
const QString kDischarged = QStringLiteral("出院病人");
// These are the items offered and also the texts accepted. conditions has a branch for each of
// them; a new entry without a branch there would pass checkRun and list stays with no condition on
// state or day.
const QStringList kCategories{QStringLiteral("入院病人"), QStringLiteral("在院病人"), QStringLiteral("出院登记"),
                              QStringLiteral("出院病人"), QStringLiteral("挂床病人")};
const char* const kFrontPage = "TFrmZYSF_dybasy";
constexpr int kFrontPageSlots = 20;

// Days go to the database as yyyyMMdd text, whose alphabetical order is calendar order, so the SQL
// can use plain comparisons.
QString day(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

QString category(const TfrmReportWindow& w) { return Control<QComboBox>(w, "edTJLB00")->currentText().trimmed(); }
TExpandComboBox* feeBox(const TfrmReportWindow& w) { return Control<TExpandComboBox>(w, "Ex_FB"); }
QComboBox* centreBox(const TfrmReportWindow& w) { return Control<QComboBox>(w, "edYBZXMC"); }
QComboBox* ruralBox(const TfrmReportWindow& w) { return Control<QComboBox>(w, "cbbSFNH"); }
QCheckBox* outOfArea(const TfrmReportWindow& w) { return Control<QCheckBox>(w, "chkDZX"); }
bool byRegistration(const TfrmReportWindow& w) { return Control<QRadioButton>(w, "RadioButton2")->isChecked(); }

// edYBZXMC: "全部", then the centres a query gives; "全部" chosen.
void fillCentres(TfrmReportWindow& w, const QString& sql, const Binds& binds = {}) {
  QComboBox* box = centreBox(w);
  const QSignalBlocker quiet(box);
  box->clear();
  box->addItem(kAll);
  QSqlQuery q = w.db().select(sql, binds);
  while (q.next()) box->addItem(q.value(0).toString().trimmed());
  // The query is finished before the rollback, so that no open result is left when the transaction
  // ends.
  q.finish();
  w.db().rollback();
  box->setCurrentIndex(0);
}

// The centres of the kind and the out-of-area box.
QString ruralCondition(const TfrmReportWindow& w) {
  const QString kind = ruralBox(w)->currentText();
  const bool away = outOfArea(w)->isChecked();
  // The out-of-area box is ignored here; the handlers at the end of this file keep it from being
  // checked together with "农合".
  if (kind == QStringLiteral("农合")) return QStringLiteral(" and SFXNH0 = '1'");
  // '3' already differs from '1', so with the box checked the narrower test stands alone.
  if (kind == QStringLiteral("非农合")) return away ? QStringLiteral(" and SFXNH0 = '3'") : QStringLiteral(" and SFXNH0 <> '1'");
  return away ? QStringLiteral(" and SFXNH0 = '3'") : QString();
}

// ruralCondition returns only fixed texts, so this select needs no binds. The refill puts the
// centre back to "全部", whatever was chosen before.
void refillByKind(TfrmReportWindow& w) {
  fillCentres(w, QStringLiteral("select YBMC00 from IC_YBBRLB where YBLB00 <> '0'") + ruralCondition(w) +
                     QStringLiteral(" order by YBLB00"));
}

// Ex_FBChange: the centres of the chosen fee category (none for "全部").
void refillByFee(TfrmReportWindow& w) {
  const QString fee = feeBox(w)->currentText().trimmed();
  // A blank fee text leaves the list of centres as it is instead of emptying it.
  if (fee.isEmpty()) return;
  fillCentres(w,
              QStringLiteral("select A.YBMC00 from IC_YBBRLB A, BM_BRFBB0 B where A.FBBH00 = B.FBBH00"
                             " and B.FBMC00 = :lvFBMC00 order by A.YBLB00 desc"),
              {{QStringLiteral(":lvFBMC00"), fee}});
}

// The branch part of the titles: the branch's name, else the hospital's
// short name and "(全部)".
QString branchPart(const TfrmReportWindow& w) {
  // Index 0 of the branch box, like having no box, stands for all branches.
  if (w.edYYJC00 && w.edYYJC00->currentIndex() > 0) return w.edYYJC00->currentText().trimmed();
  return Session().HospitalShortName.trimmed() + QStringLiteral("(全部)");
}

// The remark names the date stayRows counts the days to. Both ask byRegistration, so the text must
// change along with the choice of column there.
QString periodLine(const TfrmStatisticsWindow& w) {
  return PeriodLine(QStringLiteral("统计时间:"), w.edFromDate->date(), w.edToDate->date()) +
         (byRegistration(w) ? QStringLiteral(" (住院天数列计算按出院登记日期)")
                            : QStringLiteral(" (住院天数列计算按实际出院日期)"));
}

// Returning false stops the run, and the user has been told why by then.
bool checkRun(TfrmReportWindow& w) {
  if (!kCategories.contains(category(w))) {
    // No category, or a typed text that is none of the five: nothing runs.
    ShowCaptionedBox(QStringLiteral("信息提示"), QStringLiteral("请先选择统计类别后再进行统计!"), BoxInfo);
    return false;
  }
  // Equal days pass, so a period of one day is allowed; only an end before the start is refused.
  if (w.edToDate->date() < w.edFromDate->date()) {
    ShowCaptionedBox(QStringLiteral("信息提示"), QStringLiteral("起日期不能大于止日期!请重新选择日期"), BoxInfo);
    w.edFromDate->setFocus();
    return false;
  }
  return true;
}

// The conditions of the run (" where ..." over VW_ZY_BRZYXX A), each value a bind.
void conditions(const TfrmReportWindow& w, QString& sql, Binds& binds) {
  const QString kind = category(w);
  const QString from = day(w.edFromDate->date()), to = day(w.edToDate->date());
  const bool discharged = kind == kDischarged;
  sql = QStringLiteral(" where 1 = 1");
  // "-1" is the value fillControls gives to "全部". It and an empty value both leave the condition
  // out; another value is bound as an integer.
  if (const QString fee = feeBox(w)->currentValue(); !fee.isEmpty() && fee != QLatin1String("-1")) {
    sql += QStringLiteral(" and A.FBBH00 = :lvFBBH00");
    binds.push_back({QStringLiteral(":lvFBBH00"), fee.toInt()});
  }
  const auto bindDays = [&](const QString& f, const QString& t) {
    if (!f.isEmpty()) binds.push_back({f, from});
    if (!t.isEmpty()) binds.push_back({t, to});
  };
  if (kind == QStringLiteral("入院病人")) {
    // Both ends count, so a stay admitted on the last day is included.
    sql += QStringLiteral(" and A.RYRQ00 >= :lvFrom and A.RYRQ00 <= :lvTo");
    bindDays(QStringLiteral(":lvFrom"), QStringLiteral(":lvTo"));
  } else if (discharged) {
    sql += QStringLiteral(" and A.BRZT00 in ('4', '5', '6') and A.CYRQ00 >= :lvFrom and A.CYRQ00 <= :lvTo");
    bindDays(QStringLiteral(":lvFrom"), QStringLiteral(":lvTo"));
  } else if (kind == QStringLiteral("在院病人") || kind == QStringLiteral("挂床病人")) {
    // "挂床病人" is state '23', which "like '2%'" matches too, so those stays also appear under
    // "在院病人".
    sql += kind == QStringLiteral("在院病人") ? QStringLiteral(" and A.BRZT00 like '2%'") : QStringLiteral(" and A.BRZT00 = '23'");
    // Only the last day counts here; the first day of the period is not used. A blank RYRQ00 is
    // replaced by the last day and so passes the test. Null, blank and the one fixed value of
    // SJCYRQ are treated alike.
    sql += QStringLiteral(" and coalesce(nullif(trim(A.RYRQ00), ''), :lvTo) <= :lvTo2"
                          " and (A.SJCYRQ = '20991231' or A.SJCYRQ is null or trim(A.SJCYRQ) = '')");
    // The same day is bound under two names, so that each placeholder occurs once in the text.
    binds.push_back({QStringLiteral(":lvTo"), to});
    binds.push_back({QStringLiteral(":lvTo2"), to});
  } else if (kind == QStringLiteral("出院登记")) {
    // A blank CYDJRQ is replaced by the first day in the lower test and by the last day in the
    // upper one, so such a stay is listed for any period. A filled one must lie between the two
    // days, ends included.
    sql += QStringLiteral(" and A.BRZT00 = '3' and coalesce(nullif(trim(A.CYDJRQ), ''), :lvFrom) >= :lvFrom2"
                          " and coalesce(nullif(trim(A.CYDJRQ), ''), :lvTo) <= :lvTo2");
    binds.push_back({QStringLiteral(":lvFrom"), from});
    binds.push_back({QStringLiteral(":lvFrom2"), from});
    binds.push_back({QStringLiteral(":lvTo"), to});
    binds.push_back({QStringLiteral(":lvTo2"), to});
  }
  // The insurance centre, else the kind of scheme.
  if (const QString centre = centreBox(w)->currentText().trimmed(); centre != kAll) {
    sql += QStringLiteral(" and A.YBMC00 = :lvYBMC00");
    binds.push_back({QStringLiteral(":lvYBMC00"), centre});
  } else {
    const QString kindOfScheme = ruralBox(w)->currentText();
    // The scheme is tested through the centre's name, so a stay with a null YBMC00 drops out as
    // soon as one of these conditions is added.
    const QString centres = QStringLiteral(" and A.YBMC00 in (select YBMC00 from IC_YBBRLB where %1)");
    if (kindOfScheme == QStringLiteral("农合")) {
      sql += centres.arg(QStringLiteral("SFXNH0 = '1'"));
    } else if (kindOfScheme == QStringLiteral("非农合")) {
      sql += centres.arg(QStringLiteral("SFXNH0 <> '1'"));
      // This is joined with "and" to the condition before it, so the centre's name must be in both
      // lists.
      if (outOfArea(w)->isChecked()) sql += centres.arg(QStringLiteral("SFXNH0 = '3'"));
    } else if (outOfArea(w)->isChecked()) {
      sql += centres.arg(QStringLiteral("SFXNH0 = '3'"));
    }
  }
  if (const QString ward = Control<TExpandComboBox>(w, "edBQMC00")->currentValue(); !ward.isEmpty() && ward != QLatin1String("-1")) {
    sql += QStringLiteral(" and A.DQBQ00 = :lvDQBQ00");
    binds.push_back({QStringLiteral(":lvDQBQ00"), ward.toInt()});
  }
  // Unlike the fee box, this one holds no values (fillControls passes false for it), so the two
  // codes are looked up by the chosen name. Index 0 is "全部" and adds nothing.
  if (auto* cls = Control<TExpandComboBox>(w, "CB_LBMC00"); cls->currentIndex() > 0) {
    QSqlQuery q = w.db().select(QStringLiteral("select YBZXLB, YBBRLB from BM_YBBRLB where BRLBMC = :lvBRLBMC"),
                                {{QStringLiteral(":lvBRLBMC"), cls->currentText().trimmed()}});
    const bool found = q.next();
    // A class that is not found still adds the condition, with empty codes, so a failed lookup
    // does not turn into a list of all classes.
    const QString centre = found ? q.value(0).toString().trimmed() : QString();
    const QString patientClass = found ? q.value(1).toString().trimmed() : QString();
    q.finish();
    sql += QStringLiteral(" and A.YBBRLB = :lvYBBRLB and A.YBZXLB = :lvYBZXLB");
    binds.push_back({QStringLiteral(":lvYBBRLB"), patientClass});
    binds.push_back({QStringLiteral(":lvYBZXLB"), centre});
  }
  // Comes last and works on the same text and binds, so both selects in stayRows are limited to
  // the branch alike.
  report_framework::AddBranchCondition(sql, binds, QStringLiteral("A.YYID00"), w.as_YYID00());
}

// The stays with their sums: the stays' select, then their lines' sums by
// kind in one read of only their lines; the drug figures for "出院病人" only.
GridRowSet stayRows(const TfrmReportWindow& w, Database& db) {
  QString where;
  Binds binds;
  conditions(w, where, binds);
  // Only the first select contains :lvToday. The copy keeps the extra bind out of the second one,
  // where it would have no placeholder.
  Binds stayBinds = binds;
  stayBinds.push_back({QStringLiteral(":lvToday"), day(QDate::currentDate())});
  // The radio button picks the end date: the registration of the discharge or SJCYRQ. Today goes
  // in as a bind, as the third argument.
  const QString days = StayDaysSql(QStringLiteral("A.RYRQ00"),
                                   byRegistration(w) ? QStringLiteral("A.CYDJRQ") : QStringLiteral("A.SJCYRQ"),
                                   QStringLiteral(":lvToday"));
  GridRowSet rows = report_framework::RunComposedSelect(
      db,
      QStringLiteral("select A.*, (select sum(B.HJJE00) from ZY_BRFY00 B where B.ZYID00 = A.ZYID00) FYJE00, ") + days +
          QStringLiteral(" as ZYTS00 from VW_ZY_BRZYXX A") + where + QStringLiteral(" order by A.DQBQMC, A.ZYH000"),
      stayBinds, w.spec().captions.types);
  // The order of the members matters, because the read below fills them by position from the
  // second to the fifth column of its select.
  struct Sums {
    Money catalogue, examinations, drugs, drugsOutside;
  };
  QHash<qint64, Sums> sums;
  // With no stays there is nothing to sum, so the second select is skipped; the fields are still
  // added below, with empty columns.
  if (rows.rowCount() > 0) {
    // The where text is reused unchanged. Its conditions are written with the prefix "A.", so the
    // inner select has to keep that alias. Grouping by stay gives one row for each, which suits
    // the hash keyed by ZYID00.
    QSqlQuery q = db.select(QStringLiteral("select L.ZYID00, sum(L.NLJE00), sum(L.JCJE00), sum(L.YPJE00), sum(L.YPZFJE)"
                                           " from VW_ZY_FYMXLB L where L.ZYID00 in (select A.ZYID00 from VW_ZY_BRZYXX A") +
                                where + QStringLiteral(") group by L.ZYID00"),
                            binds);
    while (q.next())
      sums.insert(q.value(0).toLongLong(), {Money::fromVariant(q.value(1)), Money::fromVariant(q.value(2)),
                                            Money::fromVariant(q.value(3)), Money::fromVariant(q.value(4))});
    q.finish();
  }
  db.rollback();
  const bool discharged = category(w) == kDischarged;
  const int stay = rows.fieldIndex(QStringLiteral("ZYID00"));
  std::vector<QVariant> catalogue, examinations, drugs, share;
  for (int r = 0; r < rows.rowCount(); ++r) {
    // A stay without lines is not in the hash; value() then returns a default Sums, so the row
    // still gets its amounts.
    const Sums s = sums.value(rows.text(r, stay).toLongLong());
    catalogue.push_back(s.catalogue.toVariant());
    examinations.push_back(s.examinations.toVariant());
    // Outside "出院病人" the drug sum is replaced by a default Money, matching the hidden column. The
    // vectors get an entry on each pass even so, as they must stay as long as the row set.
    drugs.push_back(discharged ? s.drugs.toVariant() : Money().toVariant());
    // The share of the drugs outside the catalogue, in per cent.
    share.push_back(discharged && !s.drugs.isZero()
                        ? QVariant(std::round(s.drugsOutside.toDouble() * 10000 / s.drugs.toDouble()) / 100)
                        : QVariant(0.0));
  }
  // The vectors are matched to the rows by position, which holds because the loop pushed one value
  // for each row in row order.
  rows.addField(QStringLiteral("NLHJJE"), GridValueType::Money, catalogue);
  rows.addField(QStringLiteral("JCHJJE"), GridValueType::Money, examinations);
  rows.addField(QStringLiteral("YPZJE0"), GridValueType::Money, drugs);
  // The share is rounded to two decimals: 12.50 outside of 300.00 in drugs gives 416.67, rounded
  // to 417, and so 4.17 per cent. A drug sum of zero gives 0 instead of a division by zero.
  rows.addField(QStringLiteral("QZFYBL"), GridValueType::Real, share);
  return rows;
}

void addControls(TfrmReportWindow& w, QBoxLayout* box) {
  QWidget* g = w.GroupBox1;
  // Three rows of conditions, two label-and-input pairs and more a row.
  auto* grid = new QGridLayout;
  box->addLayout(grid);
  const auto labelled = [&](int row, int column, const QString& caption, QWidget* input) {
    auto* label = new QLabel(caption, g);
    label->setBuddy(input);
    // A pair takes two grid columns: pair 2 puts its label in column 4 and its input in column 5.
    grid->addWidget(label, row, column * 2);
    grid->addWidget(input, row, column * 2 + 1);
  };
  auto* kind = new QComboBox(g);
  kind->setObjectName(QStringLiteral("edTJLB00"));
  // Editable, so text outside the five categories can get in; checkRun and the handler for changed
  // text both test for that.
  kind->setEditable(true);
  kind->addItems(kCategories);
  labelled(0, 0, QStringLiteral("统计类别"), kind);
  auto* fee = new TExpandComboBox(g);
  fee->setObjectName(QStringLiteral("Ex_FB"));
  labelled(0, 1, QStringLiteral("费别"), fee);
  auto* centre = new QComboBox(g);
  centre->setObjectName(QStringLiteral("edYBZXMC"));
  labelled(0, 2, QStringLiteral("医保中心"), centre);
  auto* ward = new TExpandComboBox(g);
  ward->setObjectName(QStringLiteral("edBQMC00"));
  labelled(1, 0, QStringLiteral("病区名称"), ward);
  auto* rural = new QComboBox(g);
  rural->setObjectName(QStringLiteral("cbbSFNH"));
  rural->addItems({kAll, QStringLiteral("农合"), QStringLiteral("非农合")});
  labelled(1, 1, QStringLiteral("是否农合"), rural);
  auto* cls = new TExpandComboBox(g);
  cls->setObjectName(QStringLiteral("CB_LBMC00"));
  labelled(1, 2, QStringLiteral("类别名称"), cls);
  auto* away = new QCheckBox(g);
  away->setObjectName(QStringLiteral("chkDZX"));
  // The label beside the box toggles it too.
  auto* awayLabel = new QPushButton(QStringLiteral("异地医保中心"), g);
  awayLabel->setObjectName(QStringLiteral("Label11"));
  awayLabel->setFlat(true);
  // Without this a click on the flat button would take the keyboard focus, which a plain label
  // does not do.
  awayLabel->setFocusPolicy(Qt::NoFocus);
  auto* awayRow = new QHBoxLayout;
  awayRow->addWidget(away);
  awayRow->addWidget(awayLabel);
  awayRow->addStretch(1);
  grid->addLayout(awayRow, 2, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("住院天数计算按:"), g), 2, 2);
  auto* actual = new QRadioButton(QStringLiteral("实际出院日期"), g);
  actual->setObjectName(QStringLiteral("RadioButton1"));
  // The two buttons exclude each other through the shared parent g. byRegistration looks at
  // RadioButton2 alone, so this default counts the days to the actual discharge.
  actual->setChecked(true);
  auto* registered = new QRadioButton(QStringLiteral("出院登记日期"), g);
  registered->setObjectName(QStringLiteral("RadioButton2"));
  auto* daysRow = new QHBoxLayout;
  daysRow->addWidget(actual);
  daysRow->addWidget(registered);
  grid->addLayout(daysRow, 2, 3, 1, 3);
}

void fillControls(TfrmReportWindow& w) {
  Database& db = w.db();
  auto* kind = Control<QComboBox>(w, "edTJLB00");
  {
    // The starting category is set silently, so that filling the window does not run the query
    // through the handler for changed text.
    const QSignalBlocker quiet(kind);
    kind->setCurrentText(QStringLiteral("在院病人"));
  }
  const auto fillExpand = [&](TExpandComboBox* box, const QString& sql, bool withValues) {
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItem(kAll);
    // Entry i of the values belongs to item i of the box, so "-1" is placed first to go with "全部".
    QStringList values{QStringLiteral("-1")};
    QSqlQuery q = db.select(sql);
    while (q.next()) {
      box->addItem(q.value(0).toString().trimmed());
      // An empty value is added even when none is wanted; otherwise the list would be shorter than
      // the items and no longer line up.
      values << (withValues ? q.value(1).toString().trimmed() : QString());
    }
    q.finish();
    box->setValues(values);
    box->setCurrentIndex(0);
  };
  fillExpand(feeBox(w), QStringLiteral("select FBMC00, FBBH00 from BM_BRFBB0 order by FBBH00"), true);
  // The second column serves only the order. The codes are not kept in the box; conditions finds
  // them by name.
  fillExpand(Control<TExpandComboBox>(w, "CB_LBMC00"),
             QStringLiteral("select BRLBMC, YBZXLB from BM_YBBRLB where BRLBMC is not null order by YBZXLB, YBBRLB"), false);
  FillWardList(db, Control<TExpandComboBox>(w, "edBQMC00"), kAll);
  fillCentres(w, QStringLiteral("select YBMC00 from IC_YBBRLB where YBLB00 <> '0' order by YBLB00"));
  {
    const QSignalBlocker quiet(ruralBox(w));
    ruralBox(w)->setCurrentIndex(0);
  }
  db.rollback();
}

// A field that has no column in the current result is passed over, so this can be called before a
// result is there.
void showDrugColumns(TfrmReportWindow& w, bool on) {
  for (const char* f : {"YPZJE0", "QZFYBL"})
    if (const int c = w.Result->columnOfField(QString::fromLatin1(f)); c >= 0) w.Result->setColumnVisible(c, on);
}

// Finds the button by the name given in rowButtons in NewAdmissionDischargeQuery; the two strings
// must match.
QPushButton* frontPageButton(const TfrmReportWindow& w) { return w.RowButton(QStringLiteral("BitPrint_BASY")); }

// "打印病案首页" only on a row with a discharge day.
void followCurrentRow(TfrmReportWindow& w) {
  // The row count is tested first, so the current value is read only when there is a row.
  frontPageButton(w)->setEnabled(w.Result->shownRowCount() > 0 && !w.CurrentValue(QStringLiteral("CYRQ00")).trimmed().isEmpty());
}

}  // namespace

// State "1" turns the text blue in any case, "9" only while ZYSZYS is blank: a "9" with a doctor's
// name keeps the normal colour. A missing state column gives no colour, while a missing doctor
// column counts as no doctor.
report_framework::RowColours AdmissionRowColours(const GridModel& m, int row) {
  report_framework::RowColours c;
  const int state = m.columnOfField(QStringLiteral("BRZT00")), doctor = m.columnOfField(QStringLiteral("ZYSZYS"));
  const QString s = state < 0 ? QString() : m.editText(row, state).trimmed();
  const bool noDoctor = doctor < 0 || m.editText(row, doctor).trimmed().isEmpty();
  if (s == QLatin1String("1") || (s == QLatin1String("9") && noDoctor)) c.text = kRowBlue;
  return c;
}

// Sums the stay's lines by BAXMID and then joins the names. A null SFYP00 counts as 'N', so such a
// line is kept, and only 'Y' is left out. Items that cancel to zero, such as 50 and -50, are
// dropped, and so are lines without a match in BM_YYSFXM. There is no rollback here; the caller
// has to end the read, as FillFrontPage does.
std::vector<printing::InvoiceLine> FrontPageItems(Database& db, qint64 stay) {
  QSqlQuery q = db.select(QStringLiteral(
                              "select G.BAXMMC, A.XMJE00 from (select F.BAXMID, sum(M.HJJE00) XMJE00"
                              " from ZY_FYMX00 M join BM_YYSFXM F on F.SFXMID = M.XMBH00"
                              " where M.ZYID00 = :lvZYID00 and coalesce(M.SFYP00, 'N') <> 'Y' group by F.BAXMID) A"
                              " join BM_BAXM00 G on G.BAXMID = A.BAXMID where A.XMJE00 <> 0 order by G.BH0000, G.BAXMID"),
                          {{QStringLiteral(":lvZYID00"), stay}});
  std::vector<printing::InvoiceLine> lines;
  while (q.next()) {
    const Money amount = Money::fromVariant(q.value(1));
    lines.push_back({QString(), q.value(0).toString().trimmed(), amount.toString(2), amount});
  }
  return lines;
}

// Reads everything before touching the form, so on failure the form keeps what it held. It shows
// its own message before returning false, and the caller need not add one.
bool FillFrontPage(Database& db, qint64 stay, printing::LayoutForm& form) {
  std::vector<printing::InvoiceLine> items;
  Money total, selfPaid;
  QString name, number;
  try {
    // The settlements that still stand (those that still hold the stay's
    // lines): a replaced settlement is not counted twice.
    QSqlQuery s = db.select(QStringLiteral("select sum(J.HJJE00), sum(J.ZFJE00) from ZY_JZB000 J where J.ZYID00 = :lvZYID00"
                                           " and exists (select 1 from ZY_FYMX00 M where M.JZDH00 = J.JZDH00)"),
                            {{QStringLiteral(":lvZYID00"), stay}});
    // The sums cover the stay's settlements together. They are separate from the items, so the
    // total printed is not worked out from the lines on the page.
    if (s.next()) {
      total = Money::fromVariant(s.value(0));
      selfPaid = Money::fromVariant(s.value(1));
    }
    s.finish();
    QSqlQuery p = db.select(QStringLiteral("select ZYH000, XM0000 from ZY_BRXXB0 where ZYID00 = :lvZYID00"),
                            {{QStringLiteral(":lvZYID00"), stay}});
    // If the stay is not found, name and number stay empty and the page is still filled, provided
    // there are items.
    if (p.next()) {
      number = p.value(0).toString().trimmed();
      name = p.value(1).toString().trimmed();
    }
    p.finish();
    items = FrontPageItems(db, stay);
    db.rollback();
  } catch (const DbError& e) {
    db.rollback();
    ShowDbError(QStringLiteral("打印病案首页"), QStringLiteral("读取病案首页信息失败!"), e.text());
    return false;
  }
  // The items alone decide whether there is a page to print; a total of zero does not prevent it.
  if (items.empty()) {
    ShowCaptionedBox(QStringLiteral("系统提示"), QStringLiteral("系统查找不到满足条件的病案首页信息!"), BoxInfo);
    return false;
  }
  printing::PageSetup setup;
  setup.top = Params().ParamBASY_TOPPAGE;
  setup.left = Params().ParamBASY_LEFTPAGE;
  form.SetPageSetup(QStringLiteral("QuickRep1"), setup);
  // Clears first, because the loop below writes only as many slots as there are items. Values from
  // an earlier, longer page would otherwise remain.
  form.ClearValues();
  form.SetValue(QStringLiteral("qrlbName"), name);
  form.SetValue(QStringLiteral("qrlbZYH"), number);
  form.SetValue(QStringLiteral("qrlbFYHJ"), total.toString(2));
  form.SetValue(QStringLiteral("qrlbYBZF"), selfPaid.toString(2));
  // More items than the page's slots: the last slot carries the rest as "其他".
  const std::vector<printing::InvoiceLine> fitted = printing::FitLines(items, kFrontPageSlots);
  // The slot names count from 1, so the item at index 0 goes to qrlbFeeItem_1 and its amount to
  // qrlbFeeMoney_1.
  for (int i = 0; i < int(fitted.size()); ++i) {
    form.SetValue(QStringLiteral("qrlbFeeItem_%1").arg(i + 1), fitted[size_t(i)].name);
    form.SetValue(QStringLiteral("qrlbFeeMoney_%1").arg(i + 1), fitted[size_t(i)].amountText);
  }
  return true;
}

// Returns true once the page has been handed to the printer or the preview. False covers a form
// that did not open, failed or empty data, and a layout error.
bool PrintFrontPage(Database& db, qint64 stay) {
  auto form = printing::OpenLayoutForm<printing::LayoutForm>(QString::fromLatin1(kFrontPage));
  // The form is tested before it is dereferenced; the order of the two conditions matters.
  if (!form || !FillFrontPage(db, stay, *form)) return false;
  try {
    // "Y" prints at once, while any other value, blank included, opens the preview.
    if (Params().DailyBillForm.trimmed() == QLatin1String("Y")) {
      form->Print(QStringLiteral("QuickRep1"));
    } else {
      printing::BillPreviewRequest r;
      r.hideOverprintBox = true;
      form->Preview(QStringLiteral("QuickRep1"), r);
    }
  } catch (const printing::LayoutError& e) {
    printing::ShowLayoutError(e);
    return false;
  }
  return true;
}

TfrmStatisticsWindow* NewAdmissionDischargeQuery(Database& db) {
  StatisticsSpec s = StatisticsOf(QStringLiteral("病人出入院情况查询"));
  s.report.periodLabel = QStringLiteral("操作日期");
  s.report.branch = true;
  s.report.branchOwnersOnly = true;
  s.report.checkEmpty = true;
  s.report.emptyText = QStringLiteral("查找不到满足条件的信息,请重新输入查询条件!");
  s.report.emptyCaption = QStringLiteral("信息提示");
  s.report.addControls = addControls;
  s.report.fillControls = fillControls;
  // The check is kept apart from stayRows, which takes its inputs as valid: conditions has no
  // branch for an unknown category.
  s.report.beforeRun = checkRun;
  s.report.computeRows = stayRows;
  s.report.rowButtons.push_back({QStringLiteral("打印病案首页"), QStringLiteral("BitPrint_BASY"), [](TfrmReportWindow& w) {
                                   // A missing or unreadable ZYID00 converts to 0 and nothing is
                                   // printed. The result of PrintFrontPage can be ignored, because
                                   // failures are reported inside.
                                   const qint64 stay = w.CurrentValue(QStringLiteral("ZYID00")).toLongLong();
                                   if (stay > 0) PrintFrontPage(w.db(), stay);
                                 }});
  // stayRows passes these types on to its first select as well. The fields it adds afterwards
  // state their type again in addField, so the two places must agree.
  s.report.captions.types = {{QStringLiteral("FYJE00"), GridValueType::Money},
                             {QStringLiteral("YJJZE0"), GridValueType::Money},
                             {QStringLiteral("NLHJJE"), GridValueType::Money},
                             {QStringLiteral("BCHJJE"), GridValueType::Money},
                             {QStringLiteral("JCHJJE"), GridValueType::Money},
                             {QStringLiteral("YPZJE0"), GridValueType::Money},
                             {QStringLiteral("QZFYBL"), GridValueType::Real},
                             {QStringLiteral("ZYTS00"), GridValueType::Integer}};
  // The drug columns can only be hidden here, not brought back: a column already invisible stays
  // so even for "出院病人".
  s.report.adjustColumns = [](const TfrmReportWindow& w, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    const bool drugs = category(w) == kDischarged;
    for (GridColumnSpec& c : columns)
      if (c.field.compare(QStringLiteral("YPZJE0"), Qt::CaseInsensitive) == 0 ||
          c.field.compare(QStringLiteral("QZFYBL"), Qt::CaseInsensitive) == 0)
        c.visible = c.visible && drugs;
  };
  s.columns = {{"MRN000", "病案号", 94, GridFooter::StaticText, "合计记录数:"},
               {"YBZYH0", "医保住院号", 72},
               {"ZYH000", "住院号", 77, GridFooter::Count},
               {"XM0000", "姓名", 57},
               {"XB0000", "性别", 36},
               {"YJJZE0", "预缴金合计", 0, GridFooter::Sum},
               {"FYJE00", "费用合计", 0, GridFooter::Sum, "", {}, "#,###.00"},
               {"NLHJJE", "目录内合计", 0},
               {"BCHJJE", "补偿合计", 0},
               {"JCHJJE", "检查合计", 0},
               {"YPZJE0", "药品合计", 0, GridFooter::Sum},
               {"QZFYBL", "目录外药占比(%)", 0},
               {"ZYTS00", "住院天数", 63, GridFooter::Sum, "", {}, "0"},
               {"FBMC00", "费别", 39},
               {"BRZTQK", "职退情况", 61},
               {"DQBQMC", "病区名称", 71},
               {"DQKSMC", "科室名称", 69},
               {"RYCWH0", "床位号", 49},
               {"RYRQ00", "入院日期", 0},
               {"RYSJ00", "入院时间", 0},
               {"CZYXM0", "入院操作员", 59},
               {"RYZDMC", "入院诊断", 70},
               {"CYRQ00", "出院日期", 0},
               {"CYSJ00", "出院时间", 0},
               {"CYYGXM", "出院操作员", 73},
               {"YBMC00", "医保中心名称", 74},
               {"SZYSXM", "门诊收治医生", 65},
               {"ZYSZYS", "住院收治医生", 65},
               {"CYDJYS", "出院登记医生", 60},
               {"CYZDMC", "出院诊断", 122},
               {"SSMC00", "手术名称", 107},
               {"BRJTDZ", "家庭地址", 114},
               {"BRLXDZ", "联系地址", 114},
               {"BRZJBH", "证件编号", 200}};
  s.listTitle = [](const TfrmStatisticsWindow& w) {
    // For all branches, discharged patients and every fee category this gives the hospital's short
    // name, then "(全部)出院病人统计表(全部)". The special title differs only in saying "报表".
    return branchPart(w) + category(w) + QStringLiteral("统计表") + QStringLiteral("(") + feeBox(w)->currentText() +
           QStringLiteral(")");
  };
  s.specialTitle = [](const TfrmStatisticsWindow& w) {
    return branchPart(w) + category(w) + QStringLiteral("报表") + QStringLiteral("(") + feeBox(w)->currentText() +
           QStringLiteral(")");
  };
  s.specialTitleWhole = true;
  s.periodLine = periodLine;
  auto* w = new TfrmStatisticsWindow(db, std::move(s));

  report_framework::ColourRows(*w, AdmissionRowColours);
  // Beside the heading: what a blue row means.
  auto* swatch = new QLabel(w);
  swatch->setFixedSize(14, 14);
  swatch->setStyleSheet(QStringLiteral("background: blue"));
  // Takes the second item of the window's layout as the heading row. If either layout is not a box
  // layout, the swatch and its text are not inserted.
  if (auto* root = qobject_cast<QBoxLayout*>(w->layout()))
    if (auto* heading = qobject_cast<QBoxLayout*>(root->itemAt(1)->layout())) {
      // Inserted at 1 and then at 2, so the blue square stands directly before its explanation.
      heading->insertWidget(1, swatch);
      heading->insertWidget(2, new QLabel(QStringLiteral(":未收治的病人"), w));
    }

  // The category re-runs at once (every keystroke of a typed one), showing
  // the drug columns only for "出院病人"; a text none of the five closes the result.
  auto* kind = Control<QComboBox>(*w, "edTJLB00");
  // The columns are switched even while the window is hidden; only the query waits until it is
  // visible.
  QObject::connect(kind, &QComboBox::currentTextChanged, w, [w](const QString& text) {
    showDrugColumns(*w, text.trimmed() == kDischarged);
    if (!w->isVisible()) return;
    if (kCategories.contains(text.trimmed())) {
      w->BtnQueryClick();
    } else {
      w->CloseResult();
    }
  });
  // The ward and class boxes are connected as well, so a change in either also refills the centres
  // by fee and puts the chosen centre back to "全部".
  for (const char* name : {"Ex_FB", "edBQMC00", "CB_LBMC00"})
    QObject::connect(Control<QComboBox>(*w, name), &QComboBox::currentIndexChanged, w, [w] { refillByFee(*w); });
  // Refills by scheme and by fee write to the same box and replace each other; the list shown
  // comes from whichever ran last.
  QObject::connect(ruralBox(*w), &QComboBox::currentIndexChanged, w, [w] {
    if (ruralBox(*w)->currentText() == QStringLiteral("农合")) {
      // The check box is cleared silently, because its own handler would refill the centres a
      // second time.
      const QSignalBlocker quiet(outOfArea(*w));
      outOfArea(*w)->setChecked(false);
    }
    refillByKind(*w);
  });
  QObject::connect(outOfArea(*w), &QCheckBox::toggled, w, [w](bool on) {
    // The mirror of the handler above: checking out-of-area while "农合" is chosen puts the scheme
    // back to "全部", so the two are not left on together.
    if (on && ruralBox(*w)->currentText() == QStringLiteral("农合")) {
      const QSignalBlocker quiet(ruralBox(*w));
      ruralBox(*w)->setCurrentIndex(0);
    }
    refillByKind(*w);
  });
  // toggle() emits the box's toggled signal, so a click on the label runs the same refill as a
  // click on the box.
  QObject::connect(Control<QPushButton>(*w, "Label11"), &QPushButton::clicked, w,
                   [w] { outOfArea(*w)->toggle(); });
  // A new branch closes the result instead of rerunning it, so that rows of the former branch do
  // not stay under the new name.
  QObject::connect(w->edYYJC00, &QComboBox::currentIndexChanged, w, [w] { w->CloseResult(); });
  // The current row can change in three ways: a reset of the model, replaced rows or a move of the
  // selection. All three are connected, or the print button could keep the state of an earlier
  // row.
  QObject::connect(w->Result, &GridModel::modelReset, w, [w] { followCurrentRow(*w); });
  QObject::connect(w->Result, &GridModel::rowsReplaced, w, [w] { followCurrentRow(*w); });
  QObject::connect(w->DBGridEh1->selectionModel(), &QItemSelectionModel::currentChanged, w,
                   [w] { followCurrentRow(*w); });
  return w;
}

}  // namespace his::statistics
