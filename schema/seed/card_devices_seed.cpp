// The demo hospital's cards: the card kinds and reader types its desks use,
// a partner hospital whose memory cards are accepted, and the cashier's
// employee card the stand-in card reader presents.
#include "schema/schema.h"

namespace his::schema {

void seedCardDevices(Database& db) {
  struct Kind {
    const char* code;
    const char* name;
    const char* insurance;
    const char* prefix;
    const char* order;
  };
  const Kind kinds[] = {
      {"SLE4442", "院内IC卡", "0", "", "1"},      {"M1", "院内M1卡", "0", "", "2"},
      {"YB-TQYB", "医保卡", "1", "TQYB", "3"},     {"YB-KRYB", "铁路医保卡", "1", "KRYB", "4"},
      {"YB-RPYB", "医保卡(接口读)", "1", "RPYB", "5"}, {"YB-SFZH", "医保卡(身份证号)", "1", "SFZH", "6"},
      {"ALL", "全部卡", "0", "", "9"},              {"YY-ALL", "全部院内卡", "0", "", "9"},
      {"YB-ALL", "全部医保卡", "1", "", "9"},
  };
  for (const Kind& k : kinds)
    db.exec("insert into IC_KLDM00 (KLDH00, KLWBMC, KLLB00, KHQZBH, SYBZ00) values (:c, :n, :l, :p, :o)",
            {{":c", k.code}, {":n", QString::fromUtf8(k.name)}, {":l", k.insurance}, {":p", k.prefix}, {":o", k.order}});
  struct ReaderType {
    const char* code;
    const char* name;
    const char* order;
  };
  const ReaderType types[] = {{"MW-RD-QV", "明华读写器", "1"},
                              {"YKT-1", "一卡通读写器", "2"},
                              {"YKT-1B1", "医保一卡通读写器", "3"},
                              {"QV-NH-YKT", "农合一卡通读写器", "4"}};
  for (const ReaderType& t : types)
    db.exec("insert into IC_KJDM00 (KJDH00, KJMC00, SYBZ00) values (:c, :n, :o)",
            {{":c", t.code}, {":n", QString::fromUtf8(t.name)}, {":o", t.order}});
  db.exec("insert into IC_YYID00 (YYID00) values ('100102')");
  db.exec("insert into IC_YHXX00 (ICKH00, ICKNBH, YGBH00, ICKMM0, ZT0000) values ('E0001001', 'E0001001', 1001, '', '1')");
}

}  // namespace his::schema
