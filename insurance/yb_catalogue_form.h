#pragma once
// TfrmMZSF_YBSFXM "医保收费项目查询" (医保收费对应目录查询): what the insurer
// covers of the drugs or the medical items, for a fee category and an
// insurance category, with the amount and the self-pay ratio.
#include <QWidget>

class QComboBox;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace his {
class GridModel;
class TDBGridEh;
class TDbGridEhFilter;
}  // namespace his

namespace his::insurance {

class TfrmMZSF_YBSFXM : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmMZSF_YBSFXM(QWidget* parent = nullptr);

  void cmbFBChange();     // fills the insurance categories of the fee category
  void btnQueryClick();   // "查询(&Q)"

  QComboBox *cmbFB, *cmbYBLB;
  QRadioButton *rbYP, *rbXM;
  QPushButton *btnQuery, *btnExit;
  QToolButton *btnFirst, *btnPrior, *btnNext, *btnLast;
  TDBGridEh* DBGridEh1;
  GridModel* model;
  TDbGridEhFilter* GridFilter;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void MoveTo(int row);
  bool shown_ = false;
};

}  // namespace his::insurance
