#include "schema/seed/demo_scale.h"

#include <QCryptographicHash>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <map>
#include <memory>
#include <set>
#include <algorithm>
#include <cmath>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "schema/procedures/settlement/settlement_procs.h"

namespace his::schema {

namespace {

using K = ColKind;

enum Table {
  tItem, tClass, tPatient, tStay, tAccount, tDeposit, tPaper, tDocument, tLine, tSettlement, tSettleItem,
  tTransfer, tCancel, tFeeChange, tKeptBed, tOperation, tDiagnosis, tCount
};

const char* const kSpecialDiseases[] = {"慢性肾衰竭", "恶性肿瘤", "糖尿病"};
const char* const kOperations[] = {"阑尾切除术", "胆囊切除术", "疝修补术", "甲状腺部分切除术", "剖宫产术"};
const char* const kDiagnosisCodes[] = {"J18.9", "K35.8", "I10", "E11.9", "K80.2"};
const char* const kDiagnoses[] = {"肺炎", "急性阑尾炎", "原发性高血压", "2型糖尿病", "胆囊结石"};

// Numbers of the generated rows start far above the demo's and the tests' own.
constexpr qint64 kItemBase = 100000;
constexpr qint64 kPatientBase = 1000000;
constexpr qint64 kStayBase = 2000000;
constexpr qint64 kNumberBase = 10000000;  // deposits, documents, papers, settlements
constexpr int kCashierOffice = 101;  // the department every settlement is made at
constexpr qint64 kLineBase = 100000000;

// A small generator of our own: the same stream on every platform and library.
class Rng {
 public:
  explicit Rng(quint64 seed) : s_(seed ^ 0x9E3779B97F4A7C15ull) {}
  quint64 next() {
    quint64 z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  qint64 range(qint64 lo, qint64 hi) { return lo + qint64(next() % quint64(hi - lo + 1)); }  // inclusive
  bool chance(int perThousand) { return range(0, 999) < perThousand; }

 private:
  quint64 s_;
};

QString Letters(Rng& r, int n) {
  QString s;
  for (int i = 0; i < n; ++i) s += QChar('A' + int(r.range(0, 25)));
  return s;
}

QString Day(const QDate& d) { return d.toString("yyyyMMdd"); }
QString Time(Rng& r) {
  return QStringLiteral("%1:%2:%3").arg(r.range(7, 20), 2, 10, QChar('0')).arg(r.range(0, 59), 2, 10, QChar('0'))
      .arg(r.range(0, 59), 2, 10, QChar('0'));
}
QVariant M(Money m) { return m.toString(4); }

const char* const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴", "徐", "孙", "胡", "朱", "高"};
const char* const kGiven[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "涛", "明"};
const char* const kItemWords[] = {"检查", "治疗", "护理", "化验", "材料", "注射", "监测", "换药", "引流", "穿刺"};

// The inpatient cashiers of the scaled demo: the demo's own cashier and three
// colleagues. Two shifts a day (the morning to 13:59, then the afternoon),
// each worked by one of them in a rota that turns by a day each day, so each
// works every other day and the last two days leave each one open day.
struct ScaleCashier {
  qint64 id;
  const char* badge;
  const char* name;
  const char* py;
  const char* wb;
};
const ScaleCashier kScaleCashiers[] = {
    {1001, "1001", "王收费", "WSF", "GNX"},
    {1002, "1002", "陈收费", "CSF", "BNX"},
    {1003, "1003", "李收费", "LSF", "SNX"},
    {1004, "1004", "张收费", "ZSF", "XNX"},
};
constexpr int kScaleCashierCount = int(sizeof kScaleCashiers / sizeof kScaleCashiers[0]);

// The cashier on duty at a day and time; the rota's start comes from the seed.
const ScaleCashier& CashierOnDuty(quint64 seed, const QDate& yearStart, const QDate& day, const QString& time) {
  const int afternoon = time.left(2).toInt() >= 14 ? kScaleCashierCount / 2 : 0;
  const qint64 slot = yearStart.daysTo(day) + qint64(seed % kScaleCashierCount) + afternoon;
  return kScaleCashiers[((slot % kScaleCashierCount) + kScaleCashierCount) % kScaleCashierCount];
}

}  // namespace

const QList<ScaleTable>& ScaleTables() {
  static const QList<ScaleTable> t = {
      {"BM_YYSFXM", {"SFXMID", "BH0000", "XMMC00", "XMGG00", "DW0000", "SFJE00", "PYSM00", "WBSM00", "ZYFPID", "MZFPID",
                     "HSXMID", "FLAG00", "JSXM00"},
       {K::Int, K::Text, K::Text, K::Text, K::Text, K::Money, K::Text, K::Text, K::Int, K::Int, K::Int, K::Text, K::Text},
       "SFXMID"},
      {"BM_SFXMLB", {"BH0000", "XMMC00"}, {K::Text, K::Text}, "BH0000"},
      {"BM_BRXXB0", {"BRID00", "BRXM00", "BRXB00", "FBBH00", "YBLB00", "YBBRLB", "MRN000", "BRCSRQ", "BRZJBH", "BRDH00",
                     "ZYZT00", "SFYX00", "BRZTQK"},
       {K::Int, K::Text, K::Text, K::Int, K::Text, K::Text, K::Text, K::Text, K::Text, K::Text, K::Text, K::Text,
        K::Text},
       "BRID00"},
      {"ZY_BRXXB0", {"ZYID00", "BRID00", "ZYH000", "MRN000", "XM0000", "XB0000", "FBBH00", "YBLB00", "YBBRLB", "YBZYH0",
                     "LBBH00", "RYRQ00", "RYSJ00", "RYBQ00", "RZKS00", "DQBQ00", "DQKS00", "RYCWH0", "SXYS00", "BRZT00",
                     "CYRQ00", "CYSJ00"},
       {K::Int, K::Int, K::Text, K::Text, K::Text, K::Text, K::Int, K::Text, K::Text, K::Text, K::Text, K::Text, K::Text,
        K::Int, K::Int, K::Int, K::Int, K::Text, K::Int, K::Text, K::Text, K::Text},
       "ZYID00"},
      {"ZY_BRZHXX", {"BRID00", "JFLBID", "SFDJ00", "XJYE00", "ZZYE00", "ZYE000", "YXQFJE", "YKZYE0"},
       {K::Int, K::Int, K::Text, K::Money, K::Money, K::Money, K::Money, K::Money},
       "BRID00"},
      {"ZY_BRJFB0", {"DJH000", "BRID00", "ZYID00", "JFLBID", "PJH000", "JFRQ00", "JFSJ00", "ZFFS00", "ZFFSMC", "JFJE00",
                     "JFBZ00", "JFCZY0", "CZYXM0", "JZDH00", "HSRQ00", "HSSJ00", "HSCZY0", "HSCZXM", "ZPZH00"},
       {K::Int, K::Int, K::Int, K::Int, K::Int, K::Text, K::Text, K::Int, K::Text, K::Money, K::Text, K::Int, K::Text,
        K::Int, K::Text, K::Text, K::Int, K::Text, K::Text},
       "DJH000"},
      {"ZY_PJSYQK", {"PJH000", "PLBH00", "PJXH00", "PJZT00", "CZY000", "CZYXM0", "DYRQ00", "DYSJ00", "BRID00", "ZYID00",
                     "ZYH000", "XM0000", "JFLBID", "XJJE00", "SFDY00", "JZDH00", "HSRQ00", "HSSJ00", "HSCZY0", "HSCZXM"},
       {K::Int, K::Int, K::Text, K::Text, K::Int, K::Text, K::Text, K::Text, K::Int, K::Int, K::Text, K::Text, K::Int,
        K::Money, K::Text, K::Int, K::Text, K::Text, K::Int, K::Text},
       "PJH000"},
      {"ZY_BRFY00", {"DJH000", "ZYID00", "BRID00", "ZYH000", "XM0000", "JFLBID", "FBBH00", "JZDH00", "YBDJH0", "HJJE00",
                     "ZFJE00", "JZJE00", "GFJE00", "CZY000", "CZYXM0", "CZYKS0", "CZRQ00", "CZSJ00"},
       {K::Int, K::Int, K::Int, K::Text, K::Text, K::Int, K::Int, K::Int, K::Text, K::Money, K::Money, K::Money,
        K::Money, K::Int, K::Text, K::Int, K::Text, K::Text},
       "DJH000"},
      {"ZY_FYMX00", {"MXID00", "DJH000", "ZYID00", "BRID00", "ZYH000", "XMBH00", "XMMC00", "XMGG00", "XMDW00", "XMDJ00",
                     "XMSL00", "HJJE00", "ZFJE00", "JZJE00", "GFJE00", "ZFBL00", "KDKS00", "KDYS00", "ZXKS00", "ZXYS00",
                     "SFYDJ0", "CXBZ00", "JZDH00", "CZRQ00", "CZSJ00"},
       {K::Int, K::Int, K::Int, K::Int, K::Text, K::Int, K::Text, K::Text, K::Text, K::Money, K::Money, K::Money,
        K::Money, K::Money, K::Money, K::Money, K::Int, K::Int, K::Int, K::Int, K::Text, K::Text, K::Int, K::Text,
        K::Text},
       "MXID00"},
      {"ZY_JZB000", {"JZDH00", "ZYID00", "BRID00", "ZYH000", "XM0000", "JFLBID", "FBBH00", "BRZJE0", "HJJE00", "ZFJE00",
                     "JZJE00", "GFJE00", "JZRQ00", "JZSJ00", "JZY000", "JZYXM0", "PJH000", "YSZJE0", "XJYE00",
                     "FYQSRQ", "FYJZRQ", "YBLB00", "GRZHZF", "TCJJZF", "SBGRZH", "GWYBZ0", "YBYL01", "YBYL05", "YBYL26",
                     "YBCYRQ", "YBCYSJ", "DBZBM0", "TSBZBH", "JZYKS0"},
       {K::Int, K::Int, K::Int, K::Text, K::Text, K::Int, K::Int, K::Money, K::Money, K::Money, K::Money, K::Money,
        K::Text, K::Text, K::Int, K::Text, K::Int, K::Money, K::Money, K::Text, K::Text, K::Text, K::Money, K::Money,
        K::Money, K::Money, K::Money, K::Money, K::Money, K::Text, K::Text, K::Text, K::Text, K::Int},
       "JZDH00"},
      {"ZY_JZMX00", {"JZDH00", "XMBH00", "XMMC00", "XMJE00", "ZFBL00", "SFYLXM"},
       {K::Int, K::Text, K::Text, K::Money, K::Money, K::Text},
       "JZDH00"},
      {"ZY_BRLDB0", {"ZYID00", "BQ0000", "QSRQ00", "QSSJ00", "JSRQ00", "JSSJ00", "QSR000", "QSRXM0"},
       {K::Int, K::Int, K::Text, K::Text, K::Text, K::Text, K::Int, K::Text},
       "ZYID00"},
      {"ZY_QXRCYB", {"ZYID00", "BRID00", "CZLB00", "CZRQ00", "CZSJ00", "CZY000", "CZYXM0", "BRZT00", "CYRQ00", "CYSJ00"},
       {K::Int, K::Int, K::Text, K::Text, K::Text, K::Int, K::Text, K::Text, K::Text, K::Text},
       "ZYID00"},
      {"BM_BRCZRZ", {"BRID00", "ZYID00", "CZLB00", "OLDXX0", "NEWXX0", "CZRQ00", "CZSJ00", "CZY000", "CZYXM0"},
       {K::Int, K::Int, K::Text, K::Text, K::Text, K::Text, K::Text, K::Int, K::Text},
       "ZYID00"},
      {"BQ_BRBCRZ", {"ZYID00", "CH0000", "BQH000", "QSRQ00", "QSSJ00", "JSRQ00", "JSSJ00"},
       {K::Int, K::Text, K::Int, K::Text, K::Text, K::Text, K::Text},
       "ZYID00"},
      {"SS_YW0000", {"SSDH00", "BRID00", "ZYGHID", "MZZYBZ", "SSZT00", "SSMC00", "SSQSRQ", "CZY000"},
       {K::Text, K::Int, K::Int, K::Text, K::Text, K::Text, K::Text, K::Int},
       "SSDH00"},
      {"BQ_BRZDXX", {"ID0000", "BRID00", "ZYID00", "ZDLB00", "ZDM000", "ZDMC00", "ZDRQ00"},
       {K::Int, K::Int, K::Int, K::Text, K::Text, K::Text, K::Text},
       "ID0000"},
  };
  return t;
}

QList<qint64> GenerateScaleData(const ScaleOptions& o, ScaleSink& sink, const ScaleProgress& progress) {
  Rng rng(o.seed);
  QList<qint64> counts(tCount, 0);
  auto put = [&](int table, const QVariantList& v) {
    sink.row(table, v);
    ++counts[table];
  };
  const double s = std::max(o.scale, 0.0001);
  const qint64 items = std::max<qint64>(200, qint64(std::llround(100000 * s)));
  const qint64 stays = std::max<qint64>(30, qint64(std::llround(30000 * s)));
  const qint64 lines = std::max<qint64>(1000, qint64(std::llround(10000000 * s)));
  const qint64 bigStayLines =
      o.bigStayLines > 0 ? o.bigStayLines : std::max<qint64>(50, qint64(std::llround(20000 * s)));
  const int bigStays = 3;
  const qint64 plannedRows = items + stays * 3 + lines + lines / 20;
  qint64 done = 0;
  auto tick = [&](const QString& stage, qint64 n = 1) {
    done += n;
    if (progress && (done % 5000 == 0 || n > 1)) progress(stage, done, plannedRows);
  };

  // The catalogue: classes by invoice item, items priced from 0.50 to 500.00.
  const char* const classNames[] = {"床位", "诊查", "检查", "化验", "治疗", "手术", "护理", "材料", "西药", "中成药", "中草药", "其他", "伙食"};
  for (int c = 1; c <= 13; ++c)
    put(tClass, {QStringLiteral("C%1").arg(c, 2, 10, QChar('0')), QString::fromUtf8(classNames[c - 1]) + QStringLiteral("类")});
  std::vector<Money> prices(static_cast<size_t>(items));
  std::vector<QString> names(static_cast<size_t>(items)), units(static_cast<size_t>(items));
  std::vector<int> invoiceOf(static_cast<size_t>(items));
  for (qint64 i = 0; i < items; ++i) {
    const int invoice = int(rng.range(1, 13));
    invoiceOf[size_t(i)] = invoice;
    const Money price = Money::fromCents(rng.range(50, 50000));
    prices[size_t(i)] = price;
    names[size_t(i)] = QString::fromUtf8(classNames[invoice - 1]) + QString::fromUtf8(kItemWords[rng.range(0, 9)]) +
                       QString::number(i + 1);
    units[size_t(i)] = rng.chance(500) ? QStringLiteral("次") : QStringLiteral("项");
    put(tItem, {kItemBase + i, QStringLiteral("C%1%2").arg(invoice, 2, 10, QChar('0')).arg(i + 1, 6, 10, QChar('0')),
                 names[size_t(i)], QString(), units[size_t(i)], M(price), Letters(rng, int(rng.range(2, 6))),
                 Letters(rng, int(rng.range(2, 5))), invoice, invoice, std::min(invoice, 10), QStringLiteral("1"),
                 QStringLiteral("0")});
    tick(QStringLiteral("收费项目"));
  }

  // Stays: a year of admissions; the last ones still in hospital.
  const QDate yearStart(2026, 1, 1), today(2026, 12, 14);
  const qint64 inHospital = std::max<qint64>(bigStays + 2, stays / 20);
  const qint64 patients = std::max<qint64>(inHospital, stays * 9 / 10);
  qint64 nextNumber = kNumberBase, nextLine = kLineBase, nextPaper = kNumberBase;
  // Lines left for the ordinary stays after the big ones.
  // One settled stay carries as many lines as a big one too: its invoice is
  // the one the invoice benchmark builds.
  const qint64 ordinaryLines = std::max<qint64>(stays, lines - (bigStays + 1) * bigStayLines);
  const qint64 meanLines = std::max<qint64>(1, ordinaryLines / stays);
  // The rows the statistics read beside the stays (work states, transfers,
  // cancels, fee-category changes, kept beds, operations and diagnoses)
  // come from a stream of their own, so the rest of the data stays as it was.
  Rng extra(o.seed + 97);
  const char* const workStates[] = {"在职", "退休", "离休"};
  // The insured patients and their settlements' split among the payers
  // come from a stream of their own too.
  Rng insured(o.seed + 131);
  struct PatientRow { QString name, sex; int fee; QString category, personClass; qint64 lastStay = -1; };
  std::vector<PatientRow> people(static_cast<size_t>(patients));
  for (qint64 p = 0; p < patients; ++p) {
    PatientRow& pr = people[size_t(p)];
    pr.name = QString::fromUtf8(kSurnames[rng.range(0, 14)]) + QString::fromUtf8(kGiven[rng.range(0, 14)]) +
              (rng.chance(500) ? QString::fromUtf8(kGiven[rng.range(0, 14)]) : QString());
    pr.sex = rng.chance(500) ? QStringLiteral("男") : QStringLiteral("女");
    pr.fee = rng.chance(700) ? 1 : 2;
    pr.category = pr.personClass = QStringLiteral("0");
    if (insured.chance(400)) {
      // Four in ten insured: the city, the province, the rural scheme or out of area.
      const qint64 k = insured.range(0, 19);
      pr.fee = 3;
      pr.category = k < 9 ? QStringLiteral("01") : k < 14 ? QStringLiteral("02") : k < 18 ? QStringLiteral("NH") : QStringLiteral("YD");
      pr.personClass = pr.category.startsWith(QLatin1Char('0')) && insured.chance(600) ? QStringLiteral("11") : QStringLiteral("0");
    }
    const QString insurance = pr.category;
    put(tPatient, {kPatientBase + p, pr.name, pr.sex, pr.fee, insurance, pr.personClass,
                    QStringLiteral("M%1").arg(kPatientBase + p), Day(QDate(1940, 1, 1).addDays(rng.range(0, 29000))),
                    QStringLiteral("11010119%1").arg(rng.range(10000000, 99999999)),
                    QStringLiteral("139%1").arg(rng.range(10000000, 99999999)), QStringLiteral("0"), QStringLiteral("Y"),
                    QString::fromUtf8(workStates[extra.chance(30) ? 2 : extra.chance(300) ? 1 : 0])});
    tick(QStringLiteral("病人"));
  }
  // Each patient's account sums, kept while the stays are generated.
  std::vector<Money> open(static_cast<size_t>(patients)), unsettledSelf(static_cast<size_t>(patients));
  std::vector<bool> hasAccount(size_t(patients), false);
  for (qint64 st = 0; st < stays; ++st) {
    const bool current = st >= stays - inHospital;
    // The in-hospital stays belong to distinct patients, the last ones.
    const qint64 p = current ? patients - (stays - st) : rng.range(0, patients - inHospital - 1);
    PatientRow& pr = people[size_t(p)];
    const qint64 zyid = kStayBase + st, brid = kPatientBase + p;
    const QString zyh = QStringLiteral("%1").arg(st + 1, 8, 10, QChar('0'));
    const bool ward1 = rng.chance(500);
    const int ward = ward1 ? 301 : 302, dept = ward1 ? 201 : 202, doctor = ward1 ? 3001 : 3002;
    // Stays still in hospital came in over the last weeks at the year's rate
    // of admissions, the others left by today: every day to the last carries
    // a normal day's payments and settlements.
    const int length = int(rng.range(2, 20));
    QDate admitted = current ? today.addDays(-rng.range(0, 17))
                             : yearStart.addDays(rng.range(0, yearStart.daysTo(today) - length));
    QString state, discharged;
    if (current) {
      state = rng.chance(100) ? QStringLiteral("3") : QStringLiteral("2");
    } else if (rng.chance(10)) {
      state = QStringLiteral("9");
    } else if (rng.chance(5)) {
      state = QStringLiteral("5");
      discharged = Day(admitted.addDays(length));
    } else {
      state = QStringLiteral("4");
      discharged = Day(admitted.addDays(length));
    }
    const bool bigSettled = st == 0 && !current;
    if (bigSettled) {
      state = QStringLiteral("4");
      discharged = Day(admitted.addDays(length));
    }
    const QString bed = (ward1 ? QStringLiteral("A") : QStringLiteral("B")) + QString::number(rng.range(1, 60));
    // An insured stay carries the insurer's stay number; the others "0".
    const QString insurerStay = pr.fee == 3 ? QStringLiteral("YB") + zyh : QStringLiteral("0");
    put(tStay, {zyid, brid, zyh, QStringLiteral("M%1").arg(brid), pr.name, pr.sex, pr.fee, pr.category,
                 pr.personClass, insurerStay, QStringLiteral("2"), Day(admitted), Time(rng), ward, dept,
                 ward, dept, bed, doctor, state, discharged.isEmpty() ? QVariant() : QVariant(discharged),
                 discharged.isEmpty() ? QVariant() : QVariant(Time(rng))});
    tick(QStringLiteral("住院"));
    {
      // What the ward and the admission office log of the stay.
      const QString staff = QStringLiteral("系统管理员");
      const QDate last = discharged.isEmpty() ? today : QDate::fromString(discharged, QStringLiteral("yyyyMMdd"));
      if (state == QLatin1String("9")) {
        put(tCancel, {zyid, brid, QStringLiteral("1"), Day(admitted), Time(extra), 0, staff, QStringLiteral("1"),
                      QVariant(), QVariant()});
      } else if (!discharged.isEmpty() && extra.chance(20)) {
        // A discharge taken back and made again later the same day.
        put(tCancel, {zyid, brid, QStringLiteral("2"), discharged, Time(extra), 0, staff, QStringLiteral("4"), discharged,
                      QStringLiteral("10:00:00")});
      }
      if (state != QLatin1String("9") && extra.chance(80) && admitted.daysTo(last) >= 2) {
        // Moved from the other ward after its first days.
        const QDate moved = admitted.addDays(extra.range(1, admitted.daysTo(last) - 1));
        put(tTransfer, {zyid, ward == 301 ? 302 : 301, Day(admitted), Time(extra), Day(moved), Time(extra), 0, staff});
      }
      if (state != QLatin1String("9") && extra.chance(30))
        put(tFeeChange, {brid, zyid, QStringLiteral("FB"), QStringLiteral("自费"), QStringLiteral("公费"),
                         Day(admitted.addDays(extra.range(0, std::max<qint64>(0, admitted.daysTo(last))))), Time(extra),
                         0, staff});
      if (state != QLatin1String("9") && extra.chance(15)) {
        const QDate from = admitted.addDays(extra.range(0, std::max<qint64>(0, admitted.daysTo(last))));
        const QDate to = from.addDays(extra.range(0, 5));
        const bool ended = to < last || !discharged.isEmpty();
        put(tKeptBed, {zyid, (ward1 ? QStringLiteral("A") : QStringLiteral("B")) + QString::number(extra.range(61, 80)),
                       ward, Day(from), Time(extra), ended ? QVariant(Day(std::min(to, last))) : QVariant(),
                       ended ? QVariant(Time(extra)) : QVariant()});
      }
      if (!discharged.isEmpty() && extra.chance(100)) {
        put(tOperation, {QStringLiteral("S%1").arg(zyid), brid, zyid, QStringLiteral("1"), QStringLiteral("2"),
                         QString::fromUtf8(kOperations[extra.range(0, 4)]),
                         Day(admitted.addDays(extra.range(0, std::max<qint64>(0, admitted.daysTo(last))))), 0});
      }
      if (state != QLatin1String("9")) {
        const int d = int(extra.range(0, 4));
        put(tDiagnosis, {kNumberBase + st, brid, zyid, QStringLiteral("1"), QString::fromLatin1(kDiagnosisCodes[d]),
                         QString::fromUtf8(kDiagnoses[d]), Day(admitted)});
      }
    }
    if (state == QLatin1String("9")) continue;
    hasAccount[size_t(p)] = true;
    // A settled stay's payments and charges all carry its settlement number.
    const bool settled = !discharged.isEmpty();
    const qint64 settlement = settled ? nextNumber++ : 0;
    // Charges first, so the deposits can cover them.
    qint64 stayLines = (current && st >= stays - bigStays) || bigSettled ? bigStayLines : rng.range(1, 2 * meanLines - 1);
    Money stayTotal;
    Money byInvoiceItem[14];
    while (stayLines > 0) {
      const qint64 docLines = std::min<qint64>(stayLines, rng.range(1, 40));
      stayLines -= docLines;
      const qint64 djh = nextNumber++;
      const QDate day = admitted.addDays(rng.range(0, std::max(0, current ? int(admitted.daysTo(today)) : length)));
      const QString time = Time(rng);
      Money docTotal;
      for (qint64 l = 0; l < docLines; ++l) {
        const qint64 item = rng.range(0, items - 1);
        const Money qty = Money::fromCents(100 * rng.range(1, 3));
        const Money price = prices[size_t(item)];
        const Money amount = Money::fromUnits(price.units() * (qty.units() / Money::kUnit));
        docTotal += amount;
        byInvoiceItem[invoiceOf[size_t(item)]] += amount;
        put(tLine, {nextLine++, djh, zyid, brid, zyh, kItemBase + item, names[size_t(item)], QString(),
                     units[size_t(item)], M(price), M(qty), M(amount), M(amount), M(Money()), M(Money()),
                     M(Money::fromUnits(Money::kUnit)), dept, doctor, dept, doctor, QStringLiteral("1"),
                     QStringLiteral("Z"), settlement, Day(day), time});
        tick(QStringLiteral("费用明细"));
      }
      put(tDocument, {djh, zyid, brid, zyh, pr.name, 2, pr.fee, settlement, QStringLiteral("0"), M(docTotal),
                       M(docTotal), M(Money()), M(Money()), 1001, QStringLiteral("王收费"), 101, Day(day), time});
      stayTotal += docTotal;
    }
    // The settlement's time and cashier: the deposits it takes back carry
    // them as their take-back, on the payment and on its receipt.
    QString settleTime;
    const ScaleCashier* settleBy = nullptr;
    if (settled) {
      settleTime = Time(rng);
      settleBy = &CashierOnDuty(o.seed, yearStart, QDate::fromString(discharged, "yyyyMMdd"), settleTime);
    }
    const QVariant backDay = settled ? QVariant(discharged) : QVariant();
    const QVariant backTime = settled ? QVariant(settleTime) : QVariant();
    const QVariant backBy = settled ? QVariant(settleBy->id) : QVariant();
    const QVariant backName = settled ? QVariant(QString::fromUtf8(settleBy->name)) : QVariant();
    // Deposits: one to three payments, each on its receipt.
    const int payments = int(rng.range(1, 3));
    Money paid;
    for (int k = 0; k < payments; ++k) {
      const Money amount = Money::fromCents(100 * 100 * rng.range(5, 100));
      const QDate day = admitted.addDays(k);
      const QString time = Time(rng);
      if (day > today) continue;  // not paid yet
      paid += amount;
      const qint64 djh = nextNumber++, pjh = nextPaper++;
      const ScaleCashier& by = CashierOnDuty(o.seed, yearStart, day, time);
      const QString byName = QString::fromUtf8(by.name);
      put(tPaper, {pjh, 8, QStringLiteral("YJ%1").arg(pjh), QStringLiteral("0"), by.id, byName, Day(day), time, brid,
                    zyid, zyh, pr.name, 2, M(amount), QStringLiteral("Y"), QVariant(), backDay, backTime, backBy, backName});
      put(tDeposit, {djh, brid, zyid, 2, pjh, Day(day), time, 1, QStringLiteral("现金"), M(amount), QStringLiteral("0"),
                      by.id, byName, settlement, backDay, backTime, backBy, backName, QVariant()});
    }
    if (settled) {
      // Its amounts by invoice item (the meals on the second receipt) and the
      // invoice paper it printed on; what the deposits leave is refunded in cash.
      const qint64 invoicePaper = nextPaper++;
      Money medical;
      for (int c = 1; c <= 13; ++c) {
        if (byInvoiceItem[c].isZero()) continue;
        if (c != 13) medical += byInvoiceItem[c];
        put(tSettleItem, {settlement, QStringLiteral("%1").arg(c, 2, 10, QChar('0')),
                          QString::fromUtf8(classNames[c - 1]) + QStringLiteral("费"), M(byInvoiceItem[c]),
                          M(Money::fromUnits(Money::kUnit)), c == 13 ? QStringLiteral("N") : QStringLiteral("Y")});
      }
      const QString time = settleTime;
      const ScaleCashier& by = *settleBy;
      const QString byName = QString::fromUtf8(by.name);
      put(tPaper, {invoicePaper, 3, QStringLiteral("FP%1").arg(invoicePaper), QStringLiteral("0"), by.id, byName,
                   discharged, time, brid, zyid, zyh, pr.name, 2, M(medical), QStringLiteral("Y"), settlement, QVariant(),
                   QVariant(), QVariant(), QVariant()});
      // An insured stay's settlement: the patient pays a share in cash, the
      // insurance account and fund the rest, with the civil-servant,
      // civil-affairs, hospital and serious-illness parts some carry; the
      // insurer discharges it on the day, now and then the day before.
      Money cash = stayTotal;
      Money account, fund, commercial, civilServant, civilAffairs, hospital, serious;
      QVariant insurerDay, insurerTime, singleDisease, specialDisease;
      if (pr.fee == 3) {
        const auto share = [&](qint64 percent) { return stayTotal.times(Money::fromCents(percent)).rounded(2); };
        cash = share(insured.range(10, 30));
        account = pr.category == QLatin1String("NH") ? Money() : share(insured.range(0, 10));
        if (pr.personClass == QLatin1String("11")) civilServant = share(3);
        if (pr.category == QLatin1String("NH")) civilAffairs = share(2);
        if (insured.chance(50)) hospital = share(1);
        if (stayTotal > Money::fromCents(1000000)) serious = share(4);
        if (pr.category == QLatin1String("02") && insured.chance(100)) commercial = share(5);
        fund = stayTotal - cash - account - civilServant - civilAffairs - hospital - serious - commercial;
        insurerDay = insured.chance(100) ? Day(QDate::fromString(discharged, QStringLiteral("yyyyMMdd")).addDays(-1))
                                         : discharged;
        insurerTime = settleTime;
        if (insured.chance(20)) singleDisease = QStringLiteral("DBZ%1").arg(insured.range(1, 5));
        if (insured.chance(30)) specialDisease = QString::fromUtf8(kSpecialDiseases[insured.range(0, 2)]);
      }
      // What the insurance account paid, under the account's method and the
      // category's code, now and then by the card: recorded by the insurer's
      // link (operator 0), never money of a cashier's desk, so no hand-in
      // takes it.
      if (!account.isZero()) {
        const bool card = insured.chance(4);
        put(tDeposit, {nextNumber++, brid, zyid, 0, 0, discharged, time, card ? 5 : 4,
                        card ? QStringLiteral("医保卡") : QStringLiteral("医保个人账户"), M(account), QStringLiteral("0"), 0,
                        QStringLiteral("系统管理员"), settlement, QVariant(), QVariant(), QVariant(), QVariant(), pr.category});
      }
      put(tSettlement, {settlement, zyid, brid, zyh, pr.name, 2, pr.fee, M(stayTotal), M(stayTotal), M(cash),
                         M(stayTotal - cash), M(Money()), discharged, time, by.id, byName, invoicePaper,
                         M(paid), M(paid - cash), Day(admitted), discharged, pr.category, M(account), M(fund),
                         M(commercial), M(civilServant), M(civilAffairs), M(hospital), M(serious), insurerDay,
                         insurerTime, singleDisease, specialDisease, kCashierOffice});
    } else {
      open[size_t(p)] += paid;
      unsettledSelf[size_t(p)] += stayTotal;
    }
  }
  for (qint64 p = 0; p < patients; ++p) {
    if (!hasAccount[size_t(p)]) continue;
    const Money balance = open[size_t(p)];
    put(tAccount, {kPatientBase + p, 2, QStringLiteral("0"), M(balance), M(Money()), M(balance), M(Money()),
                    M(balance - unsettledSelf[size_t(p)])});
  }
  sink.flush();
  if (progress) progress(QStringLiteral("完成"), plannedRows, plannedRows);
  return counts;
}

namespace {

// Multi-row prepared inserts on the connection, one transaction per batch of
// rows; the statement of a full chunk is prepared once per table.
class DbSink : public ScaleSink {
 public:
  DbSink(Database& db, const ScaleOptions& o) : db_(db), o_(o), pending_(ScaleTables().size()) {}
  void row(int table, const QVariantList& values) override {
    pending_[table].push_back(values);
    if (int(pending_[table].size()) >= o_.batchRows) write(table);
  }
  void flush() override {
    for (int t = 0; t < int(pending_.size()); ++t) write(t);
    commitBatch(true);
  }

