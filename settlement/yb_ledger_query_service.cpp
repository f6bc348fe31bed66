/*
 * Turns a LedgerQuery into one select with bound values on the ledger view, and into the texts of
 * its printout. The column list drives both the select and the reading of each row, and the title
 * list runs parallel to it, so the form can show values by position without knowing field names.
 */
#include "settlement/yb_ledger_query_service.h"

#include <QSqlQuery>

namespace his::settlement {

const QStringList& LedgerColumns() {
  static const QStringList c{"ID0000", "FZID00", "ZYH000", "BRXM00", "CZYXM0", "JSLXMC", "JSZTMC", "HJJE00",
                             "TCJJZF", "GRZHZF", "GWYBZ0", "ZFJE00", "CZRQ00", "CZSJ00", "YBRQ00", "YBSJ00",
                             "JZRQ00", "JZSJ00", "YBDJH0", "YBCXDH", "JZDH00", "CXJZDH"};
  return c;
}

// 22 titles for the 22 names of LedgerColumns, index by index; a column added to one list needs
// its partner at the same place in the other.
const QStringList& LedgerTitles() {
  static const QStringList t{"ID000",    "同组ID",   "住院号",   "病人姓名", "操作员",   "接口名称",
                             "接口状态", "费用总额", "统筹支付", "账户支付", "公务员补助", "个人支付",
                             "操作日期", "操作时间", "医保日期", "医保时间", "结算日期", "结算时间",
                             "医保单据号", "医保冲销单号", "结账单号", "结账冲销单号"};
  return t;
}

std::vector<QVariantList> QueryLedger(Database& db, const LedgerQuery& q) {
  const QString from = q.from.toString("yyyyMMdd"), to = q.to.toString("yyyyMMdd");
  QString sql = "select " + LedgerColumns().join(", ") +
                " from VW_ZY_YBLSZ0 where CZRQ00 >= :lvKSRQ00 and CZRQ00 <= :lvJSRQ00"
                " and CZRQ00 || CZSJ00 >= :lvKSRQSJ and CZRQ00 || CZSJ00 <= :lvJSRQSJ";
  // Day and time compare as joined text: 5 March 2024 at 08:30:00 becomes 2024030508:30:00. The
  // order holds because both parts have a fixed width. Both ends of the period are included.
  Binds b{{":lvKSRQ00", from},
          {":lvJSRQ00", to},
          {":lvKSRQSJ", from + q.fromTime.toString("HH:mm:ss")},
          {":lvJSRQSJ", to + q.toTime.toString("HH:mm:ss")}};
  // A blank name or cashier adds no condition; otherwise the whole value must match, not a part of
  // it.
  if (!q.name.trimmed().isEmpty()) {
    sql += " and BRXM00 = :lvBRXM00";
    b.push_back({":lvBRXM00", q.name.trimmed()});
  }
  if (!q.cashier.trimmed().isEmpty()) {
    sql += " and CZYXM0 = :lvCZYXM0";
    b.push_back({":lvCZYXM0", q.cashier.trimmed()});
  }
  QSqlQuery r = db.select(sql + " order by ID0000 desc", b);
  std::vector<QVariantList> rows;
  while (r.next()) {
    QVariantList row;
    for (int i = 0; i < LedgerColumns().size(); ++i) row << r.value(i);
    rows.push_back(row);
  }
  return rows;
}

LedgerPrintTexts LedgerPrint(const QString& hospital, const QString& caption, const LedgerQuery& q,
                             const QString& operatorName, const QDate& today) {
  LedgerPrintTexts t;
  t.title = hospital + caption;
  t.subtitle = "统计时间:" + q.from.toString("yyyy-MM-dd") + " " + q.fromTime.toString("HH:mm:ss") + " 至 " +
               q.to.toString("yyyy-MM-dd") + " " + q.toTime.toString("HH:mm:ss");
  t.footer = "审核人:_________    制表人: " + operatorName + "   制表时间:" + today.toString("yyyy-MM-dd");
  return t;
}

}  // namespace his::settlement
