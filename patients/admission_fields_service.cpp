/*
 * Looks up patients already known by identity document or name, and describes the lists the
 * admission fields pop up. The identity question and the list of matching patients share one set
 * of binds, so both search for the same normalised document. The list functions run no query
 * themselves; they return a PopupList with table, columns, filter and binds for the caller to use.
 * The remaining reads give a centre's rural flag, the default service range and the further
 * attributes.
 */
#include "patients/admission_fields_service.h"

#include <QSqlQuery>

namespace his::patients {

namespace {
// The number is put in upper case to match upper(brzjbh) in the queries, so a typed "12x" finds a
// stored "12X" and the reverse. Each query using these binds must contain both placeholders.
Binds IdentityBinds(const QString& kind, const QString& number) {
  return {{":ls_zjlx", kind.trimmed()}, {":ls_zjbh", number.trimmed().toUpper()}};
}
}  // namespace

QString SameIdentityQuestion(Database& db, const QString& documentKind, const QString& identityNo) {
  const Binds b = IdentityBinds(documentKind, identityNo);
  // Patients with a stay are asked about first. They satisfy the second count as well, so in the
  // other order the question about an earlier stay would never appear.
  if (db.scalar("select count(*) from zy_brxxb0 A, bm_brxxb0 B where A.BRID00 = B.BRID00 and B.brzjlx = :ls_zjlx "
                "and upper(B.brzjbh) = :ls_zjbh",
                b)
          .toLongLong() > 0)
    return QStringLiteral("存在相同身份证号的病人住院记录，是否按复诊病人入院？");
  if (db.scalar("select count(*) from bm_brxxb0 where brzjlx = :ls_zjlx and upper(brzjbh) = :ls_zjbh", b)
          .toLongLong() > 0)
    return QStringLiteral("存在相同身份证号的病人，是否按复诊病人入院？");
  return {};
}

PickRows PatientsWithIdentity(Database& db, const QString& documentKind, const QString& identityNo) {
  return ReadPickRows(db,
                      "select * from VW_ZY_BRXX00 a where 1=1 and brzjlx = :ls_zjlx and upper(brzjbh) = :ls_zjbh "
                      "order by CZRQ00",
                      IdentityBinds(documentKind, identityNo));
}

PickRows StaysOfPatientsNamed(Database& db, const QString& name) {
  // Gives one row per stay, oldest ZYID00 first. The inner joins leave out patients without a stay
  // and stays whose admission ward has no row in BM_BMBM00.
  return ReadPickRows(
      db,
      "select A.BRID00, A.MRN000, A.BRBLH0, A.BRXM00, A.BRXB00, A.BRCSRQ, A.FBMC00, A.BRGFZH, B.ZYH000, B.RYRQ00, "
      "B.CYRQ00, C.BMMC00, B.RYCWH0, A.YBID00, B.ZZYSXM, B.RYZDMC, A.GZDWDH, A.BRGRDH, A.FBBH00 "
      "from VW_ZY_BRXX00 A, ZY_BRXXB0 B, BM_BMBM00 C "
      "where A.BRID00 = B.BRID00 and B.RYBQ00 = C.BMBH00 and A.BRXM00 = :ls_brxm00 order by B.ZYID00",
      {{":ls_brxm00", name.trimmed()}});
}

bool IsRuralCentre(Database& db, const QString& centreName) {
  // An unknown centre or a null flag reads as an empty text and therefore as not rural.
  return db.scalar("select SFXNH0 from ic_ybbrlb where ybmc00 = :lvybmc00", {{":lvybmc00", centreName.trimmed()}})
             .toString()
             .trimmed() == QLatin1String("1");
}

QString DefaultServiceRange(Database& db) {
  // The first row in display order is the default. It comes from the view that CheckEntryFields
  // counts in.
  return db.scalar("select QTLBMC from VW_BM_FWBJ00 order by XSXH00, QTLBBH").toString().trimmed();
}

namespace {
// A list shown as code or name first, then the name or code, pinyin and wubi.
PopupList FourColumns(const QString& table, bool nameFirst, const QString& code, const QString& name,
                      const QString& nameCaption, const QString& pinyin, const QString& wubi) {
  PopupList l;
  l.table = table;
  const QStringList codeColumn{code, QStringLiteral("编码"), "60", QStringLiteral("是")};
  const QStringList nameColumn{name, nameCaption, "120", QStringLiteral("是")};
  // Each column takes four strings, so these are sixteen strings while fieldCount is 4. nameFirst
  // changes the display order alone; codeField and nameField are set by column name and stay right
  // either way.
  l.fields = (nameFirst ? nameColumn + codeColumn : codeColumn + nameColumn) +
             QStringList{pinyin, QStringLiteral("拼音码"), "70", QStringLiteral("是"), wubi, QStringLiteral("五笔码"), "70",
                         QStringLiteral("是")};
  l.fieldCount = 4;
  l.codeField = code;
  l.nameField = name;
  l.pinyinField = pinyin;
  l.wubiField = wubi;
  return l;
}
}  // namespace

PopupList ServiceRangeList() {
  return FourColumns(QStringLiteral("VW_BM_FWBJ00"), true, QStringLiteral("QTLBBH"), QStringLiteral("QTLBMC"),
                     QStringLiteral("名称"), QStringLiteral("PY0000"), QStringLiteral("WB0000"));
}

PopupList RelationList() {
  PopupList l = FourColumns(QStringLiteral("XT_ZD0000"), false, QStringLiteral("BH0000"), QStringLiteral("MC0000"),
                            QStringLiteral("关系"), QStringLiteral("PY0000"), QStringLiteral("WB0000"));
  // The placeholders in the filter must match the names in binds. The values are bound, including
  // the % signs of the like pattern.
  l.filter = QStringLiteral("ZDMC00 like :lsGXMC and ZDBM00 = :lsZDBM");
  l.binds = {{":lsGXMC", QStringLiteral("%关系%")}, {":lsZDBM", QStringLiteral("LXRGX0")}};
  return l;
}

PopupList OccupationList() {
  // This table keeps its pinyin and wubi codes in PYSM00 and WBSM00, not in PY0000 and WB0000 as
  // the two lists above do.
  PopupList l = FourColumns(QStringLiteral("BM_TYZD00"), true, QStringLiteral("BH0000"), QStringLiteral("MC0000"),
                            QStringLiteral("职业"), QStringLiteral("PYSM00"), QStringLiteral("WBSM00"));
  l.filter = QStringLiteral("ZDMC00 = :lsZDMC and YXBZ00 = :lsYXBZ");
  l.binds = {{":lsZDMC", QStringLiteral("病人职业信息维护")}, {":lsYXBZ", QStringLiteral("1")}};
  return l;
}

QList<OtherAttribute> OtherAttributes(Database& db) {
  QList<OtherAttribute> out;
  // The values fill OtherAttribute by position, name before code, so the select order must not
  // change alone.
  QSqlQuery q = db.select("select QTLBMC, QTLBBH from VW_BM_BRQTLB where 1=1 order by QTLBBH");
  while (q.next()) out.push_back({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
  return out;
}

}  // namespace his::patients
