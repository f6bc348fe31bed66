/*
 * Builds the SQL and bind values behind the item picker and reads the results. BuildFirstItemList
 * makes the opening list and BuildItemSearch the one for a typed text, class and restriction;
 * RunItemQuery adds the row limit and runs the built query. Both lists select a short set of
 * columns, and ReadItemRow fetches the whole row of the chosen item under the same CatalogueOf
 * conditions as the search. Class and restriction are resolved by queries of their own while the
 * SQL is put together, so BuildItemSearch may read the database several times before the list is
 * run.
 */
#include "charges/item_picker_service.h"

#include "charges/picker_lists_service.h"

#include "core/widgets/lookup_edit.h"

namespace his::charges {

namespace {

// A blank centre or category is searched as "0" rather than dropped from the conditions.
QString OrZero(const QString& s) { return s.trimmed().isEmpty() ? QStringLiteral("0") : s.trimmed(); }

// What a list reads on every keystroke: the grid's columns, the insurance
// flag that marks a row red, and the item. A single letter lists hundreds of
// rows, and every column of every row is converted as it is read (reading
// the view's 22 columns took about twice the lookup edit's select); the rest
// of the chosen item is read once (ReadItemRow).
const QString kListSelect = QStringLiteral(
    "select SFXMID, BH0000, XMMC00, GG0000, SFJE00, DW0000, ZFBL00, XH0000, PYSM00, WBSM00, YBFPMC, SFYBXM "
    "from VW_ZY_YYSFXM");

// The catalogue rows of the search's insurance centre, a patient category
// containing the search's, and its fee category.
BuiltSql CatalogueOf(const ItemSearch& s) {
  BuiltSql q;
  q.sql = QStringLiteral(" where YBZXLB = :lvYBZXLB and YBBRLB like :lvYBBRLB");
  // The category may stand anywhere in YBBRLB: "1" finds "1", "12" and "31".
  q.binds = {{":lvYBZXLB", OrZero(s.centre)}, {":lvYBBRLB", QStringLiteral("%") + OrZero(s.patientCategory) + QStringLiteral("%")}};
  if (!s.feeCategory.trimmed().isEmpty()) {
    q.sql += QStringLiteral(" and FBBH00 = :lvFBBH00");
    // toInt gives 0 for a text that is no number, so such a category filters on 0 instead of being
    // ignored.
    q.binds.push_back({":lvFBBH00", s.feeCategory.trimmed().toInt()});
  }
  return q;
}

// The first text after every text that begins with the prefix; "" when the
// last character cannot be stepped.
QString PrefixUpperBound(const QString& prefix) {
  // The prefix must not be empty, as back() needs a character; BuildItemSearch calls this only
  // with text.
  const QChar last = prefix.back();
  // Half of a surrogate pair cannot be stepped on its own, and 0xFFFF + 1 would wrap to 0 in 16
  // bits.
  if (last.isSurrogate() || last.unicode() == 0xFFFF) return {};
  // "ab" gives "ac": compared by code unit, the texts from "ab" up to but not including "ac" are
  // those that begin with "ab".
  return prefix.left(prefix.size() - 1) + QChar(char16_t(last.unicode() + 1));
}

QString SearchColumn(ItemSearchKind k) {
  switch (k) {
    case ItemSearchKind::Code: return QStringLiteral("BH0000");
    case ItemSearchKind::Wubi: return QStringLiteral("WBSM00");
    case ItemSearchKind::Sequence: return QStringLiteral("XH0000");
    case ItemSearchKind::Pinyin: break;
  }
  return QStringLiteral("PYSM00");
}

}  // namespace

ItemSearchKind ItemSearchKindOf(const QString& fzsrf0) {
  const QString k = fzsrf0.trimmed();
  if (k == QStringLiteral("编码")) return ItemSearchKind::Code;
  if (k == QStringLiteral("拼音码")) return ItemSearchKind::Pinyin;
  if (k == QStringLiteral("五笔码")) return ItemSearchKind::Wubi;
  // Blank and unknown settings end here too, not just the sequence number's own text.
  return ItemSearchKind::Sequence;
}

BuiltSql BuildFirstItemList(const ItemSearch& s) {
  BuiltSql q;
  // The category is compared for equality here, whereas CatalogueOf looks for it inside YBBRLB, so
  // this list can be shorter than a search with the same settings.
  q.sql = kListSelect + QStringLiteral(" where 1=1 and YBZXLB = :lvYBZXLB and YBBRLB = :lvYBBRLB");
  q.binds = {{":lvYBZXLB", OrZero(s.centre)}, {":lvYBBRLB", OrZero(s.patientCategory)}};
  if (!s.feeCategory.trimmed().isEmpty()) {
    q.sql += QStringLiteral(" and FBBH00 = :lvFBBH00");
    q.binds.push_back({":lvFBBH00", s.feeCategory.trimmed().toInt()});
  }
  q.sql += QStringLiteral(" order by BH0000");
  return q;
}

QString DistinctCommaList(const QString& list) {
  QString kept;
  for (const QString& raw : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString e = raw.trimmed();
    // contains looks for a substring, not an equal entry: "110101,1101" becomes "110101", while
    // "1101,110101" stays whole. The INSTR lookup loses nothing, since whatever is found in a
    // dropped entry is also found in the kept text.
    if (e.isEmpty() || kept.contains(e)) continue;
    if (!kept.isEmpty()) kept += QLatin1Char(',');
    kept += e;
  }
  return kept;
}

BuiltSql BuildStayRestriction(Database& db, qint64 stay) {
  QStringList lscl;
  QStringList alternatives;
  BuiltSql out;
  // The stay's own items with JSXM00 '0' supply the codes that admit the '1' and '2' items below.
  QSqlQuery q = db.select(
      "select distinct LSCL00, GJBM00 from VW_BM_YYSFXM where GJBM00 is not null and JSXM00 = '0' "
      "and SFXMID in (select SFXMID from BQ_YXJSXM where ZYID00 = :lvZYID00)",
      {{":lvZYID00", stay}});
  int n = 0;
  while (q.next()) {
    const QString l = q.value(0).toString().trimmed();
    if (!l.isEmpty() && l != QLatin1String("0")) lscl << l;
    const QString bind = QStringLiteral(":lvStayGJ%1").arg(n++);
    // The operands are turned round: the stay's code is the value and the column is the pattern,
    // so the code "ABC12" admits items whose GJBM00 is "ABC" or "ABC12".
    alternatives << QStringLiteral("%1 like GJBM00 || '%'").arg(bind);
    out.binds.push_back({bind, q.value(1).toString().trimmed()});
  }
  // The leading space is needed because BuildItemSearch may append this directly to "and". If the
  // stay yields no codes, just the JSXM00 '0' items remain.
  out.sql = QStringLiteral(" ((JSXM00 = '0') ");
  if (!alternatives.isEmpty()) {
    out.sql += QStringLiteral("or (JSXM00 = '1' and (") + alternatives.join(QStringLiteral(" or ")) + QStringLiteral("))");
    // A '2' item is admitted when the first six characters of its GJBM00 occur in the joined
    // LSCL00 texts.
    out.sql += QStringLiteral(" or (JSXM00 = '2' and INSTR(:lvStayLSCL, substr(GJBM00, 1, 6)) > 0)");
    out.binds.push_back({":lvStayLSCL", DistinctCommaList(lscl.join(QLatin1Char(',')))});
  }
  out.sql += QStringLiteral(")");
  return out;
}

BuiltSql BuildGridRestriction(Database& db, const std::vector<RestrictionEntry>& grid) {
  BuiltSql out;
  QStringList seenGj, seenLs;
  // One counter serves both kinds of bind. Two rows with the code "A1", one with LSCL00 null and
  // one with "0", give :lvGridGJ0 and :lvGridLS1; the second row adds nothing.
  int n = 0;
  for (const RestrictionEntry& e : grid) {
    // Other rows admit nothing. If no row counts, the SQL stays empty and BuildItemSearch leaves
    // the grid part out.
    if (e.jsxm.trimmed() != QLatin1String("0")) continue;
    if (out.sql.isEmpty()) out.sql = QStringLiteral("JSXM00 = '0' ");
    const QString gj = e.gjbm.trimmed();
    if (!seenGj.contains(gj)) {
      seenGj << gj;
      const QString bind = QStringLiteral(":lvGridGJ%1").arg(n++);
      out.sql += QStringLiteral(" or (JSXM00 = '1' and %1 like GJBM00 || '%')").arg(bind);
      out.binds.push_back({bind, gj});
    }
    const QVariant l = db.scalar("select LSCL00 from BM_YYSFXM where SFXMID = :lvSFXMID",
                                 {{":lvSFXMID", e.sfxmid.trimmed().toLongLong()}});
    const QString lscl = l.isNull() ? QStringLiteral("0") : l.toString().trimmed();
    if (!seenLs.contains(lscl)) {
      seenLs << lscl;
      const QString bind = QStringLiteral(":lvGridLS%1").arg(n++);
      out.sql += QStringLiteral(" or (JSXM00 = '2' and INSTR(%1, substr(BH0000, 1, 6)) > 0)").arg(bind);
      out.binds.push_back({bind, lscl});
    }
  }
  return out;
}

BuiltSql BuildItemSearch(Database& db, const ItemSearch& s) {
  BuiltSql q = CatalogueOf(s);
  q.sql.prepend(kListSelect);
  const QString text = s.text.trimmed().toLower();
  if (!text.isEmpty()) {
    // Codes and abbreviations match without regard to case, on the indexed
    // expression; a typed prefix without wildcards also bounds it from both
    // sides, so that the index finds the rows instead of a scan of the view.
    const QString expr = LookupIndexExpression(SearchColumn(s.kind));
    const QString upper = PrefixUpperBound(text);
    // A typed % or _ is a wildcard to like, but the range would compare it as a plain character
    // and lose matches.
    if (s.prefixMatch && !text.contains(QLatin1Char('%')) && !text.contains(QLatin1Char('_')) && !upper.isEmpty()) {
      // "ab" gives >= "ab" and < "ac"; the like condition below is still added and applies as
      // well.
      q.sql += QStringLiteral(" and ") + expr + QStringLiteral(" >= :lvSRMLO and ") + expr + QStringLiteral(" < :lvSRMHI");
      q.binds.push_back({":lvSRMLO", text});
      q.binds.push_back({":lvSRMHI", upper});
    }
    q.sql += QStringLiteral(" and ") + expr + QStringLiteral(" like :lvSRM");
    // "ab" becomes "ab%" in a prefix search and "%ab%" otherwise.
    q.binds.push_back({":lvSRM", (s.prefixMatch ? QString() : QStringLiteral("%")) + text + QStringLiteral("%")});
  }
  if (!s.itemClass.trimmed().isEmpty() && s.itemClass.trimmed() != kAllClasses) {
    // The class name is turned into its BH0000, which then serves as the prefix of the items'
    // codes. If none is found the pattern is a bare "%", which any non-null code matches.
    const QVariant prefix = db.scalar("select BH0000 from VW_BM_SFXMLB where XMMC00 = :lvXMMC00",
                                      {{":lvXMMC00", s.itemClass.trimmed()}});
    q.sql += QStringLiteral(" and BH0000 like :lvClass");
    q.binds.push_back({":lvClass", (prefix.isNull() ? QString() : prefix.toString().trimmed()) + QStringLiteral("%")});
  }
  if (s.restrict) {
    const BuiltSql stay = BuildStayRestriction(db, s.stay);
    const BuiltSql grid = BuildGridRestriction(db, s.grid);
    // Stay and grid are alternatives; the outer brackets keep their "or" from undoing the
    // catalogue and text conditions before them.
    if (!grid.sql.isEmpty())
      q.sql += QStringLiteral(" and (") + stay.sql + QStringLiteral(" or (") + grid.sql + QStringLiteral("))");
    else
      q.sql += QStringLiteral(" and") + stay.sql;
    // The :lvStay and :lvGrid prefixes keep the two sets of bind names apart.
    q.binds.insert(q.binds.end(), stay.binds.begin(), stay.binds.end());
    q.binds.insert(q.binds.end(), grid.binds.begin(), grid.binds.end());
  }
  q.sql += QStringLiteral(" order by BH0000");
  return q;
}

PickRows RunItemQuery(Database& db, const BuiltSql& q, int limit) {
  // The limit goes behind the order by that ends the built SQL, so a long list is cut to the rows
  // with the lowest BH0000.
  QSqlQuery r = db.select(q.sql + QStringLiteral(" limit %1").arg(limit), q.binds);
  return ReadRows(r);
}

QVariantMap ReadItemRow(Database& db, const ItemSearch& s, qint64 item) {
  const BuiltSql where = CatalogueOf(s);
  Binds binds = where.binds;
  binds.push_back({":lvSFXMID", item});
  // The item is looked up within the catalogue conditions, and limit 1 takes a single row should
  // several match.
  QSqlQuery q = db.select("select * from VW_ZY_YYSFXM" + where.sql + " and SFXMID = :lvSFXMID limit 1", binds);
  const PickRows rows = ReadRows(q);
  // An empty map means that the item was not found under these conditions.
  return rows.empty() ? QVariantMap() : rows.front().toMap();
}

QStringList ItemClassNames(Database& db) {
  // Comes first so that the refilled combo box starts on it; BuildItemSearch adds no class
  // condition for this entry.
  QStringList names{kAllClasses};
  QSqlQuery q = db.select("select XMMC00 from VW_BM_SFXMLB order by BH0000");
  while (q.next()) names << q.value(0).toString().trimmed();
  return names;
}

}  // namespace his::charges
