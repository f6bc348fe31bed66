#pragma once
// The charged income of a period, written once for every income report (the
// windows' composed selects and the report procedures alike): which charge
// lines count, which of their amounts, by which item, ward or department, so
// two reports over the same lines show the same figures.
//
// A line is a row of ZY_FYMX00 (alias A) with its charge document ZY_BRFY00
// (H, when dated by charge time), its stay ZY_BRXXB0 (S) and its ordering
// department BM_BMBM00 (I), whose YYID00 is the line's branch (the last two
// joined only when needed). Dated by the document's CZRQ00||CZSJ00
// (charge time) or by the settlement's JZRQ00||JZSJ00 (ZY_JZB000 J, which
// takes only settled lines). Every value a caller gives reaches SQL as a bind.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "core/db/database.h"
#include "core/db/money.h"

namespace his::income {

// Which amount of a line counts: HJJE00 the whole, ZFJE00 the self-paid part,
// JZJE00 the billed part, GFJE00 the reduction ("0" to "3" as the windows send it).
enum class AmountPart { All = 0, SelfPaid = 1, Billed = 2, Reduced = 3 };
AmountPart AmountPartOf(const QString& code);  // anything but "1".."3" is All
QString AmountColumn(AmountPart part);          // "A.HJJE00", …

// Discharge: the lines of the stays discharged in the period (S.CYRQ00 ||
// S.CYSJ00), whenever they were charged.
enum class DatedBy { Charge, Settlement, Discharge };

// The stay's kind. Insured: the stay's insurance category YBLB00 is set and
// not '0'. In hospital: the stay has no discharge day (CYRQ00).
enum class Insured { All = 0, Yes = 1, No = 2 };
enum class InHospital { All = 0, Yes = 1, No = 2 };
// The flags the windows send ("0" all, "1", "2").
Insured InsuredOf(const QString& flag);
InHospital InHospitalOf(const QString& flag);

struct IncomeScope {
  // The period: "YYYYMMDD" and "HH:NN:SS"; empty times take whole days.
  QString fromDay, fromTime, toDay, toTime;
  DatedBy datedBy = DatedBy::Charge;
  Insured insured = Insured::All;
  InHospital inHospital = InHospital::All;
  QString branch;          // the ordering department's YYID00; empty or "0": every branch
  std::optional<qint64> ward;  // the line's ward (WardOf)
  QString insuranceName;   // the stay's insurance category by its YBMC00; empty: all
  bool byCentre = false;   // insuranceName names a centre: every category of that centre
  QString feeCategory;     // the stay's FBBH00; empty: all
  QString insuranceCategory;  // the stay's YBLB00; empty: all
  // "1" cash, "2" deposits: only settled lines, of settlements the patient
  // paid at the desk (PaidAtDesk) or of the others, which his deposits (or
  // account) paid; empty or "0": every line.
  QString paymentKind;
  // "YYYYMMDDHH:NN:SS": only the stays in hospital at that moment (admitted
  // at or before it, not discharged before it); empty: every stay.
  QString inHospitalAt;
  // The caller reads the stay (S) itself, as WardOf does; otherwise it is
  // joined only when a condition needs it.
  bool withStay = false;
};

// The from list and the conditions of the scope's lines ("from ZY_FYMX00 A
// join … where …"), its binds appended to `binds` under names that begin with
// `prefix`. Other tables join after it by their own "join … on …".
struct IncomeLines {
  QString from;   // " from ZY_FYMX00 A join ZY_BRFY00 H … "
  QString where;  // " where … " (always at least one condition)
};
IncomeLines ChargedIncome(const IncomeScope& scope, Binds& binds, const QString& prefix = QStringLiteral("in"));

// Whether the stay (S) was in hospital at an instant ("YYYYMMDDHH:NN:SS",
// bound twice as `at` and `at2`): admitted at or before it, not discharged
// before it.
QString InHospitalAt(const QString& at, const QString& at2);

// The ward a line belongs to: the ward that ordered it, else the stay's ward.
QString WardOf();

enum class ItemLevel { Invoice, FirstLevel, SecondLevel };
// The joins that give a line its item: B the chargeable item, C the invoice
// item or the accounting item of the level, F (accounting levels) the invoice
// item for its class. A line of an item of no accounting item keeps a null
// code there.
QString ItemJoin(ItemLevel level);
QString ItemCode(ItemLevel level);  // the item's code in C, trimmed
QString ItemName(ItemLevel level);
// Whether the settlement (its JZDH00 in `settlement`) took money at the desk:
// a money row of the settlement (ZY_BRJFB0, JFLBID 0) with a positive amount.
QString PaidAtDesk(const QString& settlement);

// Whether the line's invoice item is a drug: western, patent or herbal (its
// class TJLB00, in C or F as ItemJoin joins it).
QString DrugCondition(ItemLevel level);

// The column map of a run (BM_GHKSTJ_KSDY00 under `mapBatch`): column n
// (BH0000 "01"…, GHKSBH "1"…) is the n-th code. At most 98 columns.
void WriteColumnMap(Database& db, qint64 mapBatch, const QStringList& codes);
// Rows of a column map: each its batch, BH0000, GHKSBH and GHKSMC.
void InsertColumnMapRows(Database& db, const std::vector<QVariantList>& rows);

// A cross-tab batch of BM_YYSFTJ: a row for each value of `key` over the
// lines (BMBH00 the key) and the total row 999999999, SFXMnn the `amount` of
// the item the column map (BM_GHKSTJ_KSDY00 under `mapBatch`, GHKSBH the
// column's number, GHKSMC the item's code) gives column nn, XMHJ00 the
// row's whole amount. The items the lines touch take `columns` in code
// order; past them they share the last one, whose map code is "*" (其它项目).
// The key is a number. The lines are read once, into a stage of the
// scratch table of a batch of its own, deleted after.
struct ItemCrossTab {
  qint64 batch = 0, mapBatch = 0;
  QString from;  // the lines: ChargedIncome's from, ItemJoin(level), other joins and the where
  Binds binds;
  QString key;
  ItemLevel level = ItemLevel::Invoice;
  QString amount = QStringLiteral("A.HJJE00");
  std::vector<int> columns;  // the column numbers items may take, in order
  // Invoice items: an invoice item whose code is the number of one of
  // `columns` takes that column (0 where no line has it) and no map is
  // written; the others count in XMHJ00 alone.
  bool codesAreColumns = false;
  // What a line's column goes by in place of its item's code (a department,
  // say); the map then names that code in GHKSBH as well as in GHKSMC.
  QString columnCode;
  // Further fields of a row by its key, not summed (the total row leaves
  // them empty): each field and its expression over the row's key BMBH00
  // (a catalogue price, say).
  std::vector<std::pair<QString, QString>> keyed;
  // Further sums of the row beside XMHJ00, by field ("YPHJ00" and its
  // expression over the lines); the total row sums them too.
  std::vector<std::pair<QString, QString>> sums;
};
void WriteItemCrossTab(Database& db, const ItemCrossTab& t);
// Rows of a batch written into `table`, one value for each of the fields,
// a few hundred values a statement.
void InsertBatchRows(Database& db, const QString& table, const QStringList& fields, const std::vector<QVariantList>& rows);
// Rows of a BM_YYSFTJ batch whose amounts the caller counted itself: each
// gives `fields` (the same for every row, in order) and its SFXMnn by column
// number. Written a few hundred rows a statement, every row with the columns
// any of them fills (null where it has none).
struct CountedItemRow {
  QVariantList values;  // one for each of the fields
  std::map<int, Money> columns;
};
void InsertCountedItemRows(Database& db, const QStringList& fields, const std::vector<CountedItemRow>& rows);
// Column numbers first…last.
std::vector<int> ColumnRange(int first, int last);

// The days a stay lay in hospital within a period ("YYYYMMDD" texts): from
// the later of its admission and the period's first day to the earlier of
// its discharge and the period's last day, one at least. An empty first day
// counts from the admission; an empty discharge, to the period's last day.
int DaysInHospital(const QString& admitted, const QString& discharged, const QString& fromDay, const QString& toDay);
// The day rule of a stay as SQL over the stored days (an open discharge is
// null, blank or "20991231"): the discharge day, or the reference (a bind
// or a column) while open; the days from the admission to it, one at least.
QString OpenDaySql(const QString& dischargeColumn, const QString& reference);
QString StayDaysSql(const QString& admissionColumn, const QString& dischargeColumn, const QString& reference);

// The receivable charges of a period (two instants "YYYYMMDDHH:NN:SS"):
// the charge lines (A, HJJE00) with their documents (H), stays (S) and
// settlements (J), dated by the document's CZRQ00 || CZSJ00 and by the
// settlement's JZRQ00 || JZSJ00. opening = charged before the period less
// settled before it; increase = charged within it, both ends included;
// decrease = settled within it; closing = opening + increase - decrease.
// "select <key>, opening, increase, decrease from … where … group by <key>",
// the key an expression over A, H and S (empty: the whole, in one row);
// `condition` further conditions
// (" and …") with their binds in `binds`; `joins` further tables the key or
// the conditions read (ItemJoin's, a department's), joined after S.
QString ReceivablesSelect(const QString& key, const QString& from, const QString& to, const QString& condition, Binds& binds,
                          const QString& joins = QString());

// Two digits of a column number ("07").
QString ColumnDigits(int n);

}  // namespace his::income
