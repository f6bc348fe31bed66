#pragma once
// TfrmZYSF_SelectDJH000 "选择新的单据号", service half: finds an uncharged
// prescription or medical-tech document by the number typed and the stay of
// its inpatient number, for charge entry to open with it.
#include <QString>
#include <QVariantMap>

#include "core/db/database.h"

namespace his::charges {

enum class DocumentKind { Prescription, MedicalDocument };

struct FoundDocument {
  QString message;  // why nothing was found; empty when found
  QString number;   // CFLSH0 or YJDJH0
  QString kind;     // "0" prescription, "1" medical-tech document
  QVariantMap stay; // the VW_ZY_BRZY00 row of the document's inpatient number
  bool found() const { return message.isEmpty(); }
};

// The number is taken as typed: one with blanks around it names no document.
FoundDocument FindByDocument(Database& db, DocumentKind kind, const QString& typed);

}  // namespace his::charges
