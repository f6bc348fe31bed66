/*
 * Lets the user pick one contracted unit from a list that narrows while typing. Each change of the
 * text or of the search field runs the query again and replaces the rows; key presses from the
 * child widgets pass through one event filter, which chooses or moves the current row.
 * PickContractedUnit wraps this in a modal call and returns the chosen row.
 */
#include "patients/unit_picker_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/session/data_module.h"
#include "patients/unit_picker_service.h"

namespace his::patients {

namespace {

// Pairs of heading and database column, in display order; the column names must match those the
// query returns.
const PickListDialog::Columns kColumns = {
    {"编码", "DWBH00"},   {"拼音码", "PY0000"},   {"五笔码", "WB0000"},   {"单位名称", "DWMC00"},
    {"单位全称", "DWQC00"}, {"单位账号", "DWZH00"}, {"开户银行", "KHYH00"}, {"单位种类", "DWZL00"},
};

}  // namespace

TfrmMZSF_ShowTYDWMC::TfrmMZSF_ShowTYDWMC(QWidget* parent) : PickListDialog(kColumns, parent) {
  setObjectName(QStringLiteral("frmMZSF_ShowTYDWMC"));
  setWindowTitle(QStringLiteral("特约单位名称列表"));
  edSRM = new QLineEdit(this);
  edSRM->setObjectName(QStringLiteral("edSRM"));
  CKXKH = new QRadioButton(QStringLiteral("按编码(&B)"), this);
  CKXKH->setObjectName(QStringLiteral("CKXKH"));
  CKXKH->setChecked(true);
  CKPYM = new QRadioButton(QStringLiteral("按拼音码(&P)"), this);
  CKPYM->setObjectName(QStringLiteral("CKPYM"));
  CKWBM = new QRadioButton(QStringLiteral("按五笔码(&N)"), this);
  CKWBM->setObjectName(QStringLiteral("CKWBM"));
  BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
  // Keeps Cancel from becoming the button that Enter triggers in the dialog.
  BitBtn2->setAutoDefault(false);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("输入码"), this));
  top->addWidget(edSRM);
  for (QRadioButton* r : {CKXKH, CKPYM, CKWBM}) top->addWidget(r);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(Grid());
  layout->addLayout(buttons);
  resize(760, 420);

  connect(edSRM, &QLineEdit::textChanged, this, [this] { Search(); });
  for (QRadioButton* r : {CKXKH, CKPYM, CKWBM})
    connect(r, &QRadioButton::clicked, this, [this] {
      Search();
      edSRM->setFocus();
    });
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  for (QWidget* w : std::initializer_list<QWidget*>{edSRM, CKXKH, CKPYM, CKWBM, BitBtn2, Grid()})
    w->installEventFilter(this);
}

Database& TfrmMZSF_ShowTYDWMC::database() const { return db_ ? *db_ : HisDb(); }

void TfrmMZSF_ShowTYDWMC::showEvent(QShowEvent* event) {
  PickListDialog::showEvent(event);
  // Searches on showing, so the list is filled before anything is typed.
  Search();
  edSRM->setFocus();
}

void TfrmMZSF_ShowTYDWMC::Search() {
  // Code is the fallback when neither of the other two buttons is checked.
  const UnitSearchField field = CKPYM->isChecked()   ? UnitSearchField::Pinyin
                                : CKWBM->isChecked() ? UnitSearchField::Wubi
                                                     : UnitSearchField::Code;
  ShowRows(SearchContractedUnits(database(), edSRM->text(), field));
}

bool TfrmMZSF_ShowTYDWMC::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // These keys choose the row from whichever watched widget has the focus, so a typed space does
    // not reach the search text.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
      ChooseCurrent();
      return true;
    }
    // Only the arrows of the text field are redirected; the grid handles its own.
    if (watched == edSRM && (key == Qt::Key_Down || key == Qt::Key_Up)) {
      MoveRow(key == Qt::Key_Down ? 1 : -1);
      return true;
    }
  }
  return PickListDialog::eventFilter(watched, event);
}

std::optional<QVariantMap> PickContractedUnit(QWidget* parent) {
  TfrmMZSF_ShowTYDWMC picker(parent);
  if (picker.exec() != QDialog::Accepted) return std::nullopt;
  return picker.CurrentRow();
}

}  // namespace his::patients
