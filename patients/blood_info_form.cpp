/*
 * Lets a desk browse, add, change and delete the blood donations recorded for one inpatient stay.
 * SetInpatientNo loads the rows into rows_, and the grid model mirrors them row for row, so a grid
 * position leads straight to the stored record. SetEditMode switches between browsing and entry by
 * enabling either the list buttons or the entry group. Saving checks the boxes first, then writes
 * through the service and reloads the list. The flag filling_ keeps the relation box's change
 * handler quiet while code, not the user, fills the boxes.
 */
#include "patients/blood_info_form.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "core/base/text_helpers.h"
#include "core/db/database.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "patients/blood_info_service.h"

namespace his::patients {

namespace {
// Grid captions and fields, in grid order; the inpatient number is hidden.
const std::pair<const char*, const char*> kColumns[] = {
    {"住院号", "ZYH000"}, {"姓名", "XM0000"},   {"身份证号", "BRZJBH"},   {"联系电话", "BRLXDH"},
    {"关系", "BRJSGX"},   {"献血量", "XXSL00"}, {"献血日期", "XXRQ00"},
};

QPushButton* toolButton(QWidget* parent, QHBoxLayout* bar, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  bar->addWidget(b);
  return b;
}

// A quantity as the grid and the edit show it: no trailing zeros.
QString quantityText(const QVariant& v) {
  // NULL shows as blank while a stored zero shows as "0"; 200.0 becomes "200" and 0.50 becomes
  // "0.5".
  if (v.isNull()) return {};
  return QString::number(v.toDouble(), 'g', 12);
}
}  // namespace

TFrmZYSF_XYBRXX::TFrmZYSF_XYBRXX(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmZYSF_XYBRXX"));
  setWindowTitle(QStringLiteral("病人血液信息登记"));
  auto* root = new QVBoxLayout(this);

  auto* tlb1 = new QWidget(this);
  tlb1->setObjectName(QStringLiteral("tlb1"));
  auto* bar = new QHBoxLayout(tlb1);
  TBtnAdd = toolButton(tlb1, bar, "TBtnAdd", "增加(&A)");
  TBtnEdit = toolButton(tlb1, bar, "TBtnEdit", "修改(&E)");
  TBtnSave = toolButton(tlb1, bar, "TBtnSave", "保存(&S)");
  TBtnCancel = toolButton(tlb1, bar, "TBtnCancel", "取消(&C)");
  // This button deletes, as its caption says, although its name and handler speak of refreshing.
  TBtnRefresh = toolButton(tlb1, bar, "TBtnRefresh", "删除(&R)");
  TBtnExit = toolButton(tlb1, bar, "TBtnExit", "退出(&X)");
  bar->addStretch();
  root->addWidget(tlb1);

  GBXXXG = new QGroupBox(QStringLiteral("信息添加"), this);
  GBXXXG->setObjectName(QStringLiteral("GBXXXG"));
  auto* form = new QFormLayout(GBXXXG);
  // The boxes are children of GBXXXG, so SetEditMode can lock or open them all by enabling the
  // group alone.
  auto edit = [this, form](const char* name, const char* label) {
    auto* e = new QLineEdit(GBXXXG);
    e->setObjectName(QString::fromLatin1(name));
    form->addRow(QString::fromUtf8(label), e);
    return e;
  };
  ED_BRXM00 = edit("ED_BRXM00", "姓   名");
  Ed_BRZJBH = edit("Ed_BRZJBH", "身份证号");
  Ed_BRLXDH = edit("Ed_BRLXDH", "联系电话");
  Cb_BRJSGX = new QComboBox(GBXXXG);
  Cb_BRJSGX->setObjectName(QStringLiteral("Cb_BRJSGX"));
  Cb_BRJSGX->addItems({kRelationSelf, QStringLiteral("父母"), QStringLiteral("子女"), QStringLiteral("夫妻"),
                       QStringLiteral("亲戚"), QStringLiteral("朋友")});
  // Filling an empty combo box selects its first entry; this undoes it, so that the relation must
  // be chosen on purpose, as CheckDonationEntry refuses an empty one.
  Cb_BRJSGX->setCurrentIndex(-1);
  form->addRow(QStringLiteral("患者关系"), Cb_BRJSGX);
  Ed_XXSL00 = edit("Ed_XXSL00", "献血量");
  CB_XXDW00 = new QComboBox(GBXXXG);
  CB_XXDW00->setObjectName(QStringLiteral("CB_XXDW00"));
  CB_XXDW00->addItems({QStringLiteral("ml"), QStringLiteral("cc"), QStringLiteral("u")});
  form->addRow(QStringLiteral("单位"), CB_XXDW00);
  Dp_XXRQ00 = new QDateEdit(QDate::currentDate(), GBXXXG);
  Dp_XXRQ00->setObjectName(QStringLiteral("Dp_XXRQ00"));
  Dp_XXRQ00->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  form->addRow(QStringLiteral("献血日期"), Dp_XXRQ00);
  Ed_ZYH000 = edit("Ed_ZYH000", "住院号");
  // The hidden box still matters: its text is the number with which the list is reloaded after a
  // save or a delete. A form layout's label is a widget of its own and has to be hidden
  // separately.
  Ed_ZYH000->hide();
  form->labelForField(Ed_ZYH000)->hide();
  root->addWidget(GBXXXG);

  auto* browse = new QGroupBox(QStringLiteral("信息浏览"), this);
  auto* browseLayout = new QVBoxLayout(browse);
  DBGridEh1 = new QTableView(browse);
  DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
  model_ = new QStandardItemModel(0, int(std::size(kColumns)), this);
  for (int c = 0; c < int(std::size(kColumns)); ++c)
    model_->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(kColumns[c].first));
  DBGridEh1->setModel(model_);
  DBGridEh1->setColumnHidden(0, true);
  DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGridEh1->verticalHeader()->hide();
  browseLayout->addWidget(DBGridEh1);
  root->addWidget(browse, 1);

