/*
 * Prepares an insurer admission registration: the request lines, the folder the request goes to
 * and the serials stored on the stay afterwards. YBAdmissionLines and YBAdmissionFolder both sort
 * patients by card number against insured id plus the rural flag, so a change to that test in one
 * has to be matched in the other.
 */
#include "settlement/settle_kind.h"

#include <QDir>

#include "insurance/yb_rules_service.h"

namespace his::settlement {

namespace {

bool MakeOneLevel(const QString& folder) {
  // mkdir reports failure for a folder that already exists, so existence is settled first.
  if (QDir(folder).exists()) return true;
  return QDir().mkdir(folder);
}

}  // namespace

QStringList YBAdmissionLines(Database& db, const insurance::YBExchangeSettings& s,
                             const insurance::YBExchangeValues& v, const YBAdmissionStay& stay, const QTime& now) {
  QStringList l;
  if (v.YBReplyCardNo != v.YBReplyId && stay.ruralFlag != QLatin1String("1")) {
    l << "cardno=" + v.YBReplyCardNo;
  } else {
    if (s.paramXNHBRSFCSICKH == QLatin1String("Y"))
      l << "cardno=" + v.YBReplyCardNo << "id0000=" + v.YBReplyId << "yy_xming0=" + stay.name;
    else
      l << "id0000=" + v.YBReplyId;
    // Each row adds the sign of its amount, so a negative one takes one off: two settlements and
    // one reversal give 1 + 1 - 1 = 1, and stay 5021 is sent as 5021_1. With a sum of 0 the serial
    // is the bare 5021.
    const qint64 discharges = qRound64(
        db.scalar("SELECT nvl(sum(sign(hjje00)),0) CYJZJL FROM ZY_JZB000 WHERE zyid00=:lvZyid and "
                  "nvl(YBCYRQ,'20991231')<>'20991231' and nvl(YBZYH0,'0')<>'0'",
                  {{":lvZyid", stay.stay}})
            .toDouble());
    l << "yy_zylsh0=" + QString::number(stay.stay) + (discharges != 0 ? "_" + QString::number(discharges) : QString());
  }
  l << "ryrq00=" + stay.admissionDate;
  // Hours and minutes, as the admission desk sends them.
  l << "rysj00=" + now.toString(QStringLiteral("HHmm"));
  l << "ksbm00=" + insurance::GetYBDeptCode(db, 0, stay.stay);
  l << "ryksmc=" + stay.deptName.left(10);
  l << "rylb00=" + insurance::GetStayYBAdmissionCategoryCode(db, s, v, stay.admissionCategory, stay.stay);
  return l;
}

QString YBAdmissionFolder(const insurance::YBExchangeSettings& s, const insurance::YBExchangeValues& v,
                          const QString& ruralFlag) {
  // A reply set not yet filled has both numbers empty and therefore equal; the test on the id
  // keeps it from counting as rural.
  if ((v.YBReplyCardNo != v.YBReplyId && ruralFlag != QLatin1String("1")) || v.YBReplyId.isEmpty() ||
      v.YBReplyId == QLatin1String("0"))
    return s.ybDir;
  return s.nhDir;
}

QString CheckYBAdmissionFolders(const insurance::YBExchangeSettings& s) {
  if (!MakeOneLevel(s.ybDir)) return "医保交换文件的目录" + s.ybDir + "创建不成功,请与系统管理员联系!";
  if (!s.nhDir.isEmpty() && s.nhDir != s.ybDir && !MakeOneLevel(s.nhDir))
    return "农合医疗交换文件的目录" + s.nhDir + "创建不成功,请与系统管理员联系!";
  return {};
}

void StoreYBAdmissionSerials(Database& db, qint64 stay, const QString& serial, const QString& maternitySerial,
                             const QString& stayCount) {
  bool ok = false;
  // Read as a double so that text such as 2.0 is stored as 2.
  const double count = stayCount.trimmed().toDouble(&ok);
  db.exec(" Update  ZY_BRXXB0  set YBZYH0 =:lvYBZYH0,SYZYH0=:lvSYZYH0,YBZYCS=:lvYBZYCS where ZYID00 = :lvZYID00",
          {{":lvYBZYH0", serial.trimmed()},
           {":lvSYZYH0", maternitySerial.trimmed()},
           {":lvYBZYCS", QString::number(ok ? qRound64(count) : 0)},
           {":lvZYID00", stay}});
}

}  // namespace his::settlement
