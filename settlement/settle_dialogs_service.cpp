/*
 * Supplies the settlement dialogs with their lists and totals, read from the database through
 * bound queries, and keeps nothing between calls. A disease or deposit travels as one display
 * string, and ItemCode, ItemName and DepositItemDocument later cut the parts back out. The
 * separators "→" and "(" are therefore a contract between the builders and the cutters.
 * StoreNoFormalInvoice is the one writer here and commits its own transaction.
 */
#include "settlement/settle_dialogs_service.h"

#include <QSqlQuery>
#include <QStringEncoder>
#include <algorithm>
#include <map>

#include "core/db/transaction_guard.h"

namespace his::settlement {

namespace {

// Drains the query's first column only. The query is taken by value so that callers can pass the
// result of select directly.
QStringList Column(QSqlQuery q) {
  QStringList items;
  while (q.next()) items << q.value(0).toString();
  return items;
}

}  // namespace

QString PlainAmountText(const Money& m) {
  // The fixed decimals guarantee a point, which stops the loop before zeros of the whole part:
  // "500.0000" shrinks to "500." and then "500", while "12.5000" ends at "12.5".
  QString t = m.toString(4);
  while (t.endsWith('0')) t.chop(1);
  if (t.endsWith('.')) t.chop(1);
  return t;
}

QStringList SingleDiseaseItems(Database& db, const QString& interfaceFlag, const QString& presetCode,
                               bool onlyPreset) {
  QString sql = QStringLiteral(
      "select distinct DBZBM0, DBZBM0 || '→' || DBZMC0 TSBZ00 from BM_DBZDEB"
      " where YBZXLB = :lvYBZXLB and YBBRLB = :lvYBBRLB");
  // One flag is bound to both columns, so a row counts only when YBZXLB and YBBRLB both equal it.
  Binds binds{{":lvYBZXLB", interfaceFlag}, {":lvYBBRLB", interfaceFlag}};
  if (onlyPreset) {
    sql += QStringLiteral(" and DBZBM0 = :lvDBZBM0");
    binds.emplace_back(":lvDBZBM0", presetCode.trimmed());
  }
  // With "select distinct" the sort columns must be in the select list, which is why DBZBM0 is
  // fetched although only the second column is returned.
  sql += QStringLiteral(" order by DBZBM0, TSBZ00");
  QSqlQuery q = db.select(sql, binds);
  QStringList items;
  while (q.next()) items << q.value(1).toString();
  return items;
}

SpecialDiseaseList SpecialDiseaseItems(Database& db, const QString& categoryCode, qint64 stay,
                                       bool ruralDiagnoses) {
  QString diagnosis;
  if (ruralDiagnoses) {
    QSqlQuery q = db.select("select ZDM000 from BQ_BRZDXX where ZYID00 = :lvZYID00 and ZDLB00 = '3'",
                            {{":lvZYID00", stay}});
    if (q.next()) diagnosis = q.value(0).toString().trimmed();
  }
  QString centre = QStringLiteral("0");
  QString rural;
  {
    QSqlQuery q = db.select("select YBZXLB, SFXNH0 from IC_YBBRLB where YBLB00 = :lvYBLB00",
                            {{":lvYBLB00", categoryCode.trimmed()}});
    if (q.next()) {
      const QString c = q.value(0).toString().trimmed();
      // A missing category row or a blank class leaves the default "0" in place.
      if (!c.isEmpty()) centre = c;
      rural = q.value(1).toString().trimmed();
    }
  }
  // Captures by reference, so it must run after the centre class has been looked up.
  auto special = [&] {
    return Column(db.select(
        "select trim(BH0000) || '→' || MC0000 TSBZ00 from BM_TSBZB0 where YBZXLB = :lvYBZXLB and TSBZFL <> '2'"
        " order by BH0000",
        {{":lvYBZXLB", centre}}));
  };
  SpecialDiseaseList list;
  // The diagnosis list needs ruralDiagnoses plus either centre "@" or SFXNH0 "1". Centre "3" with
  // SFXNH0 "0" gets special diseases alone; centre "3" with "1" goes on below.
  if ((centre != QLatin1String("@") && rural != QLatin1String("1")) || !ruralDiagnoses) {
    list.caption = QStringLiteral("特殊病种");
    list.items = special();
    return list;
  }
  list.caption = QStringLiteral("疾病诊断");
  // With no diagnosis to single out, the whole catalogue is offered after the special diseases and
  // nothing is ticked.
  if (diagnosis.isEmpty()) {
    list.items = special();
    list.items += Column(db.select("select trim(ICD900) || '→' || JBMC00 TSBZ00 from VW_XT_ICD000 order by ICD900"));
    return list;
  }
  // Read before the special diseases because tickFirst works by position.
  list.items = Column(db.select("select trim(ICD900) || '→' || JBMC00 TSBZ00 from VW_XT_ICD000 where ICD900 = :lvZDM000",
                                {{":lvZDM000", diagnosis}}));
  list.items += special();
  list.tickFirst = !list.items.isEmpty();
  return list;
}

// An item without an arrow is returned whole as its code, whereas ItemName gives an empty string
// for it.
QString ItemCode(const QString& item) { return item.section(QStringLiteral("→"), 0, 0).trimmed(); }

QString ItemName(const QString& item) {
  // Only the first arrow splits: "A→B→C" has the code "A" and the name "B→C".
  const int arrow = item.indexOf(QStringLiteral("→"));
  return arrow < 0 ? QString() : item.mid(arrow + 1).trimmed();
}

QString CutToGbkBytes(const QString& text, int maxBytes) {
  QStringEncoder gbk("GB18030");
  QString kept;
  int used = 0;
  for (int i = 0; i < text.size();) {
    // One character, a surrogate pair counted whole.
    const int width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString ch = text.mid(i, width);
    const int bytes = int(QByteArray(gbk.encode(ch)).size());
    // Stops at the first character that does not fit, so the result is always a prefix. "AB中" with
    // a limit of 3 uses 1 + 1 bytes, the next 2 would make 4, and "AB" is kept.
    if (used + bytes > maxBytes) break;
    used += bytes;
    kept += ch;
    i += width;
  }
  return kept;
}

std::vector<OpenDeposit> OpenDepositReceipts(Database& db, qint64 patient) {
  // NVL keeps payments whose JFBZ00 is null, which a bare "<>" would drop.
  QSqlQuery q = db.select(
      "select A.DJH000, B.PJXH00, A.JFRQ00, A.ZFFSMC, A.JFJE00 from ZY_BRJFB0 A join ZY_PJSYQK B on A.PJH000 = B.PJH000"
      " where B.PLBH00 in (4, 8) and A.JZDH00+0 = 0 and A.JFLBID = 2 and A.BRID00 = :lvBRID00"
      " and NVL(A.JFBZ00, '0') <> '2' order by A.DJH000",
      {{":lvBRID00", patient}});
  std::vector<OpenDeposit> rows;
  while (q.next())
    rows.push_back({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                    q.value(3).toString().trimmed(), Money::fromVariant(q.value(4))});
  return rows;
}

// The document must come first and contain no "(", since DepositItemDocument takes everything
// before the first one: "1005(序号:A77)…" gives back "1005".
QString DepositItemText(const OpenDeposit& d) {
  return d.document + QStringLiteral("(序号:") + d.serial + QStringLiteral(")_交费时间:") + d.date + '_' + d.way +
         QStringLiteral("金额:") + PlainAmountText(d.amount) + QStringLiteral("元");
}

QString DepositItemDocument(const QString& item) { return item.section('(', 0, 0).trimmed(); }

void StoreNoFormalInvoice(Database& own, int operatorId, const QString& systemCode, const QString& hospitalId) {
  TransactionGuard tx(own);
  const Binds where{{":lvSYXT00", systemCode.trimmed()}, {":lvYYID00", hospitalId.trimmed()}};
  // Both sides map a null hospital to '0', and the insert below stores it the same way, so the
  // next call finds that row and updates it instead of adding another.
  const int rows = own.scalar("select count(*) from XT_XTCS00 where NAME00 = 'ZY_SFDYZSFP'"
                              " and SYXT00 = :lvSYXT00 and NVL(YYID00, '0') = NVL(:lvYYID00, '0')",
                              where)
                       .toInt();
  // The switch of this system and hospital only: a row shared with other
  // systems or hospitals is left as it is, and this one's is made.
  if (rows > 0)
    own.exec("update XT_XTCS00 set VALUE0 = 'N' where NAME00 = 'ZY_SFDYZSFP'"
             " and SYXT00 = :lvSYXT00 and NVL(YYID00, '0') = NVL(:lvYYID00, '0')",
             where);
  else
    own.exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00, SM0000)"
             " values ('ZY_SFDYZSFP', 'N', :lvSYXT00, NVL(:lvYYID00, '0'), '是否打印正式发票')",
             where);
  // Logged after an update and an insert alike, in the same transaction as the switch.
  own.exec("insert into XT_XTCZRZ (CZID00, CZTable, CZLX00, CZRYBM, CZNR00, DATAID, CZRQ00, CZSJ00)"
           " values (:id, 'XT_XTCS00', 2, :op, :nr, 0, SERVER_DATE(), SERVER_TIME())",
           {{":id", own.nextVal(QStringLiteral("SQ_XT_XTCZRZ_ID0000"))}, {":op", operatorId},
            {":nr", QStringLiteral("结算时选择不打印正式发票: ZY_SFDYZSFP=N")}});
  tx.commit();
}

