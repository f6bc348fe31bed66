/*
 * Charges the narcotic prescriptions of one stay at a time: a search fills the name, the
 * prescription grid and, through its current row, the line grid, and the button sends the chosen
 * rows to ChargeNarcotics. Enter in the number or bed field starts Search, and a successful charge
 * runs it again so the grid is read afresh. stay_ holds the stay on screen, 0 for none. Code that
 * sets the ward box must block its signals, since a change of ward clears the number and the bed.
 */
#include "charges/narcotic_charging_form.h"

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
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/picker_keys.h"
#include "deposits/deposit_desk_service.h"

namespace his::charges {

namespace {

// First entry of the ward box; it carries -1, which both the search and the bed prefix take as no
// ward chosen.
const QString kAllWards = QStringLiteral("<全部>");

}  // namespace

TFrmZYSF_DMCFQFJZ::TFrmZYSF_DMCFQFJZ(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("FrmZYSF_DMCFQFJZ"));
  setWindowTitle(QStringLiteral("住院收费毒麻处方记账"));
  setAttribute(Qt::WA_DeleteOnClose);
  edtZYH000 = NamedLineEdit(this, "edtZYH000");
  edtCWH000 = NamedLineEdit(this, "edtCWH000");
  edtXM0000 = ReadOnlyLineEdit(this, "edtXM0000");
  edtXB0000 = ReadOnlyLineEdit(this, "edtXB0000");
  EcombBQ = new QComboBox(this);
  EcombBQ->setObjectName(QStringLiteral("EcombBQ"));
  btnBtFYDJ = new QPushButton(QStringLiteral("费用登记(&F)"), this);
  btnBtFYDJ->setObjectName(QStringLiteral("btnBtFYDJ"));
  btnBtFYDJ->setEnabled(false);
  Button2 = new QPushButton(QStringLiteral("退出(&X)"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  for (QPushButton* b : {btnBtFYDJ, Button2}) {
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
  }
  DBGridEh1 = new PickGrid({{"处方号", "CFLSH0"}, {"住院号", "ZYH000"}, {"病人姓名", "BRXM00"}, {"药品名称", "SFXMMC"},
                            {"处方金额", "CFZJE0"}, {"药房", "YFBMMC"}, {"科室", "DQKSMC"}, {"医生", "YSXM00"},
                            {"开方日期", "SRRQ00"}},
                           this);
  DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
  DBGridEh1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  DBGridEh1->setMoneyFields({QStringLiteral("CFZJE0")});
  // The field names are the aliases given by NarcoticLines, not the table's own: 数量 reads YPZSL0,
  // which is YPSL00 in the table.
  DBGrid2 = new PickGrid({{"药品名称", "YPMC00"}, {"药品规格", "YPGG00"}, {"数量", "YPZSL0"}, {"单位", "CFDW00"},
                          {"单价", "LSDJ00"}, {"自付比例", "ZFBL00"}, {"自付金额", "ZFJE00"}, {"自备", "SFZBY0"},
                          {"药品用法", "YFSMMC"}, {"备注", "BZ0000"}},
                         this);
  DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
  DBGrid2->setMoneyFields({QStringLiteral("ZFJE00")});

  auto* head = new QGridLayout;
  head->addWidget(BuddyLabel(this, QStringLiteral("住院号(&1)"), edtZYH000), 0, 0);
  head->addWidget(edtZYH000, 0, 1);
  head->addWidget(BuddyLabel(this, QStringLiteral("病区(&2)"), EcombBQ), 0, 2);
  head->addWidget(EcombBQ, 0, 3);
  head->addWidget(BuddyLabel(this, QStringLiteral("床位号(&3)"), edtCWH000), 0, 4);
  head->addWidget(edtCWH000, 0, 5);
  head->addWidget(BuddyLabel(this, QStringLiteral("姓名"), edtXM0000), 1, 0);
  head->addWidget(edtXM0000, 1, 1);
  head->addWidget(BuddyLabel(this, QStringLiteral("性别"), edtXB0000), 1, 2);
  head->addWidget(edtXB0000, 1, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnBtFYDJ);
  buttons->addWidget(Button2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  layout->addWidget(DBGridEh1, 1);
  layout->addWidget(DBGrid2, 1);
  layout->addLayout(buttons);
  setTabOrder(edtZYH000, EcombBQ);
  setTabOrder(EcombBQ, edtCWH000);

  connect(btnBtFYDJ, &QPushButton::clicked, this, [this] { btnBtFYDJClick(); });
  connect(Button2, &QPushButton::clicked, this, [this] { close(); });
  connect(DBGridEh1, &PickGrid::currentChanged2, this, [this] { CurrentChanged(); });
  // A number or bed typed for the former ward would otherwise be combined with the new ward in the
  // next search.
  connect(EcombBQ, &QComboBox::currentIndexChanged, this, [this] {
    edtZYH000->clear();
    edtCWH000->clear();
  });
  for (QWidget* w : std::initializer_list<QWidget*>{edtZYH000, edtCWH000, EcombBQ}) w->installEventFilter(this);
}

// Only the first show loads the wards, so a later one keeps the ward chosen. If the read fails,
// the box still has its first entry and a search over every ward stays possible.
void TFrmZYSF_DMCFQFJZ::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  if (shown_) return;
  shown_ = true;
  QSignalBlocker b(EcombBQ);
  EcombBQ->clear();
  EcombBQ->addItem(kAllWards, -1);
  try {
    for (const auto& [name, no] : deposits::ListWards(HisDb())) EcombBQ->addItem(name, no);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取病区出错."), e.text());
  }
  EcombBQ->setCurrentIndex(0);
  edtZYH000->setFocus();
}

// Empty when every ward is chosen, so a bed typed then is compared as the full bed code.
QString TFrmZYSF_DMCFQFJZ::PrefixOfChosenWard() const {
  const int ward = EcombBQ->currentData().toInt();
  return ward < 0 ? QString() : WardBedPrefix(HisDb(), ward);
}

void TFrmZYSF_DMCFQFJZ::Search() {
  try {
    NarcoticSearch s;
    s.inpatientNo = edtZYH000->text();
    s.ward = EcombBQ->currentIndex() >= 0 ? EcombBQ->currentData().toInt() : -1;
    s.bed = edtCWH000->text();
    s.bedPrefix = PrefixOfChosenWard();
    const std::optional<NarcoticStay> stay = FindNarcoticStay(HisDb(), s);
    // A search that finds nothing clears the name, sex and grid but leaves what was typed, ready
    // for correcting.
    stay_ = stay ? stay->stay : 0;
    edtXM0000->setText(stay ? stay->name : QString());
    edtXB0000->setText(stay ? stay->sex : QString());
    if (stay) {
      {
        // Moving the box to the stay's ward must not run the handler that clears the number and
        // the bed. A ward name missing from the box falls back to entry 0, every ward.
        QSignalBlocker b(EcombBQ);
        const int index = EcombBQ->findText(stay->wardName);
        EcombBQ->setCurrentIndex(index >= 0 ? index : 0);
      }
      edtZYH000->setText(stay->inpatientNo);
      const QString prefix = PrefixOfChosenWard();
      // The bed is shown without its ward prefix because the next search adds it again: with
      // prefix 03, code 0312 shows as 12 and is searched as 0312. With an empty prefix the whole
      // code stays.
      if (stay->bedCode.contains(prefix)) edtCWH000->setText(stay->bedCode.mid(stay->bedCode.indexOf(prefix) + prefix.size()));
    }
    DBGridEh1->setRows(stay_ == 0 ? PickRows{} : NarcoticPrescriptions(HisDb(), stay_));
    // The current row is the one charged when nothing is selected.
    DBGridEh1->selectionModel()->clearSelection();
    btnBtFYDJ->setEnabled(!DBGridEh1->rows().empty());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("查找病人出错."), e.text());
  }
}

void TFrmZYSF_DMCFQFJZ::CurrentChanged() {
  const QVariantMap row = DBGridEh1->currentRowValues();
  btnBtFYDJ->setEnabled(!DBGridEh1->rows().empty());
  try {
    DBGrid2->setRows(row.isEmpty() ? PickRows{} : NarcoticLines(HisDb(), row.value("CFLSH0").toLongLong()));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取处方明细出错."), e.text());
  }
}

void TFrmZYSF_DMCFQFJZ::btnBtFYDJClick() {
  const PickRows& rows = DBGridEh1->rows();
  if (rows.empty()) return;
  // The current row counts only when no row is selected, so a current row outside the selection is
  // not charged.
  QList<int> chosen;
  for (const QModelIndex& i : DBGridEh1->selectionModel()->selectedRows()) chosen << i.row();
  if (chosen.isEmpty() && DBGridEh1->currentIndex() >= 0) chosen << DBGridEh1->currentIndex();
  QList<NarcoticCharge> charges;
  // Each prescription under its own department.
  for (const int r : chosen)
    charges << NarcoticCharge{rows[size_t(r)].value("CFLSH0").toString().trimmed(), rows[size_t(r)].value("DQKS00").toInt()};
  try {
    // One transaction covers the batch, so after an error the grid is left as it was and the same
    // rows can be charged again.
    ChargeNarcotics(HisDb(), charges, Session().OperatorId);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("毒麻处方记账失败."), e.text());
    return;
  }
  ShowInfoBox(QStringLiteral("毒麻处方记账成功"));
  Search();
}

// Returning true ends the key here, so Enter does not go on to the base form. Enter on a blank
// number does nothing, while in the bed field it searches even when blank, by number or ward
// alone; in the ward box it moves on to the bed.
bool TFrmZYSF_DMCFQFJZ::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && IsEnterKey(static_cast<QKeyEvent*>(event)->key())) {
    if (watched == edtZYH000) {
      if (!edtZYH000->text().trimmed().isEmpty()) Search();
      return true;
    }
    if (watched == edtCWH000) {
      Search();
      return true;
    }
    if (watched == EcombBQ) {
      edtCWH000->setFocus();
      return true;
    }
  }
  return TfrmOperateModel::eventFilter(watched, event);
}

}  // namespace his::charges
