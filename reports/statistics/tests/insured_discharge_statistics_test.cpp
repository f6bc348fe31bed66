// The insured discharge statistics, the insurance account payments, the
// single-disease groups and the averages per discharge over stays,
// settlements, charge lines and payments the test made; every figure is
// counted from the test's own tables.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QCheckBox>
#include <QTabBar>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>
#include <set>

#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/grid_filter.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "printing/print_grid_form.h"
#include "report_framework/chart_form.h"
#include "reports/statistics/discharge_averages.h"
#include "reports/statistics/insurance_account_payments.h"
#include "reports/statistics/insured_discharge_statistics.h"
#include "reports/statistics/single_disease_groups.h"
#include "reports/statistics/tests/stay_statistics_support.h"
#include "testing/dialog_answerer.h"

namespace his::statistics {
namespace {

using namespace testing_support;
using report_framework::Control;
using Ybjs = TFrmZYSF_YBCYBRJSTJB;

// The same period is written out as text in inPeriod(), run() and the refused call further down,
// so all of them must change together. Both end days count: 702 and 703 have the 20th as insurer's
// day and are expected.
const QDate kFrom(2020, 5, 16), kTo(2020, 5, 20);
// SetUp() stores this department under ZY_MZKSBH, and kLines uses it as the ordering department of
// two lines of 701. Those two lines are the whole of the expected anaesthesia figures.
constexpr int kAnaesthesia = 203;

// The stays: ward, department, category, attending doctor (0 none), work
// state, birth, admitted, discharged (none: in hospital), injured.
struct Stay {
  qint64 stay;
  int ward, dept;
  const char* category;
  int doctor;
  const char* work;
  const char* birth;
  // A default QDate is invalid and marks a stay still open. SetUp() turns that into work status
  // "2" instead of "4", and expected() takes the days as in.daysTo(out), so a counted settlement
  // needs a stay with a discharge date.
  QDate in, out;
  bool injured;
};
// 701 to 703 are the stays the period finds: 8 + 5 + 8 = 21 days. 704 and 705 are there to be left
// out through their settlements. 706 and 707 lie a year earlier and have no settlement, so they
// matter to the averages per discharge alone.
const Stay kStays[] = {
    {701, 301, 201, "T1", 9101, "在职", "19700101", {2020, 5, 10}, {2020, 5, 18}, false},
    {702, 302, 202, "TD", 9102, "在职", "19800101", {2020, 5, 15}, {2020, 5, 20}, false},
    {703, 301, 202, "T3", 0, "退休", "19500101", {2020, 5, 12}, {2020, 5, 20}, true},
    {704, 302, 202, "T1", 9101, "在职", "19700101", {2020, 5, 10}, {}, false},
    {705, 302, 202, "T1", 9101, "在职", "19700101", {2020, 5, 10}, {}, false},
    {706, 301, 201, "T1", 9101, "在职", "19700101", {2019, 5, 1}, {2019, 5, 10}, false},
    {707, 301, 201, "T1", 0, "在职", "19700101", {2019, 5, 2}, {2019, 5, 12}, false},
};

// The settlements (amounts in cents): the insurer's discharge day, the
// settlement day, the total, cash, deductible, the out-of-list and part-paid
// drugs and items, the pooled fund, the account, the commercial fund, the
// drugs among its items; a special disease, a cancelled one.
struct Settled {
  qint64 stay;
  const char* insurerDay;
  const char* day;
  qint64 total, cash, deductible, ypwq, xmwq, ypbf, xmbf, fund, account, commercial, drugs;
  // Both flags default to false, so most rows of the table leave them out. A row that sets
  // cancelled has to give special first.
  bool special = false, cancelled = false;
};
// 702 is settled twice, which proves that money adds up per settlement (300.00 + 500.00) while the
// discharge and its 5 days count once. 704 drops out as cancelled and 705 by its insurer's day,
// the 25th. The order matters: kLines refers to these rows by index.
const Settled kSettled[] = {
    {701, "20200518", "20200518", 100000, 30000, 5000, 4000, 6000, 2000, 1000, 50000, 20000, 0, 60000},
    {702, "20200520", "20200519", 30000, 10000, 0, 0, 0, 0, 0, 20000, 0, 0, 0, true},
    {702, "20200520", "20200520", 50000, 15000, 0, 3000, 0, 0, 0, 25000, 0, 10000, 20000, true},
    {703, "20200520", "20200520", 40000, 4000, 0, 0, 0, 1500, 0, 36000, 0, 0, 0},
    {704, "20200518", "20200518", 99900, 9900, 0, 0, 0, 0, 0, 90000, 0, 0, 99900, false, true},
    {705, "20200525", "20200525", 20000, 2000, 0, 0, 0, 0, 0, 18000, 0, 0, 0},
};

// Charge lines: the stay, the settlement (index into kSettled, -1 none), the
// item (BM_YYSFXM.SFXMID: 1 a bed, 5 a treatment, 23 a material, 26–28
// western drugs, 90 a herbal one), cents, the self-paid cents and ratio, the
// ordering department.
struct Line {
  qint64 stay;
  int settlement, item;
  qint64 cents, selfPaid;
  double ratio;
  int dept;
};
// The lines of a settlement need not add up to its total: those of 701 make 380.00 against
// 1,000.00 settled. The settlement statistics compare with kSettled and the averages per discharge
// with these lines, so a changed amount here moves the averages and the anaesthesia or material
// figures, not the settled totals.
const Line kLines[] = {
    {701, 0, 26, 10000, 10000, 1, kAnaesthesia}, {701, 0, 23, 3000, 3000, 1, 201}, {701, 0, 5, 5000, 5000, 1, kAnaesthesia},
    {701, 0, 1, 20000, 0, 0, 201},               {702, 2, 1, 30000, 0, 0, 202},    {703, 3, 27, 8000, 8000, 1, 202},
    {703, 3, 28, 2000, 400, 0.2, 202},           {703, 3, 90, 5000, 0, 0, 202},    {706, -1, 1, 25000, 0, 0, 201},
    {707, -1, 26, 5000, 0, 0, 201},
};

QString groupOf(const char* category) {
  const QByteArray c(category);
  return c == "T1" ? QStringLiteral("职工医保") : c == "T3" ? QStringLiteral("新农合") : QStringLiteral("异地医保");
}

// Extends the shared stay fixture with the tables above and with two independent ways to the same
// figures: run() asks the procedure, expected() adds up the tables in C++. A new stay or
// settlement therefore reaches the expected rows by itself, but not the literal footers in the
// window tests.
class InsuredDischargeTest : public StayStatisticsTest {
 protected:
  void SetUp() override {
    StayStatisticsTest::SetUp();
    // A skip in the base SetUp() returns from that function alone, so this one must stop by itself
    // before it touches a database that may not be open.
    if (IsSkipped()) return;
    // SFXNH0 takes 0, 1 and 3, the codes the AS_YBZXLB filter cases send. TJFL00 takes 1, 3 and 7,
    // the keys by which the sub-centre view is expected. Changing a value here means changing
    // those cases too.
    db().exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0, YBBHSB, TJFL00) values"
              " ('T1', 3, '测试职工', 'T1', '0', '', '1'), ('T3', 3, '测试农合', 'T3', '1', '', '3'),"
              " ('TD', 3, '测试异地', 'TD', '3', '', '7')");
    db().exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, ZWXM00, CZBZ00, YGXZ00) values"
              " (9101, 'A01', '张主治', '张主治', '1', '1'), (9102, 'A02', '李主治', '李主治', '1', '1')");
    // The herbal item belongs to one line of 703, 50.00. It makes the difference between 100.00
    // and 150.00 when the averages are run without and with herbs.
    db().exec("insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, SFJE00, ZYFPID, MZFPID, HSXMID, FLAG00) values"
              " (90, 'SF090', '草药饮片', 50, 11, 11, 9, '1')");
    for (const Stay& s : kStays) {
      // The stay is admitted first because the updates below address rows this call has to create.
      // The tests rely on the patient number being 90000 plus the stay, as in 90701 for stay 701.
      admit(s.stay, s.out.isValid() ? "4" : "2", s.in, s.out, s.ward, "", true);
      // Doctor 0 becomes a null ZZYS00 with a null name, which the averages by doctor gather under
      // 未知医生. 703 and 707 are the two such stays.
      db().exec("update ZY_BRXXB0 set YBLB00 = :lb, YBZXLB = :lb2, DQKS00 = :ks, ZZYS00 = :ys, ZZYSXM = :xm, CSRQ00 = :cs"
                " where ZYID00 = :z",
                {{":lb", QString::fromLatin1(s.category)}, {":lb2", QString::fromLatin1(s.category)}, {":ks", s.dept},
                 {":ys", s.doctor == 0 ? QVariant() : QVariant(s.doctor)},
                 {":xm", s.doctor == 9101 ? QStringLiteral("张主治") : s.doctor == 9102 ? QStringLiteral("李主治") : QString()},
                 {":cs", QString::fromLatin1(s.birth)}, {":z", s.stay}});
      // The work state sits on the patient, not on the stay. The single-disease summary shows it
      // in BZSM05, where 703 is expected as 退休.
      db().exec("update BM_BRXXB0 set YBLB00 = :lb, BRZTQK = :zt where BRID00 = :b",
                {{":lb", QString::fromLatin1(s.category)}, {":zt", QString::fromUtf8(s.work)}, {":b", 90000 + s.stay}});
      if (s.injured) db().exec("insert into ZY_RYDJB0 (ZYID00, JLLB00) values (:z, '1')", {{":z", s.stay}});
    }
    // Single-disease stays: 701 without an operation, 703 with a coded one.
    db().exec("update ZY_BRXXB0 set DBZBM0 = 'K35', DBZMC0 = '阑尾炎' where ZYID00 in (701, 703)");
    // Both stays get an operation row, yet the single-disease test expects an operation for 703
    // alone: a row without a code does not make a stay an operated one.
    db().exec("insert into BA_BRSSXX (ID0000, LSH000, SSBRID, SSM000, SSMC00) values (1, 703, 90703, '47.09', '阑尾切除术'),"
              " (2, 701, 90701, '', '未编码手术')");
    const auto m = [](qint64 cents) { return Money::fromCents(cents).toVariant(); };
    for (const Settled& s : kSettled) {
      // The number is stored for every settlement, cancelled ones included, so that numbers_ keeps
      // the order of kSettled. Skipping one would attach the charge lines below to the wrong
      // settlements.
      const qint64 n = db().nextVal("SQ_ZY_JZB000_JZDH00");
      numbers_.push_back(n);
      // The insured part JZJE00 is derived as total less cash, 1,000.00 − 300.00 = 700.00 for 701,
      // so the two always add up to the total. JZRQ00 and YBCYRQ are kept apart: the first
      // settlement of 702 has the 19th in one and the 20th in the other.
      db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, FBBH00, YBLB00, HJJE00, JZJE00, GFJE00, ZFJE00, YBQFJE, YPWQZF,"
                " XMWQZF, YPBFZF, XMBFZF, TCJJZF, GRZHZF, SBZFE0, JZRQ00, JZSJ00, JZY000, JZYXM0, JZYKS0, QXBZ00, YBCYRQ, YBCYSJ,"
                " TSBZBH) values (:n, :z, :b, 3, :lb, :hj, :jz, 0, :zf, :qf, :ypwq, :xmwq, :ypbf, :xmbf, :tc, :zh, :sb, :rq,"
                " '10:00:00', 1001, '王收费', 101, :qx, :yb, '09:00:00', :ts)",
                {{":n", n}, {":z", s.stay}, {":b", 90000 + s.stay}, {":lb", QString::fromLatin1(categoryOf(s.stay))},
                 {":hj", m(s.total)}, {":jz", m(s.total - s.cash)}, {":zf", m(s.cash)}, {":qf", m(s.deductible)},
                 {":ypwq", m(s.ypwq)}, {":xmwq", m(s.xmwq)}, {":ypbf", m(s.ypbf)}, {":xmbf", m(s.xmbf)}, {":tc", m(s.fund)},
                 {":zh", m(s.account)}, {":sb", m(s.commercial)}, {":rq", QString::fromLatin1(s.day)},
                 {":qx", s.cancelled ? "1" : "0"}, {":yb", QString::fromLatin1(s.insurerDay)},
                 {":ts", s.special ? QStringLiteral("慢性肾衰") : QString()}});
      // The total is split into at most two item rows, '09' for the drugs and '03' for the rest,
      // and an empty part gets no row. 701 has 600.00 and 400.00, 703 only the rest, 704 only
      // drugs. The drugs must not exceed the total, or the items would no longer add up to it.
      if (s.drugs > 0)
        db().exec("insert into ZY_JZMX00 (JZDH00, XMBH00, XMJE00, SFYLXM) values (:n, '09', :je, 'Y')", {{":n", n}, {":je", m(s.drugs)}});
      if (s.total > s.drugs)
        db().exec("insert into ZY_JZMX00 (JZDH00, XMBH00, XMJE00, SFYLXM) values (:n, '03', :je, 'Y')",
                  {{":n", n}, {":je", m(s.total - s.drugs)}});
    }
    // The line numbers are counted up from a fixed base instead of being drawn from a sequence.
    // The first line becomes 880001, because the id is raised before it is bound.
    qint64 id = 880000;
    for (const Line& l : kLines)
      db().exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, XMBH00, HJJE00, ZFJE00, JZJE00, ZFBL00, KDKS00, JZDH00,"
                " SFYP00, CZRQ00) values (:id, 1, :z, :b, :x, :hj, :zf, :jz, :bl, :ks, :jzdh, 'N', '20200515')",
                {{":id", ++id}, {":z", l.stay}, {":b", 90000 + l.stay}, {":x", l.item}, {":hj", m(l.cents)},
                 {":zf", m(l.selfPaid)}, {":jz", m(l.cents - l.selfPaid)}, {":bl", l.ratio}, {":ks", l.dept},
                 {":jzdh", l.settlement < 0 ? 0 : numbers_[size_t(l.settlement)]}});
    // Both parameters are removed first, so a row already in the table can neither clash with the
    // insert nor change the figures. ZY_SFBKGFBR then stays absent for these tests.
    db().exec("delete from XT_XTCS00 where NAME00 in ('ZY_MZKSBH', 'ZY_SFBKGFBR')");
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values ('ZY_MZKSBH', :v, '5', '0')",
              {{":v", QString::number(kAnaesthesia)}});
    // The commit lets another connection read the data, which the test with two desks depends on.
    db().commit();
    // The statistics times cover whole days, so a settlement at 10:00:00 on the first or the last
    // day falls inside the period.
    Params().StatStartTime = QStringLiteral("00:00:00");
    Params().StatEndTime = QStringLiteral("23:59:59");
  }

  // A stay missing from kStays gives an empty category instead of a failure. Every stay named in
  // kSettled is listed there, so the tests do not get that far.
  static const char* categoryOf(qint64 stay) {
    for (const Stay& s : kStays)
      if (s.stay == stay) return s.category;
    return "";
  }
  // The reference points into the constant table and stays valid for the whole run. The first stay
  // is returned for an unknown number, so a new settlement needs its stay in kStays, or its
  // figures would be expected under 701.
  static const Stay& stayOf(qint64 stay) {
    for (const Stay& s : kStays)
      if (s.stay == stay) return s;
    return kStays[0];
  }
  // The days are yyyymmdd texts of equal length, so comparing them as bytes orders them as dates.
  // The insurer's day decides here, not the day of settlement.
  static bool inPeriod(const Settled& s) {
    return !s.cancelled && QByteArray(s.insurerDay) >= "20200516" && QByteArray(s.insurerDay) <= "20200520";
  }

  // A run of the procedure; its rows by GHKS01 (and GHKS02 for stays).
  struct Row {
    // Counts are held as Money as well, one discharge being 1.00, so that all the numeric columns
    // can be read and compared in one way.
    Money discharges, days, total, drugs, cash, deductible, part, full, fullDrugs, insurer, partDrugs, fund, account,
        commercial, anaesthesiaDrugs, anaesthesiaFullDrugs, anaesthesiaFull;
    // The name of the row: GHRQ00 where it is filled, otherwise BEIZH2, the patient's name in the
    // view by stays. compare() leaves it out, so the tests check it by themselves.
    QString text;
  };
  std::map<qint64, Row> run(const QString& view, const QVariantMap& over = {}) {
    // The defaults describe the widest run: all populations, centres, wards and hospitals, injured
    // or not. A case then states only what it narrows.
    StoredProc p(db(), QStringLiteral("SP_ZY_YBCYBRJSTJ"));
    const QVariantMap inputs{{"AS_KSRQ00", "20200516"}, {"AS_JSRQ00", "20200520"}, {"AS_KSSJ00", "00:00:00"},
                             {"AS_JSSJ00", "23:59:59"}, {"AS_TJLB00", -1.0},       {"AS_YBZXLB", "-1"},
                             {"AS_TJFS00", view},       {"AS_BQBM00", "-1"},       {"AS_WSQK00", 0.0},
                             {"AS_YYID00", "0"}};
    // The loop goes over the defaults, not over `over`, so a key in `over` that is not among the
    // inputs has no effect and the run stays unfiltered. Names must match exactly.
    for (auto it = inputs.begin(); it != inputs.end(); ++it) p.set(it.key(), over.value(it.key(), it.value()));
    // The procedure writes its rows into BM_GHKSTJ and returns their batch number. A user message
    // fails the test here, which is why a call meant to be refused cannot go through run().
    p.exec();
    EXPECT_EQ(p.userMessage(), QString());
    batch_ = p.get(QStringLiteral("AD_ID0000")).toLongLong();
    db().commit();
    std::map<qint64, Row> out;
    QSqlQuery q = db().select(
        "select GHKS01, GHKS02, GHKS11, GHKS12, XMHJ00, GHKS13, GHKS14, GHKS15, GHKS17, GHKS18, GHKS19, GHKS20, GHKS26, GHKS51,"
        " GHKS52, GHKS54, GHKS29, GHKS30, GHKS31, coalesce(GHRQ00, BEIZH2) from BM_GHKSTJ where ID0000 = :b",
        {{":b", batch_}});
    // The pointers follow the order of the select list: the first two columns are keys, the next
    // 17 go to the fields one by one, and column 19 is the text. A column added to the query has
    // to be added at the same place here.
    while (q.next()) {
      Row r;
      Money* fields[] = {&r.discharges, &r.days,    &r.total,   &r.drugs,     &r.cash,     &r.deductible,
                         &r.part,       &r.full,    &r.fullDrugs, &r.insurer, &r.partDrugs, &r.fund,
                         &r.account,    &r.commercial, &r.anaesthesiaDrugs, &r.anaesthesiaFullDrugs, &r.anaesthesiaFull};
      for (int i = 0; i < 17; ++i) *fields[i] = Money::fromVariant(q.value(i + 2));
      r.text = q.value(19).toString();
      // Numbers of numeric columns come as texts ("301.0000") from some engines.
      const auto key = [&q](int i) { return qint64(q.value(i).toDouble()); };
      // In the view by stays GHKS02 holds the stay. The average row 9998 and the sum row 9999 are
      // marked in GHKS01 in every view, so those two keep their first key.
      out[view == QLatin1String("1") && key(0) < 9998 ? key(1) : key(0)] = r;
    }
    return out;
  }

  // The rows the test expects: the settlements it counts, keyed by `key`.
  static std::map<qint64, Row> expected(const std::function<qint64(const Settled&)>& key,
                                        const std::function<bool(const Settled&)>& counts = inPeriod) {
    std::map<qint64, Row> out;
    // Remembers per key which stays were already counted, since a stay may have several
    // settlements under one key.
    std::map<qint64, std::set<qint64>> stays;
    for (size_t i = 0; i < std::size(kSettled); ++i) {
      const Settled& s = kSettled[i];
      // The period rule holds in any case; `counts` can only narrow it further. A key whose
      // settlements are all dropped gets no row, because the row is created after this test.
      if (!inPeriod(s) || !counts(s)) continue;
      Row& r = out[key(s)];
      const auto c = [](qint64 cents) { return Money::fromCents(cents); };
      // insert() reports true for the first settlement of a stay under this key. 702 therefore
      // adds one discharge and 5 days, while both of its settlements go into the sums below.
      if (stays[key(s)].insert(s.stay).second) {
        r.discharges += c(100);
        const Stay& st = stayOf(s.stay);
        // The days run from admission to discharge without counting the first day: the 10th to the
        // 18th gives 8 for 701. The factor 100 turns whole days into cents, so that 8 days equal
        // 8.00.
        r.days += c(100 * st.in.daysTo(st.out));
      }
      r.total += c(s.total), r.drugs += c(s.drugs), r.cash += c(s.cash), r.deductible += c(s.deductible);
      r.part += c(s.ypbf + s.xmbf), r.full += c(s.ypwq + s.xmwq), r.fullDrugs += c(s.ypwq), r.partDrugs += c(s.ypbf);
      r.fund += c(s.fund), r.account += c(s.account), r.commercial += c(s.commercial);
      // The insurer's sum is the three funds together, 500.00 + 200.00 + 0.00 = 700.00 for 701.
      // The window shows either this sum or the single funds, depending on a switch.
      r.insurer += c(s.fund + s.account + s.commercial);
      // The charge lines are tied to a settlement by index, so lines with −1 are never counted
      // here. Of the four lines of 701, the two ordered by department 203 pass.
      for (const Line& l : kLines)
        if (l.settlement == int(i) && l.dept == kAnaesthesia) {
          // Drugs are the items 26 to 29, and full payment means a ratio of at least 1. For 701
          // the drug of 100.00 goes into all three sums and the treatment of 50.00 only into the
          // last, which gives 100.00, 100.00 and 150.00.
          const bool drug = l.item >= 26 && l.item <= 29;
          if (drug) r.anaesthesiaDrugs += c(l.cents);
          if (drug && l.ratio >= 1) r.anaesthesiaFullDrugs += c(l.cents);
          if (l.ratio >= 1) r.anaesthesiaFull += c(l.cents);
        }
    }
    return out;
  }
  // It returns void because ASSERT_TRUE leaves the function it stands in. A missing key ends this
  // comparison and lists the keys that did come, but the calling test goes on with its next case.
  static void compare(const std::map<qint64, Row>& got, const std::map<qint64, Row>& want) {
    for (const auto& [key, w] : want) {
      SCOPED_TRACE(key);
      QStringList keys;
      for (const auto& g : got) keys << QString::number(g.first);
      ASSERT_TRUE(got.count(key)) << keys.join(',').toStdString();
      const Row& g = got.at(key);
      EXPECT_EQ(g.discharges, w.discharges);
      EXPECT_EQ(g.days, w.days);
      EXPECT_EQ(g.total, w.total);
      EXPECT_EQ(g.drugs, w.drugs);
      EXPECT_EQ(g.cash, w.cash);
      EXPECT_EQ(g.deductible, w.deductible);
      EXPECT_EQ(g.part, w.part);
      EXPECT_EQ(g.full, w.full);
      EXPECT_EQ(g.fullDrugs, w.fullDrugs);
      EXPECT_EQ(g.partDrugs, w.partDrugs);
      EXPECT_EQ(g.insurer, w.insurer);
      EXPECT_EQ(g.fund, w.fund);
      EXPECT_EQ(g.account, w.account);
      EXPECT_EQ(g.commercial, w.commercial);
      EXPECT_EQ(g.anaesthesiaDrugs, w.anaesthesiaDrugs);
      EXPECT_EQ(g.anaesthesiaFullDrugs, w.anaesthesiaFullDrugs);
      EXPECT_EQ(g.anaesthesiaFull, w.anaesthesiaFull);
    }
    // Besides the expected keys only the sum and average rows.
    EXPECT_EQ(got.size(), want.empty() ? 0u : want.size() + 2);
  }

  std::unique_ptr<Ybjs> window() {
    auto w = std::make_unique<Ybjs>(db());
    // The unique_ptr owns the window. With deletion on close left on, a closed window would be
    // destroyed a second time at the end of the test; switched off, it can also still be asked for
    // its batches after close().
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    // The period is set after show(), so that it stands whatever the form fills in while it opens.
    w->edFromDate->setDate(kFrom);
    w->edToDate->setDate(kTo);
    w->edFromTime->setTime(QTime(0, 0, 0));
    w->edToTime->setTime(QTime(23, 59, 59));
    return w;
  }

  // Settlement numbers in the order of kSettled; Line::settlement is an index into this list.
  std::vector<qint64> numbers_;
  // The batch of the latest run(), which limits its select to the rows that run wrote.
  qint64 batch_ = 0;
};

