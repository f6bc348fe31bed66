/*
 * Runs the dialog in which a stay is looked up and its documents are confirmed. Enter in the
 * number or bed field searches for the stay, whose number then drives the document list; the
 * current document drives the item list below it. Selection and current row are separate: the
 * current row decides which items are seen, the selection decides what is confirmed. Typing
 * another number or bed, or choosing another ward, empties the lists, and a flag keeps the
 * dialog's own changes to the ward box from doing the same. After a confirmation or a switch
 * between open and confirmed documents the list is read again.
 */
#include "charges/medtech_confirmation_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "charges/charge_finder_service.h"
#include "charges/pick_grid.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/picker_keys.h"
#include "deposits/deposit_desk_service.h"

namespace his::charges {

namespace {

// Carries -1 as its item data, which FindByBed takes as "no ward prefix".
const QString kAllWards = QStringLiteral("<全部>");
// Zero-based position of 确认人 (QRRXM0) in the column list of DBGridEh1: YJDJH0 is 0, KDRQ00 is 7,
// LRXM00 is 9. Inserting or moving a column before it means changing this number too, or the wrong
// column is hidden.
constexpr int kConfirmerColumn = 10;

}  // namespace

TfrmZysf_YJDSFQR::TfrmZysf_YJDSFQR(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmZysf_YJDSFQR"));
  setWindowTitle(QStringLiteral("诊疗单记账确认"));
  resize(900, 600);
  edZYH000 = NamedLineEdit(this, "edZYH000");
  edCWH000 = NamedLineEdit(this, "edCWH000");
  EditXM = ReadOnlyLineEdit(this, "EditXM");
  EditXB = ReadOnlyLineEdit(this, "EditXB");
  EcombBQ = new QComboBox(this);
  EcombBQ->setObjectName(QStringLiteral("EcombBQ"));
  TBtnYqr = new QCheckBox(QStringLiteral("已确认"), this);
  TBtnYqr->setObjectName(QStringLiteral("TBtnYqr"));
  btnSelect = new QPushButton(QStringLiteral("确认(&O)"), this);
  btnSelect->setObjectName(QStringLiteral("btnSelect"));
  BitBtn4 = new QPushButton(QStringLiteral("退出(&X)"), this);
  BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
  // Neither button takes the focus or becomes the default one, so Enter stays with the input
  // fields and a click leaves the cursor where it was.
  for (QPushButton* b : {btnSelect, BitBtn4}) {
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
  }
  DBGridEh1 = new PickGrid({{"医技单号", "YJDJH0"}, {"诊疗项目名称", "ZLXMJC"}, {"数量", "SL0000"}, {"金额", "ZJE000"},
                            {"开单科室", "KDBMMC"}, {"开单医生", "KDYSXM"}, {"执行科室", "ZXBMMC"}, {"开单日期", "KDRQ00"},
                            {"时间", "KDSJ00"}, {"录入人", "LRXM00"}, {"确认人", "QRRXM0"}, {"确认日期", "JZQRRQ"},
                            {"时间", "JZQRSJ"}},
                           this);
  DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
  // Several documents can be selected and confirmed in one go.
  DBGridEh1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  DBGridEh1->setMoneyFields({QStringLiteral("ZJE000")});
  DBGridEh1->setColumnHidden(kConfirmerColumn, true);
  DBGridEh2 = new PickGrid({{"收费项目名称", "XMMC00"}, {"次数", "SL0000"}, {"单价", "JJJE00"}, {"金额", "HJJE00"},
                            {"其中自付", "ZFJE00"}, {"其中记账", "JZJE00"}},
                           this);
  DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
  DBGridEh2->setMoneyFields({QStringLiteral("JJJE00"), QStringLiteral("HJJE00"), QStringLiteral("ZFJE00"),
                             QStringLiteral("JZJE00")});

  lblDocuments = new QLabel(this);
  lblDocuments->setObjectName(QStringLiteral("lblDocuments"));
  lblItems = new QLabel(this);
  lblItems->setObjectName(QStringLiteral("lblItems"));
  connect(DBGridEh1, &PickGrid::currentChanged2, this, [this] {
    lblDocuments->setText(QStringLiteral("合计：%1").arg(DBGridEh1->Sum(QStringLiteral("ZJE000")).toString(2)));
  });
  connect(DBGridEh2, &PickGrid::currentChanged2, this, [this] {
    lblItems->setText(QStringLiteral("合计：%1").arg(DBGridEh2->Sum(QStringLiteral("HJJE00")).toString(2)));
  });
  auto* head = new QGridLayout;
  head->addWidget(BuddyLabel(this, QStringLiteral("住院号(&1)"), edZYH000), 0, 0);
  head->addWidget(edZYH000, 0, 1);
  head->addWidget(BuddyLabel(this, QStringLiteral("病区(&2)"), EcombBQ), 0, 2);
  head->addWidget(EcombBQ, 0, 3);
  head->addWidget(BuddyLabel(this, QStringLiteral("床号(&3)"), edCWH000), 0, 4);
  head->addWidget(edCWH000, 0, 5);
  head->addWidget(BuddyLabel(this, QStringLiteral("姓名"), EditXM), 1, 0);
  head->addWidget(EditXM, 1, 1);
  head->addWidget(BuddyLabel(this, QStringLiteral("性别"), EditXB), 1, 2);
  head->addWidget(EditXB, 1, 3);
  head->addWidget(TBtnYqr, 1, 4);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnSelect);
  buttons->addWidget(BitBtn4);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  layout->addWidget(DBGridEh1, 2);
  layout->addWidget(lblDocuments);
  layout->addWidget(DBGridEh2, 1);
  layout->addWidget(lblItems);
  layout->addLayout(buttons);
  setTabOrder(edZYH000, EcombBQ);
  setTabOrder(EcombBQ, edCWH000);

