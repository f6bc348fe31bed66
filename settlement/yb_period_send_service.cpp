/*
 * Finds the charges of a period and writes one stay's charges as a request for the insurer's
 * client. LoadPeriodStays sums the lines per stay and records their lowest and highest DJH000;
 * PeriodSend later uses that number range to copy the lines into work tables under a batch number.
 * WriteRequest gathers the cashier's answers, prepares the batch, checks its total and saves the
 * request lines. Send wraps it in the transaction: a request that isn't written is rolled back, a
 * written one is committed before the wait begins.
 */
#include "settlement/yb_period_send_service.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/base/text_helpers.h"
#include "insurance/yb_field_map.h"

namespace his::settlement {

namespace {

QString Text(const QSqlQuery& q, int i) { return q.value(i).toString().trimmed(); }

// The period of a search as the lines' day and time compare with it.
QString PeriodClause(const PeriodSearch& s, const QString& a, Binds& b) {
  // Adds the binds its text refers to, so text and binds must go into the same statement. The
  // start is included and the end is not: with 08:00:00 to 12:00:00, a line at 08:00:00 counts and
  // one at 12:00:00 doesn't. The one arg call fills every %1, with an alias such as "A." or with
  // nothing.
  b.push_back({":lvFROM", s.fromDate});
  b.push_back({":lvTO", s.toDate});
  b.push_back({":lvFROMT", s.fromDate + s.fromTime});
  b.push_back({":lvTOT", s.toDate + s.toTime});
  return QStringLiteral(" and %1CZRQ00 >= :lvFROM and %1CZRQ00 <= :lvTO and %1CZRQ00 || %1CZSJ00 >= :lvFROMT"
                        " and %1CZRQ00 || %1CZSJ00 < :lvTOT")
      .arg(a);
}

}  // namespace

std::vector<PeriodStay> LoadPeriodStays(Database& db, const PeriodSearch& s,
                                        const QList<std::pair<int, SortMarker>>& marks) {
  Binds b;
  QString where;
  const std::pair<QString, const char*> equal[] = {{s.inpatientNo, "ZYH000"}, {s.name, "XM0000"},
                                                    {s.ward, "RYBQMC"},       {s.operatorName, "CZYXM0"},
                                                    {s.department, "RZKSMC"}};
  // Blank fields are skipped and the others must match whole values. The conditions apply before
  // the grouping, so a stay's sum and number range cover only the lines that match, for instance
  // those of one operator.
  for (const auto& [value, column] : equal) {
    if (value.trimmed().isEmpty()) continue;
    const QString bind = QStringLiteral(":lv%1").arg(QLatin1String(column));
    where += QStringLiteral(" and A.%1 = %2").arg(QLatin1String(column), bind);
    b.push_back({bind, value.trimmed()});
  }
  if (!s.bed.trimmed().isEmpty()) {
    // The ward's prefix and the typed bed make the bed register's number.
    where += " and A.ZYID00 = (select ZYID00 from BM_CWK000 where CH0000 = :lvCH0000)";
    b.push_back({":lvCH0000", PadRight(s.bedPrefix.trimmed() + s.bed.trimmed(), 10).trimmed()});
  }
  where += PeriodClause(s, QStringLiteral("A."), b);
  // One text serves both the select and the group by, which must name the same fields. These are
  // result positions 0 to 17 and the four aggregates follow as 18 to 21; a change here shifts the
  // numbers read below.
  const QString columns =
      "A.BRID00, A.ZYID00, A.ZYH000, A.MRN000, A.FBBH00, A.YBLB00, A.YBBRLB, A.XM0000, A.XB0000, A.CSRQ00,"
      " A.RYBQ00, A.RYBQBH, A.RYBQMC, A.RZKS00, A.RZKSBH, A.RZKSMC, A.RYCWH0, A.CYRQ00";
  // Same order as the columns of the stay grid, so a clicked title finds its field by number:
  // column 5 is A.RZKSMC.
  static const QStringList shown{"A.ZYH000", "A.MRN000", "A.XM0000", "A.XB0000", "A.CSRQ00",
                                 "A.RZKSMC", "A.RYBQMC", "A.RYCWH0", "HJJE00"};
  const QString sql = "select " + columns +
                      ", sum(A.HJJE00) HJJE00, min(A.DJH000) QSDJH0, max(A.DJH000) ZZDJH0, max(A.CZYXM0) CZYXM0"
                      " from VW_ZY_RQD000_YBFS A where 1 = 1" +
                      where + " group by " + columns + " order by A.RYBQBH, A.ZYH000, A.ZYID00";
  QSqlQuery q = db.select(SortedByMarks(sql, shown, marks), b);
  std::vector<PeriodStay> rows;
  while (q.next()) {
    PeriodStay p;
    p.BRID00 = q.value(0).toLongLong();
    p.ZYID00 = q.value(1).toLongLong();
    p.ZYH000 = Text(q, 2);
    p.MRN000 = Text(q, 3);
    p.FBBH00 = Text(q, 4);
    p.YBLB00 = Text(q, 5);
    p.YBBRLB = Text(q, 6);
    p.XM0000 = Text(q, 7);
    p.XB0000 = Text(q, 8);
    p.CSRQ00 = Text(q, 9);
    p.RYBQ00 = q.value(10).toLongLong();
    p.RYBQBH = Text(q, 11);
    p.RYBQMC = Text(q, 12);
    p.RZKS00 = q.value(13).toLongLong();
    p.RZKSBH = Text(q, 14);
    p.RZKSMC = Text(q, 15);
    p.RYCWH0 = Text(q, 16);
    p.CYRQ00 = Text(q, 17);
    p.HJJE00 = Money::fromVariant(q.value(18));
    p.QSDJH0 = q.value(19).toLongLong();
    p.ZZDJH0 = q.value(20).toLongLong();
    p.CZYXM0 = Text(q, 21);
    rows.push_back(p);
  }
  return rows;
}

std::vector<PeriodLine> LoadPeriodLines(Database& db, const PeriodStay& stay, const PeriodSearch& s) {
  Binds b{{":lvZYH000", stay.ZYH000}, {":lvZYID00", stay.ZYID00}};
  const QString period = PeriodClause(s, QString(), b);
  // Lines alike in all the grouped fields become one: two entries of the same item, day and price
  // with quantities 2 and 3 show as one line of 5. Only the period and the stay limit them here,
  // not the operator.
  QSqlQuery q = db.select(
      "select CZRQ00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, sum(XMSL00), sum(HJJE00), BH0000, ZFBL00,"
      " sum(ZFJE00), sum(JZJE00), FPXMMC, GJBM00, JZDH00, GJBM01 from VW_ZY_RQDMX1_YBFS"
      " where ZYH000 = :lvZYH000 and ZYID00 = :lvZYID00" +
          period +
          " group by CZRQ00, ZYID00, ZYH000, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, BH0000, ZFBL00, FPXMMC,"
          " GJBM00, JZDH00, GJBM01 order by GJBM01, CZRQ00, XMBH00, XMDJ00",
      b);
  std::vector<PeriodLine> rows;
  while (q.next()) {
    PeriodLine l;
    l.CZRQ00 = Text(q, 0);
    l.XMBH00 = Text(q, 1);
    l.XMMC00 = Text(q, 2);
    l.XMGG00 = Text(q, 3);
    l.XMDW00 = Text(q, 4);
    l.XMDJ00 = Money::fromVariant(q.value(5));
    l.XMSL00 = Money::fromVariant(q.value(6));
    l.HJJE00 = Money::fromVariant(q.value(7));
    l.BH0000 = Text(q, 8);
    l.ZFBL00 = Money::fromVariant(q.value(9));
    l.ZFJE00 = Money::fromVariant(q.value(10));
    l.JZJE00 = Money::fromVariant(q.value(11));
    l.FPXMMC = Text(q, 12);
    l.GJBM00 = Text(q, 13);
    l.JZDH00 = q.value(14).toLongLong();
    l.GJBM01 = Text(q, 15);
    rows.push_back(l);
  }
  return rows;
}

QStringList PatientClassNames(Database& db) {
  QSqlQuery q = db.select("select BRLBMC from BM_YBBRLB order by FBBH00, YBZXLB, YBBRLB");
  QStringList names;
  while (q.next()) names << Text(q, 0);
  return names;
}

// Goes through two tables: the stay's YBLB00 gives the centres in IC_YBBRLB, and the class must
// belong to one of these as well as match the stay's FBBH00 and YBBRLB.
QString StayClassName(Database& db, const PeriodStay& stay) {
  return db
      .scalar("select BRLBMC from BM_YBBRLB where FBBH00 = :lvFBBH00 and YBBRLB = :lvYBBRLB and YBZXLB in"
              " (select YBZXLB from IC_YBBRLB where YBLB00 = :lvYBLB00 and FBBH00 = 3)",
              {{":lvFBBH00", stay.FBBH00.toInt()}, {":lvYBBRLB", stay.YBBRLB}, {":lvYBLB00", stay.YBLB00}})
      .toString()
      .trimmed();
}

// Returns true only once the request is saved. It neither commits nor rolls back, so the caller
// must do one or the other after each outcome.
bool PeriodSend::WriteRequest(const PeriodStay& stay, const QString& className) {
  QString centre;
  {
    QSqlQuery q = db_.select("select YBZXLB from BM_YBBRLB where BRLBMC = :lvBRLBMC", {{":lvBRLBMC", className}});
    if (q.next()) centre = Text(q, 0);
  }
  // Everything the cashier answers comes before the batch is prepared.
  QString certificate, serial;
  if (!h_.input(QStringLiteral("请输入该农保病人的医疗证号!"), &certificate) || certificate.trimmed().isEmpty())
    return false;
  if (!h_.input(QStringLiteral("请输入该农保病人的农保住院流水号!"), &serial) || serial.trimmed().isEmpty())
    return false;
  certificate = certificate.trimmed();
  serial = serial.trimmed();
  QStringList l{"[zysf]", "request=TRUE"};
  // Both forms carry the certificate number as id0000; with "Y" it is repeated as cardno and the
  // patient's name is added.
  if (XNHBRSFCSICKH != "Y")
    l << "id0000=" + certificate;
  else
    l << "cardno=" + certificate << "id0000=" + certificate << "yy_xming0=" + stay.XM0000 << "yy_djlsh0=";
  l << "zylsh0=" + serial;

  const std::optional<QString> chosen = h_.chooseDiseases(centre, 0);
  v_.YBDiagCode = chosen ? *chosen : QString();
  // A cancelled choice and a blank one both fall back to the default disease code of the stay.
  if (v_.YBDiagCode.trimmed().isEmpty()) v_.YBDiagCode = h_.defaultDiseaseCode(stay.BRID00, stay.ZYID00);
  l << "bqbm00=" + v_.YBDiagCode;
  const auto days = h_.bedDays();
  v_.YBReplyPtbcts = days ? days->first : QStringLiteral("0");
  v_.YBReplyCrbcts = days ? days->second : QStringLiteral("0");
  l << "ptbcts=" + v_.YBReplyPtbcts << "crbcts=" + v_.YBReplyCrbcts;

  // The number marks this send's rows in both work tables, and each later statement filters by it,
  // so rows of other batches there stay out.
  const qint64 batch = db_.nextVal("SQ_ZY_TEMP00_ID0000");
  const Binds id{{":lvID0000", batch}};
  // Takes lines by number range and centre, not by day or operator. The group by has to repeat the
  // coalesce expressions so that lines without a specification or unit merge under the same
  // substitute.
  db_.exec(
      "insert into BM_ZYCFMX_TEMP00 (ID0000, XMBH00, SFYB00, FPXMMC, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, XMJE00,"
      " YSXM00) select :lvID0000, XMBH00, SFYB00, FPXMMC, XMMC00, coalesce(XMGG00, '次'), coalesce(XMDW00, '次'),"
      " XMDJ00, sum(XMSL00), sum(XMJE00), YSXM00 from VW_ZY_RQDMX1_TS_2 where ZYID00 = :lvZYID00"
      " and DJH000 >= :lvQSDJH0 and DJH000 <= :lvZZDJH0 and YBZXLB = :lvYBZXLB group by XMBH00, SFYB00, FPXMMC,"
      " XMMC00, coalesce(XMGG00, '次'), coalesce(XMDW00, '次'), XMDJ00, YSXM00",
      {{":lvID0000", batch},
       {":lvZYID00", stay.ZYID00},
       {":lvQSDJH0", stay.QSDJH0},
       {":lvZZDJH0", stay.ZZDJH0},
       {":lvYBZXLB", centre}});
  // Summed from the detail rows just inserted, so it has to come after them.
  db_.exec(
      "insert into BM_ZYCF00_TEMP00 (ID0000, NAME00, VALUE0, BZ0000) select ID0000, FPXMMC, sum(XMJE00), SFYB00"
      " from BM_ZYCFMX_TEMP00 where ID0000 = :lvID0000 group by ID0000, FPXMMC, SFYB00",
      id);
  int count = 0;
  Money amount;
  {
    QSqlQuery q = db_.select(
        "select count(*) NUM, coalesce(sum(XMJE00), 0) AMOUNT from BM_ZYCFMX_TEMP00 where ID0000 = :lvID0000", id);
    if (q.next()) {
      count = q.value(0).toInt();
      amount = Money::fromVariant(q.value(1));
    }
  }
  // Ties the batch to the total the cashier saw, as the two are selected by different conditions.
  // One cent of difference is accepted: for 100.00, a batch of 99.99 passes and 99.98 is refused.
  if ((stay.HJJE00 - amount).abs() > Money::fromCents(1)) {
    h_.box(QStringLiteral("提示"), "医保接口文件生成错误,原因:接口文件生成的明细费用总额" + amount.toString(2) +
                                       "与病人费用的总额不对！");
    return false;
  }
  l << "cfxms0=" + QString::number(count);
  if (!IsRailwayYB) insurance::AppendYBSummarySections(db_, batch, true, l);
  QStringList items;
  {
    QSqlQuery q = db_.select(
        "select XMBH00, SFYB00, FPXMMC, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, XMJE00, YSXM00 from BM_ZYCFMX_TEMP00"
        " where ID0000 = :lvID0000 order by XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, YSXM00, FPXMMC",
        id);
    while (q.next()) {
      const QSqlRecord r = q.record();
      // Each value becomes a line of its own without a key, ten per charge, so three charges give
      // 30 lines. Their order is that of the select and is all that tells them apart.
      for (int i = 0; i < 10; ++i) {
        QString value = insurance::YBPreparedValueText(r.field(i)).trimmed();
        // Positions 4 and 5 are XMGG00 and XMDW00. The coalesce above replaced only nulls; a value
        // of mere spaces becomes empty by the trim and is caught here.
        if ((i == 4 || i == 5) && value.isEmpty()) value = QStringLiteral("次");
        items << value;
      }
    }
  }
  if (!items.isEmpty()) l << "[zysfmx]" << items;
  if (!ex_.SaveRequest(l, s_.nhDir)) return false;
  // Set only after the save, so together with the reset in Send these members are filled only when
  // a request was written.
  RequestLines = l;
  Batch = batch;
  return true;
}

PeriodSendResult PeriodSend::Send(const PeriodStay& stay, const QString& className) {
  RequestLines.clear();
  Batch = 0;
  bool written = false;
  try {
    written = WriteRequest(stay, className);
  } catch (const DbError&) {
    // Undoes the half-prepared batch before passing the error on; the caller shows the message.
    db_.rollback();
    throw;
  }
  if (!written) {
    // Reached by a cancelled input, a total that doesn't match or a failed save; the rollback
    // removes whatever rows were inserted by then.
    db_.rollback();
    h_.box(QStringLiteral("提示框"), QStringLiteral("医保接口文件生成失败!"));
    return PeriodSendResult::NotWritten;
  }
  // The prepared batch is kept; nothing is held while the insurer is awaited.
  db_.commit();
  // Batch and request already exist at this point, so a failed wait has its own result and undoes
  // nothing.
  if (h_.wait(nullptr) != insurance::YBWaitResult::Ok) return PeriodSendResult::WaitFailed;
  h_.box(QStringLiteral("提示框"), QStringLiteral("医保费用发送成功！!"));
  return PeriodSendResult::Sent;
}

}  // namespace his::settlement
