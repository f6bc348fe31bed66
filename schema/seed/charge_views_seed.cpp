// What the charge queries show on the demo: 刘芳 (0000000102) with a chest
// X-ray ordered today and not yet charged and two drug requests of her ward
// not yet drawn (besides the prescription charged and not dispensed that the
// prescription desks' demo gives her). Dated by the server's day, so that
// the windows' default days find them. Once only; commits.
#include "core/db/money.h"
#include "schema/schema.h"

namespace his::schema {

namespace {

constexpr qint64 kLiuFangStay = 502;

}  // namespace

void seedChargeViewsDemo(Database& db) {
  if (db.scalar("select count(*) from YJ_YW0000 where YJDJH0 = 880010").toInt() > 0) return;
  const int doctor = DemoWardDoctor(301);
  db.exec("insert into YJ_YW0000 (YJDJH0, ZYID00, ZYGHID, XMMC00, DW0000, SL0000, ZJE000, SFDJH0, KDKS00, KDYS00, "
          "YJKS00, LRR000, KDRQ00, KDSJ00, XMZT00) "
          "select 880010, ZYID00, ZYID00, '胸部X线摄影', '次', 1, 60, 0, 201, :ys, 201, :ys, SERVER_DATE(), "
          "'10:30:00', '1' from ZY_BRXXB0 where ZYID00 = :z",
          {{":ys", doctor}, {":z", kLiuFangStay}});
  db.exec("insert into YJ_YWMX00 (YJMXID, YJDJH0, SFXMID, XMSL00) values (:id, 880010, 7, 1)",
          {{":id", db.nextVal(QStringLiteral("SQ_YJ_YWMX00_YJMXID"))}});
  struct Request { qint64 id; const char* drug; const char* strength; const char* unit; int quantity; std::int64_t cents; };
  for (const Request& r : {Request{990001, "葡萄糖注射液", "5% 500ml", "瓶", 2, 560},
                           Request{990002, "头孢曲松钠", "1g", "支", 3, 1280}})
    db.exec("insert into YF_YZYPSQ (SQID00, ZYID00, ZYH000, BRXM00, TQDJH0, YPMC00, YPGG00, YPZSL0, QLDW00, LSDJ00, "
            "CXBZ00, FYBZ00, QLZT00, CZY000, SRRQ00, SRSJ00) "
            "select :id, ZYID00, ZYH000, XM0000, 660100, :mc, :gg, :sl, :dw, :dj, 'Z', '0', '0', :ys, SERVER_DATE(), "
            "'11:00:00' from ZY_BRXXB0 where ZYID00 = :z",
            {{":id", r.id}, {":mc", QString::fromUtf8(r.drug)}, {":gg", QString::fromUtf8(r.strength)},
             {":sl", r.quantity}, {":dw", QString::fromUtf8(r.unit)}, {":dj", Money::fromCents(r.cents).toVariant()},
             {":ys", doctor}, {":z", kLiuFangStay}});
  db.commit();
}

}  // namespace his::schema
