/*
 * Gives the payment forms a common base for building search fields, resetting them and turning
 * them into a PaymentSearch. A derived form creates its fields with the helpers here, calls
 * prepareSearch when it is shown, and calls fillSearch before it runs its query. The form's result
 * goes into rows_ and grid_, which must stay in the same order because selectedRow uses the grid's
 * row number as an index into rows_.
 */
#include "deposits/payment_search_form.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "deposits/deposit_desk_service.h"
#include "deposits/payment_grid.h"
#include "insurance/devices/card_reading_service.h"

namespace his::deposits {

PaymentSearchForm::PaymentSearchForm(const QString& className, const QString& caption, QWidget* parent)
    : TfrmOperateModel(parent) {
  setObjectName(className);
  setWindowTitle(caption);
  // The form deletes itself when closed, so it has to be created with new, and a pointer to it
  // must not be used after closing.
  setAttribute(Qt::WA_DeleteOnClose);
}

Database& PaymentSearchForm::database() const { return db_ ? *db_ : HisDb(); }

std::optional<QVariantMap> PaymentSearchForm::selectedRow() const {
  // Before the form has set grid_, or with no current row, the index is -1 and the result is
  // nullopt.
  const int r = grid_ ? grid_->currentRow() : -1;
  if (r < 0 || r >= rows_.size()) return std::nullopt;
  return rows_[r];
}

// col is advanced for the caller, by two with a label and by one without. Starting at 0, a
// labelled field lands in column 1 and the next one begins at 2.
void PaymentSearchForm::place(QGridLayout* grid, int row, int& col, const char* label, QWidget* field) {
  if (label) grid->addWidget(new QLabel(QString::fromUtf8(label), this), row, col++);
  grid->addWidget(field, row, col++);
}

QLineEdit* PaymentSearchForm::newCashierLookup() {
  auto* e = new TInputEditBDE(this);
  // database() is resolved when the callback runs, not here, so setDatabase may be called after
  // the field is made.
  e->setDatabaseSource([this]() -> Database& { return database(); });
  e->QueryOption = TQueryOption::Over("VW_SF_SFY000",
                                      {"ZWXM00", "姓名", "70", "是", "XKH000", "胸卡号", "60", "是", "PYSM00", "拼音编码",
                                       "60", "是", "WBSM00", "五笔编码", "60", "是", "BMMC00", "所在部门", "90", "是"},
                                      "XKH000", "ZWXM00", "PYSM00", "WBSM00");
  TakeSessionLookupDefaults(e);
  return e;
}

QDateEdit* PaymentSearchForm::newDateEdit() {
  auto* d = new QDateEdit(QDate::currentDate(), this);
  d->setDisplayFormat("yyyy-MM-dd");
  d->setCalendarPopup(true);
  return d;
}

// A reader that throws is reported as an empty string, so callers need only one check for "no
// card".
QString PaymentSearchForm::readCard() {
  try {
    return insurance::ReadPatientCard("1").trimmed();
  } catch (const std::exception&) {
    return {};
  }
}

QString PaymentSearchForm::prepareSearch(QLineEdit* card, QPushButton* readButton, QLineEdit* stayOrRecord,
                                         QComboBox* wards, const QString& firstWard, QDateEdit* from, QDateEdit* to) {
  SetupCardNoEdit(readButton, card);
  from->setDate(QDate::currentDate());
  to->setDate(QDate::currentDate());
  // stayOrRecord may be null for a form without that field. The fields are only switched off here,
  // not on again; any value other than "1" or "2" leaves them as they are.
  const QString ident = StoreParam("XT_ZYXTSFSYZLK", "0");
  if (ident == "1" && stayOrRecord) {
    stayOrRecord->setEnabled(false);
  } else if (ident == "2") {
    card->setEnabled(false);
    readButton->setVisible(false);
  }
  FillWardCombo(wards, firstWard, ListWards(database()));
  return ident;
}

// A blank bed leaves s.bed as the caller passed it. The ward's bed prefix is looked up only when
// both a bed and a ward are given; with ward -1, or a ward that has no prefix, the bed is padded
// with an empty one.
void PaymentSearchForm::fillSearch(PaymentSearch& s, QDateEdit* from, QDateEdit* to, QComboBox* wards, QLineEdit* bed,
                                   QLineEdit* cashier) const {
  s.from = from->date().toString("yyyyMMdd");
  s.to = to->date().toString("yyyyMMdd");
  s.ward = ChosenWard(wards);
  if (!bed->text().trimmed().isEmpty()) {
    const QString prefix = s.ward == -1 ? QString() : WardBedPrefix(database(), s.ward).value_or(QString());
    s.bed = PaddedBed(prefix, bed->text()).trimmed();
  }
  // A cashier chosen from the look-up shows the name (its first field).
  s.cashier = cashier->text();
  s.deskWard = Session().OperWardNo;
}

}  // namespace his::deposits
