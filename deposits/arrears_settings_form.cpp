/*
 * Runs two desk windows whose grids are filled from rows kept in rows_. A grid row and its entry
 * in rows_ share one index, so the settings window finds the key and values of the selected line
 * by its row number alone. The arrears list waits for the refresh button or a card read, while the
 * settings load when the window is shown and again after a successful save. Both windows use the
 * database given to them or, without one, HisDb().
 */
#include "deposits/arrears_settings_form.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/db/money.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "deposits/arrears_settings_service.h"
#include "deposits/deposit_desk_service.h"

namespace his::deposits {

namespace {

// Each pair is a heading and the field of the query row shown under it; the order here is the
// order of the grid columns.
const QList<GridColumn> kStayColumns = {{"病区名称", "DQBQMC"}, {"科室名称", "DQKSMC"}, {"床位号", "RYCWH0"},
                                        {"住院号", "ZYH000"},   {"病案号", "MRN000"},   {"姓名", "XM0000"},
                                        {"性别", "XB0000"},     {"入院日期", "RYRQ00"}, {"入院时间", "RYSJ00"},
                                        {"出院日期", "CYRQ00"}, {"出院时间", "CYSJ00"}};
// LoadCategories rewrites cells 2, 3 and 4 by position, so a column added or moved before them
// needs those numbers changed too. YBBRLB, half of a category's key, is not displayed and is read
// from rows_ when saving.
const QList<GridColumn> kCategoryColumns = {{"医保中心类别", "YBZXLB"}, {"医保病人类别", "BRLBMC"},
                                            {"住院上限", "ZYZFSX"},     {"医保起付标准", "YBQFBZ"},
                                            {"医保支付比例", "YBZFBL"}};

// Passing the value through Money gives a column the same number of decimals in each row: four for
// the ratio, two for amounts.
QString number(const QVariant& v, int decimals) { return Money::fromVariant(v).toString(decimals); }

}  // namespace

TfrmZYSF_QFCYGL_Cir::TfrmZYSF_QFCYGL_Cir(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName("TfrmZYSF_QFCYGL_Cir");
  setWindowTitle(QStringLiteral("欠费出院病人稽核"));
  // The window deletes itself on closing, so a pointer kept by whoever opened it is no longer
  // valid afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* root = new QVBoxLayout(this);
  auto* search = new QHBoxLayout;
  edBQMC00 = new QComboBox(this);
  edZYH000 = new QLineEdit(this);
  edICKH00 = new QLineEdit(this);
  SpeedButton1 = new QPushButton(QStringLiteral("读卡(&R)"), this);
  search->addWidget(new QLabel(QStringLiteral("病区名称"), this));
  search->addWidget(edBQMC00);
  search->addWidget(new QLabel(QStringLiteral("住院号"), this));
  search->addWidget(edZYH000);
  search->addWidget(new QLabel(QStringLiteral("就诊卡号"), this));
  search->addWidget(edICKH00);
  search->addWidget(SpeedButton1);
  root->addLayout(search);
  DBGrid1 = NewPaymentGrid(this, "DBGrid1", kStayColumns);
  root->addWidget(DBGrid1);
  auto* buttons = new QHBoxLayout;
  BtnRefresh = new QPushButton(QStringLiteral("刷新(&R)"), this);
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  buttons->addStretch();
  buttons->addWidget(BtnRefresh);
  buttons->addWidget(BtnExit);
  root->addLayout(buttons);
  connect(BtnRefresh, &QPushButton::clicked, this, &TfrmZYSF_QFCYGL_Cir::LoadList);
  connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
  // A card read that fails leaves the current list as it is; a successful one searches at once,
  // together with the ward and inpatient number already entered.
  connect(SpeedButton1, &QPushButton::clicked, this, [this] {
    if (ReadCardInto(edICKH00)) LoadList();
  });
}

// The database passed to setDatabase is not owned here and must outlive the window.
Database& TfrmZYSF_QFCYGL_Cir::database() const { return db_ ? *db_ : HisDb(); }

void TfrmZYSF_QFCYGL_Cir::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  // The window system also sends show events, for example when a minimised window is restored;
  // without this test the wards would be queried and filled in again each time.
  if (event->spontaneous()) return;
  SetupCardNoEdit(SpeedButton1, edICKH00);
  // The text of this first entry must stay the one ListArrearsDischarges takes as no criterion,
  // otherwise it would search for a ward of that name.
  FillWardCombo(edBQMC00, QStringLiteral("所有病区"), ListWards(database()));
}

// When the query throws, rows_ is not assigned, so the grid and rows_ both keep the previous
// result and still agree. On success the grid is refilled before the test for an empty result, so
// old stays do not remain under the message.
void TfrmZYSF_QFCYGL_Cir::LoadList() {
  try {
    rows_ = ListArrearsDischarges(database(), edBQMC00->currentText(), edZYH000->text(), edICKH00->text());
  } catch (const DbError& e) {
    return ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询欠费出院病人失败!"), e.text());
  }
  FillPaymentGrid(DBGrid1, kStayColumns, rows_);
  if (rows_.isEmpty()) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("没有符合要求的欠费病人出院信息!!"), BoxInfo);
    // Clearing the card keeps it from narrowing the next search; the inpatient number stays as
    // typed.
    edICKH00->clear();
    edBQMC00->setFocus();
    return;
  }
  DBGrid1->setFocus();
}

