/*
 * Runs a modal dialog in which the cashier searches for a combination and names a department and a
 * doctor. SetYBZXLB stores the centre category and fills the upper grid for the first time; after
 * that Search refills it from the search box and the radio buttons. A change of the current row
 * goes to CombinationChanged, which loads the lines, adds up their total and fills in a
 * department. The OK button is enabled only while there are lines, and Choose tests that state
 * before accepting. Enter leads the focus from box to box by way of eventFilter.
 */
#include "charges/combined_item_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "charges/charge_amounts.h"
#include "charges/pick_grid.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/widgets/lookup_edit.h"
#include "core/widgets/picker_keys.h"

namespace his::charges {

TfrmMZSF_ZHXMMCInput::TfrmMZSF_ZHXMMCInput(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmMZSF_ZHXMMCInput"));
  setWindowTitle(QStringLiteral("组合项目输入"));
  SearchKindSetting = Params().LookupCodeKindText;
  MatchModeSetting = Params().LookupMatchModeText;
  DBGrid1 = new PickGrid({{"编码", "ZHXMBH"}, {"拼音码", "PYSM00"}, {"五笔码", "WBSM00"}, {"名称", "ZHXMMC"}}, this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid2 = new PickGrid({{"项目名称", "XMMC00"}, {"收费金额", "SFJE00"}, {"次数", "SFCS00"}}, this);
  DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
  Label6 = new QLabel(QStringLiteral("0.00元"), this);
  edZXKSMC = new TInputEditBDE(this);
  edZXKSMC->setObjectName(QStringLiteral("edZXKSMC"));
  {
    // FieldList holds four strings per field, beginning with the column, so FieldNumber 4 goes
    // with 16 entries. The order matters: eventFilter takes the department number from
    // ResultFields.at(1), and BMBH00 is the second field here.
    TQueryOption& o = edZXKSMC->QueryOption;
    o.TableName = QStringLiteral("VW_SF_MZGHKS");
    o.FieldNumber = 4;
    o.FieldList = {"BMMC00", "部门名称", "120", "是", "BMBH00", "部门编号", "60", "否",
                   "PYSM00", "拼音码", "80", "是", "WBSM00", "五笔码", "80", "是"};
    o.InputFieldBM = "BMBH00";
    o.InputFieldMC = "BMMC00";
    o.InputFieldPYM = "PYSM00";
    o.InputFieldWBM = "WBSM00";
  }
  edZHKSID = new QLineEdit(this);
  edZHKSID->setObjectName(QStringLiteral("edZHKSID"));
  edZHKSID->setReadOnly(true);
  edZXYS00 = new TInputEditBDE(this);
  edZXYS00->setObjectName(QStringLiteral("edZXYS00"));
  {
    // YGBH00 is the fifth field, index 4, which is where DoctorNo looks for it. Moving a field in
    // this list means changing that index too.
    TQueryOption& o = edZXYS00->QueryOption;
    o.TableName = QStringLiteral("VW_SF_YSXX00");
    o.FieldNumber = 5;
    o.FieldList = {"ZWXM00", "姓名", "80", "是", "XKH000", "胸卡号", "80", "是", "PYSM00", "拼音码", "80", "是",
                   "WBSM00", "五笔码", "80", "是", "YGBH00", "编号", "60", "否"};
    o.InputFieldBM = "XKH000";
    o.InputFieldMC = "ZWXM00";
    o.InputFieldPYM = "PYSM00";
    o.InputFieldWBM = "WBSM00";
  }
  edSRM = new QLineEdit(this);
  edSRM->setObjectName(QStringLiteral("edSRM"));
  CKBM = new QRadioButton(QStringLiteral("按编码(&B)"), this);
  CKPYM = new QRadioButton(QStringLiteral("按拼音码(&P)"), this);
  CKWBM = new QRadioButton(QStringLiteral("按五笔码(&N)"), this);
  CKPYM->setChecked(true);
  btnSelectZHXM = new QPushButton(QStringLiteral("确定(&D)"), this);
  btnSelectZHXM->setObjectName(QStringLiteral("btnSelectZHXM"));
  btnSelectZHXM->setEnabled(false);
  BitBtn2 = new QPushButton(QStringLiteral("取消(&X)"), this);
  // Push buttons in a QDialog are auto-default, so Enter in an input box could press one. Enter is
  // handled by eventFilter here.
  for (QPushButton* b : {btnSelectZHXM, BitBtn2}) b->setAutoDefault(false);

  auto* staff = new QGridLayout;
  staff->addWidget(new QLabel(QStringLiteral("科室(1)"), this), 0, 0);
  staff->addWidget(edZXKSMC, 0, 1);
  staff->addWidget(edZHKSID, 0, 2);
  staff->addWidget(new QLabel(QStringLiteral("医生(2)"), this), 0, 3);
  staff->addWidget(edZXYS00, 0, 4);
  auto* search = new QHBoxLayout;
  search->addWidget(edSRM);
  for (QRadioButton* r : {CKBM, CKPYM, CKWBM}) search->addWidget(r);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Label6);
  buttons->addStretch();
  buttons->addWidget(btnSelectZHXM);
  buttons->addWidget(BitBtn2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(search);
  layout->addWidget(DBGrid1);
  layout->addWidget(DBGrid2);
  layout->addLayout(staff);
  layout->addLayout(buttons);
  resize(760, 560);

  connect(edSRM, &QLineEdit::textChanged, this, [this] { Search(); });
  // clicked comes from the user's action, while toggled would also fire on setChecked. SetYBZXLB
  // can therefore preset a button without starting a search.
  for (QRadioButton* r : {CKBM, CKPYM, CKWBM}) connect(r, &QRadioButton::clicked, this, [this] { Search(); });
  connect(DBGrid1, &PickGrid::currentChanged2, this, [this] { CombinationChanged(); });
  connect(DBGrid1, &PickGrid::chosen, this, [this] { Choose(); });
  connect(btnSelectZHXM, &QPushButton::clicked, this, [this] { Choose(); });
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  auto* alt1 = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_1), this);
  connect(alt1, &QShortcut::activated, this, [this] { edZXKSMC->setFocus(); edZXKSMC->selectAll(); });
  auto* alt2 = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_2), this);
  connect(alt2, &QShortcut::activated, this, [this] { edZXYS00->setFocus(); edZXYS00->selectAll(); });
  for (QWidget* w : std::initializer_list<QWidget*>{edSRM, edZXKSMC, edZXYS00}) w->installEventFilter(this);
}