  connect(TBtnAdd, &QPushButton::clicked, this, &TFrmZYSF_XYBRXX::TBtnAddClick);
  connect(TBtnEdit, &QPushButton::clicked, this, &TFrmZYSF_XYBRXX::TBtnEditClick);
  connect(TBtnSave, &QPushButton::clicked, this, &TFrmZYSF_XYBRXX::TBtnSaveClick);
  connect(TBtnCancel, &QPushButton::clicked, this, &TFrmZYSF_XYBRXX::TBtnCancelClick);
  connect(TBtnRefresh, &QPushButton::clicked, this, &TFrmZYSF_XYBRXX::TBtnRefreshClick);
  connect(TBtnExit, &QPushButton::clicked, this, &QDialog::reject);
  connect(DBGridEh1, &QTableView::doubleClicked, this, &TFrmZYSF_XYBRXX::TBtnEditClick);
  // The change signal also fires when code sets the index, hence the test of filling_.
  connect(Cb_BRJSGX, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) Cb_BRJSGXChange();
  });
  // Has to come after the buttons and the entry group are created, since it touches them through
  // their pointers.
  SetEditMode(0);
}

// Resolved at each use, so setDatabase takes effect at once; it must be called before
// SetInpatientNo, which already reads from the database.
Database& TFrmZYSF_XYBRXX::database() const { return db_ ? *db_ : HisDb(); }

void TFrmZYSF_XYBRXX::SetInpatientNo(const QString& inpatientNo) {
  inpatientNo_ = inpatientNo;
  Ed_ZYH000->setText(inpatientNo);
  LoadDonations(inpatientNo);
}

// Adding and changing look the same on screen; only the save tells mode 1 from mode 2, by the row
// id it passes.
void TFrmZYSF_XYBRXX::SetEditMode(int mode) {
  mode_ = mode;
  const bool browsing = mode == 0;
  TBtnAdd->setEnabled(browsing);
  TBtnEdit->setEnabled(browsing);
  TBtnRefresh->setEnabled(browsing);
  TBtnExit->setEnabled(browsing);
  TBtnSave->setEnabled(!browsing);
  TBtnCancel->setEnabled(!browsing);
  GBXXXG->setEnabled(!browsing);
}

void TFrmZYSF_XYBRXX::LoadDonations(const QString& inpatientNo) {
  // The qualifier is needed: inside the class the plain name finds this member function, which
  // hides the service function of the same name.
  rows_ = patients::LoadDonations(database(), inpatientNo);
  model_->removeRows(0, model_->rowCount());
  // Model row r must stay rows_ row r, because currentRow feeds grid positions into rows_. Sorting
  // or filtering the model alone would make edit and delete hit another record.
  model_->setRowCount(rows_.size());
  for (int r = 0; r < rows_.size(); ++r)
    for (int c = 0; c < int(std::size(kColumns)); ++c) {
      const QString field = QString::fromLatin1(kColumns[c].second);
      const QVariant v = rows_.value(r, field);
      model_->setItem(r, c, new QStandardItem(field == "XXSL00" ? quantityText(v) : v.toString().trimmed()));
    }
  // Column 1 is chosen because column 0 is hidden.
  if (rows_.size() > 0) DBGridEh1->setCurrentIndex(model_->index(0, 1));
}

// Falls back to the first row when the grid has no current cell, and gives -1 only for an empty
// list, so callers test rows_.size() beforehand.
int TFrmZYSF_XYBRXX::currentRow() const {
  const QModelIndex i = DBGridEh1->currentIndex();
  return i.isValid() ? i.row() : (rows_.size() > 0 ? 0 : -1);
}

void TFrmZYSF_XYBRXX::TBtnAddClick() { SetEditMode(1); }

