/*
 * Presents the field map as an editable table and holds every change in the grid until it is
 * saved. Rows read from the database are kept in stored_ and painted by Show, which also fills
 * keys_ with one stored key per grid row. GridRows turns the grid back into rows with those keys
 * attached, so the save can tell a changed row from an added one. SetBrowsing switches between
 * viewing and editing, and the button handlers combine these few steps. The constructor loads the
 * data itself, so a new dialog is already filled and in browsing state.
 */
#include "settlement/yb_field_map_form.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/session/data_module.h"

namespace his::settlement {

namespace {

// The order must match the header labels set in the constructor, because the labels are assigned
// by position. cCount stays last: its value, 10, is the number of columns the table is created
// with.
enum Column { cPXXH00, cZDBH00, cZDMC00, cMRFS00, cYBFS00, cSYBFS0, cXNHFS0, cTLYB00, cKZMRZ0, cZDLY00, cCount };

// Builds a check box cell; a value other than "1" after trimming, an empty one included, shows
// unchecked. The item has no owner until setItem hands it to the table.
QTableWidgetItem* Flag(const QString& v) {
  auto* i = new QTableWidgetItem;
  i->setFlags(i->flags() | Qt::ItemIsUserCheckable);
  i->setCheckState(v.trimmed() == "1" ? Qt::Checked : Qt::Unchecked);
  return i;
}

}  // namespace

TFrm_YBXMFSDY::TFrm_YBXMFSDY(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Frm_YBXMFSDY"));
  setWindowTitle(QStringLiteral("医保明细项目发送维护"));
  auto* tools = new QHBoxLayout;
  BtnAdd = new QPushButton(QStringLiteral("增加(&A)"), this);
  BtnDelete = new QPushButton(QStringLiteral("删除(&D)"), this);
  BtnEdit = new QPushButton(QStringLiteral("修改(&E)"), this);
  BtnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
  BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
  BtnRefresh = new QPushButton(QStringLiteral("刷新(&R)"), this);
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  for (QPushButton* b : {BtnAdd, BtnDelete, BtnEdit, BtnSave, BtnCancel, BtnRefresh, BtnExit}) tools->addWidget(b);
  tools->addStretch();
  DBGrid1 = new QTableWidget(0, cCount, this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setHorizontalHeaderLabels(
      {"序号", "字段编码", "字段描述", "默认", "省医保", "市医保", "新农合", "铁路医保", "默认值", "来源"});
  DBGrid1->verticalHeader()->hide();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(tools);
  layout->addWidget(DBGrid1, 1);
  resize(860, 480);
  connect(BtnAdd, &QPushButton::clicked, this, [this] { BtnAddClick(); });
  connect(BtnDelete, &QPushButton::clicked, this, [this] { BtnDeleteClick(); });
  connect(BtnEdit, &QPushButton::clicked, this, [this] { BtnEditClick(); });
  connect(BtnSave, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
  connect(BtnRefresh, &QPushButton::clicked, this, [this] { BtnRefreshClick(); });
  connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
  // Has to come last: FormShow works on the buttons and the grid through their pointers, which are
  // assigned above.
  FormShow();
}

// BtnDelete and BtnExit are not touched here, so they stay enabled in both states.
void TFrm_YBXMFSDY::SetBrowsing(bool browsing) {
  browsing_ = browsing;
  BtnAdd->setEnabled(browsing);
  BtnEdit->setEnabled(browsing);
  BtnRefresh->setEnabled(browsing);
  BtnSave->setEnabled(!browsing);
  BtnCancel->setEnabled(!browsing);
  DBGrid1->setEditTriggers(browsing ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
}

void TFrm_YBXMFSDY::Show(const std::vector<FieldMapRow>& rows) {
  // Dropping to zero rows deletes the old items, and keys_ is cleared with them, so that entry r
  // of keys_ belongs to grid row r again. Anything that reorders or inserts grid rows without
  // going through Show would pair rows with the wrong stored keys.
  DBGrid1->setRowCount(0);
  keys_.clear();
  DBGrid1->setRowCount(int(rows.size()));
  for (int r = 0; r < int(rows.size()); ++r) {
    const FieldMapRow& f = rows[r];
    keys_.push_back(f.oldKey);
    DBGrid1->setItem(r, cPXXH00, new QTableWidgetItem(QString::number(f.PXXH00)));
    DBGrid1->setItem(r, cZDBH00, new QTableWidgetItem(f.ZDBH00));
    DBGrid1->setItem(r, cZDMC00, new QTableWidgetItem(f.ZDMC00));
    DBGrid1->setItem(r, cMRFS00, Flag(f.MRFS00));
    DBGrid1->setItem(r, cYBFS00, Flag(f.YBFS00));
    DBGrid1->setItem(r, cSYBFS0, Flag(f.SYBFS0));
    DBGrid1->setItem(r, cXNHFS0, Flag(f.XNHFS0));
    DBGrid1->setItem(r, cTLYB00, Flag(f.TLYB00));
    DBGrid1->setItem(r, cKZMRZ0, new QTableWidgetItem(f.KZMRZ0));
    DBGrid1->setItem(r, cZDLY00, new QTableWidgetItem(f.ZDLY00));
  }
}

// Rebuilds the rows from what the cells hold now, saved or not. A cell without an item reads as
// empty text or "0". Flags come back as exactly "0" or "1", so a flag stored blank returns as "0"
// and its row no longer equals the stored one.
std::vector<FieldMapRow> TFrm_YBXMFSDY::GridRows() const {
  std::vector<FieldMapRow> rows;
  auto text = [this](int r, int c) { return DBGrid1->item(r, c) ? DBGrid1->item(r, c)->text() : QString(); };
  auto flag = [this](int r, int c) {
    return DBGrid1->item(r, c) && DBGrid1->item(r, c)->checkState() == Qt::Checked ? QStringLiteral("1")
                                                                                     : QStringLiteral("0");
  };
  for (int r = 0; r < DBGrid1->rowCount(); ++r) {
    FieldMapRow f;
    f.oldKey = r < int(keys_.size()) ? keys_[r] : QString();
    // Text that is not a whole number becomes 0, so a blank order number is saved as 0 and no
    // error is raised.
    f.PXXH00 = text(r, cPXXH00).trimmed().toInt();
    f.ZDBH00 = text(r, cZDBH00).trimmed();
    f.ZDMC00 = text(r, cZDMC00);
    f.MRFS00 = flag(r, cMRFS00);
    f.YBFS00 = flag(r, cYBFS00);
    f.SYBFS0 = flag(r, cSYBFS0);
    f.XNHFS0 = flag(r, cXNHFS0);
    f.TLYB00 = flag(r, cTLYB00);
    f.KZMRZ0 = text(r, cKZMRZ0);
    f.ZDLY00 = text(r, cZDLY00);
    rows.push_back(f);
  }
  return rows;
}

// Refreshes both copies, stored_ and the grid. stored_ is what Cancel paints again, so it has to
// change together with the grid after a successful save or delete.
void TFrm_YBXMFSDY::Reread() {
  try {
    stored_ = ReadFieldMapRows(HisDb());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取医保明细项目发送设置失败！"), e.text());
    stored_.clear();
  }
  Show(stored_);
}

void TFrm_YBXMFSDY::FormShow() {
  SetBrowsing(true);
  Reread();
}

void TFrm_YBXMFSDY::BtnAddClick() {
  const std::vector<FieldMapRow> rows = GridRows();
  std::vector<FieldMapRow> more = rows;
  // The default row has an empty oldKey, which is what marks it as added, with order number 0 and
  // all flags "0". The other rows were taken from the grid and not from stored_, so the repaint
  // keeps what the grid showed.
  more.push_back({});
  Show(more);
  SetBrowsing(false);
  // Show has rebuilt the table, so the new last row must be selected explicitly.
  DBGrid1->setCurrentCell(DBGrid1->rowCount() - 1, cPXXH00);
}

void TFrm_YBXMFSDY::BtnEditClick() { SetBrowsing(false); }

void TFrm_YBXMFSDY::BtnDeleteClick() {
  // currentRow is -1 when no cell is current, for example just after the table was emptied.
  const int r = DBGrid1->currentRow();
  if (DBGrid1->rowCount() == 0 || r < 0) {
    ShowErrorBox(QStringLiteral("无记录可删除！"));
    return;
  }
  if (!AskYesNo(QStringLiteral("真得要删除记录吗?"), QStringLiteral("确认"))) return;
  const QString key = r < int(keys_.size()) ? keys_[r] : QString();
  // A row added but not yet saved has an empty key, so there is nothing to delete in the database
  // and the Reread below simply drops it. When the database refuses the deletion, the handler
  // returns early and leaves grid and state as they were.
  if (!key.isEmpty()) {
    const QString error = DeleteFieldMapRow(HisDb(), key);
    if (!error.isEmpty()) {
      ShowMessageDialog(QStringLiteral("出错"), QStringLiteral("删除时失败！") + error);
      return;
    }
  }
  Reread();
  SetBrowsing(true);
}

void TFrm_YBXMFSDY::BtnSaveClick() {
  // Remembered before the save because Reread rebuilds the table and loses the selection.
  const int current = DBGrid1->currentRow();
  const QString error = SaveFieldMapRows(HisDb(), GridRows());
  // On an error the grid is neither repainted nor switched back to browsing, so the typed values
  // remain for correction.
  if (!error.isEmpty()) {
    ShowMessageDialog(QStringLiteral("出错"), QStringLiteral("保存时失败！") + error);
    return;
  }
  SetBrowsing(true);
  Reread();
  // The position is restored, not the record: rows come back sorted by PXXH00 and ZDBH00, so an
  // edited order number can put another row there. The bounds check covers a shorter table, as
  // when a blank added row was dropped.
  if (current >= 0 && current < DBGrid1->rowCount()) DBGrid1->setCurrentCell(current, 0);
}

// Repaints from stored_ without a database read; changes made elsewhere appear after a refresh.
void TFrm_YBXMFSDY::BtnCancelClick() {
  Show(stored_);
  SetBrowsing(true);
  DBGrid1->setFocus();
}

void TFrm_YBXMFSDY::BtnRefreshClick() {
  SetBrowsing(true);
  Reread();
}

}  // namespace his::settlement
