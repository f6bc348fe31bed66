// The demo hospital's notices and messages, and the switches that turn the
// message pop-up on.
#include <QDate>

#include "schema/schema.h"

namespace his::schema {

// Writes three demo messages to XT_XTTSXX and two pop-up parameters to XT_XTCS00. A local array
// holds the messages, and one loop binds each to the same insert under a key drawn from a
// sequence. Nothing looks for rows of an earlier run, and nothing is committed here.
void seedSystemMessages(Database& db) {
  const QDate today = QDate::currentDate();
  // Both dates are counted from the day of the run: seeded on 20250310, the messages carry
  // 20250308 and stay valid to 20260310.
  const QString published = today.addDays(-2).toString("yyyyMMdd");
  const QString validTo = today.addYears(1).toString("yyyyMMdd");
  struct Msg {
    const char* system;
    const char* nature;
    const char* depts;  // nullptr: every department
    const char* title;
    const char* text;
    const char* rich;
    const char* footer;
  };
  const Msg msgs[] = {
      {"-1", "1", nullptr, "系统升级通知", "本周六22:00至24:00系统升级，届时请暂停收费业务。",
       "<p>升级期间已结算的发票请<b>妥善保管</b>，升级完成后可正常补打。</p>", "信息科"},
      {"5", "1", "101,102", "住院收费处交款时间调整", "自下月起每日交款截止时间调整为17:00。",
       "<p style=\"color:#c00000\">请各收费员按时完成交款。</p>", "财务科"},
      {"5", "0", "101", "预交金收据领用", "新一批预交金收据已到财务科，请到财务科领取。", "", "财务科"},
  };
  int n = 0;
  for (const Msg& m : msgs) {
    ++n;
    // A null depts is bound as a typed null string, so JSKSBH becomes NULL for a message to every
    // department.
    db.exec("insert into XT_XTTSXX (XH0000, XTDM00, XXXZ00, JSKSBH, YXQ000, CZRQ00, CZYKS0, CZYBM0, CZYKSM, "
            "TITLE0, XXNR00, XXNR01, FOOTER) values (:xh, :xt, :xz, :ks, :yxq, :rq, 102, '财务科', '财务科', "
            ":title, :nr, :nr1, :footer)",
            {{":xh", db.nextVal("SQ_XT_XTTSXX_XH0000")},
             {":xt", QString::fromLatin1(m.system)},
             {":xz", QString::fromLatin1(m.nature)},
             {":ks", m.depts ? QVariant(QString::fromLatin1(m.depts)) : QVariant(QMetaType::fromType<QString>())},
             {":yxq", validTo},
             {":rq", published},
             {":title", QString::fromUtf8(m.title)},
             {":nr", QString::fromUtf8(m.text)},
             {":nr1", QString::fromUtf8(m.rich)},
             {":footer", QString::fromUtf8(m.footer)}});
  }
  db.exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00, SM0000) "
          "values ('HT_SFQYXTXXTSGN', 'Y', '999', '0', '是否启用系统消息提示功能')");
  // The interval is stored as text in milliseconds: 10000 is ten seconds.
  db.exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00, SM0000) "
          "values ('HT_XTXXTSSJJG', '10000', '999', '0', '系统消息提示时间间隔(毫秒)')");
}

}  // namespace his::schema