void TFrmZYSF_XYBRXX::TBtnEditClick() {
  // A double click on the grid also lands here, and the grid stays enabled during entry; without
  // the mode test it would overwrite what is being typed.
  if (mode_ != 0 || rows_.size() == 0) return;
  const QVariantMap row = rows_.row(currentRow());
  SetEditMode(2);
  editedId_ = row.value("ID0000").toLongLong();
  // The name, number and phone are filled before the relation. Were the handler to run, a stored
  // "父母" would blank those three boxes again, and "本人" would replace them with the patient's
  // present data.
  filling_ = true;
  ED_BRXM00->setText(row.value("XM0000").toString().trimmed());
  Ed_BRZJBH->setText(row.value("BRZJBH").toString().trimmed());
  Ed_BRLXDH->setText(row.value("BRLXDH").toString().trimmed());
  // A stored relation that is not in the list gives index -1 and leaves the box empty, so it must
  // be chosen anew before saving.
  Cb_BRJSGX->setCurrentIndex(Cb_BRJSGX->findText(row.value("BRJSGX").toString().trimmed()));
  Ed_XXSL00->setText(quantityText(row.value("XXSL00")));
  CB_XXDW00->setCurrentIndex(CB_XXDW00->findText(row.value("XXDW00").toString().trimmed()));
  const QDateTime date = ParseDateYMD(row.value("XXRQ00").toString().trimmed());
  if (date.isValid()) Dp_XXRQ00->setDate(date.date());
  filling_ = false;
}

// Leaves the date and the hidden inpatient number alone: cancelling then sets today, while a save
// keeps the typed date for the next entry.
void TFrmZYSF_XYBRXX::clearEntry() {
  filling_ = true;
  Cb_BRJSGX->setCurrentIndex(-1);
  ED_BRXM00->clear();
  Ed_BRZJBH->clear();
  Ed_BRLXDH->clear();
  Ed_XXSL00->clear();
  CB_XXDW00->setCurrentIndex(-1);
  filling_ = false;
}

void TFrmZYSF_XYBRXX::TBtnCancelClick() {
  SetEditMode(0);
  clearEntry();
  Dp_XXRQ00->setDate(QDate::currentDate());
}

// Choosing "本人" copies the patient's name, id number and phone; choosing another relation empties
// the three boxes, including anything typed there. Before an inpatient number is set there is no
// patient to copy from, so nothing happens.
void TFrmZYSF_XYBRXX::Cb_BRJSGXChange() {
  if (inpatientNo_.trimmed().isEmpty()) return;
  const bool self = Cb_BRJSGX->currentText() == kRelationSelf;
  ED_BRXM00->setText(self ? patientName_ : QString());
  Ed_BRZJBH->setText(self ? idNumber_ : QString());
  Ed_BRLXDH->setText(self ? phone_ : QString());
}

void TFrmZYSF_XYBRXX::TBtnSaveClick() {
  if (mode_ != 1 && mode_ != 2) return;
  const DonationEntry entry{Cb_BRJSGX->currentText(), ED_BRXM00->text(),  Ed_BRZJBH->text(),
                            Ed_BRLXDH->text(),        Ed_XXSL00->text(),  CB_XXDW00->currentText(),
                            Dp_XXRQ00->date().toString(QStringLiteral("yyyyMMdd"))};
  // SaveDonation relies on this check, as it converts the quantity without testing it again.
  if (const QString refusal = CheckDonationEntry(entry); !refusal.isEmpty()) {
    ShowMessageBox(refusal, BoxPlain);
    return;
  }
  try {
    // Row id 0 asks for a new record, so an editedId_ left from an earlier change cannot leak into
    // an addition.
    const SaveResult r = SaveDonation(database(), DonationStay{patientId_, stayId_, inpatientNo_},
                                      mode_ == 2 ? editedId_ : 0, entry);
    // A refusal comes back as text, a database failure as an exception; both paths leave before
    // SetEditMode(0), which is what keeps the entry open.
    if (!r.ok()) {
      ShowMessageDialog(QStringLiteral("操作失败"), r.userMessage, r.systemMessage);
      return;
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), e.text(), e.text());
    return;
  }
  SetEditMode(0);
  LoadDonations(Ed_ZYH000->text());
  const QDate keep = Dp_XXRQ00->date();
  clearEntry();
  Dp_XXRQ00->setDate(keep);
}

void TFrmZYSF_XYBRXX::TBtnRefreshClick() {
  if (rows_.size() == 0) return;
  // The record's id is taken before the question is asked, and the delete goes by that id, not by
  // the grid position.
  const qint64 id = rows_.value(currentRow(), "ID0000").toLongLong();
  if (AskYesNo(QStringLiteral("您真的要删除当前记录吗？"), QStringLiteral("询问"))) {
    try {
      DeleteDonation(database(), id);
    } catch (const DbError& e) {
      ShowDbError(QStringLiteral("错误"), e.text(), e.text());
    }
  }
  // Runs after a "no" or a failed delete too, so the grid shows what the table now holds.
  LoadDonations(Ed_ZYH000->text());
}

}  // namespace his::patients
