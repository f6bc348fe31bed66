#pragma once
// The medical-record front page (病案首页) of an insured stay and its exchange
// with the insurer: departments, diagnoses with their outcomes, operations
// with their staff and grades, and the discharge summary, sent as a request
// file ("[zybasy]", "[syzybasy]", "[gszybasy]") or taken back
// ("[zybasycx]"), and the page kept in ZY_BASYXX with the insurer's answer.
// The patient information window and the settlement form both send it.
//
// Every value read from the stay reaches the database bound; the writes
// (the typed discharge summary, the operations copied from the theatre, the
// stored page, a withdrawal) are each one short transaction of their own,
// never open across a wait or a dialog.
#include <QList>
#include <QString>
#include <array>

#include "core/db/database.h"
#include "insurance/yb_exchange.h"

namespace his::insurance {

// The stay as a front page reads it.
struct FrontPageStay {
  bool found = false;
  qint64 stay = 0, patient = 0;
  QString inpatientNo;       // ZYH000
  QString feeCategory;       // FBBH00 ("3" insured, "1" self-pay)
  QString insuredCategory;   // YBLB00 ("Z" railway insurance)
  QString cardNo;            // the stay's YBKH00, else the patient's
  QString insuredId;         // YBID00 of the patient
  QString insurerSerial;     // YBZYH0
  QString ruralFlag;         // SFXNH0 of the insurance category
  QString workInjuryNo;      // GSDJH0
  QString admissionKind;     // RYLB00
  QString recordNo;          // MRN000
  QString admissionState;    // RYSQK0
  QString attending;         // ZZYSXM
  QString attendingIdNo;     // YSZJHM of the attending (or resident) doctor
  QString dischargeSummary;  // CYXJ00
  QString name, sex;         // XM0000, XB0000
  qint64 admissionDept = 0, admissionWard = 0, currentDept = 0, currentWard = 0;  // RZKS00 RYBQ00 DQKS00 DQBQ00
};
FrontPageStay ReadFrontPageStay(Database& db, qint64 stay);

// A rural-scheme patient: the card number equals the insured id, or the
// category is rural-cooperative.
bool IsRuralFrontPage(const FrontPageStay& s, const QString& cardNo, const QString& insuredId);

struct FrontPageDiagnosis {
  QString code, name, outcome;
  QString condition = QStringLiteral("4");  // admission condition: "1" with a code
};
struct FrontPageOperation {
  QString code, name, date, anaesthesia;  // anaesthesia: its case-summary code
  QString anaesthesiaName;                 // as the ward recorded it
  // The extended page's: grade 1..4, the staff's identity numbers, the
  // incision and healing grade 1..9.
  QString grade, surgeon, assistant1, assistant2, anaesthetist, woundGrade;
};

// The page's values, refilled before every request.
struct FrontPageValues {
  QString summary;
  FrontPageDiagnosis outpatient, admission;
  std::array<FrontPageDiagnosis, 21> further;  // the discharge diagnosis first; 20 loaded, 16 sent
  std::array<FrontPageOperation, 8> operations;
};

// The diagnoses of the stay into the page's slots: the outpatient and
// admission diagnoses, then up to 20 others with the main discharge
// diagnosis first; an outcome empty or after "5" is sent as "5".
void LoadBASYDiagnoses(Database& db, qint64 stay, FrontPageValues* v);
// The operations of the stay into the page's slots: the case record's coded
// operations, or without them the ward's (basic page) or the theatre's
// (extended page).
void LoadBASYOperations(Database& db, const FrontPageStay& s, bool extended, FrontPageValues* v);
// The stay's operation records as the ward keeps them (at most 8, leaving
// out copies of theatre operations not finished), with the anaesthesia's
// case-summary code.
QList<FrontPageOperation> RecordedOperations(Database& db, qint64 stay);

// The two pages the system writes. The patient information window's sends
// the further diagnoses in the order entered, the discharge diagnosis first;
// the settlement form's puts each diagnosis in the slot of its kind, names
// the patient, and always carries the discharge date and the pathology
// diagnosis.
enum class FrontPageLayout { PatientQuery, SettlementForm };

// The settlement form's diagnosis slots (LoadDiagnoses with
// LoadOtherDiagnoses): the outpatient and admission diagnoses, then the main
// discharge diagnosis (its name cut to 60 characters) in further slot 0, the
// other discharge diagnoses of kind '4' (at most five) in slots 1..5 and the
// kinds '5' to '8' after them while slot 5 is not passed, the pathology
// diagnosis ('9') in slot 6. Outcomes of slots 0..5 after "5" are sent as
// "5"; a slot with a code has admission condition "1".
void LoadDiagnoses(Database& db, qint64 stay, FrontPageValues* v);

// How a front page request is written.
struct FrontPageRequest {
  FrontPageLayout layout = FrontPageLayout::PatientQuery;
  QString section = QStringLiteral("zybasy");  // "zybasy", "syzybasy" or "gszybasy"
  bool extended = false;            // ZY_SFXMYBJK "Y": the case summary's lines, staff and grades
  bool certificateNumbers = false;  // SF_MZSFYSZJHM "Y": departments by number, the doctor by identity number
  QString dischargeDate;            // "CYRQ00=" of the extended page
  QString cardNo, insuredId;        // the working card number and insured id
};
// Fills the page's diagnoses and operations (the summary as given) and gives
// the request's lines.
YBRequestFile BuildBASYRequest(Database& db, const FrontPageStay& s, FrontPageValues* v, const FrontPageRequest& r);
// "[zybasycx]" (or the section given) of the stay.
YBRequestFile BuildBASYReversalRequest(const FrontPageStay& s, const QString& section);

// The exchange folders a front page may go to.
struct FrontPageFolders {
  QString yb, nh, tl, ybOrig;
};
FrontPageFolders SessionFrontPageFolders();
// Railway insurance into the railway folder (or the original insurance one
// without it), rural-scheme patients into the rural folder, others into the
// insurance folder.
QString FrontPageFolder(const FrontPageStay& s, const QString& cardNo, const QString& insuredId,
                        const FrontPageFolders& f);
// The reversal: the rural folder for rural-scheme patients, else the
// insurance folder.
QString FrontPageReversalFolder(const FrontPageStay& s, const FrontPageFolders& f);

// Writes the request into the session's folder and marks the card port in
// use. False after a refusal already shown.
bool WriteBASYRequest(Database& db, const FrontPageStay& s, FrontPageValues* v, const FrontPageRequest& r);
bool WriteBASYReversalRequest(const FrontPageStay& s, const QString& section);

// The checks before a front page is sent. With copyFirst
// (ZY_BASSMZXXSFSFCLR "N") the stay's finished theatre operations not yet
// recorded are copied into its records first (refused while one lacks its
// operation or anaesthesia code). Then the records' operation and
// anaesthesia codes and the discharge diagnosis are checked; each fault is
// shown ("提示框") and any makes the result false.
bool CheckBASYOperations(Database& db, qint64 stay, bool copyFirst);

// Keeps the page as sent (true) or refused, with the insurer's error, in
// ZY_BASYXX, committed at once. A failure is shown when showErrors; false
// then.
// The settlement form's page keeps its diagnoses by kind (the last row of a
// kind wins), the window's in the order sent.
bool SaveBASYRecord(Database& db, const FrontPageStay& s, bool sent, const QString& error, bool showErrors,
                    FrontPageLayout layout = FrontPageLayout::PatientQuery);
// The discharge summary typed at the send, stored as typed.
void StoreDischargeSummary(Database& db, qint64 stay, const QString& text);
// The insurer took the page back.
void MarkFrontPageWithdrawn(Database& db, qint64 stay);

// The insurer holds a page this system could not record as sent: tells the
// cashier whether taking it back there was confirmed.
void ShowFrontPageTakenBack(bool undone);

// The record-sending library's parameter text:
// BRID00|ZYH000|ZYID00|0|SFXNH0.
QString FrontPageLibraryParam(const FrontPageStay& s);

}  // namespace his::insurance
