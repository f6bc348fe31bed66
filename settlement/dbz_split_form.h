#pragma once
// TFrmZYSF_DBZSJCF "单病种数据拆分": the two documents a single-disease split
// made of a stay's unsettled charges, the disease's part and the rest, shown
// side by side; the cashier settles them apart ("2"), together ("1") or not
// at all ("0"). The close box leaves the result empty, which callers take as
// "0". The caller sets the amounts and documents, calls LoadDBZSplit, shows
// the dialog modally and reads Result().

#include <QDialog>

#include "core/db/money.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace his {
class Database;
}

namespace his::settlement {

class TFrmZYSF_DBZSJCF : public QDialog {
  Q_OBJECT
 public:
  // The database is the session's unless one is given.
  explicit TFrmZYSF_DBZSJCF(QWidget* parent = nullptr, Database* db = nullptr);

  void SetBRZFY0(Money total) { total_ = total; }
  void SetDBZBM0(const QString& code) { code_ = code; }
  void SetDBZDJH(const QString& doc) { diseaseDoc_ = doc; }
  void SetDBZJE0(Money amount) { diseaseAmount_ = amount; }
  void SetFBZDJH(const QString& doc) { otherDoc_ = doc; }
  void SetFBZJE0(Money amount) { otherAmount_ = amount; }
  void LoadDBZSplit(qint64 stayId);

  // "2", "1", "0", or empty after the close box.
  QString Result() const { return result_; }

  QLineEdit* Ed_DBZBM0;  // 单病种编码:
  QLineEdit* Ed_DBZMC0;  // 单病种名称:
  QLineEdit* Ed_DBZDE0;  // 医保定额:
  QLineEdit* Ed_BRZFY0;  // 总费用:
  QLineEdit* Ed_DBZFY0;  // 单病种费用:
  QLineEdit* Ed_FBZFY0;  // 非单病种费用:
  QTableWidget* Grid_DBZ;   // 单病种费用列表
  QTableWidget* Grid_FDBZ;  // 非单病种费用列表
  QPushButton* Button_FKJS;  // 分开结算
  QPushButton* Button_HBJS;  // 合并结算
  QPushButton* Button_TC;    // 取消结算

  void Button_FKJSClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void finishWith(const QString& result);

  Database* db_;
  Money total_, diseaseAmount_, otherAmount_;
  QString code_, diseaseDoc_, otherDoc_;
  QString result_;
};

}  // namespace his::settlement
