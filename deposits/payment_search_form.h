#pragma once
// What the deposit refund, void and query forms share: a search over the
// payments view by dates, card, cashier, ward and bed, its rows in a grid, and
// the row the cashier picked. Each form adds its own fields and actions.
#include <QString>
#include <optional>

#include "core/db/database.h"
#include "core/widgets/base_forms.h"
#include "deposits/deposit_correction_service.h"
#include "deposits/payment_list_service.h"

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace his::deposits {

class PaymentSearchForm : public TfrmOperateModel {
  Q_OBJECT
 public:
  void setDatabase(Database* db) { db_ = db; }
  const Rows& rows() const { return rows_; }

 protected:
  PaymentSearchForm(const QString& className, const QString& caption, QWidget* parent);

  Database& database() const;
  std::optional<QVariantMap> selectedRow() const;
  // Puts the field (after its label, when it has one) at the next columns of
  // the row.
  void place(QGridLayout* grid, int row, int& col, const char* label, QWidget* field);
  // The cashier field: a look-up over the cashiers (VW_SF_SFY000) by badge,
  // name, pinyin or wubi, with the operator's look-up defaults.
  QLineEdit* newCashierLookup();
  // A date edit preset to today.
  QDateEdit* newDateEdit();
  // The card read through the reader; "" when none was read.
  static QString readCard();
  // When the form is shown: the card edit styled, the dates back to today,
  // the ward list filled with its first entry chosen, and the hospital's
  // way of identifying a patient (XT_ZYXTSFSYZLK "1": no inpatient number,
  // "2": no card); the mode.
  QString prepareSearch(QLineEdit* card, QPushButton* readButton, QLineEdit* stayOrRecord, QComboBox* wards,
                        const QString& firstWard, QDateEdit* from, QDateEdit* to);
  // The conditions every list takes from these fields.
  void fillSearch(PaymentSearch& s, QDateEdit* from, QDateEdit* to, QComboBox* wards, QLineEdit* bed,
                  QLineEdit* cashier) const;

  Database* db_ = nullptr;
  Rows rows_;
  QTableWidget* grid_ = nullptr;  // the form's list, whose current row is the picked one
};

}  // namespace his::deposits
