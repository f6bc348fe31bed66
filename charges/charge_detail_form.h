#pragma once
// TfrmZYSF_ZYBRFY_TJMX00 "病人汇总费用详细信息" and TfrmZYSF_ZYBRFY_YSDJXX
// "原始单据信息": the read-only windows other desks open to show the charge
// lines behind a figure (a settlement day by day, a charge document, an
// invoice or accounting item of a stay, a filter on a stay's lines) and the
// vouchers a charge document was made from.
//
// A caller creates the window (by class name through the form registry),
// fills the header edits, sets the extra condition and the stay, calls one
// of the ShowBy operations and shows the window. The operations are
// invokable by name; one that finds nothing to show where the window cannot
// stay empty says so, closes the window and gives false, and the caller
// shows nothing.
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

#include "charges/charge_detail_service.h"
#include "core/widgets/base_forms.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace his {
class TDBGridEh;
}

namespace his::charges {

class TfrmZYSF_ZYBRFY_TJMX00 : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_ZYBRFY_TJMX00(QWidget* parent = nullptr);

  // The stay of the item and filter views.
  Q_INVOKABLE void SetStayId(qint64 stay) { stay_ = stay; }
  qint64 StayId() const { return stay_; }
  // The callers' narrowing: a condition on the lines' columns with its
  // values as named binds (":name" -> value), and the ordering by the line
  // grid's columns ("CZRQ00", "CZSJ00 desc").
  Q_INVOKABLE void SetExtraCondition(const QString& condition, const QVariantMap& binds = {},
                                     const QStringList& orderBy = {});
  const ChargeDetailCondition& ExtraCondition() const { return extra_; }

  Q_INVOKABLE bool ShowByJZDH(qint64 settlement);
  Q_INVOKABLE bool ShowByDJH(qint64 document);
  Q_INVOKABLE bool ShowByFPXM(const QString& invoiceItem);
  Q_INVOKABLE bool ShowByHSXM(const QString& accountingItem);
  Q_INVOKABLE bool ShowByFilter(const QString& condition, const QVariantMap& binds = {},
                                const QStringList& orderBy = {});

  QLineEdit *edZYH000, *edXM0000, *edCWH000, *edHZFY00;
  QLabel* lblHZFY00;
  TDBGridEh* DBGrid1;    // per day: 操作日期, 合计金额
  TDBGridEh* DBGridEh1;  // the lines
  QPushButton* BtnExit;

 private:
  void ShowDay();
  // The lines, or the box and the window closed when `required` and none.
  bool Fill(GridRowSet lines, bool required);
  bool Refused(const DbError& e);
  // The box that nothing was found, and the window closed.
  bool NoLines();
  // An item view: the lines read, the item's name from the first of them.
  bool ShowItem(const std::function<GridRowSet()>& read);

  qint64 stay_ = 0, settlement_ = 0;
  ChargeDetailCondition extra_;
};

class TfrmZYSF_ZYBRFY_YSDJXX : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_ZYBRFY_YSDJXX(QWidget* parent = nullptr);

  Q_INVOKABLE bool ShowByDJH(qint64 document);

  QLineEdit *edZYH000, *edXM0000, *edCWH000, *edHZFY00;
  TDBGridEh* DBGridEh1;
  QPushButton* BtnExit;
};

// The caller's binds as the service takes them.
Binds BindsOf(const QVariantMap& binds);

}  // namespace his::charges
