#pragma once
// TFrmMZSF_FSFPZHCX "住院非税发票综合功能": the cashiers' accounts at the
// non-tax bill platform, the registration numbers of the invoice ranges and
// their synchronisation, the invoice items' platform codes and the
// platform's call log.
#include <QList>
#include <QVariantMap>

#include "core/widgets/base_forms.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace his {
class TInputEditBDE;
}

namespace his::cashier {

class TFrmMZSF_FSFPZHCX : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TFrmMZSF_FSFPZHCX(QWidget* parent = nullptr);

  QTabWidget* PageControl1;
  // "非税开票账户维护"
  QCheckBox* ckAllAccounts;  // 全部收费员
  QTableWidget* gridAccounts;
  QLineEdit *edFPUSER, *edFPPWD0, *edZWXM00;
  QPushButton* BtnSaveAccount;
  // "非税发票票据同步"
  QCheckBox* ckAllRanges;  // 全部收费员
  QTableWidget* gridRanges;
  QLineEdit *edFSPJLX, *edFSPJMC, *edFSZCH0;
  QPushButton *BtnSaveRange, *BtnSync;
  // "发票项目对应维护"
  QTableWidget *gridItems, *gridCodes;
  QLineEdit *edItemCode, *edItemName, *edKPXMMC;
  QPushButton* BtnSaveItem;
  // "非税发票接口日志"
  QDateEdit *dtpKSRQ, *dtpJSRQ;
  QLineEdit* edBRXM00;
  TInputEditBDE* edCZYXM0;
  QComboBox* cbJKLX;
  QTableWidget *gridLog, *gridLogDetails;
  QPushButton *BtnQuery, *BtnBlankVoid;

  void ReloadPage();
  void SaveAccountClick();
  void SaveRangeClick();
  void SyncClick();
  void SaveItemClick();

 private:
  // "全部收费员" ticked and held by right; otherwise unticked with a message.
  bool allCashiers(QCheckBox* box);
  void loadAccounts(int employee);
  void loadRanges(qint64 range);
  void loadItems(qint64 item);
  void loadLog();
  QList<QVariantMap> accounts_, ranges_, items_, log_;
};

}  // namespace his::cashier