// Call this before the dialog is shown, as the constructor leaves the upper grid empty. A blank
// centre is stored as "0", so CombinationLines is not given an empty category.
void TfrmMZSF_ZHXMMCInput::SetYBZXLB(const QString& centre) {
  centre_ = centre.trimmed().isEmpty() ? QStringLiteral("0") : centre.trimmed();
  switch (PickKindOf(SearchKindSetting)) {
    case PickKind::Code: CKBM->setChecked(true); break;
    case PickKind::Wubi: CKWBM->setChecked(true); break;
    case PickKind::Pinyin: CKPYM->setChecked(true); break;
  }
  DBGrid1->setRows(SearchCombinations(HisDb(), PickKind::Pinyin, QString(), true));
}

// The focus goes back to the search box because a click on a radio button takes it away.
void TfrmMZSF_ZHXMMCInput::Search() {
  const PickKind kind = CKBM->isChecked() ? PickKind::Code : CKWBM->isChecked() ? PickKind::Wubi : PickKind::Pinyin;
  DBGrid1->setRows(SearchCombinations(HisDb(), kind, edSRM->text(), MatchModeSetting.trimmed() == QLatin1String("Y")));
  edSRM->setFocus();
}

// Without a current row the lines, the total and the OK button are reset, but the department boxes
// keep what they held.
void TfrmMZSF_ZHXMMCInput::CombinationChanged() {
  const QVariantMap c = DBGrid1->currentRowValues();
  if (c.isEmpty()) {
    DBGrid2->setRows({});
    Label6->setText(QStringLiteral("0.00元"));
    btnSelectZHXM->setEnabled(false);
    return;
  }
  const qint64 id = c.value("ZHXMID").toLongLong();
  DBGrid2->setRows(CombinationLines(HisDb(), id, centre_));
  Money total;
  // The sum runs over the lines just loaded: line amounts of 25 and 3.5 show as 28.50元.
  for (const PickRow& l : DBGrid2->rows())
    total += LineAmount(Money::fromVariant(l.value("SFJE00")), Money::fromVariant(l.value("SFCS00")));
  Label6->setText(total.toString(2) + QStringLiteral("元"));
  btnSelectZHXM->setEnabled(!DBGrid2->rows().empty());
  // The combination's department replaces whatever the boxes held, even one the cashier entered,
  // so another department has to be entered after the row is chosen.
  const auto [name, no] = CombinationDepartment(HisDb(), id);
  edZXKSMC->setText(name);
  edZHKSID->setText(no);
}

