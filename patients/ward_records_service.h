#pragma once
// TfrmBQ_Diagnose "病人诊断信息" and TfrmBQ_SsMzXx "病人手术麻醉信息":
// service half. The stay a ward-side record editor works on, its diagnoses
// (BQ_BRZDXX) and its operations with their anaesthesia (BQ_SSMZXX): read,
// checked before a save, and written as one set of changes.
//
// The editors hold the rows they read and change them in memory; a save
// hands every row back with what was deleted. The checks work on the rows
// given (they fill the stay, the patient and the operator in, and the
// operations take a missing date from the row above) and say what they
// refuse; the writes throw DbError, or RecordsRefused for a rule that only
// the database can see now (a main diagnosis another desk has saved, a row
// another desk has changed since it was read). No widgets, no session
// globals; the caller's transaction guard commits.
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <stdexcept>

#include "core/db/database.h"

namespace his::patients {

// The stay of an inpatient number as the ward-side editors load it: the
// newest stay of the number, unless it is cancelled (9) or discharged in
// arrears (5).
struct WardStay {
  qint64 stayId = 0;
  qint64 patientId = 0;
  QString name, sex, bed;
};
std::optional<WardStay> FindWardStay(Database& db, const QString& inpatientNo);

// One row of an editor: its fields by upper-case name as the editor shows
// them, and as they were read (empty for a row added since).
struct RecordRow {
  QVariantMap values;
  QVariantMap asRead;
  bool isNew() const { return asRead.isEmpty(); }
  QString text(const QString& field) const { return values.value(field).toString().trimmed(); }
};

// What a check refuses: the text, whether it is shown in the error dialog
// ("出错") rather than a plain error box, and the row and field it points at
// (row -1 for a rule over all rows).
struct RecordRefusal {
  QString text;
  bool dialog = false;
  int row = -1;
  QString field;
};

// A save the database refused by one of the editors' rules; nothing was written.
class RecordsRefused : public std::runtime_error {
 public:
  explicit RecordsRefused(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
  const QString& text() const { return text_; }

 private:
  QString text_;
};

// Said when a row changed or went since the editor read it.
QString ChangedElsewhereText();

// A date typed 'YYYY.MM.DD' (or as the add button writes it, 'yyyymmdd') as
// it is stored, 'YYYYMMDD'; a time as 'HH24:MI:SS'. Empty for an empty text.
// The text must have passed IsValidDateText / IsValidTimeText.
QString StoredDate(const QString& text);
QString StoredTime(const QString& text);

// ---- diagnoses ---------------------------------------------------------

inline constexpr char kMainDiagnosis[] = "3";
inline constexpr char kNewDiagnosisCategory[] = "4";

// The stay's rows of VW_BQ_BRZDXX, in the order they were entered.
QList<RecordRow> LoadDiagnoses(Database& db, qint64 stayId);

// The checks before a save, in order: the first row's date and time, then
// row by row the date and time (a row without a date is checked with the
// values of the row before it), the treatment result, the suspected flag and
// the ICD code, each stopping at the first refusal; then, also after such a
// stop, the main diagnosis over the rows checked: none while the main
// diagnosis is required (`mainRequired`, ZY_BRJBZDJMBXZCYZDLR "N"), more than
// one ever. Every row checked gets the stay, the patient and, when it has
// none, the operator. Empty when the rows may be saved.
QList<RecordRefusal> ValidateDiagnoses(QList<RecordRow>& rows, const WardStay& stay, int operatorId,
                                       bool mainRequired);

// Writes the changes: new rows with numbers of SQ_BQ_BRZDXX_ID0000, changed
// rows, deleted rows. The stay is locked first; a changed or deleted row that
// another desk changed or deleted since it was read, or a stay left with two
// main diagnoses, throws RecordsRefused.
void SaveDiagnoses(Database& db, qint64 stayId, const QList<RecordRow>& rows, const QList<RecordRow>& deleted);

// ---- operations --------------------------------------------------------

// The stay's rows of BQ_SSMZXX.
QList<RecordRow> LoadOperations(Database& db, qint64 stayId);

// The checks before a save: the first row's date, then row by row (a row
// without a date takes the date of the nearest row above that has one) the
// operation code, the anaesthesia and the date. Every row checked gets the
// stay, the patient and, when it has none, the operator. Empty when the rows
// may be saved; no rows at all may be saved.
QList<RecordRefusal> ValidateOperations(QList<RecordRow>& rows, const WardStay& stay, int operatorId);

// Writes the changes as SaveDiagnoses does (SQ_BQ_SSMZXX_ID0000, which also
// keys the row's SSID00).
void SaveOperations(Database& db, const QList<RecordRow>& rows, const QList<RecordRow>& deleted);

}  // namespace his::patients
