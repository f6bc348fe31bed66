/*
 * Finds inpatients and keeps the approvals of charge items and drugs for their stays in YK_YBMLSP.
 * Approvals are written along two paths: grid rows pass CheckApprovalRows and then
 * SaveApprovalRows, while a single draft goes through LoadApprovalDraft, CheckApprovalDraft and
 * StoreApproval. Both paths lock the stay inside a transaction and count what is stored before
 * they commit, since the earlier checks see only what is on screen. Dates and times are compared
 * as text, which works because they are zero-padded with the largest unit first; grid rows use
 * dotted dates, drafts and SQL undotted ones. A ZFRQ00 of 20991231 marks an approval that has not
 * been voided.
 */
#include "insurance/yb_approval_service.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <set>

#include "core/base/text_helpers.h"
#include "core/db/money.h"
#include "core/db/transaction_guard.h"
#include "core/session/stay_money_lock.h"

namespace his::insurance {

namespace {

const QString kDuplicateItem = QStringLiteral("请输入收费项目重复!");
const QString kOverlap = QStringLiteral("病人的有效审批记录，时间存在交叉，请修改!");
const QString kNotANumber = QStringLiteral("请输入有效数字!");

// A column that is missing from the result gives an empty string instead of an error, so a
// misspelt name shows up only as a blank value.
QString Field(const QSqlQuery& q, const char* name) {
  const int i = q.record().indexOf(QString::fromLatin1(name));
  return i < 0 ? QString() : q.value(i).toString().trimmed();
}

// A stored number as the grid shows it: no trailing zeros, an amount with
// at least two decimals.
QString NumberText(const QVariant& v, bool amount) {
  if (v.isNull() || v.toString().trimmed().isEmpty()) return {};
  // Zeros are dropped only behind a decimal point, so 100 keeps its own. 12.5000 becomes 12.5, and
  // 3.0000 becomes "3." and then 3.
  QString t = Money::fromVariant(v).toString(4);
  while (t.contains('.') && t.endsWith('0')) t.chop(1);
  if (t.endsWith('.')) t.chop(1);
  if (amount) {
    // Amounts are filled up to two decimals: 12.5 has one digit behind the point and gains a zero,
    // and 3 becomes 3.00. Longer fractions stay as they are.
    const int dot = t.indexOf('.');
    if (dot < 0) t += QStringLiteral(".00");
    else if (t.size() - dot - 1 < 2) t += QString(2 - (t.size() - dot - 1), QLatin1Char('0'));
  }
  return t;
}

// A birth date that cannot be read gives a blank age, so one bad record does not stop a whole
// list.
QString AgeOn(const QString& birth, const QDate& today) {
  try {
    return GetAgeTextOn(birth, today);
  } catch (const std::invalid_argument&) {
    return {};
  }
}

// The rows with the age each patient has on the server's day.
PickRows WithAges(Database& db, PickRows rows) {
  // Rows without a birth date column come back unchanged, with no BRNL00 column. Otherwise the
  // column name and each row's value are both appended at the end, which keeps them aligned.
  const int birth = rows.columns.indexOf(QStringLiteral("BRCSRQ"));
  if (birth < 0) return rows;
  const QDate today = db.serverNow().date();
  rows.columns << QStringLiteral("BRNL00");
  for (QVariantList& r : rows.rows) r << AgeOn(r.value(birth).toString().trimmed(), today);
  return rows;
}

// A typed number bound to a numeric column: null when blank.
std::optional<QVariant> NumberBind(const QString& text) {
  // There are three outcomes to tell apart: no value at all when the text does not parse, a null
  // variant when it is blank, and the number otherwise. Callers test the optional for the first
  // case only.
  const QString t = text.trimmed();
  if (t.isEmpty()) return QVariant(QMetaType(QMetaType::QString));
  const std::optional<Money> m = Money::parse(t);
  if (!m) return std::nullopt;
  return m->toVariant();
}

QString Undotted(const QString& date) { return QString(date).remove(QLatin1Char('.')).trimmed(); }

// Takes the stays' rows in one order, so that two desks queue.
void LockStays(Database& db, std::set<qint64> stays) {
  // The set iterates in ascending order, so desks saving stays 7 and 3 or 3 and 7 both lock 3
  // first and cannot block each other in a ring.
  for (qint64 stay : stays) LockStayMoney(db, stay);
}

}  // namespace

// One record is shared by the whole process and handed out by reference, so a later
// SetYBMLSPPatientInfo changes what an earlier caller sees through it. Copy it to keep a patient.
Tbrxx& ApprovalPatient() {
  static Tbrxx patient;
  return patient;
}

void SetYBMLSPPatientInfo(const QString& BRID00, const QString& BRXM00, const QString& BRXB00, const QString& FBMC00,
                          const QString& BRNL00, const QString& BRDH00, const QString& BRBLH0, const QString& ZYH000,
                          const QString& RYRQ00, const QString& RYSJ00, const QString& ZYID00, const QString& MZZYBZ,
                          const QString& FBBH00, const QString& YBZXLB, const QString& YBBRLB, const QString& YBMC00) {
  // The values are matched to Tbrxx by position. They are strings throughout, so a swapped pair
  // would compile and mix up fields silently; ApprovalPatientOf relies on the same order.
  ApprovalPatient() = {BRID00, BRXM00, BRXB00, FBMC00, BRNL00, BRDH00, BRBLH0, ZYH000,
                       RYRQ00, RYSJ00, ZYID00, MZZYBZ, FBBH00, YBZXLB, YBBRLB, YBMC00};
}

// MZZYBZ comes from the argument and not from the row; a key missing from the row gives an empty
// field.
Tbrxx ApprovalPatientOf(const QVariantMap& r, const QString& mzzybz) {
  auto t = [&r](const char* k) { return r.value(QString::fromLatin1(k)).toString().trimmed(); };
  return {t("BRID00"), t("BRXM00"), t("BRXB00"), t("FBMC00"), t("BRNL00"), t("BRDH00"), t("BRBLH0"), t("ZYH000"),
          t("RYRQ00"), t("RYSJ00"), t("ZYID00"), mzzybz,     t("FBBH00"), t("YBZXLB"), t("YBBRLB"), t("YBMC00")};
}

PickRows ExactApprovalPatients(Database& db, const QString& name, const QString& number) {
  return WithAges(db, ReadPickRows(db, "select * from VW_ZY_SPBRXXB0 where BRXM00 = :name or ZYH000 = :number "
                                       "order by ZYH000",
                                   {{":name", name.trimmed()}, {":number", number.trimmed()}}));
}

PickRows PrefixApprovalPatients(Database& db, const QString& name, const QString& number) {
  const QString n = name.trimmed(), z = number.trimmed();
  // The neutral condition lets either filter be appended with "and". With both given the result is
  // "and (BRXM00 like :name or ZYH000 like :number)"; the brackets keep the "or" inside. With
  // neither, the whole view is listed.
  QString sql = "select * from VW_ZY_SPBRXXB0 where 1=1";
  Binds binds;
  if (!n.isEmpty()) {
    sql += " and (BRXM00 like :name";
    binds.push_back({":name", n + QLatin1Char('%')});
  }
  if (!z.isEmpty()) {
    sql += n.isEmpty() ? " and ZYH000 like :number" : " or ZYH000 like :number";
    binds.push_back({":number", z + QLatin1Char('%')});
  }
  if (!n.isEmpty()) sql += ")";
  return WithAges(db, ReadPickRows(db, sql + " order by ZYH000", binds));
}

PickRows StaysOfPatient(Database& db, qint64 patientId) {
  // The fee category name is fetched by a subquery, so a stay whose category has no entry is still
  // listed, with an empty name.
  return ReadPickRows(db,
                      "select a.*, (select FBMC00 from BM_BRFBB0 where FBBH00 = a.FBBH00) FBMC00 from ZY_BRXXB0 a "
                      "where BRID00 = :BRID00 order by RYRQ00, RYSJ00",
                      {{":BRID00", patientId}});
}

std::vector<ApprovalRow> QueryApprovals(Database& db, const ApprovalListQuery& q) {
  QString sql = "select a.* from VW_ZY_BRXMSPXX a where a.SPRQ00 >= :KSRQ00 and a.SPRQ00 <= :JSRQ00";
  Binds binds{{":KSRQ00", q.from.toString("yyyyMMdd")}, {":JSRQ00", q.to.toString("yyyyMMdd")}};
  if (!q.withVoided) sql += " and a.ZFRQ00 = '20991231'";
  // The server's clock is read once, so the expiry filter and the ages in the list refer to the
  // same moment.
  const QDateTime now = db.serverNow();
  if (!q.withExpired) {
    // Each condition is added together with its binds, so the statement never names a parameter
    // without a value.
    sql += " and a.JSSYRQO >= :today and a.JSSYSJO > :now";
    binds.push_back({":today", now.toString("yyyyMMdd")});
    binds.push_back({":now", now.toString("yyyyMMddHH:mm:ss")});
  }
  if (!q.inpatientNo.trimmed().isEmpty()) {
    sql += " and a.ZYH000 = :ZYH000";
    binds.push_back({":ZYH000", q.inpatientNo.trimmed()});
  }
  if (!q.name.trimmed().isEmpty()) {
    sql += " and a.BRXM00 = :BRXM00";
    binds.push_back({":BRXM00", q.name.trimmed()});
  }
  sql += " order by a.LSH000";
  std::vector<ApprovalRow> out;
  QSqlQuery r = db.select(sql, binds);
  while (r.next()) {
    ApprovalRow a;
    a.LSH000 = Field(r, "LSH000");
    a.MZZYBZ = Field(r, "MZZYBZ");
    a.BRID00 = Field(r, "BRID00");
    a.ZYID00 = Field(r, "ZYID00");
    a.BRXM00 = Field(r, "BRXM00");
    a.BRBLH0 = Field(r, "BRBLH0");
    a.FBMC00 = Field(r, "FBMC00");
    a.BRNL00 = AgeOn(Field(r, "BRCSRQ"), now.date());
    a.ZYH000 = Field(r, "ZYH000");
    a.XMMC00 = Field(r, "XMMC00");
    a.SFXMID = Field(r, "SFXMID");
    // Quantities drop their trailing zeros, while the amount below keeps at least two decimals.
    a.SPSL00 = NumberText(r.value(r.record().indexOf("SPSL00")), false);
    a.SPJE00 = NumberText(r.value(r.record().indexOf("SPJE00")), true);
    a.BZ0000 = Field(r, "BZ0000");
    a.KSSYRQ = Field(r, "KSSYRQ");
    a.KSSYSJ = Field(r, "KSSYSJ");
    a.JSSYRQ = Field(r, "JSSYRQ");
    a.JSSYSJ = Field(r, "JSSYSJ");
    a.SPJG00 = Field(r, "SPJG00");
    a.BMMC00 = Field(r, "BMMC00");
    a.SPRXM0 = Field(r, "SPRXM0");
    a.SPRQ00 = Field(r, "SPRQ00");
    a.SPSJ00 = Field(r, "SPSJ00");
    a.ZFRQ00 = Field(r, "ZFRQ00");
    a.ZFSJ00 = Field(r, "ZFSJ00");
    a.ZFRXM0 = Field(r, "ZFRXM0");
    out.push_back(a);
  }
  return out;
}

// An approval is still valid at its very last second: one ending today at 12:00:00 passes at
// 12:00:00 and fails at 12:00:01. The row's dates must be dotted, or the text comparison means
// nothing.
bool ApprovalRowValid(const ApprovalRow& row, const QDateTime& now) {
  const QString today = now.toString("yyyy.MM.dd");
  return row.ZFRQ00 == kLiveApproval && !(row.JSSYRQ < today) &&
         !(row.JSSYRQ + row.JSSYSJ < now.toString("yyyy.MM.ddHH:mm:ss"));
}

QString CheckApprovalRows(const std::vector<ApprovalRow>& rows, const QDateTime& now) {
  QStringList valid;
  auto isDate = [](const QString& t) { return QDate::fromString(t.trimmed(), "yyyy.MM.dd").isValid(); };
  for (const ApprovalRow& r : rows) {
    // Code 2 marks a row to insert and 3 a row to update, as SaveApprovalRows uses them. Other
    // rows are not checked themselves; they only add their item to the list of valid ones.
    if (r.XGBZ00 == 2 || r.XGBZ00 == 3) {
      const QString item = r.SFXMID.trimmed();
      if (valid.contains(item)) return kDuplicateItem;
      if (item.isEmpty() || item == QLatin1String("0")) return QStringLiteral("请输入收费项目!");
      if (!isDate(r.KSSYRQ)) return QStringLiteral("[起日期]输入不正确!");
      if (r.KSSYSJ.trimmed().size() != 8) return QStringLiteral("[起时间]输入不正确!");
      if (r.JSSYSJ.trimmed().size() != 8) return QStringLiteral("[止时间]输入不正确!");
      if (!isDate(r.JSSYRQ)) return QStringLiteral("[止日期]输入不正确!");
      if (r.KSSYRQ.trimmed() > r.JSSYRQ.trimmed()) return QStringLiteral("[起日期]不能大于[止日期]!");
    }
    // A row joins the list after its own test, so it is compared with the rows above it. A valid
    // row for item 15 followed by a new one for item 15 is refused, while an expired first row
    // would not count.
    if (ApprovalRowValid(r, now)) valid << r.SFXMID.trimmed();
  }
  return {};
}

ApprovalSaveOutcome SaveApprovalRows(Database& db, const std::vector<ApprovalRow>& rows, int deptId, int operatorId) {
  ApprovalSaveOutcome out;
  // The stays are collected before the first write, so that their locks can be taken together and
  // in order.
  std::set<qint64> stays;
  for (const ApprovalRow& r : rows)
    if (r.XGBZ00 == 2 || r.XGBZ00 == 3) stays.insert(r.ZYID00.toLongLong());
  // With no changed rows the result stays empty and no transaction is opened.
  if (stays.empty()) return out;
  TransactionGuard tx(db);
  std::set<std::pair<qint64, qint64>> items;
  try {
    LockStays(db, stays);
    for (const ApprovalRow& r : rows) {
      if (r.XGBZ00 != 2 && r.XGBZ00 != 3) continue;
      const std::optional<QVariant> quantity = NumberBind(r.SPSL00), amount = NumberBind(r.SPJE00);
      // One number that does not parse ends the save for the whole grid, because this return
      // leaves before the commit. Blank numbers pass and are stored as null.
      if (!quantity || !amount) {
        out.refusal = kNotANumber;
        return out;
      }
      // These binds serve both statements; each branch adds the ones it alone needs. The table
      // holds undotted dates, hence the conversion from the grid's form.
      Binds b{{":KSSYRQ", Undotted(r.KSSYRQ)}, {":KSSYSJ", r.KSSYSJ}, {":JSSYRQ", Undotted(r.JSSYRQ)},
              {":JSSYSJ", r.JSSYSJ}, {":SPBM00", deptId},        {":SPR000", operatorId},
              {":SPJG00", "1"},           {":SFXMID", r.SFXMID.trimmed().toLongLong()},
              {":SPSL00", *quantity},     {":SPJE00", *amount},   {":BZ0000", r.BZ0000}};
      if (r.XGBZ00 == 2) {
        b.push_back({":LSH000", db.nextVal("SQ_YK_YK_YBMLSP_LSH000")});
        b.push_back({":BRXM00", r.BRXM00});
        b.push_back({":BRID00", r.BRID00.toLongLong()});
        b.push_back({":ZYID00", r.ZYID00.toLongLong()});
        b.push_back({":BRBLH0", r.BRBLH0});
        b.push_back({":ZYH000", r.ZYH000});
        db.exec("insert into YK_YBMLSP (LSH000, BRXM00, BRID00, ZYID00, BRBLH0, ZYH000, MZZYBZ, KSSYRQ, KSSYSJ, "
                "JSSYRQ, JSSYSJ, SPBM00, SPR000, SPJG00, SPRQ00, SPSJ00, SPLB00, SFXMID, SPSL00, SPJE00, BZ0000) "
                "values (:LSH000, :BRXM00, :BRID00, :ZYID00, :BRBLH0, :ZYH000, '1', :KSSYRQ, :KSSYSJ, :JSSYRQ, "
                ":JSSYSJ, :SPBM00, :SPR000, :SPJG00, SERVER_DATE(), SERVER_TIME(), '0', :SFXMID, :SPSL00, :SPJE00, "
                ":BZ0000)",
                b);
      } else {
        // An update also renews the approving department, operator, day and time, but leaves the
        // patient and stay of the approval as they were.
        b.push_back({":LSH000", r.LSH000.toLongLong()});
        db.exec("update YK_YBMLSP set KSSYRQ = :KSSYRQ, KSSYSJ = :KSSYSJ, JSSYRQ = :JSSYRQ, JSSYSJ = :JSSYSJ, "
                "SPBM00 = :SPBM00, SPR000 = :SPR000, SPJG00 = :SPJG00, SPRQ00 = SERVER_DATE(), SPSJ00 = SERVER_TIME(), "
                "SFXMID = :SFXMID, SPSL00 = :SPSL00, SPJE00 = :SPJE00, BZ0000 = :BZ0000 where LSH000 = :LSH000",
                b);
      }
      ++out.written;
      // The pair is noted with the item as it now stands, and the set makes the check below run
      // once for each stay and item.
      items.insert({r.ZYID00.toLongLong(), r.SFXMID.trimmed().toLongLong()});
    }
    // What the stay now holds, another desk's approvals included: one valid
    // approval of an item at most.
    const QDateTime now = db.serverNow();
    for (const auto& [stay, item] : items) {
      // Counted after the writes, so this desk's own row is included and 1 is the normal result.
      // If another desk has already stored item 15 for the stay, the count is 2 and the save is
      // refused. The locks on the stays keep other saves made through this code from slipping in
      // before the commit.
      const int n = db.scalar("select count(*) from YK_YBMLSP where ZYID00 = :z and SFXMID = :x and SFXMID > 0 "
                              "and ZFRQ00 = '20991231' and JSSYRQ >= :today and NVL(JSSYRQ, '') || NVL(JSSYSJ, '') >= :now",
                              {{":z", stay}, {":x", item}, {":today", now.toString("yyyyMMdd")},
                               {":now", now.toString("yyyyMMddHH:mm:ss")}})
                        .toInt();
      if (n > 1) {
        out.refusal = kDuplicateItem;
        out.written = 0;
        return out;
      }
    }
    tx.commit();
  } catch (const DbError& e) {
    // A database failure is returned as text with a written count of 0, so the caller need not
    // catch DbError.
    out.error = e.text();
    out.written = 0;
  }
  return out;
}

QString VoidRefusal(const ApprovalRow& row, const QDateTime& now) {
  // Expiry is tested first, so a row that is both expired and voided is reported as expired.
  if (row.JSSYRQ < now.toString("yyyy.MM.dd") || row.JSSYRQ + row.JSSYSJ < now.toString("yyyy.MM.ddHH:mm:ss"))
    return QStringLiteral("记录已过期不能作废！");
  if (row.ZFRQ00 != kLiveApproval) return QStringLiteral("记录已作废不能再次作废!");
  return {};
}

void VoidApproval(Database& db, qint64 approvalNo, int operatorId) {
  // Expiry is not tested here, so callers ask VoidRefusal beforehand. If the approval was voided
  // in the meantime, the update matches no row and the call still ends normally.
  TransactionGuard tx(db);
  // A void is never redone: the first void's day, time and operator stay.
  db.exec("update YK_YBMLSP set ZFRQ00 = SERVER_DATE(), ZFSJ00 = SERVER_TIME(), ZFR000 = :ZFR000 "
          "where LSH000 = :LSH000 and ZFRQ00 = '20991231'",
          {{":ZFR000", operatorId}, {":LSH000", approvalNo}});
  tx.commit();
}

// Describes the filters of the query and not the rows found. The inpatient number appears only
// when it was given, and a name filter is not mentioned.
QString ApprovalPrintSubtitle(const ApprovalListQuery& q) {
  QString s = QStringLiteral("类别:住院 ");
  if (!q.inpatientNo.trimmed().isEmpty()) s += QStringLiteral("住院号:") + q.inpatientNo.trimmed() + " ";
  s += q.withExpired ? QStringLiteral("含过期 ") : QStringLiteral("不含过期 ");
  s += q.withVoided ? QStringLiteral("含作废 ") : QStringLiteral("不含作废 ");
  return s + QStringLiteral("审批日期:") + q.from.toString("yyyyMMdd") + "-" + q.to.toString("yyyyMMdd");
}

ApprovalDraft LoadApprovalDraft(Database& db, const ApprovalInputs& in, const Tbrxx& patient) {
  ApprovalDraft d;
  d.drug = !in.itemMode();
  const QDate today = db.serverNow().date();
  // A stored approval is loaded as it stands. The drug is left-joined, so an approval whose drug
  // has left the catalogue still brings its dates and quantity; the item is inner-joined, so
  // without its item nothing is filled in.
  if (in.existing()) {
    const QString sql =
        d.drug ? "select a.*, b.YPMC00, b.YPBM00, b.K2J000, b.KCDW00 from YK_YBMLSP a "
                 "left join BM_YD0000 b on a.YPNM00 = b.YPNM00 where LSH000 = :LSH000"
               : "select a.*, b.XMMC00, b.BH0000, 1 K2J000, b.DW0000 as XMDW00 from YK_YBMLSP a "
                 "join BM_YYSFXM b on a.SFXMID = b.SFXMID where LSH000 = :LSH000";
    QSqlQuery q = db.select(sql, {{":LSH000", in.no.trimmed().toLongLong()}});
    if (q.next()) {
      d.startDate = Field(q, "KSSYRQ");
      d.endDate = Field(q, "JSSYRQ");
      d.startTime = Field(q, "KSSYSJ");
      d.endTime = Field(q, "JSSYSJ");
      d.flag = Field(q, "MZZYBZ");
      d.quantity = NumberText(q.value(q.record().indexOf("SPSL00")), false);
      if (d.drug) {
        // Without a drug name the entry stays empty, and CheckApprovalDraft then asks for a drug.
        // The positions in the list matter: StoreApproval takes the number from 0 and the
        // conversion factor from 6.
        if (!Field(q, "YPMC00").isEmpty())
          d.entry = {Field(q, "YPNM00"), Field(q, "YPBM00"), Field(q, "YPMC00"), {}, {}, {},
                     NumberText(q.value(q.record().indexOf("K2J000")), false), Field(q, "DW0000")};
        d.amount = QStringLiteral("0");
      } else {
        d.entry = {Field(q, "SFXMID"), Field(q, "BH0000"), Field(q, "XMMC00"), {}, {}, {}, QStringLiteral("1"),
                   Field(q, "XMDW00")};
        d.amount = NumberText(q.value(q.record().indexOf("SPJE00")), true);
      }
    }
    return d;
  }
  // A new approval is proposed from midnight of the admission day with a quantity of 1. The
  // admission date has to be undotted already, since it is later compared with undotted dates.
  d.flag = patient.MZZYBZ;
  d.startDate = in.admissionDate.trimmed();
  d.startTime = QStringLiteral("00:00:00");
  d.quantity = QStringLiteral("1");
  if (d.drug) {
    QSqlQuery q = db.select("select a.* from VW_XM_YBBRSPML a where MLLB00 = '0' and YPNM00 = :YPNM00",
                            {{":YPNM00", in.drugNo.trimmed().toLongLong()}});
    if (q.next())
      d.entry = {Field(q, "YPNM00"), Field(q, "YPBM00"), Field(q, "YPMC00"), {}, {}, {},
                 NumberText(q.value(q.record().indexOf("K2J000")), false), Field(q, "KCDW00")};
    // A drug's proposed end is the coming midnight, an item's is 23:59:59 today. Either one lies
    // ahead of the present moment, as CheckApprovalDraft demands.
    d.endDate = today.addDays(1).toString("yyyyMMdd");
    d.endTime = QStringLiteral("00:00:00");
    d.amount = QStringLiteral("0");
  } else {
    QSqlQuery q = db.select("select a.* from BM_YYSFXM a where SFXMID = :SFXMID",
                            {{":SFXMID", in.itemNo.trimmed().toLongLong()}});
    if (q.next())
      d.entry = {Field(q, "SFXMID"), Field(q, "BH0000"), Field(q, "XMMC00"), {}, {}, {}, QStringLiteral("1"),
                 Field(q, "DW0000")};
    d.endDate = today.toString("yyyyMMdd");
    d.endTime = QStringLiteral("23:59:59");
    d.amount = in.chargeAmount.trimmed();
  }
  return d;
}

QString CheckApprovalDraft(const ApprovalDraft& d, const QDateTime& now) {
  // On one and the same day the end time must be later than the start: 08:00:00 to 08:00:00 is
  // refused, 08:00:00 to 08:00:01 passes.
  if (d.endDate < d.startDate || (d.endDate == d.startDate && d.endTime <= d.startTime))
    return QStringLiteral("截止日期应比开始日期大!");
  // The end must lie strictly after now, so an end equal to the present second is refused here.
  if (d.endDate <= now.toString("yyyyMMdd") && d.endDate + d.endTime <= now.toString("yyyyMMddHH:mm:ss"))
    return QStringLiteral("截止日期应应在当前日期后!");
  if (d.entry.isEmpty() || d.entryName().trimmed().isEmpty()) return QStringLiteral("请先输入药品");
  // Blank numbers pass, because NumberBind returns a null variant for them; StoreApproval turns
  // them into 0.
  if (!NumberBind(d.quantity) || !NumberBind(d.amount)) return kNotANumber;
  return {};
}

ApprovalSaveOutcome StoreApproval(Database& db, const ApprovalInputs& in, const Tbrxx& patient,
                                  const ApprovalDraft& d, int deptId, int operatorId) {
  ApprovalSaveOutcome out;
  // A blank drug number converts to 0 and therefore means a charge item. This choice decides which
  // column is searched, updated and filled below.
  const bool item = in.drugNo.trimmed().toDouble() < 1;
  const qint64 stay = patient.ZYID00.trimmed().toLongLong();
  const QString entryNo = d.entry.value(0).trimmed();
  TransactionGuard tx(db);
  try {
    // The stay's approvals are decided by what is stored once the stay is
    // held: of two desks approving at once the second sees the first's.
    LockStayMoney(db, stay);
    QString sql =
        "select count(*) SL from YK_YBMLSP where ZYID00 = :ZYID00 and SPLB00 = :SPLB00 and ZFRQ00 = '20991231' "
        "and MZZYBZ = :MZZYBZ";
    Binds b{{":ZYID00", stay}, {":SPLB00", in.cls.trimmed()}, {":MZZYBZ", d.flag}};
    if (item) {
      sql += " and SFXMID > 0 and SFXMID = :SFXMID";
      b.push_back({":SFXMID", entryNo.toLongLong()});
    } else {
      sql += " and YPNM00 = :YPNM00 and YPNM00 > 0";
      b.push_back({":YPNM00", entryNo.toLongLong()});
    }
    // Two periods overlap when each starts no later than the other ends. Touching counts as well:
    // with 08:00:00 to 12:00:00 stored, a new 12:00:00 to 18:00:00 on that day is refused.
    sql += " and NVL(KSSYRQ, '') || NVL(KSSYSJ, '') <= :JSRQSJ and NVL(JSSYRQ, '') || NVL(JSSYSJ, '') >= :KSRQSJ";
    b.push_back({":KSRQSJ", d.startDate + d.startTime});
    b.push_back({":JSRQSJ", d.endDate + d.endTime});
    // An approval being edited is left out of the count, otherwise it would collide with its own
    // stored period.
    if (!in.no.trimmed().isEmpty()) {
      sql += " and LSH000 <> :LSH000";
      b.push_back({":LSH000", in.no.trimmed().toLongLong()});
    }
    if (db.scalar(sql, b).toInt() >= 1) {
      out.refusal = kOverlap;
      return out;
    }
    // A blank becomes 0 here, unlike the null of SaveApprovalRows. Other text is dereferenced
    // without a test, so the draft must have passed CheckApprovalDraft first.
    const QVariant quantity = d.quantity.trimmed().isEmpty() ? QVariant(0) : *NumberBind(d.quantity);
    const QVariant amount = d.amount.trimmed().isEmpty() ? QVariant(0) : *NumberBind(d.amount);
    Binds v{{":KSSYRQ", d.startDate}, {":KSSYSJ", d.startTime}, {":JSSYSJ", d.endTime},  {":SPBM00", deptId},
            {":SPR000", operatorId},  {":SPJG00", "1"},          {":SPSL00", quantity},    {":DW0000", d.unit()},
            {":ZHL000", *NumberBind(d.entry.value(6).isEmpty() ? QStringLiteral("1") : d.entry.value(6))},
            {":SPBZ00", d.remark.trimmed()}, {":SPJE00", amount}};
    if (in.existing()) {
      v.push_back({":JSSYRQ", d.endDate});
      v.push_back({":NO", entryNo.toLongLong()});
      v.push_back({":LSH000", in.no.trimmed().toLongLong()});
      // The column name is put into the text because a bind can carry only values; it is one of
      // two fixed names, never typed input. The other column is left untouched.
      db.exec(QStringLiteral("update YK_YBMLSP set KSSYRQ = :KSSYRQ, KSSYSJ = :KSSYSJ, JSSYRQ = :JSSYRQ, "
                             "JSSYSJ = :JSSYSJ, SPBM00 = :SPBM00, SPR000 = :SPR000, SPJG00 = :SPJG00, "
                             "SPRQ00 = SERVER_DATE(), SPSJ00 = SERVER_TIME(), %1 = :NO, SPSL00 = :SPSL00, "
                             "DW0000 = :DW0000, ZHL000 = :ZHL000, SPBZ00 = :SPBZ00, SPJE00 = :SPJE00 "
                             "where LSH000 = :LSH000")
                  .arg(item ? QStringLiteral("SFXMID") : QStringLiteral("YPNM00")),
              v);
    } else {
      // A new approval stands until it is voided.
      v.push_back({":JSSYRQ", kLiveApproval});
      v.push_back({":LSH000", db.nextVal("SQ_YK_YK_YBMLSP_LSH000")});
      v.push_back({":BRXM00", patient.BRXM00});
      v.push_back({":BRID00", patient.BRID00.toLongLong()});
      v.push_back({":ZYID00", stay});
      v.push_back({":BRBLH0", patient.BRBLH0});
      v.push_back({":ZYH000", patient.ZYH000});
      v.push_back({":MZZYBZ", patient.MZZYBZ});
      // The column that does not apply gets 0. The "> 0" conditions in the count above keep such
      // fillers from matching.
      v.push_back({":YPNM00", item ? 0 : entryNo.toLongLong()});
      v.push_back({":SFXMID", item ? entryNo.toLongLong() : 0});
      db.exec("insert into YK_YBMLSP (LSH000, BRXM00, BRID00, ZYID00, BRBLH0, ZYH000, MZZYBZ, KSSYRQ, KSSYSJ, JSSYRQ, "
              "JSSYSJ, SPBM00, SPR000, SPJG00, SPRQ00, SPSJ00, YPNM00, SPSL00, DW0000, ZHL000, SPLB00, SPBZ00, SPJE00, "
              "SFXMID) values (:LSH000, :BRXM00, :BRID00, :ZYID00, :BRBLH0, :ZYH000, :MZZYBZ, :KSSYRQ, :KSSYSJ, "
              ":JSSYRQ, :JSSYSJ, :SPBM00, :SPR000, :SPJG00, SERVER_DATE(), SERVER_TIME(), :YPNM00, :SPSL00, :DW0000, "
              ":ZHL000, '0', :SPBZ00, :SPJE00, :SFXMID)",
              v);
    }
    // Set before the commit, so a commit that fails with DbError has to take it back to 0 in the
    // handler.
    out.written = 1;
    tx.commit();
  } catch (const DbError& e) {
    out.error = e.text();
    out.written = 0;
  }
  return out;
}

}  // namespace his::insurance