const PickRows& TfrmMZSF_ZHXMMCInput::Lines() const { return DBGrid2->rows(); }

// With fewer than five result fields at(4) would be out of range; the result is then empty,
// whatever text the box shows.
QString TfrmMZSF_ZHXMMCInput::DoctorNo() const {
  return edZXYS00->ResultFields.size() >= 5 ? edZXYS00->ResultFields.at(4).trimmed() : QString();
}

// The grid's chosen signal and Enter in the search box also lead here, past the disabled button,
// so its state is tested again.
void TfrmMZSF_ZHXMMCInput::Choose() {
  if (btnSelectZHXM->isEnabled()) accept();
}

void TfrmMZSF_ZHXMMCInput::showEvent(QShowEvent* event) {
  ApplySessionLookupDefaults(this);
  QDialog::showEvent(event);
  edSRM->setFocus();
}

bool TfrmMZSF_ZHXMMCInput::eventFilter(QObject* watched, QEvent* event) {
  // Done on release, when the box has already handled the key press. The number box is read-only,
  // so the user cannot correct it by hand.
  if (event->type() == QEvent::KeyRelease && watched == edZXKSMC) {
    if (!edZXKSMC->text().trimmed().isEmpty() && edZXKSMC->ResultFields.size() > 3)
      edZHKSID->setText(edZXKSMC->ResultFields.at(1).trimmed());
  }
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (watched == edSRM) {
    // Enter and Space go to the first empty box, department before doctor, and accept once both
    // are filled. Both keys are swallowed, so no blank can be typed into the search text.
    if (IsEnterKey(key) || key == Qt::Key_Space) {
      if (edZXKSMC->text().trimmed().isEmpty()) edZXKSMC->setFocus();
      else if (edZXYS00->text().trimmed().isEmpty()) edZXYS00->setFocus();
      else Choose();
      return true;
    }
    // The arrows move the upper grid's row while the focus stays in the search box.
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
      DBGrid1->moveCurrent(key == Qt::Key_Down ? 1 : -1);
      return true;
    }
  }
  // Returning false lets the look-up box still receive the Enter key after the focus has moved on.
  if (watched == edZXKSMC && IsEnterKey(key) && !edZXKSMC->text().trimmed().isEmpty()) {
    edZXYS00->setFocus();
    return false;
  }
  // A missing department comes first; otherwise the focus goes to the OK button, or back to the
  // search box while no lines are loaded.
  if (watched == edZXYS00 && IsEnterKey(key)) {
    if (edZXKSMC->text().trimmed().isEmpty()) edZXKSMC->setFocus();
    else if (btnSelectZHXM->isEnabled()) btnSelectZHXM->setFocus();
    else edSRM->setFocus();
    return false;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace his::charges
