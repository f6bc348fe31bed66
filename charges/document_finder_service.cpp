/*
 * Looks up an uncharged document by its typed number and then the stay of its inpatient number.
 * Each step that fails returns at once with a message, and an empty message is what marks success.
 * Number and kind may already be filled when the stay is not found, so a caller has to test
 * found() first.
 */
#include "charges/document_finder_service.h"

#include "charges/picker_lists_service.h"

namespace his::charges {

FoundDocument FindByDocument(Database& db, DocumentKind kind, const QString& typed) {
  FoundDocument f;
  const bool prescription = kind == DocumentKind::Prescription;
  if (typed.trimmed().isEmpty()) {
    f.message = prescription ? QStringLiteral("请输入住院处方单号!") : QStringLiteral("请输入要收费的医技单号!");
    return f;
  }
  bool numeric = false;
  // Blanks around the number are not taken off: such a number names nothing.
  const qint64 number = typed.toLongLong(&numeric);
  // toLongLong skips surrounding whitespace, so " 12" would convert to 12; the comparison with the
  // trimmed text rejects it.
  numeric = numeric && typed == typed.trimmed();
  QString inpatientNo;
  if (prescription) {
    QSqlQuery q = numeric ? db.select("select A.CFLSH0, A.BCCFH0, Z.ZYH000 from YF_ZYCF00 A left join ZY_BRXXB0 Z "
                                      "on Z.ZYID00 = A.ZYID00 where A.CFLSH0 = :lvCFLSH0 and A.CFZT00 = '0'",
                                      {{":lvCFLSH0", number}})
                          : QSqlQuery();
    // For text that is no number the query is an empty QSqlQuery; testing numeric first keeps
    // next() from being called on it.
    if (!numeric || !q.next()) {
      f.message = QStringLiteral("系统查找不到满足条件的处方信息!");
      return f;
    }
    // A filled BCCFH0 marks a prescription that reverses another, which gets its own message
    // instead of "not found".
    if (!q.value(1).isNull() && !q.value(1).toString().trimmed().isEmpty()) {
      f.message = QStringLiteral("该处方是冲销处方,不能直接记账,入口不对!");
      return f;
    }
    f.number = q.value(0).toString().trimmed();
    f.kind = QStringLiteral("0");
    inpatientNo = q.value(2).toString().trimmed();
  } else {
    // Charged and reversed documents are left out as well: charging does
    // not move a document's item state.
    QSqlQuery q = numeric ? db.select("select YJDJH0, ZYH000 from VW_ZY_YJYW00 where YJDJH0 = :lvYJDJH0 "
                                      "and XMZT00 = '1' and SFDJH0 = 0 and CXDJH0 is null",
                                      {{":lvYJDJH0", number}})
                          : QSqlQuery();
    if (!numeric || !q.next()) {
      f.message = QStringLiteral("系统查找不到满足条件的要收费的医技单信息!");
      return f;
    }
    f.number = q.value(0).toString().trimmed();
    f.kind = QStringLiteral("1");
    inpatientNo = q.value(1).toString().trimmed();
  }
  QSqlQuery s = db.select("select * from VW_ZY_BRZY00 where ZYH000 = :lvZYH000 order by ZYID00",
                          {{":lvZYH000", inpatientNo}});
  const PickRows rows = ReadRows(s);
  if (rows.empty()) {
    f.message = QStringLiteral("系统查找不到该单据对应的住院病人信息!");
    return f;
  }
  // The rows are ordered by ZYID00, so with stays 101 and 205 under one inpatient number 101 is
  // taken.
  f.stay = rows.front().toMap();
  return f;
}

}  // namespace his::charges