std::vector<DailyTotalRow> DailyTotals(Database& db, qint64 stay) {
  // Both queries share this join and filter, so a day's subtotal covers the same charge lines as
  // its item rows.
  const QString from = QStringLiteral(
      " from ZY_FYMX00 A join BM_YYSFXM B on A.XMBH00 = B.SFXMID join BM_FPXM00 C on B.ZYFPID = C.FPXMID"
      " join ZY_BRFY00 D on A.DJH000 = D.DJH000 where D.JZDH00 = 0 and D.ZYID00 = :lvZYID00");
  const Binds binds{{":lvZYID00", stay}};
  // Keyed by the trimmed day; the second query must trim its day likewise to find the items again.
  std::map<QString, std::vector<DailyTotalRow>> days;
  {
    QSqlQuery q = db.select("select D.CZRQ00, C.XMMC00, sum(A.HJJE00) JE0000" + from +
                                " group by D.CZRQ00, C.XMMC00 order by D.CZRQ00, C.XMMC00",
                            binds);
    while (q.next()) {
      const QString day = q.value(0).toString().trimmed();
      days[day].push_back({day, q.value(1).toString().trimmed(), Money::fromVariant(q.value(2))});
    }
  }
  std::vector<DailyTotalRow> rows;
  // This query sets the order of the days and supplies each subtotal. A day with items of 100 and
  // 250 yields those two rows, then one of 350.
  QSqlQuery q = db.select("select D.CZRQ00, sum(A.HJJE00) JE0000" + from + " group by D.CZRQ00 order by D.CZRQ00",
                          binds);
  while (q.next()) {
    const QString day = q.value(0).toString().trimmed();
    // Item names in one order on both engines, whatever the server's collation.
    std::vector<DailyTotalRow>& items = days[day];
    std::sort(items.begin(), items.end(),
              [](const DailyTotalRow& a, const DailyTotalRow& b) { return QString::compare(a.item, b.item) < 0; });
    for (const DailyTotalRow& r : items) rows.push_back(r);
    // Item names are trimmed above, so the leading space keeps this label distinct from every item
    // name.
    rows.push_back({day, QStringLiteral(" 小计"), Money::fromVariant(q.value(1))});
  }
  return rows;
}

}  // namespace his::settlement