 private:
  QString statement(int table, int rows) const {
    const ScaleTable& t = ScaleTables()[table];
    QString one = QStringLiteral("(") + QStringList(t.columns.size(), QStringLiteral("?")).join(',') + QStringLiteral(")");
    return QStringLiteral("insert into %1 (%2) values ").arg(t.name, t.columns.join(',')) +
           QStringList(rows, one).join(',');
  }
  void write(int table) {
    auto& rows = pending_[table];
    if (rows.empty()) return;
    begin();
    const bool full = int(rows.size()) == o_.batchRows;
    QSqlQuery* q = nullptr;
    QSqlQuery partial(db_.qdb());
    if (full) {
      auto it = prepared_.find(table);
      if (it == prepared_.end()) {
        auto p = std::make_unique<QSqlQuery>(db_.qdb());
        if (!p->prepare(statement(table, o_.batchRows))) throw DbError(p->lastError().text(), statement(table, 1));
        it = prepared_.emplace(table, std::move(p)).first;
      }
      q = it->second.get();
    } else {
      if (!partial.prepare(statement(table, int(rows.size()))))
        throw DbError(partial.lastError().text(), statement(table, 1));
      q = &partial;
    }
    int i = 0;
    for (const QVariantList& r : rows)
      for (const QVariant& v : r) q->bindValue(i++, v);
    if (!q->exec()) throw DbError(q->lastError().text(), statement(table, 1));
    inBatch_ += int(rows.size());
    rows.clear();
    commitBatch(false);
  }
  void begin() {
    if (open_) return;
    if (!db_.qdb().transaction()) throw DbError(db_.qdb().lastError().text(), QStringLiteral("begin"));
    open_ = true;
  }
  void commitBatch(bool force) {
    if (!open_ || (!force && inBatch_ < o_.rowsPerTransaction)) return;
    if (!db_.qdb().commit()) throw DbError(db_.qdb().lastError().text(), QStringLiteral("commit"));
    open_ = false;
    inBatch_ = 0;
  }