  connect(btnSelect, &QPushButton::clicked, this, [this] { btnSelectClick(); });
  connect(BitBtn4, &QPushButton::clicked, this, &QDialog::reject);
  connect(TBtnYqr, &QCheckBox::toggled, this, [this] { TBtnYqrClick(); });
  connect(DBGridEh1, &PickGrid::currentChanged2, this, [this] { CurrentChanged(); });
  // Choosing a ward starts a search by bed, so the inpatient number is dropped with the lists. The
  // guard is needed because filling the box and showing a found stay change the index as well.
  connect(EcombBQ, &QComboBox::currentIndexChanged, this, [this] {
    if (filling_) return;
    edZYH000->clear();
    CloseLists();
  });
  // textEdited fires for typing but not for setText, so ShowStay can write the number and bed it
  // found without emptying the lists.
  for (QLineEdit* e : {edZYH000, edCWH000})
    connect(e, &QLineEdit::textEdited, this, [this] { CloseLists(); });
  for (QWidget* w : std::initializer_list<QWidget*>{edZYH000, edCWH000, EcombBQ}) w->installEventFilter(this);
}

// A missing parameter counts as "Y"; a stored value other than "Y" leaves the ward items out. It
// is read at each use, and the documents and their items have to be read with the same answer.
bool TfrmZysf_YJDSFQR::WithWardItems() const {
  return StoreParam(QStringLiteral("ZY_YJDSFQRXSFJFY"), QStringLiteral("Y")).trimmed() == QLatin1String("Y");
}

void TfrmZysf_YJDSFQR::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The wards are read at the first showing; later ones keep the box and the fields as they were.
  // If the read fails, <全部> is still there, so a stay can be searched by number or by full bed
  // code.
  if (shown_) return;
  shown_ = true;
  filling_ = true;
  EcombBQ->clear();
  EcombBQ->addItem(kAllWards, -1);
  try {
    for (const auto& [name, no] : deposits::ListWards(HisDb())) EcombBQ->addItem(name, no);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取病区出错."), e.text());
  }
  EcombBQ->setCurrentIndex(0);
  filling_ = false;
  edZYH000->setFocus();
}

// Leaves the number, bed and ward alone, since the cashier may be in the middle of typing one of
// them.
void TfrmZysf_YJDSFQR::CloseLists() {
  DBGridEh2->setRows({});
  DBGridEh1->setRows({});
  EditXM->clear();
  EditXB->clear();
}

// Common end of both searches. Without a stay, the number is reset to 0, the refusal is shown and
// the field searched from is selected for retyping. With one, the fields are filled from the stay,
// so a search by bed also shows the inpatient number and the other way round.
void TfrmZysf_YJDSFQR::ShowStay(const std::optional<ConfirmStay>& stay, QLineEdit* from, const QString& refusal) {
  if (!stay) {
    stay_ = 0;
    CloseLists();
    ShowWarningBox(refusal);
    from->setFocus();
    from->selectAll();
    return;
  }
  stay_ = stay->stay;
  edZYH000->setText(stay->inpatientNo);
  edCWH000->setText(stay->bed);
  EditXM->setText(stay->name);
  EditXB->setText(stay->sex);
  // Without the flag the ward box's handler would clear the number just written. A ward name not
  // in the box gives index -1, no selection, which FindByBed treats like <全部>.
  filling_ = true;
  EcombBQ->setCurrentIndex(EcombBQ->findText(stay->wardName));
  filling_ = false;
  ReadDocuments();
}

