/*
 * Gathers the search conditions from the filter widgets into one PatientSearch, has the service
 * run it and hands the rows to the base dialog's grid. Typing, a changed ward and the radio, box
 * and query buttons all end in Search(). Showing the dialog only fills the ward combo, with
 * filling_ holding searches back. PickInHospitalPatient applies the caller's options before exec()
 * and reads the row while the dialog still exists.
 */
#include "core/pickers/patient_picker_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/session/data_module.h"
#include "core/widgets/picker_keys.h"
#include "core/pickers/patient_picker_service.h"

namespace his {

namespace {

// The second name of each pair must be among the columns BuildPatientSearch selects; an unknown
// one yields an empty value and a blank grid column.
const PickListDialog::Columns kColumns = {
    {"单病种名称", "DBZMC0"}, {"病区名称", "BMMC00"}, {"床位号", "RYCWH0"}, {"住院号", "ZYH000"},
    {"病案号", "MRN000"},     {"姓名", "XM0000"},     {"性别", "XB0000"},   {"出生日期", "CSRQ00"},
    {"入院日期", "RYRQ00"},   {"入院时间", "RYSJ00"},
};

}  // namespace

TfrmZYSF_ShowBRXX00::TfrmZYSF_ShowBRXX00(QWidget* parent) : PickListDialog(kColumns, parent) {
  setObjectName(QStringLiteral("frmZYSF_ShowBRXX00"));
  setWindowTitle(QStringLiteral("查询在院病人信息"));
  edBQMC00 = new QComboBox(this);
  edBQMC00->setObjectName(QStringLiteral("edBQMC00"));
  edBQMC00->setEditable(true);
  edBQMC00->setInsertPolicy(QComboBox::NoInsert);
  edSRM = new QLineEdit(this);
  edSRM->setObjectName(QStringLiteral("edSRM"));
  CKPYM = new QRadioButton(QStringLiteral("按住院号(&P)"), this);
  CKPYM->setObjectName(QStringLiteral("CKPYM"));
  CKPYM->setChecked(true);
  CKBM = new QRadioButton(QStringLiteral("按姓名(&B)"), this);
  CKBM->setObjectName(QStringLiteral("CKBM"));
  CKWBM = new QRadioButton(QStringLiteral("按床位号(&N)"), this);
  CKWBM->setObjectName(QStringLiteral("CKWBM"));
  CKNHBR = new QCheckBox(QStringLiteral("是否显示新农合病人"), this);
  CKNHBR->setObjectName(QStringLiteral("CKNHBR"));
  CKNHBR->setChecked(true);
  BitBtn4 = new QPushButton(QStringLiteral("查询"), this);
  BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
  BitBtn3 = new QPushButton(QStringLiteral("取消"), this);
  BitBtn2 = new QPushButton(QStringLiteral("关闭"), this);
  // Push buttons in a QDialog are auto-default, so Enter in the input could click one of them.
  // Enter has to reach keys_ instead.
  for (QPushButton* b : {BitBtn4, BitBtn1, BitBtn3, BitBtn2}) b->setAutoDefault(false);

  QGridLayout* top = FilterAndSearchRow(this, QStringLiteral("病区名称"), edBQMC00, edSRM);
  auto* radios = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{CKPYM, CKBM, CKWBM, CKNHBR}) radios->addWidget(w);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {BitBtn4, BitBtn1, BitBtn3, BitBtn2}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(radios);
  layout->addWidget(Grid());
  layout->addLayout(buttons);
  resize(820, 480);

  connect(edSRM, &QLineEdit::textChanged, this, [this] { Search(); });
  // The combo is editable, so this fires for typed text as well as for picked entries, and also
  // while showEvent refills the list.
  connect(edBQMC00, &QComboBox::currentTextChanged, this, [this] {
    if (!filling_) Search();
  });
  // clicked, unlike toggled, is not emitted by setChecked(), so a caller can preset a radio button
  // without starting a search.
  for (QRadioButton* r : {CKPYM, CKBM, CKWBM}) connect(r, &QRadioButton::clicked, this, [this] { Search(); });
  connect(CKNHBR, &QCheckBox::clicked, this, [this] { Search(); });
  connect(BitBtn4, &QPushButton::clicked, this, [this] { Search(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { ChooseCurrent(); });
  connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  keys_.emplace(edSRM, std::vector<QObject*>{edBQMC00, edBQMC00->lineEdit()}, 20, [this] { ChooseCurrent(); },
                [this](int step) { MoveRow(step); });
  edSRM->installEventFilter(this);
  edBQMC00->installEventFilter(this);
  edBQMC00->lineEdit()->installEventFilter(this);
}

Database& TfrmZYSF_ShowBRXX00::database() const { return db_ ? *db_ : HisDb(); }

// Only stores the name; showEvent puts it into the combo, so it has to be set before the dialog is
// shown.
void TfrmZYSF_ShowBRXX00::SetWard(const QString& wardName) { presetWard_ = wardName.trimmed(); }

void TfrmZYSF_ShowBRXX00::showEvent(QShowEvent* event) {
  // Clearing, filling and selecting each can change the combo's text, and without the flag each
  // change would run a query. The combo accepts free text, so a preset that is not in the list
  // still stays as the ward condition.
  filling_ = true;
  edBQMC00->clear();
  edBQMC00->addItem(kAllWards);
  edBQMC00->addItems(InHospitalWardNames(database()));
  // A ward the caller preset stays chosen; no search runs until a change.
  if (presetWard_.isEmpty()) edBQMC00->setCurrentIndex(0);
  else edBQMC00->setCurrentText(presetWard_);
  filling_ = false;
  PickListDialog::showEvent(event);
  edSRM->setFocus();
}

void TfrmZYSF_ShowBRXX00::Search() {
  PatientSearch s;
  s.input = edSRM->text();
  s.field = CKBM->isChecked() ? PatientSearchField::Name
            : CKWBM->isChecked() ? PatientSearchField::Bed
                                 : PatientSearchField::InpatientNo;
  // Partly typed text works too, since the service matches it as a prefix: "测试" finds both "测试一病区"
  // and "测试二病区".
  s.ward = edBQMC00->currentText();
  s.insuredOnly = InsuredOnlyFlag == QLatin1String("1");
  s.showRural = CKNHBR->isChecked();
  ShowRows(SearchInHospitalPatients(database(), s));
  edSRM->setFocus();
}

bool TfrmZYSF_ShowBRXX00::eventFilter(QObject* watched, QEvent* event) {
  // keys_ is still empty while the constructor runs, although the base class has already put its
  // filter on the grid, hence the check. What keys_ leaves alone goes on to the base, which
  // handles the grid's own keys.
  if (keys_ && keys_->handle(watched, event)) return true;
  return PickListDialog::eventFilter(watched, event);
}

std::optional<QVariantMap> PickInHospitalPatient(QWidget* parent, const PatientPickerOptions& options) {
  TfrmZYSF_ShowBRXX00 picker(parent);
  if (options.insuredOnly) picker.InsuredOnlyFlag = QStringLiteral("1");
  // Needs no search of its own: the radio state is read when the first search runs.
  if (options.byBed) picker.CKWBM->setChecked(true);
  picker.SetWard(options.ward);
  if (picker.exec() != QDialog::Accepted) return std::nullopt;
  // The map is returned by value, so it outlives the picker, which is destroyed on return.
  return picker.CurrentRow();
}

}  // namespace his
