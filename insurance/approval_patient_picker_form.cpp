/*
 * Lets the user pick one stay from rows handed in beforehand. SetRows adds a readable state column
 * and passes the rows to the base list; a double click or Enter then goes through Choose, which
 * records the choice and accepts. Showing the dialog resets the choice, so Chosen reflects the
 * latest showing only.
 */
#include "insurance/approval_patient_picker_form.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/widgets/picker_keys.h"

namespace his::insurance {

namespace {

// Pairs of heading and field name. ZYZTMC is not expected from the query: SetRows appends it.
const PickListDialog::Columns kColumns = {
    {QStringLiteral("姓名"), QStringLiteral("BRXM00")},     {QStringLiteral("性别"), QStringLiteral("BRXB00")},
    {QStringLiteral("年龄"), QStringLiteral("BRNL00")},     {QStringLiteral("费别"), QStringLiteral("FBMC00")},
    {QStringLiteral("电话"), QStringLiteral("BRDH00")},     {QStringLiteral("家庭地址"), QStringLiteral("BRJTDZ")},
    {QStringLiteral("状态"), QStringLiteral("ZYZTMC")},     {QStringLiteral("住院号"), QStringLiteral("ZYH000")},
    {QStringLiteral("入院日期"), QStringLiteral("RYRQ00")}, {QStringLiteral("入院时间"), QStringLiteral("RYSJ00")},
};

// The code is an index into the names: "1" gives "住院" and "3" gives "出院". A blank code or a number
// outside 0 to 3, such as "7", is returned as it came.
QString StateName(const QString& code) {
  static const QStringList names = {QStringLiteral("门诊"), QStringLiteral("住院"), QStringLiteral("其他"),
                                    QStringLiteral("出院")};
  const int i = code.trimmed().toInt();
  return code.trimmed().isEmpty() || i < 0 || i >= names.size() ? code : names.at(i);
}

}  // namespace

TFrmZYSF_BRXZ::TFrmZYSF_BRXZ(QWidget* parent) : PickListDialog(kColumns, parent) {
  setObjectName(QStringLiteral("FrmZYSF_BRXZ"));
  setWindowTitle(QStringLiteral("病人选择"));
  Grid()->setObjectName(QStringLiteral("DBG_BRXX"));
  // A row is chosen here, by its patient, not by the list's own rule.
  disconnect(Grid(), &QTableView::doubleClicked, this, nullptr);
  // Must come after the disconnect, which removes every double-click connection to this dialog and
  // would take this one with it.
  connect(Grid(), &QTableView::doubleClicked, this, [this] { Choose(); });
  btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* root = new QVBoxLayout(this);
  root->addWidget(new QLabel(QStringLiteral("下表列出该复合条件病人，请双击或按回车键选择病人记录。"), this));
  root->addWidget(Grid(), 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnCancel);
  root->addLayout(buttons);
  resize(760, 360);
}

void TFrmZYSF_BRXZ::SetRows(PickRows rows) {
  const int state = rows.columns.indexOf(QStringLiteral("ZYZT00"));
  rows.columns << QStringLiteral("ZYZTMC");
  // Each row gets exactly one more value to match the added column. Without a ZYZT00 column that
  // value is empty.
  for (QVariantList& r : rows.rows) r << (state < 0 ? QString() : StateName(r.value(state).toString()));
  ShowRows(std::move(rows));
}

void TFrmZYSF_BRXZ::showEvent(QShowEvent* event) {
  chosen_ = false;
  PickListDialog::showEvent(event);
}

void TFrmZYSF_BRXZ::Choose() {
  // A row without a patient id, or no current row, is ignored and the dialog stays open.
  if (CurrentRow().value(QStringLiteral("BRID00")).toString().trimmed().isEmpty()) return;
  chosen_ = true;
  accept();
}

bool TFrmZYSF_BRXZ::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Grid() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (IsEnterKey(key)) {
      Choose();
      return true;
    }
    // Space is swallowed so that the base list's key handling never sees it.
    if (key == Qt::Key_Space) return true;
  }
  return PickListDialog::eventFilter(watched, event);
}

}  // namespace his::insurance
