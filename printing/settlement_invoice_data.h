#pragma once
// What one settlement invoice says: its header, item lines by invoice item,
// the deposit block with what is left to collect or refund, the insurer's
// payments, the total in figures and capitals, the number, date and
// registration lines, the audit marks and the second receipt of the meals
// and other items. Every invoice layout and template fills from here.
//
// Amounts stay Money from the database to the text; every amount text is
// written "0.00". Nothing here writes to the database.

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "core/db/database.h"
#include "core/db/money.h"

namespace his::printing {

// The switches an invoice reads, as the session holds them (plain values so
// that the data can be built without a session).
struct InvoiceSettings {
  QString ZY_FZFPDYPJXHLX = QStringLiteral("0");   // "1": the serial is the settlement number
  QString ZY_FPXHSFXSZYSJ = QStringLiteral("N");   // "Y": the number in the right-hand field
  QString ZY_SFTSDYZSFP = QStringLiteral("N");     // "Y": the voided-number note while reprinting
  QString SF_SFCFFP = QStringLiteral("N");         // split invoicing of public-expense patients
  QString ZY_XNHBRSFXSYBZHJE = QStringLiteral("N");
  QString ZY_FPRQDYSFXSDYRQ = QStringLiteral("N");  // "Y": the invoice is dated today
  QString ZY_FPTHBJXX;                              // "refund mark,collect mark"
  QString SF_SFSYSFXMZMYHJM = QStringLiteral("N");  // "Y": the reduction beside the total
  QString registrationText;                         // Login.INI [OTHER] FPNY
  QString hospitalId;
  QString badgeSite;   // the site printing the cashier's badge number
  QString pinyinSite;  // the site printing the cashier's name in pinyin
  QString today;       // yyyymmdd
  // The invoice reprint form's current PJXH00 while it is open.
  std::function<std::optional<QString>()> reprintSerial;
};

// The session's switches: the parameter store, Login.INI ([OTHER] FPNY,
// [ZYSF] FPSFYSITES "badge site,pinyin site"), the hospital and the server's
// date.
InvoiceSettings SessionInvoiceSettings(Database& db);

// The reprint form's current serial, or nothing while it is not open. The
// reprint form installs its own; until then no form is open.
void SetReprintSerialSource(std::function<std::optional<QString>()> source);
std::optional<QString> CurrentReprintSerial();

// The row of VW_ZY_FP0000 of one settlement with the settlement's other
// figures every invoice reads.
struct InvoiceSource {
  bool found = false;  // the view had a row
  qint64 JZDH00 = 0, ZYID00 = 0, BRID00 = 0, CXJZDH = 0;
  int FBBH00 = 0;
  QString XM0000, ZYH000, YBID00, YBZYH0, YBBHSB, SFJSDW, DQBQMC, JZRQ00, JZYXM0, XKH000, BZFPGS;
  Money YBZHYE, YSZJE0, ZZZJE0, XJYE00, ZZYE00, GRZHZF, SBGRZH, TCJJZF, SBTCJJ, SBZFE0, BJZFE0, GFJE00, JZJE00,
      GRXJZF, ZFJE00, SJZFJE, JMJE00, BRZJE0, BZFPJE, YBYL05;
  Money otherItemsTotal;  // HSHJJE: the items of the second receipt
  QString periodStart, periodEnd;  // KSRQ, JSRQ of VW_ZY_JZXX00
  int paperKind = 0;               // PLBH00 of the paper, 0 without
};
// Reads the source of settlement `settlement`; paper 0 gives paper kind 0.
InvoiceSource ReadInvoiceSource(Database& db, qint64 settlement, qint64 paper);

struct InvoiceLine {
  QString XMBH00, name, amountText;
  Money amount;
};
// The medical lines an invoice prints in XMBH00 order: ZY_BZFPMX's when
// substitute is true, else ZY_JZMX00's items marked 'Y' (those with a
// self-pay ratio only when selfPayOnly).
std::vector<InvoiceLine> ReadInvoiceLines(Database& db, qint64 settlement, bool substitute, bool selfPayOnly);
// The sum of the medical items (only those with a self-pay ratio when
// selfPayOnly).
Money MedicalTotal(Database& db, qint64 settlement, bool selfPayOnly);

// Lines onto a fixed number of slots: when there are more lines than slots,
// the last slot carries "其他" with the sum of the lines that do not fit, so
// the slots add up to the total.
std::vector<InvoiceLine> FitLines(const std::vector<InvoiceLine>& lines, int slotCount);

// "," + list + "," holds "," + member + ","; an empty member is in no list.
bool ListHolds(const QString& list, const QString& member);

inline constexpr int kInvoiceSlots = 18;

struct SecondReceipt {
  QString date;  // "2026 年 12 月 15 日"
  QString name, inpatientNo, cashier, ward, bed;
  QString item1Name, item1Amount, item2Name, item2Amount;
  Money sum;  // S
  QString sumCapitals, sumFigures;
  Money deposits;  // DP
  QString depositsText, refund, cashToCollect;
};

struct SettlementInvoice {
  QString numberLeft, numberRight;
  std::array<QString, 3> auditMarks;  // "稽" "核" "联" on audit copies
  QString voidedNote;
  QString registration;
  int paperKind = 0;
  QString period;
  Money otherItemsTotal;  // HSHJJE
  QString name, inpatientNo, serial, insuranceNo, ward;
  QString balanceLine;
  QString date, year, month, day;
  QString cashier;
  // The deposit block: rows cash and transfer by received, to collect, to refund.
  QString cashReceived, transferReceived, cashToCollect, transferToCollect, cashRefund, transferRefund;
  Money transferRefundHeld;  // TZ: the transfer refund before the refund way rewrites it
  // The amounts to collect and their mark, for the stock print that writes
  // them in its own form.
  Money cashCollect, transferCollect;
  QString collectMark;
  QString fundCell, accountCaption, accountCell, insuranceLine, selfPay;
  Money total;
  QString totalFigures, totalCapitals;
  std::vector<InvoiceLine> itemSlots;  // up to 18, in order
  bool slot17Widened = false;      // slot 17's amount carries the extra insurance text
  std::optional<SecondReceipt> secondReceipt;
};

struct InvoiceRefusal {
  QString text;
  bool questionIcon = false;  // caption "系统提示" always
};

// Builds the invoice of settlement `settlement` printed as `numberText` on
// paper `paper` (0 for none). A refusal (the public-expense invoice with no
// self-pay under split invoicing, or no item line) comes back instead; the
// caller shows it.
struct InvoiceBuild {
  std::optional<SettlementInvoice> invoice;
  std::optional<InvoiceRefusal> refusal;
};
InvoiceBuild BuildSettlementInvoice(Database& db, const InvoiceSettings& settings, const QString& numberText,
                                    qint64 settlement, qint64 paper);

// Shows a refusal as the invoice routines do.
void ShowInvoiceRefusal(const InvoiceRefusal& refusal);

}  // namespace his::printing
