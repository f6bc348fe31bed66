// The demo's daily hand-in cut-off times of the inpatient side: the same set
// for no particular branch ('0') and for the demo hospital, 17:30 on working
// days and noon at the weekend.
#include "core/db/money.h"
#include "schema/procedures/cashier/hand_in_registration.h"
#include "schema/schema.h"

namespace his::schema {

void seedHandInDemo(Database& db) {
  const char* const names[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
  for (const char* branch : {"0", "1001"})
    for (int day = 1; day <= 7; ++day)
      db.exec("insert into XT_MRJKSJ (XQXH00, XQMC00, MZZYBZ, MRJKSJ, YYID00) values (:d, :n, '1', :t, :b)",
              {{":d", day}, {":n", QString::fromUtf8(names[day - 1])},
               {":t", day <= 5 ? QStringLiteral("17:30:00") : QStringLiteral("12:00:00")},
               {":b", QString::fromLatin1(branch)}});
}

void seedHandInSlipsDemo(Database& db) {
  // The administrator's desk income of two mornings, each morning handed in:
  // the first slip audited by the finance office, the second still open.
  // Each slip has its printed paper (kind 6) and its accounting lines, so
  // the audit and the accounting reports have them to show; the cashiers
  // are marked as such for the reports' cashier lists.
  db.exec("update BM_YGBM00 set YGXZ00 = '3' where YGBH00 in (0, 1001) and YGXZ00 is null");
  struct Slip {
    int number;
    const char* day;
    const char* audited;
  };
  int payment = 0;
  for (const Slip& s : {Slip{1, "20260302", "1"}, Slip{2, "20260303", "0"}}) {
    const qint64 slip = db.nextVal(QStringLiteral("SQ_BM_JKB000_JKDH00"));
    const QString day = QString::fromLatin1(s.day);
    struct Payment {
      int method;
      const char* name;
      int cents;
    };
    Money cash, transfer;
    for (const Payment& p : {Payment{1, "现金", 12000 * s.number}, Payment{2, "转账", 3050}}) {
      const Money amount = Money::fromCents(p.cents);
      (p.method == 1 ? cash : transfer) += amount;
      db.exec("insert into ZY_BRJFB0 (DJH000, BRID00, JFLBID, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00, JFBZ00, JFCZY0,"
              " CZYXM0, JKBID0, JZDH00) values (:dj, 0, 0, :d, :t, :m, :n, :je, '0', 0, '系统管理员', :jk, 0)",
              {{":dj", db.nextVal("SQ_ZY_BRJFB0_DJH000")}, {":d", day},
               {":t", QStringLiteral("09:%1:00").arg(++payment * 5 % 60, 2, 10, QLatin1Char('0'))},
               {":m", p.method}, {":n", QString::fromUtf8(p.name)}, {":je", amount.toVariant()}, {":jk", slip}});
    }
    db.exec("insert into BM_JKB000 (JKDH00, JKRQ00, JKSJ00, JSRQ00, JSSJ00, SFY000, SFYXM0, CZY000, CZYXM0, MZBZ00,"
            " PJXH00, XJJE00, ZZJE00, QRBZ00, QRRQ00, QRSJ00, QRRY00) values (:jk, :d, '12:00:00', :d2, '12:00:05', 0,"
            " '系统管理员', 0, '系统管理员', 1, :xh, :xj, :zz, :qr, :qrrq, :qrsj, :qrry)",
            {{":jk", slip}, {":d", day}, {":d2", day}, {":xh", QStringLiteral("JK%1").arg(s.number, 4, 10, QLatin1Char('0'))},
             {":xj", cash.toVariant()}, {":zz", transfer.toVariant()}, {":qr", QString::fromLatin1(s.audited)},
             {":qrrq", *s.audited == '1' ? day : QString()},
             {":qrsj", *s.audited == '1' ? QStringLiteral("15:00:00") : QString()},
             {":qrry", *s.audited == '1' ? QStringLiteral("财务科") : QString()}});
    const qint64 paper = db.nextVal(QStringLiteral("SQ_ZY_PJSYQK_PJH000"));
    const QString serial = QStringLiteral("JK%1").arg(s.number, 4, 10, QLatin1Char('0'));
    db.exec("insert into ZY_PJSYQK (PJH000, PLBH00, PLMC00, PJBH00, PJXH00, PJZT00, CZY000, CZYXM0, CZYKS0, DYRQ00, DYSJ00,"
            " XJJE00, ZZJE00, JKDID0, SFDY00, SFBD00) values (:p, 6, '收费员缴款单', :xh, :xh, '0', 0, '系统管理员', 101, :d,"
            " '12:00:05', :xj, :zz, :jk, 'Y', 'N')",
            {{":p", paper}, {":xh", serial}, {":d", day}, {":xj", cash.toVariant()}, {":zz", transfer.toVariant()},
             {":jk", slip}});
    db.exec("update BM_JKB000 set PJH000 = :p, PJBH00 = :xh where JKDH00 = :jk",
            {{":p", paper}, {":xh", serial}, {":jk", slip}});
    const Money total = cash + transfer;
    int order = 0;
    for (const procedures::HandInAccountingLine& line : procedures::HandInAccountingLines()) {
      const QString code = QString::fromLatin1(line.code);
      Money amount;
      if (code == "02" || code == "24" || code == "36") amount = total;
      if (code == "25") amount = transfer;
      if (code == "35") amount = cash;
      db.exec("insert into BM_JKKJMX (JKDH00, XMXH00, XMBH00, XMMC00, XMJE00, BZ0000) values (:jk, :o, :c, :n, :a, '1')",
              {{":jk", slip}, {":o", ++order}, {":c", code}, {":n", QString::fromUtf8(line.name)}, {":a", amount.toVariant()}});
    }
  }
  db.commit();
}

}  // namespace his::schema
