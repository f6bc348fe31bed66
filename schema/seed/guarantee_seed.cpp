// The demo cashier 王收费 (1001) may stand guarantor for 5,000.00 and approve
// allowed arrears of 2,000.00, confirming either with the password "1001".
#include "core/base/crypto.h"
#include "schema/schema.h"

namespace his::schema {

void seedGuaranteeRightsDemo(Database& db) {
  if (db.scalar("select count(*) from ZY_DBQXB0 where YGBH00 = 1001").toInt() > 0) return;
  for (const auto& [kind, amount] : {std::pair{"1", 5000}, std::pair{"2", 2000}})
    db.exec("insert into ZY_DBQXB0 (YGBH00, BZ0000, DBJE00, YYJE00, DBKL00) values (1001, :k, :je, 0, :kl)",
            {{":k", QString::fromLatin1(kind)}, {":je", amount}, {":kl", EncodePassword(QStringLiteral("1001"))}});
  db.commit();
}

}  // namespace his::schema
