#pragma once
// 万元以上医疗设备收入情况汇总报表: the income of the equipment worth ten
// thousand yuan by executing department and item, a column per equipment
// item (SP_ZY_YLSBTJ), and TFrmZYSF_YLSBXMWH, the dialog that keeps which
// chargeable or diagnosis-and-treatment items are equipment items (the
// general dictionary's "万元设备诊疗项目对应").
#include <QColor>
#include <QDialog>
#include <optional>

#include "core/db/database.h"
#include "core/widgets/grid_model.h"
#include "report_framework/report_window.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace his::income {

report_framework::ReportSpec EquipmentIncomeSpec();
report_framework::TfrmReportWindow* NewEquipmentIncomeReport(Database& db);
// The colour of a result row: green for a department's subtotal (SFXM198
// 1), teal for the total (2), none for the others.
std::optional<QColor> EquipmentRowColour(const GridModel& m, int row);

// The mapping, written whole or not at all (each call its own transaction).
// `treatment`: the diagnosis-and-treatment items (LBBZ00 "1"), else the
// chargeable items ("0").
namespace equipment_items {
// The items of the kind not mapped yet, in id order (ZLXMID, ZLXMJC, PYSM00,
// WBSM00, XXMS00, SFJE00); `searchColumn` 0 pinyin, 1 wubi, 2 name: the
// text a part of it (a typed % a wildcard too). Throws DbError.
GridRowSet Unmapped(Database& db, bool treatment, int searchColumn, const QString& text);
// The mapped items of the kind (NBBH00, BH0000, MC0000, PYSM00, WBSM00,
// BZ0000, DJ0000), in BH0000 order. Throws DbError.
GridRowSet Mapped(Database& db, bool treatment);
// Maps the rows of an Unmapped result (each at most once); committed.
void Map(Database& db, bool treatment, const GridRowSet& items, const std::vector<int>& rows);
// Removes one item's mapping, or every mapping of the kind; committed.
void Unmap(Database& db, bool treatment, const QString& id);
void UnmapAll(Database& db, bool treatment);
}  // namespace equipment_items

class TFrmZYSF_YLSBXMWH : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmZYSF_YLSBXMWH(Database& db, QWidget* parent = nullptr);

  QComboBox *CBXMLX = nullptr, *BCCZLX = nullptr;
  QLineEdit* CXMC = nullptr;
  QPushButton *Button1 = nullptr, *Button2 = nullptr;
  QPushButton *BTXZDG = nullptr, *BTXZSY = nullptr, *BTFXZDG = nullptr, *BTFXZSY = nullptr;
  TDBGridEh *DBGridEh1 = nullptr, *DBGridEh2 = nullptr;
  GridModel *Unmapped = nullptr, *Mapped = nullptr;

  // Both lists again from the choices.
  void Refresh();
  void MapCurrent();
  void MapAll();
  void UnmapCurrent();
  void UnmapAll();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool treatment() const;
  Database& db_;
};

// Opens the mapping dialog for an operator who holds its module; false
// (said) otherwise.
bool OpenEquipmentItems(Database& db, QWidget* parent);

}  // namespace his::income