  Database& db_;
  ScaleOptions o_;
  std::vector<std::vector<QVariantList>> pending_;
  std::map<int, std::unique_ptr<QSqlQuery>> prepared_;
  bool open_ = false;
  int inBatch_ = 0;
};

QString Canonical(const QVariant& v, ColKind k) {
  // An empty text and a null one are the same to both engines' readers.
  if (v.isNull() || (k == ColKind::Text && v.toString().trimmed().isEmpty())) return QStringLiteral("~");
  switch (k) {
    case ColKind::Int: return QString::number(v.toLongLong());
    case ColKind::Money: return Money::fromVariant(v).toString(4);
    case ColKind::Text: return v.toString().trimmed();
  }
  return {};
}

class DigestSink : public ScaleSink {
 public:
  DigestSink() : rows_(ScaleTables().size()) {}
  void row(int table, const QVariantList& values) override {
    const ScaleTable& t = ScaleTables()[table];
    QStringList parts;
    for (int i = 0; i < values.size(); ++i) {
      parts << Canonical(values[i], t.kinds[i]);
    }
    rows_[table].push_back(parts.join(QChar(0x1F)));
  }
  QByteArray digest() {
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (auto& table : rows_) {
      std::sort(table.begin(), table.end());
      for (const QString& r : table) h.addData(r.toUtf8() + '\n');
      h.addData("#");
    }
    return h.result().toHex();
  }
  std::vector<std::vector<QString>> rows_;
};

QString GeneratedRowsFilter(int table) {
  switch (table) {
    case tItem: return QStringLiteral("SFXMID >= %1").arg(kItemBase);
    case tClass: return QStringLiteral("BH0000 like 'C%'");
    case tPatient: case tAccount: return QStringLiteral("BRID00 >= %1").arg(kPatientBase);
    case tStay: return QStringLiteral("ZYID00 >= %1").arg(kStayBase);
    case tDeposit: case tDocument: return QStringLiteral("DJH000 >= %1").arg(kNumberBase);
    // The hand-in slips drawn after the load are the registration's, not the generator's.
    case tPaper: return QStringLiteral("PJH000 >= %1 and PLBH00 <> 6").arg(kNumberBase);
    case tLine: return QStringLiteral("MXID00 >= %1").arg(kLineBase);
    case tSettlement: case tSettleItem: return QStringLiteral("JZDH00 >= %1").arg(kNumberBase);
    case tTransfer: case tCancel: case tFeeChange: case tKeptBed: case tDiagnosis:
      return QStringLiteral("ZYID00 >= %1").arg(kStayBase);
    case tOperation: return QStringLiteral("ZYGHID >= %1").arg(kStayBase);
  }
  return QStringLiteral("1 = 0");
}

void AdvanceSequence(Database& db, const QString& sequence, const QString& table, const QString& column) {
  const qint64 top = db.scalar(QStringLiteral("select max(%1) from %2").arg(column, table)).toLongLong();
  if (db.engine() == Engine::PostgreSQL) {
    db.scalar("select setval(:s, greatest(:v, (select last_value from " + sequence.toLower() + ")))",
              {{":s", sequence.toLower()}, {":v", top}});
  } else {
    db.exec("update XT_SEQUENCE set LAST_VALUE = :v where NAME = upper(:s) and LAST_VALUE < :v",
            {{":v", top}, {":s", sequence}});
  }
}

// The rota's cashiers beyond the demo's own, as the demo seed makes him: the
// office's employees in the inpatient cashiers' groups, taking what he takes
// for deposits, each with his own books of invoices, refund receipts, slips
// and deposit receipts (serials apart from everyone else's). No password is
// built in: their digest matches none, so they cannot log in; their days are
// handed in by choosing them as the cashier.
void SeedScaleCashiers(Database& db) {
  struct Book { int kind, width; qint64 size; };
  const Book books[] = {{3, 8, 1000}, {4, 7, 5000}, {6, 6, 1000}, {8, 7, 5000}};
  for (int i = 1; i < kScaleCashierCount; ++i) {
    const ScaleCashier& c = kScaleCashiers[i];
    if (db.scalar(QStringLiteral("select count(*) from BM_YGBM00 where YGBH00 = :n"), {{QStringLiteral(":n"), c.id}})
            .toLongLong() > 0)
      continue;
    const Binds who{{QStringLiteral(":n"), c.id}};
    // A digest no password gives: the login refuses every password until one is set.
    db.exec(QStringLiteral("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, ZWXM00, BMBH00, CZBZ00, YHKL00, DLMM00, "
                           "PYSM00, WBSM00, MMQRRQ) values (:n, :b, :m, :m, 101, '1', '!', '', :py, :wb, SERVER_DATE())"),
            {{QStringLiteral(":n"), c.id}, {QStringLiteral(":b"), QString::fromLatin1(c.badge)},
             {QStringLiteral(":m"), QString::fromUtf8(c.name)}, {QStringLiteral(":py"), QString::fromLatin1(c.py)},
             {QStringLiteral(":wb"), QString::fromLatin1(c.wb)}});
    db.exec(QStringLiteral("insert into XT_YHZB00 (YGBH00, ZBDM00) select :n, ZBDM00 from XT_YHZB00 where YGBH00 = :d"),
            {{QStringLiteral(":n"), c.id}, {QStringLiteral(":d"), kScaleCashiers[0].id}});
    db.exec(QStringLiteral("insert into BM_YGZFFS (YGBH00, FHLX00, ZFFSBH) select :n, FHLX00, ZFFSBH from BM_YGZFFS "
                           "where YGBH00 = :d"),
            {{QStringLiteral(":n"), c.id}, {QStringLiteral(":d"), kScaleCashiers[0].id}});
    for (const Book& b : books) {
      qint64 base = 1;
      for (int w = 0; w < b.width - 2; ++w) base *= 10;
      const qint64 first = qint64(i) * base + 1, last = first + b.size - 1;
      const QString firstText = QString::number(first).rightJustified(b.width, QChar('0'));
      db.exec(QStringLiteral("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00, "
                             "PJFFRQ, CZY000, FSJKBZ) values (:id, :k, :n, ' ', :f, :l, :f, 'Y', SERVER_DATE(), 0, '0')"),
              {{QStringLiteral(":id"), 100 + 10 * i + b.kind}, {QStringLiteral(":k"), b.kind},
               {QStringLiteral(":n"), c.id}, {QStringLiteral(":f"), firstText},
               {QStringLiteral(":l"), QString::number(last).rightJustified(b.width, QChar('0'))}});
    }
  }
  db.commit();
}

// The cashiers hand in at the close of every day they took money or printed
// paper on but the last, each day through the registration itself (the slip
// drawn from their stock, its kinds, lines and accounting lines, the rows
// marked), so the data holds what a year of hand-ins leaves and the last day
// stays open for the hand-in desk. One registration per cashier and day in
// the order of the days: the numbers they draw are the same on both engines.
void HandInDaily(Database& db, const ScaleProgress& progress) {
  std::map<qint64, std::set<QString>> days;
  QSqlQuery q = db.select(QStringLiteral("select JFCZY0, JFRQ00 from ZY_BRJFB0 where DJH000 >= :n and JKBID0 = 0 and JFCZY0 <> 0 "
                                         "group by JFCZY0, JFRQ00 union select CZY000, DYRQ00 from ZY_PJSYQK "
                                         "where PJH000 >= :n2 and JKDID0 = 0 group by CZY000, DYRQ00"),
                          {{QStringLiteral(":n"), kNumberBase}, {QStringLiteral(":n2"), kNumberBase}});
  while (q.next()) days[q.value(0).toLongLong()].insert(q.value(1).toString().trimmed());
  q.finish();
  qint64 total = 0, done = 0;
  for (auto& [cashier, its] : days) {
    its.erase(std::prev(its.end()));
    total += qint64(its.size());
  }
  constexpr int kSlipKind = 6;
  const QString close = QStringLiteral("23:59:59");
  for (const auto& [cashier, its] : days) {
    QSqlQuery who = db.select(QStringLiteral("select ZWXM00 || '_' || XKH000, ZWXM00 from BM_YGBM00 where YGBH00 = :c"),
                              {{QStringLiteral(":c"), cashier}});
    if (!who.next()) throw DbError(QStringLiteral("no employee %1").arg(cashier), QStringLiteral("scaled hand-ins"));
    const QString key = who.value(0).toString().trimmed(), name = who.value(1).toString().trimmed();
    who.finish();
    for (const QString& day : its) {
      const QString serial = callFunction(db, QStringLiteral("SF_ZY_GETPJXH"), {cashier, kSlipKind}).toString().trimmed();
      StoredProc reg(db, QStringLiteral("SP_ZY_JKB000_REG000"));
      reg.set("AS_JSRQ00", day).set("AS_JSSJ00", close).set("AD_CZY000", cashier).set("AS_CZYXM0", name);
      reg.set("AS_SFY000", key).set("AS_YJJXH0", serial).set("AS_COMMIT", "N");
      reg.exec();
      if (!reg.succeeded())
        throw DbError(reg.userMessage(), QStringLiteral("scaled hand-in of %1 on %2").arg(cashier).arg(day));
      // Registered and its slip printed at the close of that day, not on the
      // day the demo was loaded.
      const Binds handIn{{QStringLiteral(":jk"), reg.text("AS_JKDH00").toLongLong()}, {QStringLiteral(":d"), day},
                         {QStringLiteral(":t"), close}};
      db.exec(QStringLiteral("update ZY_PJSYQK set DYRQ00 = :d, DYSJ00 = :t, SFDY00 = 'Y' "
                             "where PJH000 = (select PJH000 from BM_JKB000 where JKDH00 = :jk)"),
              handIn);
      db.exec(QStringLiteral("update BM_JKB000 set JSRQ00 = :d, JSSJ00 = :t where JKDH00 = :jk"), handIn);
      db.commit();
      if (progress) progress(QStringLiteral("缴款"), ++done, total);
    }
  }
}

}  // namespace

void LoadScaleData(Database& db, const ScaleOptions& options, const ScaleProgress& progress) {
  if (db.inTransaction()) db.commit();
  SeedScaleCashiers(db);
  // The insured schemes' statistics classes and the out-of-area scheme the
  // generated stays are insured under.
  db.exec("update IC_YBBRLB set TJFL00 = '1' where YBLB00 in ('01', '02') and TJFL00 is null");
  db.exec("update IC_YBBRLB set TJFL00 = '3' where YBLB00 = 'NH' and TJFL00 is null");
  if (db.scalar("select count(*) from IC_YBBRLB where YBLB00 = 'YD'").toInt() == 0)
    db.exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0, SFJSDW, PXH000, YBBHSB, TJFL00)"
            " values ('YD', 3, '异地医保(省外)', 'YD', '3', 'Y', 9, '', '7')");
  db.commit();
  {
    DbSink sink(db, options);
    GenerateScaleData(options, sink, progress);
  }
  AdvanceSequence(db, "SQ_ZY_BRJFB0_DJH000", "ZY_BRJFB0", "DJH000");
  AdvanceSequence(db, "SQ_ZY_BRJFB0_DJH000", "ZY_BRFY00", "DJH000");
  AdvanceSequence(db, "SQ_ZY_FYMX00_MXID00", "ZY_FYMX00", "MXID00");
  AdvanceSequence(db, "SQ_ZY_BRXXB0_ZYID00", "ZY_BRXXB0", "ZYID00");
  AdvanceSequence(db, "SQ_BM_BRXXB0_BRID00", "BM_BRXXB0", "BRID00");
  AdvanceSequence(db, "SQ_ZY_JZB000_JZDH00", "ZY_JZB000", "JZDH00");
  AdvanceSequence(db, "SQ_ZY_PJSYQK_PJH000", "ZY_PJSYQK", "PJH000");
  AdvanceSequence(db, "SQ_BQ_BRZDXX_ID0000", "BQ_BRZDXX", "ID0000");
  // What each settlement settled, as the settlement desk writes it.
  procedures::WriteSettledIncomeLines(db, 0);
  // A twentieth of the discharges left owing: the shortfall of deposits
  // that fell short, else a tenth of the stay.
  db.exec("update ZY_JZB000 set CYQFJE = case when XJYE00 < 0 then 0 - XJYE00 else round(HJJE00 / 10, 2) end"
          " where JZDH00 % 20 = 0");
  db.commit();
  // The server learns the loaded tables the registration reads before a
  // year of it runs, not whenever its own statistics come round.
  if (db.engine() == Engine::PostgreSQL) {
    for (const char* table : {"ZY_BRJFB0", "ZY_PJSYQK", "ZY_JZB000", "BM_JKB000"})
      db.exec(QStringLiteral("analyze ") + QLatin1String(table));
    db.commit();
  }
  HandInDaily(db, progress);
}

QByteArray DigestOfGeneration(const ScaleOptions& options) {
  DigestSink sink;
  GenerateScaleData(options, sink);
  return sink.digest();
}

QByteArray DigestOfDatabase(Database& db) {
  DigestSink sink;
  const QList<ScaleTable>& tables = ScaleTables();
  for (int t = 0; t < tables.size(); ++t) {
    QSqlQuery q = db.select(QStringLiteral("select %1 from %2 where %3")
                                .arg(tables[t].columns.join(','), tables[t].name, GeneratedRowsFilter(t)));
    while (q.next()) {
      QVariantList v;
      for (int i = 0; i < tables[t].columns.size(); ++i) v << q.value(i);
      sink.row(t, v);
    }
  }
  return sink.digest();
}

}  // namespace his::schema