// Each view is compared row by row, then by its two closing rows. The four views group the same
// settlements, so their sum row must come out the same: 3 discharges and 2,200.00.
TEST_P(InsuredDischargeTest, EachViewSumsTheSettlementsOfItsKey) {
  struct View {
    const char* code;
    std::function<qint64(const Settled&)> key;
  };
  const View views[] = {
      {"0", [](const Settled& s) { return qint64(stayOf(s.stay).ward); }},
      {"1", [](const Settled& s) { return s.stay; }},
      {"2", [](const Settled& s) { return qint64(stayOf(s.stay).dept); }},
      {"3", [](const Settled& s) {
         // The keys are the statistics classes given to the categories in SetUp(). TD takes the
         // last branch, 7.
         const QByteArray c(categoryOf(s.stay));
         return qint64(c == "T1" ? 1 : c == "T3" ? 3 : 7);
       }},
  };
  for (const View& v : views) {
    SCOPED_TRACE(v.code);
    const auto got = run(QString::fromLatin1(v.code));
    compare(got, expected(v.key));
    // The sum row is the rows' sum, the average row their average.
    const auto all = expected([](const Settled&) { return 0; });
    EXPECT_EQ(got.at(9999).total, all.at(0).total);
    EXPECT_EQ(got.at(9999).discharges, all.at(0).discharges);
    // The average is taken over the rows of the view, not over the discharges: two wards give
    // 1,100.00, three patients 733.33. The division is done in Money's own units, so the remainder
    // is dropped there and not at the cent.
    const qint64 rows = qint64(got.size()) - 2;
    EXPECT_EQ(got.at(9998).total, Money::fromUnits(all.at(0).total.units() / rows));
  }
  // The sub-centres carry their statistics class's name.
  const auto centres = run(QStringLiteral("3"));
  EXPECT_EQ(centres.at(1).text, QStringLiteral("职工医保"));
  EXPECT_EQ(centres.at(7).text, QStringLiteral("异地医保"));
  EXPECT_EQ(centres.at(9999).text, QStringLiteral("  合 计"));
  // A patient row names the stay's patient.
  EXPECT_EQ(run(QStringLiteral("1")).at(702).text, QStringLiteral("病人702"));
}

