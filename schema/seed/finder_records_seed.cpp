// The demo's rows of the patient finder and the blood form: 吴磊 (discharged)
// has an open admission request for a free bed of the medical ward, dated the
// day the demo database is made so that the finder's request tab shows it at
// once, and 刘芳's stay has one donation by her husband.
#include "schema/schema.h"

namespace his::schema {

void seedFinderRecords(Database& db) {
  db.exec("insert into YS_BRZYSQ (BRID00, SQRQ00, BQH000, KSH000, CH0000, ZDM000, ZDMC00, YSGZH0, JSBZ00) "
          "values (90005, SERVER_DATE(), 301, 201, 'NK08', 'I10', :zd, 1001, '0')",
          {{":zd", QStringLiteral("原发性高血压")}});
  db.exec("insert into ZY_XYBRXX (ID0000, BRID00, ZYID00, ZYH000, XM0000, BRZJBH, BRLXDH, BRJSGX, XXSL00, XXDW00, "
          "XXRQ00) values (:id, 90002, 502, '0000000102', :xm, '330106198301015513', '13800000102', :gx, 400, 'ml', "
          "'20260305')",
          {{":id", db.nextVal("SQ_ZY_XYBRXX_ID0000")}, {":xm", QStringLiteral("张伟")}, {":gx", QStringLiteral("夫妻")}});
}

}  // namespace his::schema
