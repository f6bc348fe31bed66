// SP_ZY_YBLSZ0: one step of a settlement's insurance exchange written to the
// ledger ZY_YBLSZ0. Every call adds a row under a fresh ID0000 (returned in
// AS_ID0000) with the step's date and time, the parent FZID00 as given and
// the insurer's amounts and remarks as passed. AD_ID0000, when not 0, names
// the ledger row this step follows; that row is stamped with the step: the
// reply's date and time (step '1'), the settlement's (step '2') or the
// reversal's document (step '4'), so a reader of the first rows sees how far
// each exchange got without walking the chain.
#include "core/db/stored_proc.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

namespace {

// The columns after FZID00, in the parameters' order, each filled from the
// parameter of its name.
enum class Kind { Id, Text, Amount };
struct Column {
  QString name;
  Kind kind;
};

const QList<Column>& LedgerColumns() {
  static const QList<Column> columns = [] {
    QList<Column> c{{"BRID00", Kind::Id},  {"CZY000", Kind::Id},   {"ZYID00", Kind::Id},   {"ZYH000", Kind::Text},
                    {"YBZYH0", Kind::Text}, {"YBJSLX", Kind::Text}, {"YBJSZT", Kind::Text}, {"YBDJH0", Kind::Text},
                    {"JZDH00", Kind::Id},  {"CXJZDH", Kind::Id}};
    for (const char* a : {"BRZJE0", "HJJE00", "JZJE00", "GFJE00", "JMJE00", "TCJJZF", "GRZHZF", "ZFJE00", "SBGRZH",
                          "SBTCJJ", "YBXJZF", "YLZFJE", "CFDXJE", "GWYBZ0"})
      c.append({QString::fromLatin1(a), Kind::Amount});
    c.append({"BCKBCS", Kind::Id});
    for (const char* a : {"JJZFE0", "FYBJE0", "SYBXZF", "SBZFE0", "BJZFE0", "MXZJE0"})
      c.append({QString::fromLatin1(a), Kind::Amount});
    for (int i = 1; i <= 49; ++i) c.append({QStringLiteral("YBYL%1").arg(i, 2, 10, QLatin1Char('0')), Kind::Amount});
    for (int i = 1; i <= 8; ++i) c.append({QStringLiteral("YBSM%1").arg(i, 2, 10, QLatin1Char('0')), Kind::Text});
    return c;
  }();
  return columns;
}

void writeLedgerStep(ProcCall& c) {
  Database& db = c.db();
  const qint64 id = db.nextVal(QStringLiteral("SQ_ZY_YBLSZ0_ID0000"));
  QStringList names{QStringLiteral("ID0000"), QStringLiteral("FZID00")};
  QStringList values{QStringLiteral(":lvID0000"), QStringLiteral(":lvFZID00")};
  Binds binds{{QStringLiteral(":lvID0000"), id}, {QStringLiteral(":lvFZID00"), c.integer("AD_FZID00")}};
  for (const Column& col : LedgerColumns()) {
    const QString bind = QStringLiteral(":lv") + col.name;
    names << col.name;
    values << bind;
    switch (col.kind) {
      case Kind::Id: binds.push_back({bind, c.integer("AD_" + col.name)}); break;
      case Kind::Text: binds.push_back({bind, c.text("AD_" + col.name)}); break;
      case Kind::Amount: binds.push_back({bind, c.money("AD_" + col.name).toVariant()}); break;
    }
  }
  names << QStringLiteral("CZRQ00") << QStringLiteral("CZSJ00");
  values << QStringLiteral("SERVER_DATE()") << QStringLiteral("SERVER_TIME()");
  db.exec(QStringLiteral("insert into ZY_YBLSZ0 (%1) values (%2)").arg(names.join(','), values.join(',')), binds);

  const qint64 previous = c.integer("AD_ID0000");
  const QString step = c.text("AD_YBJSZT");
  if (previous != 0) {
    const Binds row{{QStringLiteral(":lvID0000"), previous}};
    if (step == QLatin1String("1"))
      db.exec(QStringLiteral("update ZY_YBLSZ0 set YBRQ00 = SERVER_DATE(), YBSJ00 = SERVER_TIME()"
                             " where ID0000 = :lvID0000"),
              row);
    else if (step == QLatin1String("2"))
      db.exec(QStringLiteral("update ZY_YBLSZ0 set JZRQ00 = SERVER_DATE(), JZSJ00 = SERVER_TIME()"
                             " where ID0000 = :lvID0000"),
              row);
    else if (step == QLatin1String("4"))
      db.exec(QStringLiteral("update ZY_YBLSZ0 set YBCXDH = :lvYBCXDH where ID0000 = :lvID0000"),
              {{QStringLiteral(":lvID0000"), previous}, {QStringLiteral(":lvYBCXDH"), c.text("AD_YBDJH0")}});
  }
  c.set(QStringLiteral("AS_ID0000"), double(id));
}

}  // namespace

void registerYBLedgerProcedures() {
  procs::registerProcedure({"SP_ZY_YBLSZ0", writeLedgerStep, true, false});
}

}  // namespace his::schema::procedures