TfrmZYSF_ZYYJJ0_SETUP0::TfrmZYSF_ZYYJJ0_SETUP0(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName("TfrmZYSF_ZYYJJ0_SETUP0");
  setWindowTitle(QStringLiteral("住院预交金设置"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* root = new QVBoxLayout(this);
  DBGrid1 = NewPaymentGrid(this, "DBGrid1", kCategoryColumns);
  root->addWidget(DBGrid1);
  auto* fields = new QHBoxLayout;
  edYBZFBL = new QLineEdit(this);
  edYBZFBL->setObjectName("edYBZFBL");
  edYBQFBZ = new QLineEdit(this);
  edYBQFBZ->setObjectName("edYBQFBZ");
  fields->addWidget(new QLabel(QStringLiteral("医保支付比例"), this));
  fields->addWidget(edYBZFBL);
  fields->addWidget(new QLabel(QStringLiteral("医保起付标准"), this));
  fields->addWidget(edYBQFBZ);
  root->addLayout(fields);
  auto* buttons = new QHBoxLayout;
  // This call sets the five button members, so it has to come before the layout loop and the
  // connections that use them.
  MakeSettingsButtons(this, btnAdd, btnDel, btnSave, SpeedButton4, SpeedButton5);
  btnPrint = new QPushButton(QStringLiteral("打印(&P)"), this);
  buttons->addStretch();
  for (QPushButton* b : {btnAdd, btnDel, btnSave, btnPrint, SpeedButton4, SpeedButton5}) buttons->addWidget(b);
  root->addLayout(buttons);
  // For example, with a prepayment of 1000, unsettled charges of 5000, a pre-settlement of 600, a
  // threshold of 800 and a ratio of 0.8, the larger of 600 and 800 is deducted: 1000 + (5000 -
  // 800) * 0.8 = 4360. The label only explains the two fields; nothing in this window calculates
  // it.
  root->addWidget(new QLabel(
      QStringLiteral("医保允许欠费金额= 医保预支付+( 未结算总费用-MAX(医保预结算金额,医保起付标准))*医保支付比例"), this));
  const auto refuse = [] {
    ShowCaptionedBox(QStringLiteral("信息提示"), QStringLiteral("非法操作,您没有权限操作!请与系统管理员联系!"), BoxInfo);
  };
  connect(btnAdd, &QPushButton::clicked, this, refuse);
  connect(btnDel, &QPushButton::clicked, this, refuse);
  connect(btnSave, &QPushButton::clicked, this, &TfrmZYSF_ZYYJJ0_SETUP0::btnSaveClick);
  connect(SpeedButton4, &QPushButton::clicked, this, &TfrmZYSF_ZYYJJ0_SETUP0::LoadCategories);
  connect(SpeedButton5, &QPushButton::clicked, this, &QWidget::close);
  // The first argument of the signal is the new row; it is -1 when the grid loses its current
  // cell, which showRow ignores.
  connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this](int row) { showRow(row); });
}

Database& TfrmZYSF_ZYYJJ0_SETUP0::database() const { return db_ ? *db_ : HisDb(); }

void TfrmZYSF_ZYYJJ0_SETUP0::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  if (!event->spontaneous()) LoadCategories();
}

void TfrmZYSF_ZYYJJ0_SETUP0::LoadCategories() {
  rows_ = ListInsuredCategories(database());
  FillPaymentGrid(DBGrid1, kCategoryColumns, rows_);
  // These items must already exist, so the grid is filled first and its plain values are then
  // replaced by formatted ones.
  for (int r = 0; r < rows_.size(); ++r) {
    DBGrid1->item(r, 2)->setText(number(rows_[r].value("ZYZFSX"), 2));
    DBGrid1->item(r, 3)->setText(number(rows_[r].value("YBQFBZ"), 2));
    DBGrid1->item(r, 4)->setText(number(rows_[r].value("YBZFBL"), 4));
  }
  for (QPushButton* b : {btnDel, btnSave, btnPrint}) b->setEnabled(!rows_.isEmpty());
  if (!rows_.isEmpty()) {
    DBGrid1->setCurrentCell(0, 0);
    // The grid signals only a change of cell. If cell (0, 0) was already current, the edit fields
    // would keep old values without this direct call.
    showRow(0);
  }
}

void TfrmZYSF_ZYYJJ0_SETUP0::showRow(int row) {
  if (row < 0 || row >= rows_.size()) return;
  edYBZFBL->setText(number(rows_[row].value("YBZFBL"), 4));
  edYBQFBZ->setText(number(rows_[row].value("YBQFBZ"), 2));
}

// The typed texts go to the service unchecked, since it does the parsing and range tests. After a
// refusal or a database error the method returns before reloading, so the cashier's input stays in
// the fields to be corrected.
void TfrmZYSF_ZYYJJ0_SETUP0::btnSaveClick() {
  const int row = DBGrid1->currentRow();
  if (row < 0 || row >= rows_.size()) return;
  CategorySetting s;
  s.centre = rows_[row].value("YBZXLB").toString().trimmed();
  s.category = rows_[row].value("YBBRLB").toString().trimmed();
  s.ratio = edYBZFBL->text();
  s.threshold = edYBQFBZ->text();
  s.operatorId = Session().OperatorId;
  try {
    if (const QString refusal = SaveInsuredCategory(database(), s); !refusal.isEmpty()) {
      ShowCaptionedBox(QStringLiteral("信息提示"), refusal, BoxInfo);
      return;
    }
  } catch (const DbError& e) {
    return ShowDbError(QStringLiteral("操作失败"), QStringLiteral("医保预交金设置保存失败!"), e.text());
  }
  // Reading the table again shows the values as stored and moves the selection back to the first
  // category.
  LoadCategories();
}

}  // namespace his::deposits
