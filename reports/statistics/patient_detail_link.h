#pragma once
// What the statistics windows open from a patient's row: the patient detail
// window (TfrmMZSF_BRXX00_ZHXX00) with the patient's name, sex and birth date
// from the patient file, the record number and the row's stay.
#include <QString>

class QWidget;

namespace his {
class Database;
}

namespace his::statistics {

void ShowPatientDetail(QWidget* beside, Database& db, qint64 patient, qint64 stay, const QString& recordNumber);

}  // namespace his::statistics