// Each case pairs inputs of the procedure with a condition in C++ that should keep the same
// settlements, both grouped by ward. Cases that keep nothing also check that the closing rows
// disappear.
TEST_P(InsuredDischargeTest, TheFiltersNarrowTheSettlements) {
  struct Case {
    const char* what;
    QVariantMap over;
    std::function<bool(const Settled&)> counts;
  };
  // The outcomes differ enough to tell the filters apart. The special population keeps both
  // settlements of 702, 800.00 in ward 302; the injured keep 703 with 400.00; those not injured
  // keep 701 and 702. Hospital 1001 keeps everything, because one desk made all the settlements.
  const Case cases[] = {
      {"the special population", {{"AS_TJLB00", 1.0}}, [](const Settled& s) { return s.special; }},
      {"the ordinary patients", {{"AS_TJLB00", 0.0}}, [](const Settled& s) { return !s.special; }},
      {"employees", {{"AS_YBZXLB", "0"}}, [](const Settled& s) { return QByteArray(categoryOf(s.stay)) == "T1"; }},
      {"rural", {{"AS_YBZXLB", "1"}}, [](const Settled& s) { return QByteArray(categoryOf(s.stay)) == "T3"; }},
      {"out of area", {{"AS_YBZXLB", "3"}}, [](const Settled& s) { return QByteArray(categoryOf(s.stay)) == "TD"; }},
      {"residents: none", {{"AS_YBZXLB", "2"}}, [](const Settled&) { return false; }},
      {"one ward by its code", {{"AS_BQBM00", "302"}}, [](const Settled& s) { return stayOf(s.stay).ward == 302; }},
      {"injured", {{"AS_WSQK00", 1.0}}, [](const Settled& s) { return stayOf(s.stay).injured; }},
      {"not injured", {{"AS_WSQK00", 2.0}}, [](const Settled& s) { return !stayOf(s.stay).injured; }},
      {"the settling desk's hospital", {{"AS_YYID00", "1001"}}, [](const Settled&) { return true; }},
      {"another hospital", {{"AS_YYID00", "9999"}}, [](const Settled&) { return false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    compare(run(QStringLiteral("0"), c.over), expected([](const Settled& s) { return qint64(stayOf(s.stay).ward); }, c.counts));
  }
  // A malformed ward code or view is refused, named.
  StoredProc p(db(), QStringLiteral("SP_ZY_YBCYBRJSTJ"));
  // The inputs are the valid defaults except for the ward, which is not a plain code. The refusal
  // is therefore due to that value alone.
  for (const auto& [k, v] : std::initializer_list<std::pair<const char*, QVariant>>{
           {"AS_KSRQ00", "20200516"}, {"AS_JSRQ00", "20200520"}, {"AS_KSSJ00", "00:00:00"}, {"AS_JSSJ00", "23:59:59"},
           {"AS_TJLB00", -1.0}, {"AS_YBZXLB", "-1"}, {"AS_TJFS00", "0"}, {"AS_BQBM00", "301 or 1=1"}, {"AS_WSQK00", 0.0},
           {"AS_YYID00", "0"}})
    p.set(QString::fromLatin1(k), v);
  p.exec();
  EXPECT_EQ(p.userMessage(), QStringLiteral("统计条件不正确!"));
  // Ends the transaction of the refused call without keeping anything from it.
  db().rollback();
}

// Follows one window through its four tabs. The steps build on each other: the batches, the filter
// and the chosen ward carry over from one block to the next, so a step moved elsewhere meets a
// different state.
TEST_P(InsuredDischargeTest, TheWindowRunsTheActiveTabAndFootsItsRows) {
  auto w = window();
  // The hospital list: one hospital alone, several after "全部".
  auto* hospital = Control<TExpandComboBox>(*w, "edYYJC00");
  // The number of hospitals is read from the table, because it depends on the data the database
  // was set up with. A later test fixes it to one and to two.
  const int hospitals = db().scalar("select count(*) from XT_YYXX00").toInt();
  EXPECT_EQ(hospital->count(), hospitals == 1 ? 1 : hospitals + 1);
  if (hospitals > 1) EXPECT_EQ(hospital->currentValue(), QStringLiteral("0"));
  w->BtnQueryClick();
  EXPECT_EQ(w->lastView(), QStringLiteral("0"));
  // Ward 301 (701, 703) and 302 (702): 3 stays, 21 days, 2,200.00.
  EXPECT_EQ(column(*w, "BMMC00").size(), 2);
  EXPECT_EQ(footer(*w, "BMMC00"), QStringLiteral("合计"));
  EXPECT_EQ(footer(*w, "GHKS11"), QStringLiteral("3"));
  EXPECT_EQ(footer(*w, "GHKS12"), QStringLiteral("21"));
  EXPECT_EQ(footer(*w, "XMHJ00"), QStringLiteral("2200.00"));
  EXPECT_EQ(w->Result->column(w->Result->columnOfField(QStringLiteral("XMHJ00"))).displayFormat, QStringLiteral("#,##0.00"));
  // The window's own quotients: 21 / 3, 2200 / 3, 130 / 2200, 800 / 2200,
  // 70 / 800, (70 + 35) / 800, (130 + 45) / 2200; the banded part 590 − 130 − 45 − 50.
  const std::pair<const char*, const char*> summary[] = {
      {"GHKS21", "7.00"},  {"GHKS22", "733.33"}, {"GHKS23", "5.91"},  {"GHKS24", "36.36"}, {"GHKS25", "8.75"},
      {"GHKS27", "13.13"}, {"GHKS28", "7.95"},   {"GHKS16", "365.00"}, {"GHKS32", "6.82"}, {"GHKS33", "4.55"},
      {"GHKS34", "12.50"}};
  // The last three are the anaesthesia shares: 150 / 2200, 100 / 2200 and 100 / 800. Shares are
  // percentages rounded to two places, so 105 / 800 = 13.125 shows as 13.13.
  for (const auto& [field, text] : summary) EXPECT_EQ(footer(*w, field), QString::fromLatin1(text)) << field;
  // Only the insurer's sum shows; the funds and the materials' share wait for their switches.
  const auto visible = [&](const char* f) {
    // A field the grid lacks counts as not visible, so the negative checks hold for a column that
    // is hidden as well as for one that is absent.
    const int c = w->Result->columnOfField(QString::fromLatin1(f));
    return c >= 0 && w->Result->column(c).visible;
  };
  EXPECT_TRUE(visible("GHKS20"));
  EXPECT_FALSE(visible("GHKS51"));
  EXPECT_FALSE(visible("GHKS62"));
  // A filter leaves ward 302 alone and every footer follows it.
  const int ward = w->Result->rows().fieldIndex(QStringLiteral("GHKS01"));
  w->Result->setRowFilter([&](int row) { return w->Result->rows().value(row, ward).toInt() == 302; });
  // The footers are computed again by hand, since the filter was set on the grid directly. In ward
  // 302 there is one stay of 800.00 with 30.00 of 200.00 in fully paid drugs, which is 15.00, and
  // no line of the anaesthesia department.
  w->SetSummaryFooters();
  EXPECT_EQ(footer(*w, "GHKS11"), QStringLiteral("1"));
  EXPECT_EQ(footer(*w, "GHKS22"), QStringLiteral("800.00"));
  EXPECT_EQ(footer(*w, "GHKS25"), QStringLiteral("15.00"));
  EXPECT_EQ(footer(*w, "GHKS32"), QStringLiteral("0.00"));
  w->Result->setRowFilter({});
  // The patients' tab runs at once with view "1"; its footers count the rows.
  const qint64 wardBatch = w->batches()[Ybjs::kWards];
  w->PageControl1->setCurrentIndex(Ybjs::kPatients);
  EXPECT_EQ(w->lastView(), QStringLiteral("1"));
  EXPECT_EQ(w->batches()[Ybjs::kWards], wardBatch) << "the other tab keeps its batch";
  QStringList patients = column(*w, "BEIZH2");
  // The rows are sorted before comparing, so the test does not depend on the order in which the
  // grid lists patients.
  patients.sort();
  EXPECT_EQ(patients, (QStringList{QStringLiteral("病人701"), QStringLiteral("病人702"), QStringLiteral("病人703")}));
  EXPECT_EQ(column(*w, "DQKSMC").size(), 3);
  EXPECT_EQ(footer(*w, "BEIZH1"), QStringLiteral("人数:3"));
  EXPECT_EQ(footer(*w, "BEIZH2"), QStringLiteral("天数平均:7.00"));
  EXPECT_EQ(footer(*w, "BEIZH3"), QStringLiteral("费用平均:733.33"));
  // The hidden average there is the charge per day: 2200 / 21.
  EXPECT_EQ(footer(*w, "GHKS22"), QStringLiteral("104.76"));
  EXPECT_FALSE(visible("GHKS22"));
  // A filter that leaves nothing: zero sums, "0.00" quotients, empty averages.
  w->Result->setRowFilter([](int) { return false; });
  // The patients' tab has a footer routine of its own, separate from SetSummaryFooters() used for
  // the wards.
  w->SetPatientFooters();
  EXPECT_EQ(footer(*w, "BEIZH1"), QStringLiteral("人数:0"));
  EXPECT_EQ(footer(*w, "BEIZH2"), QString());
  EXPECT_EQ(footer(*w, "GHKS23"), QStringLiteral("0.00"));
  w->Result->setRowFilter({});
  // The departments' and the sub-centres' tabs send their own codes.
  w->PageControl1->setCurrentIndex(Ybjs::kDepartments);
  EXPECT_EQ(w->lastView(), QStringLiteral("2"));
  EXPECT_EQ(column(*w, "BMMC00").size(), 2);
  w->PageControl1->setCurrentIndex(Ybjs::kCentres);
  EXPECT_EQ(w->lastView(), QStringLiteral("3"));
  QStringList centres = column(*w, "YBMC00");
  centres.sort();
  QStringList want{QStringLiteral("职工医保"), QStringLiteral("新农合"), QStringLiteral("异地医保")};
  want.sort();
  EXPECT_EQ(centres, want);
  // The ward chosen from its list sends its code; a typed text is refused.
  auto* wardEdit = Control<TInputEditBDE>(*w, "edZXKSMC");
  wardEdit->setText(QStringLiteral("外科病区"));
  // The fields are set after the text, as the second one is the code that wardCode() returns. The
  // text 外科 set further down no longer stands for a choice, and the code is then nullopt rather
  // than empty.
  wardEdit->ResultFields = {QStringLiteral("外科病区"), QStringLiteral("302"), QString(), QString()};
  EXPECT_EQ(w->wardCode(), QStringLiteral("302"));
  w->BtnQueryClick();
  // The sub-centres' tab is still the active one, so ward 302 with 702 alone leaves a single
  // centre.
  EXPECT_EQ(column(*w, "YBMC00"), QStringList{QStringLiteral("异地医保")});
  wardEdit->setText(QStringLiteral("外科"));
  EXPECT_EQ(w->wardCode(), std::nullopt);
  // A refused query must not start a run, so the batch numbers of all tabs have to stay as they
  // are.
  const auto kept = w->batches();
  w->BtnQueryClick();
  EXPECT_EQ(w->batches(), kept);
  EXPECT_TRUE(messages.sawText(QStringLiteral("请从列表中选择病区!")));
  // A changed category closes every tab and stops the prints.
  wardEdit->clear();
  Control<QComboBox>(*w, "ECB_BRLB")->setCurrentIndex(2);
  EXPECT_EQ(w->Result->rowCount(), 0);
  EXPECT_FALSE(w->BtnPrint->isEnabled());
}

// Covers what depends on settings: columns switched by parameters, the titles built from the
// chosen hospital and centre, both prints, and the removal of the batch on closing.
TEST_P(InsuredDischargeTest, TheSwitchesTheTitlesAndThePrints) {
  db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values ('ZY_SFXSYBZFMX', 'Y', '5', '0'),"
            " ('ZY_YBWWCLZBSFXS', 'Y', '5', '0')");
  db().commit();
  // The window takes its switches from SysParams while it is being created and shown. They must be
  // committed and loaded before window(), and are dropped right after it so that later tests do
  // not inherit them.
  SysParams = std::make_unique<Tparameter>(Session().SystemCode);
  auto w = window();
  SysParams.reset();
  w->BtnQueryClick();
  const auto visible = [&](const char* f) {
    const int c = w->Result->columnOfField(QString::fromLatin1(f));
    return c >= 0 && w->Result->column(c).visible;
  };
  EXPECT_FALSE(visible("GHKS20"));
  for (const char* f : {"GHKS51", "GHKS52", "GHKS54", "GHKS62"}) EXPECT_TRUE(visible(f)) << f;
  // The pooled fund of the four counted settlements: 500 + 200 + 250 + 360.
  EXPECT_EQ(footer(*w, "GHKS51"), QStringLiteral("1310.00"));
  // The materials' share of ward 301: 30.00 of 1,400.00.
  const int ward = w->Result->rows().fieldIndex(QStringLiteral("GHKS01"));
  const int share = w->Result->rows().fieldIndex(QStringLiteral("GHKS62"));
  // The row is looked up by its ward, not by position. 30 / 1400 is 2.142857 percent, held as
  // Money rounded to 2.14.
  for (int r = 0; r < w->Result->rowCount(); ++r)
    if (w->Result->rows().value(r, ward).toInt() == 301)
      EXPECT_EQ(w->Result->rows().money(r, share), Money::fromCents(214));
  // The titles: the hospital part, the category and the tab.
  Control<QComboBox>(*w, "ECB_YBDQFL")->setCurrentIndex(1);
  const QString hospital = Control<TExpandComboBox>(*w, "edYYJC00")->currentText().trimmed();
  // 全部 is an entry of the list and no name to print, so the title falls back to the short name in
  // the session.
  const QString part = hospital == QStringLiteral("全部") ? Session().HospitalShortName.trimmed() : hospital;
  EXPECT_EQ(w->PrintTitle(), part + QStringLiteral("医保出院病人结算统计表 (全部)-按病区"));
  EXPECT_EQ(w->PeriodText(), QStringLiteral("统计时间:2020-05-16 00:00:00 至 2020-05-20 23:59:59  医保中心: 职工医保"));
  // The centre was changed after the first query, so the list is run again before printing. It now
  // holds 701 alone, which is where the 1,000.00 in the printed list comes from.
  w->BtnQueryClick();
  {
    // The answerer is set up before the click and goes out of scope right after it, so it covers
    // this one print.
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnTSDY->click();
  }
  // The print data is shared by all windows and keeps the latest print, so it is read directly
  // after the click.
  EXPECT_EQ(printing::PrintGridData().title, w->PrintTitle());
  EXPECT_EQ(printing::PrintGridData().subtitle, w->PeriodText());
  // The list print carries the footers as the grid shows them.
  w->BtnPrint->click();
  const QStringList printed = printedList();
  EXPECT_TRUE(printed.contains(w->PrintTitle()));
  EXPECT_TRUE(printed.contains(QStringLiteral("1,000.00"))) << printed.join('|').toStdString();
  w->close();
  // Closing the window removes its rows from the shared table. The object itself still exists, so
  // its batch number can be asked for here.
  EXPECT_EQ(db().scalar("select count(*) from BM_GHKSTJ where ID0000 = :b", {{":b", w->batches()[0]}}).toInt(), 0);
}

TEST_P(InsuredDischargeTest, OneHospitalAloneOrSeveralAfterAll) {
  // The settling desk (101) belongs to 1001.
  const QString own = db().scalar("select YYID00 from BM_BMBM00 where BMBH00 = 101").toString().trimmed();
  for (const bool several : {false, true}) {
    SCOPED_TRACE(several);
    // Each pass first reduces the table to that one hospital, whatever it held before, and the
    // second pass then adds a branch. The list must show 1 entry in the first case and 3 in the
    // second, 全部 and the two hospitals.
    db().exec("delete from XT_YYXX00 where YYID00 <> :own", {{":own", own}});
    if (several) db().exec("insert into XT_YYXX00 (YYID00, YYMC00, YYJC00) values ('7001', '测试分院', '分院')");
    db().commit();
    auto w = window();
    auto* hospital = Control<TExpandComboBox>(*w, "edYYJC00");
    ASSERT_EQ(hospital->count(), several ? 3 : 1);
    EXPECT_EQ(hospital->currentValue(), several ? QStringLiteral("0") : own);
    const QString shown = hospital->currentText();
    EXPECT_TRUE(w->PrintTitle().startsWith(several ? Session().HospitalShortName.trimmed() : shown)) << w->PrintTitle().toStdString();
    EXPECT_FALSE(w->PrintTitle().startsWith(QStringLiteral("全部"))) << "全部 stands for the hospital's short name";
    w->BtnQueryClick();
    // The same total is expected in both passes: alone, the hospital made every settlement; with
    // two, 全部 does not limit them.
    EXPECT_EQ(footer(*w, "XMHJ00"), QStringLiteral("2200.00"));
    // The other hospital chosen runs at once and finds none of its settlements.
    if (several) {
      // The branch has made no settlement, so the grid is empty, while the title already follows
      // the choice.
      hospital->setCurrentIndex(hospital->findText(QStringLiteral("分院")));
      EXPECT_EQ(w->Result->rowCount(), 0);
      EXPECT_TRUE(w->PrintTitle().startsWith(QStringLiteral("分院医保出院病人结算统计表")));
    }
    w->close();
  }
}

TEST_P(InsuredDischargeTest, TwoDesksRunningAtOnceSeeOnlyTheirOwnBatch) {
  // The case needs two real connections to one server, so the other engines skip it.
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "two connections at once on the server";
  // Declared before the window that uses it and therefore destroyed after it, as locals are
  // destroyed in reverse order.
  std::unique_ptr<Database> second = openSecondConnection(QStringLiteral("second_desk"));
  auto mine = window();
  // Built by hand because window() binds to the fixture's own connection. The same period is set,
  // so the two desks differ only in their centre.
  auto other = std::make_unique<Ybjs>(*second);
  other->setAttribute(Qt::WA_DeleteOnClose, false);
  other->show();
  other->edFromDate->setDate(kFrom);
  other->edToDate->setDate(kTo);
  other->edFromTime->setTime(QTime(0, 0, 0));
  other->edToTime->setTime(QTime(23, 59, 59));
  Control<QComboBox>(*other, "ECB_YBDQFL")->setCurrentIndex(3);  // 新农合
  // Both desks run before either is read, so both batches lie in the table at the same time. The
  // rural centre has 703 with 400.00; the first desk must still show its two wards, and its full
  // 2,200.00 after running again.
  mine->BtnQueryClick();
  other->BtnQueryClick();
  EXPECT_NE(mine->batches()[0], other->batches()[0]);
  EXPECT_EQ(column(*mine, "BMMC00").size(), 2);
  EXPECT_EQ(footer(*other, "XMHJ00"), QStringLiteral("400.00"));
  mine->BtnQueryClick();
  EXPECT_EQ(footer(*mine, "XMHJ00"), QStringLiteral("2200.00"));
  other->close();
  mine->close();
}

// ---- 住院病人医保支付查询 ----------------------------------------------------

class AccountPaymentsTest : public InsuredDischargeTest {
 protected:
  // Adds payments on top of the settlements; the base data has to exist first because the payments
  // belong to its stays and patients.
  void SetUp() override {
    InsuredDischargeTest::SetUp();
    if (IsSkipped()) return;
    struct Payment {
      qint64 stay;
      int method;
      const char* day;
      qint64 cents;
      const char* account;
    };
    // 701 and 702 by methods 3 to 6: a refund, a zero amount, an account of
    // no category, one on the last day and one after it, a cash payment.
    const Payment payments[] = {{701, 4, "20200516", 50000, "T1 "}, {701, 4, "20200518", -5000, "T1"},
                                {701, 5, "20200517", 20000, "T1"},  {702, 6, "20200519", 30000, "TD"},
                                {702, 3, "20200520", 10000, "ZZ"},  {702, 5, "20200520", 0, "TD"},
                                {702, 5, "20200521", 7000, "TD"},   {701, 1, "20200517", 9900, "T1"}};
    // The name of the method is copied from BM_BRZFFS by insert … select. A method missing from
    // that table would insert no row at all and raise no error.
    for (const Payment& p : payments)
      db().exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00,"
                " JFBZ00, ZPZH00, JFCZY0, CZYXM0, JKBID0) select :d, :b, :z, 1, 0, :rq, '10:00:00', :f, ZFFSMC, :je, '0', :zh,"
                " 9998, '夜班收费', 0 from BM_BRZFFS where ZFFSBH = :f2",
                {{":d", db().nextVal("SQ_ZY_BRJFB0_DJH000")}, {":b", 90000 + p.stay}, {":z", p.stay},
                 {":rq", QString::fromLatin1(p.day)}, {":f", p.method}, {":je", Money::fromCents(p.cents).toVariant()},
                 {":zh", QString::fromLatin1(p.account)}, {":f2", p.method}});
    db().exec("update BM_BRXXB0 set FBBH00 = 3 where BRID00 in (90701, 90702)");
    db().commit();
  }
  // The counterpart of window() for this form, with the same rule of ownership. It sets days only,
  // no times.
  std::unique_ptr<TfrmZYSF_YBLBTJ> payments() {
    auto w = std::make_unique<TfrmZYSF_YBLBTJ>(db());
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    w->edFromDate->setDate(kFrom);
    w->edToDate->setDate(kTo);
    return w;
  }
};

