/*
 * Turns a prescription or a medical-tech document into rows of the charge grid and keeps the
 * prescriptions' cash flag in step with the account category. AddDocumentRows is the way in: it
 * checks for duplicates and for the limit on documents, sets the flag where the context asks for
 * it, reads the rows and appends them to the caller's vector. The flag has to be written before
 * the lines are read, because the amounts come priced by it. ReflagPrescriptions repeats the flag
 * and the pricing after a change of category, and ReleaseCashPrescriptions sets the flag back at
 * closing.
 */
#include "charges/charge_documents_service.h"

#include <algorithm>

#include "charges/charge_amounts.h"
#include "charges/document_pickers_service.h"

namespace his::charges {

namespace {

// A number as the grid shows it: no trailing zeros of the fraction.
QString Plain(const QVariant& v) {
  // Four decimals are written first and then cut: 12.5 goes from "12.5000" to "12.5", and 100 from
  // "100.0000" to "100.". The point stops the loop, so the zeros of a whole number stay.
  QString s = Money::fromVariant(v).toString(4);
  while (s.endsWith(QLatin1Char('0'))) s.chop(1);
  // A whole number has lost its fraction by now and still ends in the point: "3." becomes "3".
  if (s.endsWith(QLatin1Char('.'))) s.chop(1);
  return s;
}
QString Fmt2(const QVariant& v) { return Money::fromVariant(v).toString(2); }
QString Text(const PickRow& r, const char* c) { return r.value(QString::fromLatin1(c)).toString().trimmed(); }

// The insurer's code, invoice name and cover of an item within the centre.
void MapInsurance(Database& db, ChargeRow& row, const QString& item, const DocumentRowsContext& ctx) {
  // Without a centre, or without a row for the item, the defaults the caller has put into the row
  // stand. For that reason it must be called after those defaults are set.
  const QString centre = ctx.centreCategory.trimmed();
  if (centre.isEmpty() || centre == QLatin1String("0")) return;
  QSqlQuery q = db.select("select YBXMBH, YBFPMC, SFYBXM, YBFPXM from VW_ZY_YBSFDY where SFXMID = :lvSFXMID "
                          "and YBZXLB = :lvYBZXLB",
                          {{":lvSFXMID", item.toLongLong()}, {":lvYBZXLB", centre}});
  if (!q.next()) return;
  row.ybItemCode = q.value(0).toString().trimmed();
  row.ybInvoiceName = q.value(1).toString().trimmed();
  row.ybCovered = q.value(2).toString().trimmed();
  row.registered = QStringLiteral("0");
  // The invoice code of the item itself stays unless the option asks for the insurer's.
  if (ctx.insuranceInvoiceCode) row.invoiceCode = q.value(3).toString().trimmed();
}

// A prescription line's amounts as its view prices them by the cash flag.
void PricePrescriptionRow(ChargeRow& r, const PickRow& l) {
  // The billed part is what remains of AMOUNT after the other two: with AMOUNT 100.00, GFJE00
  // 20.00 and ZFJE00 30.00 it is 50.00. The row's amount comes from another column, CFZJE0. Adding
  // and re-flagging both price through here, so the two cannot drift apart.
  r.amount = Fmt2(l.value("CFZJE0"));
  r.selfPaid = Fmt2(l.value("ZFJE00"));
  r.billed =
      (Money::fromVariant(l.value("AMOUNT")) - Money::fromVariant(l.value("GFJE00")) - Money::fromVariant(l.value("ZFJE00")))
          .toString(2);
  r.other = Fmt2(l.value("GFJE00"));
}

// Number and name are replaced together, so a row does not end up with one doctor's number and
// another's name. A row that already names a doctor is left alone.
void DefaultDoctor(ChargeRow& row, const DocumentRowsContext& ctx) {
  if (!row.doctorName.trimmed().isEmpty() || ctx.attendingName.trimmed().isEmpty()) return;
  row.doctorNo = ctx.attendingNo;
  row.doctorName = ctx.attendingName;
}

// The grid keeps its rows: the new ones go into a blank last row first.
void Append(std::vector<ChargeRow>& rows, std::vector<ChargeRow> added) {
  // The blank row is dropped, not filled, so the added rows take its place at the end.
  // AddDocumentRows has already returned when there is nothing to add; otherwise the grid could
  // lose its last row here.
  if (!rows.empty() && !rows.back().hasItem()) rows.pop_back();
  for (ChargeRow& r : added) rows.push_back(std::move(r));
}

// What every line of a document shares: its chargeable item with the
// insurer's terms, not typed at the desk, under the document's number.
ChargeRow DocumentRow(Database& db, const PickRow& l, const QString& number, const QString& kind,
                      const DocumentRowsContext& ctx) {
  ChargeRow r;
  r.itemId = Text(l, "SFDM00");
  r.ybItemCode = r.itemId;
  r.ybInvoiceName = Text(l, "SFXMMC");
  r.ybCovered = QStringLiteral("N");
  r.registered = QStringLiteral("0");
  r.kind = kind;
  r.invoiceCode = Text(l, "BH0000");
  // The line's own key sits in a different column per kind: CFID00 for a prescription, ID0000 for
  // a medical-tech document.
  r.documentLineId = Text(l, kind == QLatin1String("0") ? "CFID00" : "ID0000");
  // This comes after the defaults above, which it overwrites when the insurer lists the item.
  MapInsurance(db, r, r.itemId, ctx);
  r.docNo = number.trimmed();
  return r;
}

std::vector<ChargeRow> PrescriptionRows(Database& db, const QString& serial, const DocumentRowsContext& ctx) {
  std::vector<ChargeRow> out;
  const PickRows lines = PrescriptionLines(db, serial.trimmed().toLongLong());
  if (lines.empty()) return out;
  // The count of decoctions belongs to the whole prescription and is taken from its first line.
  const int decoctions = lines.front().value("ZYDJS0").toInt();
  for (const PickRow& l : lines) {
    ChargeRow r = DocumentRow(db, l, serial, QStringLiteral("0"), ctx);
    r.selfRatio = Plain(l.value("ZFBL00"));
    r.prescriptionLineId = Text(l, "CFID00");
    r.itemName = Text(l, "YPMC00");
    r.strength = Text(l, "YPGG00");
    r.unit = Text(l, "CFDW00");
    r.price = Plain(l.value("LSDJ00"));
    r.quantity = Plain(l.value("YPZSL0"));
    PricePrescriptionRow(r, l);
    r.deptName = Text(l, "BMMC00");
    r.deptNo = Text(l, "YFBMBH");
    r.doctorName = Text(l, "YSXM00");
    r.doctorNo = Text(l, "YSGZH0");
    DefaultDoctor(r, ctx);
    out.push_back(r);
  }
  if (decoctions > 0) {
    // The item number is turned into text for the comparison, not the parameter into a number, so
    // a parameter that is no number matches no item instead of failing the statement.
    QSqlQuery q = db.select("select A.SFXMID, A.XMMC00, A.DW0000, A.SFJE00, B.BH0000 from BM_YYSFXM A, BM_FPXM00 B "
                            "where A.ZYFPID = B.FPXMID and cast(A.SFXMID as varchar(20)) = "
                            "(select trim(VALUE0) from XT_XTCS00 where NAME00 = 'YF_ZYJYF_SFDM')");
    while (q.next()) {
      ChargeRow r;
      r.itemId = q.value(0).toString().trimmed();
      r.ybItemCode = r.ybInvoiceName = q.value(1).toString().trimmed();
      r.ybCovered = QStringLiteral("N");
      r.registered = QStringLiteral("0");
      r.kind = QStringLiteral("0");
      r.invoiceCode = q.value(4).toString().trimmed();
      MapInsurance(db, r, r.itemId, ctx);
      r.docNo = serial.trimmed();
      r.itemName = q.value(1).toString().trimmed();
      r.unit = q.value(2).toString().trimmed();
      const Money price = Money::fromVariant(q.value(3));
      r.price = Plain(q.value(3));
      r.quantity = QString::number(decoctions);
      // The count is passed as an amount with two decimals: 7 decoctions are 700 cents, that is
      // 7.00. The whole charge falls to the patient, so the billed and other parts are zero.
      r.amount = r.selfPaid = LineAmount(price, Money::fromCents(qint64(decoctions) * 100)).toString(2);
      r.billed = r.other = QStringLiteral("0");
      // The lines were not empty, so there is a row above to copy from. The reference must not be
      // used after the push_back below, which may move the rows.
      const ChargeRow& above = out.back();
      r.deptName = above.deptName;
      r.deptNo = above.deptNo;
      r.doctorName = above.doctorName;
      r.doctorNo = above.doctorNo;
      DefaultDoctor(r, ctx);
      out.push_back(r);
    }
  }
  return out;
}

// The rows of the whole group carry the number that was added, not their own document's, so the
// group is shown and recognised under one number. A document without a group number matches by its
// own number alone.
std::vector<ChargeRow> MedicalDocumentRows(Database& db, const QString& number, const DocumentRowsContext& ctx) {
  std::vector<ChargeRow> out;
  QSqlQuery q = db.select("select A.* from VW_ZY_YJYWMX A where A.YJDJH0 = :lvYJDJH0 "
                          "or (A.YJFZH0 is not null and A.YJFZH0 in (select g.YJFZH0 from YJ_YW0000 g "
                          "where g.YJDJH0 = :lvYJDJH0)) order by A.YJDJH0, A.ID0000",
                          {{":lvYJDJH0", number.trimmed().toLongLong()}});
  for (const PickRow& l : ReadRows(q)) {
    ChargeRow r = DocumentRow(db, l, number, QStringLiteral("1"), ctx);
    r.groupNo = Text(l, "YJFZH0");
    r.medicalRelevant = Text(l, "SFYLXM");
    r.itemName = Text(l, "SFXMMC");
    r.strength = Text(l, "XMGG00");
    r.unit = Text(l, "XMDW00");
    r.price = Plain(l.value("XMDJ00"));
    r.quantity = Plain(l.value("XMSL00"));
    r.amount = Fmt2(l.value("AMOUNT"));
    r.selfPaid = Fmt2(l.value("ZFJE00"));
    r.billed = Fmt2(l.value("JZJE00"));
    r.other = Fmt2(l.value("GFJE00"));
    r.deptName = Text(l, "YJKSMC");
    r.deptNo = Text(l, "YJKS00");
    r.doctorName = Text(l, "ZXRXM0");
    r.doctorNo = Text(l, "ZXR000");
    // The executing doctor comes first. If there is none, the option decides between the ordering
    // doctor and the attending one; with the option on, the attending doctor is not tried.
    if (r.doctorName.isEmpty() && ctx.orderingDoctorDefault) {
      r.doctorNo = Text(l, "KDYSBH");
      r.doctorName = Text(l, "KDYSXM");
    } else {
      DefaultDoctor(r, ctx);
    }
    out.push_back(r);
  }
  return out;
}

// The kind is compared too, since a medical-tech document may carry the same number. The serial
// must come trimmed.
bool PrescriptionInGrid(const std::vector<ChargeRow>& rows, const QString& serial) {
  return std::any_of(rows.begin(), rows.end(),
                     [&](const ChargeRow& r) { return r.kind == QLatin1String("0") && r.docNo.trimmed() == serial; });
}

// Documents are counted, not rows: a prescription of five lines counts once, and "0/15" and "1/15"
// are two documents.
int ListedDocuments(const std::vector<ChargeRow>& rows) {
  QStringList seen;
  for (const ChargeRow& r : rows) {
    const QString key = r.kind + QLatin1Char('/') + r.docNo.trimmed();
    if (r.isDocumentRow() && !seen.contains(key)) seen << key;
  }
  return int(seen.size());
}

}  // namespace

QString AddDocumentCaption() { return QStringLiteral("操作不成功"); }

QString AddDocumentText(AddDocumentStatus s) {
  switch (s) {
    case AddDocumentStatus::DuplicatePrescription: return QStringLiteral("失败操作:您所选择的处方单已存在,请重新添加!");
    case AddDocumentStatus::DuplicateDocument: return QStringLiteral("操作失败:您所选择的单据号已存在,请重新添加!");
    case AddDocumentStatus::NotFound: return QStringLiteral("系统查找不到该单据的收费明细,不能添加!");
    case AddDocumentStatus::TooMany:
      return QStringLiteral("一张费用单据最多包含%1张处方单和医技单,请先记账后再添加!").arg(kMaxChargeRows);
    case AddDocumentStatus::Added: break;
  }
  return {};
}

// The two halves exclude each other: the first finds a document without a group number, the second
// the members of a group, the document itself included. So "union all" brings no number twice for
// that reason, and an unknown number gives an empty list.
QStringList MedicalDocumentGroup(Database& db, qint64 number) {
  QStringList out;
  QSqlQuery q = db.select("select YJDJH0 from YJ_YW0000 where YJFZH0 is null and YJDJH0 = :lvYJDJH0 "
                          "union all select YJDJH0 from YJ_YW0000 where YJFZH0 is not null "
                          "and YJFZH0 in (select YJFZH0 from YJ_YW0000 where YJDJH0 = :lvYJDJH0)",
                          {{":lvYJDJH0", number}});
  while (q.next()) out << q.value(0).toString().trimmed();
  return out;
}

AddDocumentStatus AddDocumentRows(Database& db, std::vector<ChargeRow>& rows, const QString& number,
                                  const QString& kind, const DocumentRowsContext& ctx) {
  const QString no = number.trimmed();
  const bool prescription = kind == QLatin1String("0");
  if (prescription) {
    if (PrescriptionInGrid(rows, no)) return AddDocumentStatus::DuplicatePrescription;
  } else {
    // Rows hold the number their group was added under, so the whole group is compared. With 101
    // and 102 in one group and 101 in the grid, adding 102 is refused as well.
    const QStringList group = MedicalDocumentGroup(db, no.toLongLong());
    for (const ChargeRow& r : rows)
      if (r.kind == QLatin1String("1") && group.contains(r.docNo.trimmed())) return AddDocumentStatus::DuplicateDocument;
  }
  if (ListedDocuments(rows) >= kMaxChargeRows) return AddDocumentStatus::TooMany;
  // This must stay ahead of reading the lines: the prescription's amounts follow the flag that is
  // stored at that moment.
  if (prescription && ctx.setsCashFlag) SetPrescriptionCashFlag(db, no, ctx.categoryId == 0);
  std::vector<ChargeRow> added = prescription ? PrescriptionRows(db, no, ctx) : MedicalDocumentRows(db, no, ctx);
  if (added.empty()) return AddDocumentStatus::NotFound;
  // Approved-charge entry starts its own column from the cash part; the cashier may change it
  // afterwards.
  if (ctx.approvedFromCash)
    for (ChargeRow& r : added) r.approvedSelfPaid = r.selfPaid;
  Append(rows, std::move(added));
  return AddDocumentStatus::Added;
}

void SetPrescriptionCashFlag(Database& db, const QString& serial, bool cash) {
  // A serial that is not a number leaves without a statement and without an error.
  bool ok = false;
  const qint64 no = serial.trimmed().toLongLong(&ok);
  if (!ok) return;
  CommitOnItsOwn(db, [&] {
    // The old value is part of the condition, so a prescription that already has the wanted flag
    // is not written again.
    db.exec("update YF_ZYCF00 set SFXJJZ = :lvTo where SFXJJZ = :lvFrom and BCCFH0 is null and CFZT00 = '0' "
            "and CFLSH0 = :lvCFLSH0",
            {{":lvTo", cash ? QStringLiteral("1") : QStringLiteral("0")},
             {":lvFrom", cash ? QStringLiteral("0") : QStringLiteral("1")},
             {":lvCFLSH0", no}});
  });
}

void ReflagPrescriptions(Database& db, std::vector<ChargeRow>& rows, const QStringList& prescriptions, int categoryId) {
  for (const QString& serial : prescriptions) {
    const QString no = serial.trimmed();
    // A number from the list may have left the grid since the list was made; its flag is then left
    // alone.
    const bool inGrid = PrescriptionInGrid(rows, no);
    if (no.isEmpty() || !inGrid) continue;
    SetPrescriptionCashFlag(db, no, categoryId == 0);
    for (const PickRow& l : PrescriptionLines(db, no.toLongLong())) {
      const QString line = Text(l, "CFID00");
      for (ChargeRow& r : rows) {
        // Rows are matched by the prescription line. The decoction row carries no line number and
        // so keeps its amounts, which are wholly the patient's.
        if (r.prescriptionLineId.trimmed() != line) continue;
        PricePrescriptionRow(r, l);
      }
    }
  }
}

void ReleaseCashPrescriptions(Database& db, const std::vector<ChargeRow>& rows, const QStringList& prescriptions,
                              int categoryId) {
  // Only category 0 sets the flag to '1', so there is nothing to take back for an account.
  if (categoryId != 0) return;
  for (const QString& serial : prescriptions) {
    const QString no = serial.trimmed();
    const bool inGrid = PrescriptionInGrid(rows, no);
    if (!no.isEmpty() && inGrid) SetPrescriptionCashFlag(db, no, false);
  }
}

}  // namespace his::charges
