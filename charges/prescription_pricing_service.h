#pragma once
// TfrmYF_ZYLXCFGJ "住院处方划价": service half. A sporadic prescription
// priced at the cashier's desk: the stay and the patient's pricing context,
// the desk's open prescription, the drug lookup's view and filter, a line's
// prices from the drug dictionary (exact, halves up at four places), the
// unit switch, the checks before saving against the pharmacy's stock, the
// line amounts and the total by the pharmacy's rounding parameters, and the
// save, change and delete of the prescription with its lines in one
// transaction. No widgets, no session globals: the form passes what the
// session knows.
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "core/db/database.h"
#include "core/db/money.h"

namespace his::charges {

// The drug categories of a prescription (YPDLBH) and of a drug (LBBH00).
inline const QString kWesternDrug = QStringLiteral("0");
inline const QString kPatentDrug = QStringLiteral("1");
inline const QString kHerbalDrug = QStringLiteral("2");

// The category a pharmacy's name stands for: "西", "心" or "住" western,
// else "成" patent, else "草" or "中药" herbal, else western.
QString CategoryOfPharmacy(const QString& name);
// A prescription's category as its header holds it: "2" herbal, "1"
// patent, anything else western.
QString CategoryOfHeader(const QString& ypdlbh);

// The rounding the pharmacy's parameters set: a line amount
// (YF_CFMXJE_CZFS, YF_CFMXJE_SRWS) and the total of a patient who is not
// insured (YF_CFZJE_*) or is (YF_CFZJE_*_YB).
struct PrescriptionRounding {
  int lineMode = 0, lineDecimals = 2;
  int totalMode = 0, totalDecimals = 2;
  int insuredTotalMode = 0, insuredTotalDecimals = 2;
};

// The patient's pricing context; blanks read are the defaults.
struct PricingContext {
  QString feeCategory = QStringLiteral("1");      // FBBH00
  QString feeName;                                // FBMC00
  QString insurance = QStringLiteral("0");        // the insurance centre YBZXLB, "0" not insured
  QString patientCategory = QStringLiteral("0");  // YBBRLB
  bool insured() const { return insurance != QLatin1String("0"); }
};
PricingContext ReadPricingContext(Database& db, qint64 patient);

// --- the drug lookup -----------------------------------------------------------

// The lookup's view, its fields (four lines each, as the lookup edit takes
// them) and the condition and binds its rows are filtered by.
struct DrugLookup {
  QString table;
  QStringList fields;
  QString condition;
  Binds binds;
};
// No pharmacy (0): no filter at all. threeCategories: XT_XYCYTCF "Y" and a
// western or patent prescription, whose drugs may be of categories 0, 1, 3.
DrugLookup DrugLookupFor(const PricingContext& context, const QString& category, int pharmacy, bool threeCategories);

// A drug row the lookup gave (its fields in the lookup's order).
struct DrugRow {
  qint64 drug = 0;  // YPNM00
  QString name, strength, unit;  // YPMC00, YPGG00, MZFYDW
  QString stockRatio, retail, unitRatio, purchase;  // K2J000, LSJ000, M2J000, GJJ000 as read
  QString category, insuranceClass, selfRatio;  // LBBH00, YBLB00, ZFBL00
  QString stock;  // SJKCSL
  int pharmacy = 0;
  QString pharmacyName;
};
DrugRow DrugRowOf(const QStringList& resultFields);

// --- the lines -------------------------------------------------------------------

struct PrescriptionLine {
  qint64 id = 0;   // CFID00; 0 while the line is not stored
  qint64 drug = 0; // YPNM00
  QString name, strength, unit;  // YPMC00, YPGG00, JLDW00
  QString quantity;              // CSL000 as typed (per dose)
  Money ratio = Money::fromUnits(Money::kUnit);  // ZHL000: base units per unit
  Money price, purchase, wholesale;              // LSDJ00, GJDJ00, PFDJ00 per unit
  QString selfRatio, insuranceClass;             // ZFBL00, YBLB00
  Money totalQuantity;                           // YPZSL0: doses x quantity
  QString totalUnit;                             // CFDW00
  bool blank() const { return name.trimmed().isEmpty(); }
};

// The unit prices of a drug's prescribed unit: retail and purchase per
// stock unit times the unit's base units over the stock unit's, to four
// decimals, halves up. nullopt when a value is no number or the stock
// ratio is 0.
struct UnitPrices {
  Money price, purchase;
};
std::optional<UnitPrices> PricesOf(const QString& stockPrice, const QString& purchasePrice, const QString& stockRatio,
                                   const QString& unitRatio);

enum class FillRefusal { None, NoStock, BadNumber };
// The line the chosen drug makes (its quantity left as it was); a drug
// without stock or with unreadable prices leaves the line unchanged.
FillRefusal FillDrugLine(PrescriptionLine& line, const DrugRow& row);

// The F4 unit kinds of a drug: 0 inpatient dispensing unit, 1 stock unit,
// 2 base unit, 3 outpatient dispensing unit.
struct UnitChoice {
  QString unit;
  Money ratio, price, purchase;
};
std::optional<UnitChoice> ReadUnitKind(Database& db, qint64 drug, int kind);
// Tries the kinds from `counter` on (advancing it, 3 wrapping to 0) until
// one's unit differs from the line's, at most four; true when the line took
// it.
bool SwitchUnit(Database& db, PrescriptionLine& line, int& counter);

// The amount the grid shows for a line (one dose): price times quantity by
// the line rounding; nullopt when the quantity is no number.
std::optional<Money> LineAmountOf(const PrescriptionLine& line, const PrescriptionRounding& r);
// The amount stored for a line: all its doses.
Money StoredLineAmount(const PrescriptionLine& line, const Money& doses, const PrescriptionRounding& r);

// --- the prescription --------------------------------------------------------

struct StayForPricing {
  qint64 stay = 0, patient = 0;
  QString inpatientNo, name, sex, birth;
};
// The latest stay of the inpatient number that is neither settled nor cancelled.
std::optional<StayForPricing> FindStayForPricing(Database& db, const QString& inpatientNo);
// The inpatient number of the patient's latest stay; empty without one.
QString LatestInpatientNo(Database& db, qint64 patient);
// The stay's newest prescription entered at the desk and not yet charged; 0 for none.
qint64 OpenDeskPrescription(Database& db, qint64 stay);

// Whether a prescription's entry mark is the desk's: entered ("2") or
// changed ("4") there.
bool EnteredAtDesk(const QString& cfsrbz);

struct PrescriptionHead {
  qint64 serial = 0, stay = 0, patient = 0;
  int pharmacy = 0;
  QString pharmacyName;
  qint64 doctor = 0;
  QString doctorName, departmentName;
  QString inpatientNo, name, sex, birth;
  QString category;  // YPDLBH
  int doses = 1, decoctions = 0;
  Money total;
  QString entry;  // CFSRBZ
};
// An uncharged ordinary prescription with a patient; nullopt for none.
std::optional<PrescriptionHead> LoadCFHead(Database& db, qint64 serial);
// Its lines with a quantity, in line order.
std::vector<PrescriptionLine> LoadCFLines(Database& db, qint64 serial);

// The pharmacies (kinds 2 and 3 in use): name and number.
std::vector<std::pair<QString, int>> PharmacyList(Database& db);

// The herbal surcharge drug (YF_ZYFJF_YPNM00), as its line takes it.
std::optional<PrescriptionLine> SurchargeLine(Database& db, const QString& drugNo);

// A new prescription number of the counter "ZYYF_ZYCFH", committed at once.
QString NewPrescriptionNumber(Database& db);

// --- checks and totals -------------------------------------------------------------

enum class CheckField { None, Doctor, Decoctions, DrugColumn, QuantityColumn };
struct LineCheck {
  QString message;  // empty: every line passed
  CheckField field = CheckField::None;
  int line = -1;
  bool passed() const { return message.isEmpty(); }
};
struct CheckInput {
  QString doctorText;
  QString dosesText, decoctionsText;  // the herbal fields as they stand (hidden or not)
  bool herbal = false;                // the doses field is shown
  int pharmacy = 0;
};
// The checks in their order; a line that passes takes its total quantity
// and unit. The stock is the pharmacy's YKKCSL in base units.
LineCheck CheckLines(Database& db, const CheckInput& in, std::vector<PrescriptionLine>& lines);

// The sum of the lines' amounts for `doses` doses each; nullopt when a
// quantity is no number.
std::optional<Money> SumLineAmounts(const std::vector<PrescriptionLine>& lines, const Money& doses,
                                    const PrescriptionRounding& r);
Money PrescriptionTotal(const Money& linesTotal, bool insured, const PrescriptionRounding& r);

// --- saving -------------------------------------------------------------------------

struct PrescriptionSave {
  bool change = false;  // false: a new prescription (mode 0)
  qint64 serial = 0;
  int pharmacy = 0;
  qint64 stay = 0;
  qint64 doctor = 0;
  QString category;
  int doses = 1, decoctions = 0;
  int operatorId = 0;
  Money total;
  Money factor = Money::fromUnits(Money::kUnit);  // the doses each line's stored amount covers
  std::vector<PrescriptionLine> lines;
  QList<qint64> loadedLines;  // the ids of the lines as they were read
  PrescriptionRounding rounding;
};
enum class SaveOutcome { Saved, Emptied, ProcedureFailed, WriteFailed, Refused };
struct PrescriptionSaveResult {
  SaveOutcome outcome = SaveOutcome::Saved;
  QString message;       // the database's message
  QString lineError;     // the last line write's error
};
// A new prescription with no lines writes nothing; a changed one with no
// lines is deleted (as DeletePrescription). Otherwise SP_BQ_ZYCF00, the
// lines' inserts, changes and deletes and the commit, as one transaction;
// a failure leaves nothing of it. Stored lines get new ids; on success the
// request's lines carry them.
PrescriptionSaveResult SavePrescription(Database& db, PrescriptionSave& request);

enum class DeleteOutcome { Deleted, Missing, NotDeskUncharged };
// Deletes a prescription and its lines after locking it and checking that
// it is still uncharged and entered at the desk; committed.
DeleteOutcome DeletePrescription(Database& db, qint64 serial);
QString DeleteRefusalText(DeleteOutcome o);

}  // namespace his::charges