// Checks the list, its status totals and the chart against the same payments, then narrows by
// category and method. Here a changed selection reads the list again at once, while a changed date
// closes it until the next query.
TEST_P(AccountPaymentsTest, TheListTheTotalsAndTheChart) {
  auto w = payments();
  // Before the first query there is nothing to draw, so the chart button is off.
  EXPECT_FALSE(w->RowButton(QStringLiteral("btnGraph"))->isEnabled());
  auto* methods = Control<QComboBox>(*w, "edZFFSMC");
  EXPECT_GE(methods->findText(QStringLiteral("支票")), 0);
  EXPECT_LT(methods->findText(QStringLiteral("现金")), 0);
  EXPECT_GE(Control<QComboBox>(*w, "edTJLB00")->findText(QStringLiteral("测试职工")), 0);
  w->BtnQueryClick();
  // Five listed: the zero amount, the cash payment and the one after the end day are not.
  EXPECT_EQ(w->Result->rowCount(), 5);
  EXPECT_EQ(footer(*w, "DJH000"), QStringLiteral("5"));
  EXPECT_EQ(footer(*w, "JFJE00"), QStringLiteral("1050.00"));
  EXPECT_EQ(footer(*w, "YBMC00"), QStringLiteral("数量:"));
  // The account of no category shows none; "T1 " finds its category.
  const QStringList names = column(*w, "YBMC00"), amounts = column(*w, "JFJE00");
  // The payment of 100.00 is the one whose account names no category, so exactly that row must
  // have an empty name. The trailing blank in "T1 " must not make a second one.
  for (int r = 0; r < names.size(); ++r)
    EXPECT_EQ(names[r].isEmpty(), amounts[r] == QStringLiteral("100.00")) << r;
  // The order of the methods in the status text is left open: the length and the four parts
  // together show that nothing is missing and nothing added.
  EXPECT_EQ(w->statusText().size(), QStringLiteral("支票:100 医保个人账户:450 医保卡:200 异地医保账户:300 ").size());
  for (const char* part : {"支票:100 ", "医保个人账户:450 ", "医保卡:200 ", "异地医保账户:300 "})
    EXPECT_TRUE(w->statusText().contains(QString::fromUtf8(part))) << part;
  // The chart's points are the status totals.
  QList<double> points;
  w->chartShown = [&](report_framework::TFrmMZSF_Chart& chart) {
    EXPECT_EQ(chart.SeriesRecords().size(), 1u);
    EXPECT_EQ(chart.SeriesRecords().front().name, QStringLiteral("Series1"));
    for (int r = 0; r < w->totals().rowCount(); ++r)
      points << w->totals().money(r, w->totals().fieldIndex(QStringLiteral("JFJE00"))).value_or(Money()).toDouble();
    // The timer fires once the dialog's event loop is running and closes it. Accepting directly in
    // the callback would come before that loop, and the dialog could stay open and block the test.
    QTimer::singleShot(0, &chart, &QDialog::accept);
  };
  w->findChild<QAction*>(QStringLiteral("pmenuB"))->trigger();
  // The chart kinds exclude each other: choosing one by its menu entry must clear the mark of the
  // other.
  EXPECT_TRUE(w->findChild<QAction*>(QStringLiteral("pmenuB"))->isChecked());
  EXPECT_FALSE(w->findChild<QAction*>(QStringLiteral("pmenuZ"))->isChecked());
  double sum = 0;
  for (double p : points) sum += p;
  EXPECT_DOUBLE_EQ(sum, 1050.0);
  // A category typed by name (a quote is a character like any other), a method.
  Control<QComboBox>(*w, "edTJLB00")->setEditText(QStringLiteral("测试职工"));
  // No query is clicked: setting the text is enough. The category holds the payments of 701,
  // 500.00 − 50.00 + 200.00, and with the method added the card's 200.00 drops out.
  EXPECT_EQ(footer(*w, "JFJE00"), QStringLiteral("650.00"));
  Control<QComboBox>(*w, "edZFFSMC")->setEditText(QStringLiteral("医保个人账户"));
  EXPECT_EQ(footer(*w, "JFJE00"), QStringLiteral("450.00"));
  EXPECT_EQ(w->statusText(), QStringLiteral("医保个人账户:450 "));
  Control<QComboBox>(*w, "edTJLB00")->setEditText(QStringLiteral("x' or '1'='1"));
  // The text is compared as a name and matches no category, so the list is empty and printing is
  // off.
  EXPECT_EQ(w->Result->rowCount(), 0);
  EXPECT_FALSE(w->BtnPrint->isEnabled());
  // A changed date closes the list and its buttons.
  Control<QComboBox>(*w, "edTJLB00")->setEditText(QString());
  Control<QComboBox>(*w, "edZFFSMC")->setEditText(QString());
  EXPECT_TRUE(w->RowButton(QStringLiteral("btnGraph"))->isEnabled());
  // Emptying both fields brought the list back; the date now closes it again, which is why the
  // query has to be clicked before the new total of 1,050.00 + 70.00 can show.
  w->edToDate->setDate(kTo.addDays(1));
  EXPECT_EQ(w->Result->rowCount(), 0);
  EXPECT_FALSE(w->RowButton(QStringLiteral("btnGraph"))->isEnabled());
  // The day after the end day included once it is the end day.
  w->BtnQueryClick();
  EXPECT_EQ(footer(*w, "JFJE00"), QStringLiteral("1120.00"));
  // The prints' titles.
  EXPECT_EQ(w->ListTitle(), QStringLiteral("住院病人医保账户统计表"));
  {
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnTSDY->click();
  }
  // The special print has a title of its own with the hospital's name in front, different from
  // ListTitle().
  EXPECT_EQ(printing::PrintGridData().title, Session().HospitalShortName.trimmed() + QStringLiteral("病人医保支付统计表"));
  EXPECT_EQ(printing::PrintGridData().subtitle, QStringLiteral("统计时间:2020-05-16 至 2020-05-21"));
}

