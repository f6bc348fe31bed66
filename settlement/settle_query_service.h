#pragma once
// TfrmZYSF_BRJSCX "住院病人结算查询" and TfrmZYSF_BYZGBXCXBB "住院医保病人结算情况表":
// service half. The inpatient settlements of a period with their amounts by
// payer (VW_ZY_ZYJSCX), a settlement's invoice items, the invoice-taken-back
// flags the cashier saves for the settlements of his own, the insured
// settlements with what was later reimbursed, a settlement's charge lines
// over the settlements it replaced, and the one reimbursement confirmation a
// settlement may get (ZY_BXQRB0).
// Every typed or chosen value reaches the statements bound. No widgets, no
// session globals: the caller passes the database, the operator and the values.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>
#include <vector>

#include "core/db/database.h"
#include "core/db/money.h"
#include "core/widgets/grid_model.h"

namespace his::settlement {

// What the settlement query's boxes hold. A code left empty filters nothing;
// the names are what the boxes show, for the title suffix.
struct SettleQueryFilter {
  QDate fromDate, toDate;
  QTime fromTime, toTime;
  QString cashier;  // typed or picked; compared trimmed with the settling cashier's name
  QString category, categoryName;  // BM_BRFBB0.FBBH00
  QString centre, centreName;      // IC_YBBRLB.YBLB00
  QString patientClass, className; // BM_YBBRLB.YBBRLB
};

struct ListingSql {
  QString sql;
  Binds binds;
  QString suffix;  // the print titles' suffix
};

// The period's conditions on VW_ZY_ZYJSCX J: the settlement day between the
// two days and day and time together between the two moments.
void AddSettlePeriod(ListingSql& s, const QDate& fromDate, const QTime& fromTime, const QDate& toDate,
                     const QTime& toTime);
// The text the print titles carry after the period.
QString SettleQueryTitleSuffix(const SettleQueryFilter& f);
ListingSql BuildSettleQuery(const SettleQueryFilter& f);

// The insured list: fee category 3 only, with the reimbursed amount BXJE00;
// a non-blank inpatient number narrows it and becomes the suffix.
struct InsuredListFilter {
  QDate fromDate, toDate;
  QTime fromTime, toTime;
  QString inpatientNo;
};
ListingSql BuildInsuredList(const InsuredListFilter& f);

// The boxes' entries: the fee categories (BM_BRFBB0), the insurance centres
// of a category (IC_YBBRLB) and the patient classes of a category's centre
// (BM_YBBRLB of the centre's scheme); no category gives no centre or class.
struct CodeName {
  QString code, name;
};
std::vector<CodeName> FeeCategories(Database& db);
std::vector<CodeName> InsuranceCentres(Database& db, const QString& category);
std::vector<CodeName> PatientClasses(Database& db, const QString& category, const QString& centre);

// The print texts of a list: title, the period line ("结算时间:" from "至"
// to, then the suffix) and the grid printer's footer line.
struct ListPrintTexts {
  QString title, period, footer;
};
ListPrintTexts SettleListPrintTexts(const QString& hospitalShortName, const QString& titleTail, const QDate& fromDate,
                                    const QTime& fromTime, const QDate& toDate, const QTime& toTime,
                                    const QString& suffix, const QString& operatorName, const QDate& today);

// The rows of a listing, the amounts typed as money.
GridRowSet LoadListing(Database& db, const QString& sql, const Binds& binds);

// A settlement's invoice items in stored order (item code), name and amount.
struct InvoiceItem {
  QString name;
  Money amount;
};
std::vector<InvoiceItem> SettlementInvoiceItems(Database& db, qint64 settlement);
// The item panel: 6 rows of 4 (name, amount) pairs, the i-th item (from 0)
// at row i / 4, pair i % 4; items past the 24th are not shown.
constexpr int kItemPanelRows = 6;
constexpr int kItemPanelPairs = 4;
struct ItemPanelCell {
  int row = 0, pair = 0;
  QString name, amount;
};
std::vector<ItemPanelCell> ItemPanelCells(const std::vector<InvoiceItem>& items);

// One list row as the save walks it.
struct TakenBackRow {
  qint64 paper = 0;        // PJH000
  QString serial;          // PJXH00
  int cashier = -1;        // JZY000
  QString flagRead;        // FPHOLD, the flag as the list read it
  QString flagNow;         // FPHSBZ, the box as ticked
};
struct TakenBackResult {
  enum Status { NoChange, NotOwn, Saved } status = NoChange;
  QString serial;  // NotOwn: the first changed row that is another cashier's
};
// Saves the changed flags in one transaction when every changed row is the
// operator's own settlement; each update names the row's paper, the operator
// and the flag as read, so a row changed elsewhere meanwhile fails the save
// (DbError) and nothing is kept. Without a change, or with another's row,
// nothing is written.
TakenBackResult SaveTakenBackFlags(Database& db, const std::vector<TakenBackRow>& rows, int operatorId);

// The charge lines of a settlement and of the settlements it replaced (its
// CXJZDH chain within the stay), summed by item, ordered by item code.
GridRowSet InsuredSettlementLines(Database& db, qint64 settlement, const QString& inpatientNo);

// The reimbursement already confirmed for a settlement.
std::optional<Money> ConfirmedReimbursement(Database& db, qint64 settlement);

struct ReimbursementResult {
  enum Status { Saved, Blank, NotAmount, OverSelfPaid, AlreadyConfirmed, NotInsured } status = Saved;
  Money stored;  // AlreadyConfirmed: the amount kept
};
// Confirms `typed` as the reimbursed amount of the insured settlement, with
// the database's day and time and the operator's name; refused when blank,
// no amount, above the settlement's self-paid part (exact cents) or when the
// settlement has a confirmation already (of another desk too: the key on
// JZDH00 keeps one). Commits; a failure of the write throws DbError with the
// work rolled back.
ReimbursementResult ConfirmReimbursement(Database& db, qint64 settlement, const QString& typed,
                                         const QString& operatorName);

}  // namespace his::settlement
