#pragma once
// The insurers' catalogue of chargeable items as a cashier looks it up: for
// a fee category and an insurance category, the drugs or the medical items
// the insurer lists (vw_bm_ybsfdy) with their amount and self-pay ratio, so
// that the cashier can tell a patient what the insurer covers. Self-pay
// (fee category 1) has no catalogue. A blank category means every one.
// No widgets: the window shows the rows.
#include <QString>
#include <QStringList>
#include <vector>

#include "core/db/database.h"
#include "core/widgets/grid_model.h"

namespace his::insurance {

struct CatalogueFeeCategory {
  int no = 0;
  QString name;
};
// The fee categories in use but self-pay 1 (vw_BM_BRFBB0), in their order.
std::vector<CatalogueFeeCategory> CatalogueFeeCategories(Database& db);
// The trimmed names of the insurance categories of a fee category (by its
// name), the last category first; none for self-pay.
QStringList CatalogueInsuranceCategories(Database& db, const QString& feeCategoryName);

enum class CatalogueKind { Drugs, Items };
// The select of the catalogue's rows: the drug's or item's name (XMMC00),
// SFYP00, SFXMID, FBBH00, FBMC00, YBZXLB, YBMC00, XMJE00, ZFBL00, SCZFJE, and
// the name's pinyin and wubi initials (PYSM00, WBSM00); a blank category is
// no condition.
struct CatalogueSql {
  QString sql;
  Binds binds;
};
CatalogueSql CatalogueSelect(CatalogueKind kind, const QString& feeCategoryName, const QString& insuranceName);
// The rows, as the window's grid holds them.
GridRowSet QueryCatalogue(Database& db, CatalogueKind kind, const QString& feeCategoryName,
                          const QString& insuranceName);

}  // namespace his::insurance