// ---- 住院诊断单病种组统计报表 ------------------------------------------------

TEST_P(InsuredDischargeTest, TheSingleDiseaseTabsEachKeepTheirBatch) {
  auto w = std::make_unique<TFrmZYSF_ZDDBZBBTJ>(db());
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->show();
  // This form starts one second after midnight. The test keeps that time and changes the days
  // only.
  EXPECT_EQ(w->edFromTime->time(), QTime(0, 0, 1));
  EXPECT_EQ(w->edToTime->time(), QTime(23, 59, 59));
  w->edFromDate->setDate(kFrom);
  w->edToDate->setDate(kTo);
  // With nothing chosen both codes are "0" and limit nothing; the nullopt further down means a
  // text that was typed and not chosen.
  EXPECT_EQ(w->wardCode(), QStringLiteral("0"));
  EXPECT_EQ(w->departmentCode(), QStringLiteral("0"));
  w->BtnQueryClick();
  // By settlement day: 701 (18-59, no coded operation) and 703 (60 and over, operated).
  ASSERT_EQ(w->Result->rowCount(), 2);
  // The columns are read in the same row order, so equal positions mean the same row. This ties
  // 60岁及以上, 有手术 and 退休 to one group without fixing which row comes first.
  const QStringList ages = column(*w, "BZSM06"), operations = column(*w, "BZSM07"), work = column(*w, "BZSM05");
  EXPECT_TRUE(ages.contains(QStringLiteral("18-59岁")));
  EXPECT_TRUE(ages.contains(QStringLiteral("60岁及以上")));
  EXPECT_EQ(operations.indexOf(QStringLiteral("有手术")), ages.indexOf(QStringLiteral("60岁及以上")));
  EXPECT_EQ(work.indexOf(QStringLiteral("退休")), ages.indexOf(QStringLiteral("60岁及以上")));
  // The footers add 701 and 703: 1,000 + 400 in total, 300 + 40 in cash, 500 + 360 from the pooled
  // fund. The 100 taken off last are the out-of-list drugs and items of 701.
  EXPECT_EQ(footer(*w, "SFXM01"), QStringLiteral("2"));
  EXPECT_EQ(footer(*w, "SFXM02"), QStringLiteral("1400.00"));
  EXPECT_EQ(footer(*w, "SFXM03"), QStringLiteral("340.00"));
  EXPECT_EQ(footer(*w, "SFXM05"), QStringLiteral("860.00"));
  EXPECT_EQ(footer(*w, "SFXM11"), QStringLiteral("1300.00"));  // within the list: 1400 − 100
  const qint64 summary = w->batches()[TFrmZYSF_ZDDBZBBTJ::kSummary];
  // The detail tab runs only when asked; the summary's batch stays.
  w->PageControl1->setCurrentIndex(TFrmZYSF_ZDDBZBBTJ::kDetail);
  // Unlike the insured statistics, changing the tab here runs nothing. Batch 0 means that the tab
  // has not been run yet.
  EXPECT_EQ(w->batches()[TFrmZYSF_ZDDBZBBTJ::kDetail], 0);
  w->BtnQueryClick();
  EXPECT_EQ(w->batches()[TFrmZYSF_ZDDBZBBTJ::kSummary], summary);
  EXPECT_NE(w->batches()[TFrmZYSF_ZDDBZBBTJ::kDetail], 0);
  EXPECT_EQ(column(*w, "BZSM19"), (QStringList{QStringLiteral("病人701"), QStringLiteral("病人703")}));
  EXPECT_EQ(column(*w, "BZSM07"), (QStringList{QString(), QStringLiteral("阑尾切除术")}));
  // The age is shown in whole years from the births in 1970 and 1950. SFXM01 has a second meaning
  // on this tab: the days, 8 + 8 = 16, where the summary counts the stays.
  EXPECT_EQ(column(*w, "BZSM21"), (QStringList{QStringLiteral("50岁"), QStringLiteral("70岁")}));
  EXPECT_EQ(footer(*w, "SFXM01"), QStringLiteral("16"));
  w->PageControl1->setCurrentIndex(TFrmZYSF_ZDDBZBBTJ::kSummary);
  EXPECT_EQ(w->Result->rowCount(), 2);
  // A ward chosen from its list narrows both; a department picked from the departments.
  auto* ward = Control<TInputEditBDE>(*w, "edBQMC00");
  ward->setText(QStringLiteral("外科病区"));
  ward->ResultFields = {QStringLiteral("外科病区"), QStringLiteral("302")};
  w->BtnQueryClick();
  // Both single-disease stays lie in ward 301, so ward 302 leaves nothing. The ward is cleared
  // afterwards, or the department check below would find nothing either.
  EXPECT_EQ(w->Result->rowCount(), 0);
  ward->clear();
  EXPECT_EQ(Control<TInputEditBDE>(*w, "edKSMC00")->QueryOption.TableName, QStringLiteral("VW_ZY_KSMC00"));
  auto* dept = Control<TInputEditBDE>(*w, "edKSMC00");
  dept->setText(QStringLiteral("外科"));
  // The name alone is not enough, even if it is spelled correctly; only the chosen fields supply
  // the code. Department 202 then keeps 703.
  EXPECT_EQ(w->departmentCode(), std::nullopt);
  dept->ResultFields = {QStringLiteral("外科"), QStringLiteral("202")};
  w->BtnQueryClick();
  EXPECT_EQ(column(*w, "BZSM02"), QStringList{QStringLiteral("外科")});
  // The special print's title by tab.
  {
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnTSDY->click();
  }
  EXPECT_EQ(printing::PrintGridData().title, Session().HospitalShortName.trimmed() + QStringLiteral("住院医保病人结算统计表(单病种汇总)"));
  // There is one batch per tab, and closing must remove the rows of both, not just those of the
  // active tab.
  const auto batches = w->batches();
  w->close();
  for (qint64 b : batches) EXPECT_EQ(db().scalar("select count(*) from BM_YYSFTJ where ID0000 = :b", {{":b", b}}).toInt(), 0);
}

