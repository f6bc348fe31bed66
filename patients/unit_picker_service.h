#pragma once
// TfrmMZSF_ShowTYDWMC "特约单位名称列表": service half. The contracted units
// in use (BM_TYDWB0, SFYX00 'Y') by a prefix of their code, pinyin or wubi
// initials.
#include <QString>

#include "core/db/database.h"
#include "core/pickers/pick_list_service.h"

namespace his::patients {

enum class UnitSearchField { Code, Pinyin, Wubi };

// Every column of the units found; a typed "%" or "_" keeps its LIKE meaning.
PickRows SearchContractedUnits(Database& db, const QString& input, UnitSearchField field);

}  // namespace his::patients
