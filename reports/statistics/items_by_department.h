#pragma once
// The cross tables of the charges of a period by chargeable item and
// ordering or executing department: 住院科室项目报表 over every item and
// 医院材料项目查询 over the material items.
#include <QBoxLayout>
#include <QString>

#include "reports/statistics/statistics_window.h"

namespace his::statistics {

// The department cross tables over SP_ZY_ZYKSXM_RBB000 (quantities, "数量(&S)"
// ckSLTJ) and SP_ZY_ZYKSSR_SRRBB0 (income, "收入(&R)" ckSRTJ), by the
// ordering ("按处方科室(&K)" rbKDKS) or executing ("按执行科室(&Z)" rbZXKS)
// department named in edZXKSMC: what both windows declare alike (the
// procedure by the kind, the inputs, the department columns named from the
// run's map and hidden without a name, the prints' period words and unit).
bool CountsQuantities(const QWidget& w);
bool CountsByOrdering(const QWidget& w);
void DeclareDepartmentCross(StatisticsSpec& s);
// The name of the department the run's column map puts at an SFXMnn or
// SFXMnnn column; empty when none.
QString DepartmentColumnCaption(Database& db, qint64 batch, const QString& field);
// The kind and side radios of both windows.
void AddDepartmentCrossRadios(QWidget* parent, QBoxLayout* row);

// 住院科室项目报表 (TfrmZYSF_ZYKSXM_BB): every item, the total row first,
// narrowed by branch and invoice item.
class TfrmZYSF_ZYKSXM_BB : public TfrmStatisticsWindow {
  Q_OBJECT
 public:
  explicit TfrmZYSF_ZYKSXM_BB(Database& db, QWidget* parent = nullptr);
  ~TfrmZYSF_ZYKSXM_BB() override;

  // The name of the department of an SFXMnn or SFXMnnn column of the last
  // run; empty when the column has none.
  QString DepartmentColumnCaption(const QString& field) const;
  // The select over a batch (":lvID0000"): the total row first, then the
  // items by code, last first.
  static QString Select();
};

// 医院材料项目查询 (Tfrm_clcxtj): the same cross table of the material items,
// the common ones (XT_CYCLXM) or all (vw_zy_clxm00_all), each captioned
// department column summed in the footer.
class Tfrm_clcxtj : public TfrmStatisticsWindow {
  Q_OBJECT
 public:
  explicit Tfrm_clcxtj(Database& db, QWidget* parent = nullptr);
  ~Tfrm_clcxtj() override;

  bool commonOnly() const;
  QString GetDeptCaption(const QString& field) const;
};

}  // namespace his::statistics