// ---- 出院病人次均费用报表 ----------------------------------------------------

TEST_P(InsuredDischargeTest, TheAveragesPerDischargeAgainstTheYearBefore) {
  auto w = std::make_unique<TFrmZYSF_CYBRCJFYXX>(db());
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->show();
  // Shown in January: December of the year before.
  w->SetPreviousMonth(QDate(2021, 1, 15));
  EXPECT_EQ(w->edFromDate->date(), QDate(2020, 12, 1));
  EXPECT_EQ(w->edToDate->date(), QDate(2020, 12, 31));
  w->edFromDate->setDate(QDate(2020, 5, 1));
  w->edToDate->setDate(QDate(2020, 5, 31));
  // −1 stands for no batch; printing stays off as long as that is so.
  EXPECT_EQ(w->batchNumber(), -1);
  EXPECT_FALSE(w->BtnTSDY->isEnabled());
  w->BtnQueryClick();
  // 内科: 701 now (380.00, drugs 100.00); 706 and 707 a year ago (300.00,
  // drugs 50.00). 外科: 703 (100.00 without its herbs; 702 has a chronic
  // disease). The total: 480.00 / 2 against 300.00 / 2.
  const QStringList names = column(*w, "BMMC00");
  ASSERT_EQ(names.size(), 3);
  EXPECT_EQ(names.back(), QStringLiteral("合计"));
  // The row is found by its place in `names`, so the lambda holds only while the grid lists the
  // same rows in the same order. After a new run the names must be read again, as the check with
  // the herbs does.
  const auto row = [&](const QString& name, const char* field) { return column(*w, field).value(int(names.indexOf(name))); };
  EXPECT_EQ(row(QStringLiteral("内科"), "BQFYHJ"), QStringLiteral("380"));
  EXPECT_EQ(row(QStringLiteral("内科"), "QNPJFY"), QStringLiteral("150"));
  // Averages are compared, not sums: (380 − 150) / 150 gives 153.33. For drugs it is 100 against
  // 50 / 2 = 25, an increase of 300 percent.
  EXPECT_EQ(row(QStringLiteral("内科"), "RJZZBL"), QStringLiteral("153.33"));
  EXPECT_EQ(row(QStringLiteral("内科"), "YPZZBL"), QStringLiteral("300"));
  // The self-paid share of the charges: 180 / 380 for 内科 and, for the total, (180 + 84) / 480 =
  // 55.
  EXPECT_EQ(row(QStringLiteral("内科"), "YBZFBL"), QStringLiteral("47.37"));
  EXPECT_EQ(row(QStringLiteral("外科"), "BQFYHJ"), QStringLiteral("100"));
  EXPECT_EQ(row(QStringLiteral("外科"), "NBYPBL"), QStringLiteral("80"));
  // 外科 has no discharges a year ago. Its growth is shown as 0 instead of dividing by zero, and so
  // stays below any positive threshold.
  EXPECT_EQ(row(QStringLiteral("外科"), "RJZZBL"), QStringLiteral("0"));
  EXPECT_EQ(row(QStringLiteral("合计"), "BQPJFY"), QStringLiteral("240"));
  EXPECT_EQ(row(QStringLiteral("合计"), "RJZZBL"), QStringLiteral("60"));
  EXPECT_EQ(row(QStringLiteral("合计"), "YBZFBL"), QStringLiteral("55"));
  EXPECT_TRUE(w->BtnTSDY->isEnabled());
  // The threshold re-reads the kept batch: the total row only when it reaches it.
  const qint64 batch = w->batchNumber();
  Control<QRadioButton>(*w, "RBQT")->click();
  auto* growth = Control<QLineEdit>(*w, "edt_RJZZBL");
  growth->setText(QStringLiteral("100"));
  // 内科 with 153.33 reaches 100; the total with 60 does not and disappears like any other row. The
  // unchanged batch number shows that nothing was run again.
  EXPECT_EQ(column(*w, "BMMC00"), QStringList{QStringLiteral("内科")});
  EXPECT_EQ(w->batchNumber(), batch);
  for (const char* bad : {"1.2.3", "-"}) {
    growth->setText(QString::fromLatin1(bad));
    // A text that is no number is replaced by 2.5, and the list follows that value: the total is
    // back with 60, while 外科 with 0 remains out.
    EXPECT_EQ(growth->text(), QStringLiteral("2.5")) << bad;
  }
  EXPECT_EQ(column(*w, "BMMC00"), (QStringList{QStringLiteral("内科"), QStringLiteral("合计")}));
  Control<QRadioButton>(*w, "rbqb")->click();
  EXPECT_EQ(column(*w, "BMMC00").size(), 3);
  EXPECT_TRUE(w->Subtitle().endsWith(QStringLiteral(" 人均增长比例: 全部")));
  // A check box changes nothing until the next run: with the herbs 外科 is 150.00.
  Control<QCheckBox>(*w, "chkSFZJCY")->setChecked(true);
  EXPECT_EQ(row(QStringLiteral("外科"), "BQFYHJ"), QStringLiteral("100"));
  w->BtnQueryClick();
  EXPECT_EQ(column(*w, "BQFYHJ").value(int(column(*w, "BMMC00").indexOf(QStringLiteral("外科")))), QStringLiteral("150"));
  // By doctor: 张主治, then 未知医生 (703 now, 707 a year ago), then the total.
  Control<QCheckBox>(*w, "chkSFYSTJ")->setChecked(true);
  // The caption of the first column changes with the box at once, although the rows wait for the
  // next run.
  EXPECT_EQ(w->Result->columns()[0].caption, QStringLiteral("主治医生"));
  w->BtnQueryClick();
  EXPECT_EQ(column(*w, "BMMC00"), (QStringList{QStringLiteral("张主治"), QStringLiteral("未知医生"), QStringLiteral("合计")}));
  // The chronic disease included brings 李主治 and 702.
  Control<QCheckBox>(*w, "chkMCB")->setChecked(true);
  w->BtnQueryClick();
  // The three rows from before and 李主治, whose one stay, 702, was left out until now.
  EXPECT_EQ(column(*w, "BMMC00").size(), 4);
  // A changed period forgets the batch: the radio buttons change nothing then.
  w->edToDate->setDate(QDate(2020, 5, 30));
  EXPECT_EQ(w->batchNumber(), -1);
  EXPECT_EQ(w->Result->rowCount(), 0);
  // With the batch forgotten there is nothing to read again, so the button must not bring the old
  // rows back.
  Control<QRadioButton>(*w, "RBQT")->click();
  EXPECT_EQ(w->Result->rowCount(), 0);
  EXPECT_FALSE(w->BtnTSDY->isEnabled());
}

// Tests are registered by fixture name, so each fixture needs its own line, and the derived one
// does not repeat the tests written for its base.
HIS_INSTANTIATE_DB_TEST(InsuredDischargeTest);
HIS_INSTANTIATE_DB_TEST(AccountPaymentsTest);

}  // namespace
}  // namespace his::statistics
