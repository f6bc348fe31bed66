#pragma once
// TfrmZYSF_PJ0000_JH0000 "住院票据使用稽核": service half. The papers used in
// a period (VW_ZY_PJSYQK) by kind, operator, state and branch; what showing a
// paper's document again needs (its settlement, deposit payment or hand-in
// slip, or why it cannot be shown); the settlement behind an invoice; and
// the audit mark of a hand-in slip. Every value is bound; only the mark is
// written, in one short transaction.
#include <QColor>
#include <QString>
#include <vector>

#include "core/db/database.h"
#include "core/db/money.h"
#include "core/widgets/grid_model.h"
#include "report_framework/report_run_service.h"

namespace his::report_framework {

struct PaperFilter {
  ReportPeriod period;
  QString kindName;      // PLMC00; empty or "所有票据": every kind
  QString operatorName;  // CZYXM0; empty: every operator
  QString state;         // PJZTMC; empty or "所有": every state
  QString branch;        // YYID00; "0" or empty: every branch
};
// The select of the papers, ordered by kind, day and time.
void ComposePapers(const PaperFilter& f, QString& sql, Binds& binds);

// A paper's colours in the list: the background (invalid: none) and the
// text's (invalid: the grid's own).
struct PaperColours {
  QColor background, text;
};
PaperColours PaperRowColours(const QString& settlement, const QString& insurerPrinted, const QString& name,
                             const QString& state, const QString& stateName, int kind, const QString& auditMark);

// The row of the list a command works on.
struct PaperRow {
  int kind = 0;  // PLBH00
  qint64 paper = 0, mainPaper = 0, oldSettlement = 0;  // PJH000, FZPJH0, OLDPJH (0 when missing)
  bool hasOldSettlement = true;                       // the list carries OLDPJH
  QString serial, number, state, split, name, inpatientNo;  // PJXH00, PJBH00, PJZT00, BDBZ00, XM0000, ZYH000
  QString auditMark;                                  // QRBZ00
};

// What showing a paper again takes.
struct PaperDocument {
  enum class Kind { Refused, Invoice, SplitInvoice, Deposit, Slip } kind = Kind::Refused;
  QString message;  // Refused: why (captioned "系统提示")
  qint64 settlement = 0, paper = 0;
  QString numberText;  // the invoice's or receipt's number text as shown
  QString mark;        // PrintSplitFP's text: "稽核" or "作废"
  int splitMode = 0;   // 2 for "9", 1 for "8"
  bool publicExpense = false;  // PrintGFFP after the invoice (not for a voided one)
  struct Deposit {
    QString method;
    Money amount;
  };
  std::vector<Deposit> deposits;  // one receipt a way of payment that is not 0
  QString patientName, inpatientNo, documentNo;
  QString slip;  // JKDH00
};
// auditMark: ZY_PJJHYJJSFXSCXLL is "Y". Throws DbError.
PaperDocument ResolvePaperDocument(Database& db, const PaperRow& row, bool auditMark);

// The settlement behind an inpatient invoice (kind 3), or why there is none:
// "您所选择的票据不是住院发票,..." for another kind, `voidedText` for a paper
// not found, the missing OLDPJH's message for a voided one.
struct InvoiceSettlement {
  qint64 settlement = 0;
  QString message;
};
InvoiceSettlement SettlementOfInvoice(Database& db, const PaperRow& row, const QString& voidedText);

// The patient, stay and settlement whose rural-scheme data file an
// inpatient invoice (kind 3) stands for, or why there is none: another kind,
// a reversing paper ("该票据为冲销票据!"), a voided one whose settlement is
// gone ("发票对应的结算单号已无效!"), or a paper no settlement names
// ("该票据已作废!"). Throws DbError.
struct HZYLTarget {
  qint64 patient = 0, stay = 0, settlement = 0;
  QString message;
};
HZYLTarget HZYLTargetOfInvoice(Database& db, const PaperRow& row);

// Sets (audited) or clears the audit mark of a hand-in slip paper as the
// auditor: "" when done, else the refusal (not a slip, voided, the auditor's
// own slip, or changed meanwhile). Throws DbError.
QString MarkSlipAudited(Database& db, const PaperRow& row, bool audited, qint64 auditor);

}  // namespace his::report_framework