void TfrmZysf_YJDSFQR::FindByNumber() {
  // Enter on an empty number moves on to the ward, the start of the search by bed.
  if (edZYH000->text().trimmed().isEmpty()) {
    EcombBQ->setFocus();
    return;
  }
  try {
    // The operator's ward limits the search; 0 means no limit.
    ShowStay(FindConfirmStayByNumber(HisDb(), edZYH000->text(), int(Session().OperWardNo)), edZYH000,
             QStringLiteral("无此住院号，请确认！"));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("查找病人出错."), e.text());
  }
}

void TfrmZysf_YJDSFQR::FindByBed() {
  if (edCWH000->text().trimmed().isEmpty()) return;
  try {
    // With a ward chosen its prefix goes before what was typed: prefix "03" and bed "12" search
    // for "0312". With <全部> or no selection the typed text has to be the whole bed code.
    const int ward = EcombBQ->currentIndex() >= 0 ? EcombBQ->currentData().toInt() : -1;
    const QString prefix = ward < 0 ? QString() : WardBedPrefix(HisDb(), ward);
    ShowStay(FindConfirmStayByBed(HisDb(), prefix.trimmed() + edCWH000->text().trimmed(), int(Session().OperWardNo)),
             edCWH000, QStringLiteral("无此床位号，请确认！"));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("查找病人出错."), e.text());
  }
}

void TfrmZysf_YJDSFQR::ReadDocuments() {
  // The items go first, so that a failed read of the documents does not leave the items of an
  // earlier one on view.
  DBGridEh2->setRows({});
  try {
    DBGridEh1->setRows(stay_ == 0 ? PickRows{} : ConfirmationDocuments(HisDb(), stay_, TBtnYqr->isChecked(), WithWardItems()));
    // What is confirmed is what the cashier selects, not the current row.
    DBGridEh1->selectionModel()->clearSelection();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取诊疗单出错."), e.text());
  }
}

void TfrmZysf_YJDSFQR::CurrentChanged() {
  // No current row gives an empty map and thus an empty item list. The whole row is handed over
  // because the ward items are matched on several of its fields.
  const QVariantMap document = DBGridEh1->currentRowValues();
  try {
    DBGridEh2->setRows(document.isEmpty() ? PickRows{} : ConfirmationItems(HisDb(), document, WithWardItems()));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取诊疗项目出错."), e.text());
  }
}

void TfrmZysf_YJDSFQR::TBtnYqrClick() {
  // Confirmed documents can be looked at but not confirmed again, and the confirmer's name has a
  // meaning just for them.
  btnSelect->setEnabled(!TBtnYqr->isChecked());
  DBGridEh1->setColumnHidden(kConfirmerColumn, !TBtnYqr->isChecked());
  ReadDocuments();
}

void TfrmZysf_YJDSFQR::btnSelectClick() {
  QList<qint64> documents;
  // selectedRows gives one index per selected row, whose row number is used directly as the
  // position in the grid's rows.
  for (const QModelIndex& i : DBGridEh1->selectionModel()->selectedRows())
    documents << DBGridEh1->rows()[size_t(i.row())].value("YJDJH0").toLongLong();
  if (documents.isEmpty()) {
    ShowWarningBox(QStringLiteral("请选中诊疗单后按确认"));
    return;
  }
  // Documents are confirmed one by one, so the result can hold successes, documents already
  // confirmed and an error together. Both messages may therefore appear, and the list is read
  // again in any case to show what was really stored.
  const ConfirmResult r = ConfirmDocuments(HisDb(), documents, Session().OperatorId);
  if (!r.already.isEmpty()) ShowInfoBox(QStringLiteral("以下诊疗单已由他人确认: ") + r.already.join(QStringLiteral(", ")));
  if (!r.error.isEmpty()) ShowDbError(QStringLiteral("错误"), QStringLiteral("确认诊疗单出错."), r.error);
  ReadDocuments();
}

bool TfrmZysf_YJDSFQR::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    // Alt+1, Alt+2 and Alt+3 jump to number, ward and bed, matching the digits in the labels; a
    // text field is also selected so that typing replaces its content.
    if ((k->modifiers() & Qt::AltModifier) && (k->key() == Qt::Key_1 || k->key() == Qt::Key_2 || k->key() == Qt::Key_3)) {
      QWidget* to = k->key() == Qt::Key_1 ? static_cast<QWidget*>(edZYH000)
                                          : k->key() == Qt::Key_2 ? static_cast<QWidget*>(EcombBQ) : edCWH000;
      to->setFocus();
      if (auto* e = qobject_cast<QLineEdit*>(to)) e->selectAll();
      return true;
    }
    // Returning true ends the key here, so the dialog does not handle Enter as well. Other keys go
    // on to the base class.
    if (IsEnterKey(k->key())) {
      if (watched == edZYH000) {
        FindByNumber();
        return true;
      }
      if (watched == edCWH000) {
        FindByBed();
        return true;
      }
      if (watched == EcombBQ) {
        edCWH000->setFocus();
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace his::charges
