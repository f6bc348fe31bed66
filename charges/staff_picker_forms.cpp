/*
 * Runs two modal pick lists, one of doctors and one of departments, on a shared base dialog. The
 * base owns the search edit, kind buttons, filter and grid; the subclasses supply the columns and,
 * through Rows and FilterNames, the data. A change of text, kind or filter goes through Search,
 * which reads the widgets afresh and refills the grid. Showing the dialog applies
 * SearchKindSetting, reloads the filter and searches, so a changed setting must be in place before
 * that. Accepting needs a current row, which the caller then reads with ChosenRow.
 */
#include "charges/staff_picker_forms.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "charges/pick_grid.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/widgets/picker_keys.h"

namespace his::charges {

// Calls neither Rows nor FilterNames: both are pure virtual here and the subclass part does not
// exist yet, so the data waits for showEvent.
StaffPickerBase::StaffPickerBase(const QString& caption, const QString& codeCaption,
                                 const QList<QPair<QString, QString>>& columns, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(caption);
  SearchKindSetting = Params().LookupCodeKindText;
  MatchModeSetting = Params().LookupMatchModeText;
  edSFXMLB = new QComboBox(this);
  edSFXMLB->setObjectName(QStringLiteral("edSFXMLB"));
  edSFXMLB->addItem(kAllDepartments);
  edSRM = new QLineEdit(this);
  edSRM->setObjectName(QStringLiteral("edSRM"));
  CKCode = new QRadioButton(codeCaption, this);
  CKPYM = new QRadioButton(QStringLiteral("按拼音码(&P)"), this);
  CKWBM = new QRadioButton(QStringLiteral("按五笔码(&N)"), this);
  CKPYM->setChecked(true);
  BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
  // A push button in a dialog is auto-default unless told otherwise, so Enter could press Cancel.
  BitBtn2->setAutoDefault(false);
  DBGrid1 = new PickGrid(columns, this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("类别:"), this));
  top->addWidget(edSFXMLB);
  top->addWidget(edSRM);
  for (QRadioButton* r : {CKCode, CKPYM, CKWBM}) top->addWidget(r);
  top->addWidget(BitBtn2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(DBGrid1);
  resize(720, 420);
  connect(edSRM, &QLineEdit::textChanged, this, [this] { Search(); });
  // Bound to clicked, not toggled, so the setChecked calls in showEvent start no search of their
  // own.
  for (QRadioButton* r : {CKCode, CKPYM, CKWBM}) connect(r, &QRadioButton::clicked, this, [this] { Search(); });
  connect(edSFXMLB, &QComboBox::currentTextChanged, this, [this] {
    if (!filling_) Search();
  });
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  connect(DBGrid1, &PickGrid::chosen, this, [this] {
    if (DBGrid1->currentIndex() >= 0) accept();
  });
  edSRM->installEventFilter(this);
  edSFXMLB->installEventFilter(this);
}

// Reads the grid's current row however the dialog was closed, so the caller must check for
// acceptance first.
QVariantMap StaffPickerBase::ChosenRow() const { return DBGrid1->currentRowValues(); }

// A text that differs from the present one runs Search through textChanged, even before the dialog
// is shown; showEvent then searches again with the configured kind and a fresh filter.
void StaffPickerBase::SetInitialText(const QString& text) { edSRM->setText(text); }

int StaffPickerBase::ExecTypedAhead() { return his::ExecTypedAhead(this, edSRM); }

void StaffPickerBase::setVisible(bool visible) {
  QDialog::setVisible(visible);
  // Showing a dialog hands its focus widget a tab focus, which selects a line
  // edit's whole text: the next key typed would replace the opening letter.
  if (visible) {
    edSRM->deselect();
    edSRM->setCursorPosition(edSRM->text().size());
  }
}

// A match-mode setting other than "Y" (blanks trimmed) searches without the prefix flag. The focus
// goes back to the edit so that typing can go on after a click on a kind button.
void StaffPickerBase::Search() {
  const PickKind kind = CKCode->isChecked() ? PickKind::Code : CKWBM->isChecked() ? PickKind::Wubi : PickKind::Pinyin;
  DBGrid1->setRows(Rows(kind, edSRM->text(), MatchModeSetting.trimmed() == QLatin1String("Y"), edSFXMLB->currentText()));
  edSRM->setFocus();
}

void StaffPickerBase::showEvent(QShowEvent* event) {
  switch (PickKindOf(SearchKindSetting)) {
    case PickKind::Code: CKCode->setChecked(true); break;
    case PickKind::Wubi: CKWBM->setChecked(true); break;
    case PickKind::Pinyin: CKPYM->setChecked(true); break;
  }
  // clear and addItems change the combo's current text; the guard holds those searches back, and
  // the one call at the end does the work.
  filling_ = true;
  edSFXMLB->clear();
  edSFXMLB->addItems(FilterNames());
  edSFXMLB->setCurrentIndex(0);
  filling_ = false;
  QDialog::showEvent(event);
  Search();
}

// Keys in the search edit drive the grid while the focus stays put: Up and Down move the row,
// Enter or Space takes it. They are swallowed even when no row is current, so Space is not typed
// and Enter does not reach the dialog.
bool StaffPickerBase::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == edSRM) {
      if (enter || key == Qt::Key_Space) {
        if (DBGrid1->currentIndex() >= 0) accept();
        return true;
      }
      if (key == Qt::Key_Down || key == Qt::Key_Up) {
        DBGrid1->moveCurrent(key == Qt::Key_Down ? 1 : -1);
        return true;
      }
    }
    if (watched == edSFXMLB && enter) {
      edSRM->setFocus();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

TfrmMZSF_ShowInput::TfrmMZSF_ShowInput(QWidget* parent)
    : StaffPickerBase(QStringLiteral("辅助输入医生信息"), QStringLiteral("按胸卡号(&B)"),
                      {{"胸卡号", "XKH000"}, {"拼音码", "PYSM00"}, {"五笔码", "WBSM00"}, {"中文姓名", "ZWXM00"},
                       {"英文姓名", "YWXM00"}, {"性别", "XB0000"}, {"部门名称", "BMMC00"}},
                      parent) {
  setObjectName(QStringLiteral("frmMZSF_ShowInput"));
  CKCode->setObjectName(QStringLiteral("CKXKH"));
}

PickRows TfrmMZSF_ShowInput::Rows(PickKind kind, const QString& text, bool prefix, const QString& filter) {
  return SearchDoctors(HisDb(), kind, text, prefix, filter);
}
QStringList TfrmMZSF_ShowInput::FilterNames() { return DoctorFilterNames(HisDb()); }

TfrmMZSF_ShowBMMC::TfrmMZSF_ShowBMMC(QWidget* parent)
    : StaffPickerBase(QStringLiteral("选择部门名称"), QStringLiteral("按编码(&B)"),
                      {{"部门编号", "BH0000"}, {"拼音码", "PYSM00"}, {"五笔码", "WBSM00"}, {"部门名称", "BMMC00"}},
                      parent) {
  setObjectName(QStringLiteral("frmMZSF_ShowBMMC"));
  CKCode->setObjectName(QStringLiteral("CKBM"));
}

PickRows TfrmMZSF_ShowBMMC::Rows(PickKind kind, const QString& text, bool prefix, const QString& filter) {
  return SearchDepartments(HisDb(), kind, text, prefix, filter);
}
QStringList TfrmMZSF_ShowBMMC::FilterNames() { return DepartmentFilterNames(HisDb()); }

}  // namespace his::charges
