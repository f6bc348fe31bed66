/*
 * Runs the modal item picker: a change of text, search kind or class rebuilds the query and
 * refills the grid, and accepting leaves the current row to be read by ChosenRow. search_ carries
 * the caller's settings and the widgets' state to the query builders, and Search copies the
 * widgets into it afresh. FBBH00 and the patient category have to be set before SetYBZXLB, which
 * loads the first list at once. Until a centre is set, by SetYBZXLB or at the latest by showEvent,
 * Search does nothing.
 */
#include "charges/item_picker_form.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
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

namespace {

// Pairs of caption and row field. The fields also stand in the short select of
// item_picker_service.cpp, so a new column has to be added there too.
const PickGrid::Columns kColumns = {
    {"编码", "BH0000"},   {"名称", "XMMC00"}, {"说明/规格", "GG0000"}, {"单价", "SFJE00"},
    {"单位", "DW0000"},   {"自付比率", "ZFBL00"}, {"序号", "XH0000"}, {"拼音码", "PYSM00"},
    {"五笔码", "WBSM00"}, {"发票项目", "YBFPMC"},
};

}  // namespace

TfrmMZSF_ShowAllSFXMMC::TfrmMZSF_ShowAllSFXMMC(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmMZSF_ShowAllSFXMMC"));
  setWindowTitle(QStringLiteral("选择收费项目名称"));
  SearchKindSetting = Params().LookupCodeKindText;
  MatchModeSetting = Params().LookupMatchModeText;
  RestrictionSetting = StoreParam(QStringLiteral("ZY_LSCLSFXZ"), QStringLiteral("N"));
  edSFXMLB = new QComboBox(this);
  edSFXMLB->setObjectName(QStringLiteral("edSFXMLB"));
  edSFXMLB->addItem(kAllClasses);
  edSRM = new QLineEdit(this);
  edSRM->setObjectName(QStringLiteral("edSRM"));
  CKBM = new QRadioButton(QStringLiteral("按编码(&B)"), this);
  CKPYM = new QRadioButton(QStringLiteral("按拼音码(&P)"), this);
  CKWBM = new QRadioButton(QStringLiteral("按五笔码(&N)"), this);
  CKXH = new QRadioButton(QStringLiteral("序号(&X)"), this);
  // Holds until SetYBZXLB checks the button of the operator's setting.
  CKPYM->setChecked(true);
  BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
  // Qt makes push buttons in a dialog auto-default, so Enter could otherwise press this one and
  // close the picker.
  BitBtn2->setAutoDefault(false);
  DBGrid1 = new PickGrid(kColumns, this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setRedFlagField(QStringLiteral("SFYBXM"));
  auto* hint = new QLabel(QStringLiteral("红色的是医保项目"), this);

  QGridLayout* top = FilterAndSearchRow(this, QStringLiteral("类别"), edSFXMLB, edSRM);
  auto* radios = new QHBoxLayout;
  for (QRadioButton* r : {CKBM, CKPYM, CKWBM, CKXH}) radios->addWidget(r);
  radios->addStretch();
  radios->addWidget(hint);
  radios->addWidget(BitBtn2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(radios);
  layout->addWidget(DBGrid1);
  resize(900, 520);

  connect(edSRM, &QLineEdit::textChanged, this, [this] { Search(); });
  // clicked, unlike toggled, is not emitted by setChecked, so SetYBZXLB can preselect a button
  // without starting a search.
  for (QRadioButton* r : {CKBM, CKPYM, CKWBM, CKXH}) connect(r, &QRadioButton::clicked, this, [this] { Search(); });
  connect(edSFXMLB, &QComboBox::currentTextChanged, this, [this] {
    if (!filling_) Search();
  });
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  connect(DBGrid1, &PickGrid::chosen, this, [this] { ChooseCurrent(); });
  // Created before the event filters are installed below. The callbacks let key handling choose or
  // move the grid's row on behalf of the search box.
  keys_.emplace(edSRM, std::vector<QObject*>{edSFXMLB}, 18, [this] { ChooseCurrent(); },
                [this](int step) { DBGrid1->moveCurrent(step); });
  edSRM->installEventFilter(this);
  edSFXMLB->installEventFilter(this);
}

// A changed text emits textChanged and so calls Search, which returns at once while no centre is
// set.
void TfrmMZSF_ShowAllSFXMMC::SetInitialText(const QString& text) { edSRM->setText(text); }

void TfrmMZSF_ShowAllSFXMMC::SetYBBRLB(const QString& category) { search_.patientCategory = category.trimmed(); }

void TfrmMZSF_ShowAllSFXMMC::SetYBZXLB(const QString& centre) {
  switch (ItemSearchKindOf(SearchKindSetting)) {
    case ItemSearchKind::Code: CKBM->setChecked(true); break;
    case ItemSearchKind::Pinyin: CKPYM->setChecked(true); break;
    case ItemSearchKind::Wubi: CKWBM->setChecked(true); break;
    case ItemSearchKind::Sequence: CKXH->setChecked(true); break;
  }
  // Set here as well as in Search, because this first list is built without Search; it also
  // ignores any text already in the search box.
  search_.feeCategory = FBBH00;
  search_.centre = centre.trimmed().isEmpty() ? QStringLiteral("0") : centre.trimmed();
  DBGrid1->setRows(RunItemQuery(HisDb(), BuildFirstItemList(search_)));
}

void TfrmMZSF_ShowAllSFXMMC::SetRestriction(qint64 stay, std::vector<RestrictionEntry> grid) {
  search_.stay = stay;
  search_.grid = std::move(grid);
}

void TfrmMZSF_ShowAllSFXMMC::showEvent(QShowEvent* event) {
  if (search_.centre.trimmed().isEmpty()) search_.centre = QStringLiteral("0");
  // Clearing and refilling the combo box emits currentTextChanged; filling_ keeps those signals
  // from running queries.
  filling_ = true;
  const QString current = edSFXMLB->currentText();
  edSFXMLB->clear();
  edSFXMLB->addItems(ItemClassNames(HisDb()));
  // The earlier choice is restored by name; if that class is gone, the first entry, kAllClasses,
  // stays selected.
  edSFXMLB->setCurrentText(current.isEmpty() ? kAllClasses : current);
  filling_ = false;
  QDialog::showEvent(event);
  // The typed character the picker was opened with is searched at once, as is
  // the restricted list.
  if (RestrictionSetting == QLatin1String("Y") || !edSRM->text().trimmed().isEmpty()) Search();
  edSRM->setFocus();
  edSRM->setCursorPosition(edSRM->text().size());
}

void TfrmMZSF_ShowAllSFXMMC::setVisible(bool visible) {
  QDialog::setVisible(visible);
  // Showing a dialog hands its focus widget a tab focus, which selects a line
  // edit's whole text: the next key typed would replace the opening letter.
  if (visible) {
    // Has to follow the base call, during which the focus is given and the text selected.
    edSRM->deselect();
    edSRM->setCursorPosition(edSRM->text().size());
  }
}

void TfrmMZSF_ShowAllSFXMMC::Search() {
  if (search_.centre.trimmed().isEmpty()) return;
  search_.feeCategory = FBBH00;
  // Pinyin is the fallback when none of the other three buttons is checked.
  search_.kind = CKBM->isChecked()    ? ItemSearchKind::Code
                 : CKWBM->isChecked() ? ItemSearchKind::Wubi
                 : CKXH->isChecked()  ? ItemSearchKind::Sequence
                                      : ItemSearchKind::Pinyin;
  search_.text = edSRM->text();
  // Any setting but Y looks for the text anywhere in the code, not just at its start.
  search_.prefixMatch = MatchModeSetting.trimmed() == QLatin1String("Y");
  search_.itemClass = edSFXMLB->currentText();
  search_.restrict = RestrictionSetting == QLatin1String("Y");
  DBGrid1->setRows(RunItemQuery(HisDb(), BuildItemSearch(HisDb(), search_)));
  // Clicking a radio button or picking a class can take the focus away; returning it lets the
  // cashier go on typing.
  edSRM->setFocus();
}

// The his:: qualifier picks the free function; the bare name would find this member and call
// itself.
int TfrmMZSF_ShowAllSFXMMC::ExecTypedAhead() { return his::ExecTypedAhead(this, edSRM); }

QVariantMap TfrmMZSF_ShowAllSFXMMC::ChosenRow() const {
  const int i = DBGrid1->currentIndex();
  if (i < 0) return {};
  // The grid's rows hold just the listed columns, so the full row is read again by its SFXMID,
  // under the centre and categories still held in search_.
  return ReadItemRow(HisDb(), search_, DBGrid1->rows()[size_t(i)].value(QStringLiteral("SFXMID")).toLongLong());
}

void TfrmMZSF_ShowAllSFXMMC::ChooseCurrent() {
  // Without a current row the picker stays open, so accepting here leaves ChosenRow a row to read.
  if (DBGrid1->currentIndex() >= 0) accept();
}

bool TfrmMZSF_ShowAllSFXMMC::eventFilter(QObject* watched, QEvent* event) {
  // Returning true stops the event, so a key used for the grid does not also act on the watched
  // widget.
  if (keys_ && keys_->handle(watched, event)) return true;
  return QDialog::eventFilter(watched, event);
}

}  // namespace his::charges
