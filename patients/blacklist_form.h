#pragma once
// The blacklist tick of the admission-with-card form (TfrmMZSF_BuyCardInfo)
// and the inpatient-information form (TfrmMZSF_ShowPsnInfo) saved through
// one call: the write of the blacklist service, and a warning when it fails
// (the patient's other data stays saved or pending as it was).
#include <QString>

#include "core/db/database.h"

namespace his::patients {

// The warning's text before the database's.
inline const QString kBlacklistWriteFailed = QStringLiteral("黑名单病人信息保存失败:");

// True when written; false after the warning.
bool SetBlacklistEntry(Database& db, const QString& patientId, const QString& name, const QString& sex,
                       const QString& flag);

}  // namespace his::patients
