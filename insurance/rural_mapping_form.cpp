/*
 * Maintains how a charge item or drug maps to the rural scheme: its invoice category, whether it
 * is covered, and the self-pay ratio. The radio buttons choose which of two lookups is in use;
 * leaving that lookup shows the picked row's details and loads any stored mapping for the fee
 * category in fee_. BtnOKClick checks the entries and has SP_ZY_HZYLXMWH write them in one
 * transaction. FormShow must have read fee_ first, and both the loading and the saving rely on the
 * positions of the lookup's ResultFields.
 */
#include "insurance/rural_mapping_form.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/widgets/lookup_edit.h"

namespace his::insurance {

namespace {

// Flattens the rows of four texts into one list, so 8 rows give 32 entries in order. The code and
// name columns depend on the view: YPBM00 and YPMC00 for VW_BM_YD0000, BH0000 and XMMC00 for any
// other view passed in.
TInputEditBDE* MakeLookup(QWidget* parent, const char* name, const QString& view, const char* const (*fields)[4],
                          int count) {
  auto* edit = new TInputEditBDE(parent);
  edit->setObjectName(QString::fromLatin1(name));
  QStringList list;
  for (int i = 0; i < count; ++i)
    for (int j = 0; j < 4; ++j) list << QString::fromUtf8(fields[i][j]);
  const bool drug = view == QLatin1String("VW_BM_YD0000");
  edit->QueryOption = TQueryOption::Over(view, list, drug ? QStringLiteral("YPBM00") : QStringLiteral("BH0000"),
                                         drug ? QStringLiteral("YPMC00") : QStringLiteral("XMMC00"),
                                         QStringLiteral("PYSM00"), QStringLiteral("WBSM00"));
  return edit;
}

}  // namespace

TfrmZYSF_HZYLXMWH::TfrmZYSF_HZYLXMWH(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_HZYLXMWH"));
  setWindowTitle(QStringLiteral("合作医疗药品及项目维护"));
  RbXM = new QRadioButton(QStringLiteral("项目"), this);
  RbXM->setObjectName(QStringLiteral("RbXM"));
  RbYP = new QRadioButton(QStringLiteral("药品"), this);
  RbYP->setObjectName(QStringLiteral("RbYP"));
  RbXM->setChecked(true);
  // The order of these rows is relied on elsewhere: LookupLeft takes entries 2, 3 and 4 as
  // specification, unit and price, and entry 7 as the key. The drug table below keeps the same
  // positions, so one piece of code serves both; a new field belongs at the end.
  static const char* const items[][4] = {
      {"XMMC00", "项目名称", "200", "是"}, {"BH0000", "编码", "80", "是"}, {"XMGG00", "规格", "80", "是"},
      {"DW0000", "单位", "50", "是"},      {"SFJE00", "单价", "60", "是"}, {"PYSM00", "拼音", "60", "是"},
      {"WBSM00", "五笔", "60", "是"},      {"SFXMID", "项目号", "0", "否"},
  };
  IEdtXMMC = MakeLookup(this, "IEdtXMMC", QStringLiteral("VW_BM_YYSFXM"), items, 8);
  // Only items with FLAG00 = 1 are offered; the drug lookup gets no such filter.
  IEdtXMMC->QueryOption.FilterStr = QStringLiteral("FLAG00 = :lvFLAG00");
  IEdtXMMC->QueryOption.FilterBinds = {{":lvFLAG00", QStringLiteral("1")}};
  static const char* const drugs[][4] = {
      {"YPMC00", "药品名称", "200", "是"}, {"YPBM00", "编码", "80", "是"}, {"YPGG00", "规格", "80", "是"},
      {"KCDW00", "单位", "50", "是"},      {"LSJ000", "零售价", "60", "是"}, {"PYSM00", "拼音", "60", "是"},
      {"WBSM00", "五笔", "60", "是"},      {"YPNM00", "药品号", "0", "否"},
  };
  IEdtYPMC = MakeLookup(this, "IEdtYPMC", QStringLiteral("VW_BM_YD0000"), drugs, 8);
  EditGG = new QLineEdit(this);
  EditDW = new QLineEdit(this);
  EditDJ = new QLineEdit(this);
  for (QLineEdit* e : {EditGG, EditDW, EditDJ}) e->setReadOnly(true);
  EditGG->setObjectName(QStringLiteral("EditGG"));
  EditDW->setObjectName(QStringLiteral("EditDW"));
  EditDJ->setObjectName(QStringLiteral("EditDJ"));
  CmbFPMC = new QComboBox(this);
  CmbFPMC->setObjectName(QStringLiteral("CmbFPMC"));
  CmbSFBN = new QComboBox(this);
  CmbSFBN->setObjectName(QStringLiteral("CmbSFBN"));
  EditBL = new QLineEdit(this);
  EditBL->setObjectName(QStringLiteral("EditBL"));
  // Digits and a point only.
  auto* ratio = new QDoubleValidator(0, 9999, 4, EditBL);
  // Qt's default scientific notation would also accept an exponent such as 1e2. The range here is
  // wider than what may be saved; the limit of 1 is enforced in BtnOKClick.
  ratio->setNotation(QDoubleValidator::StandardNotation);
  EditBL->setValidator(ratio);
  BtnOK = new QPushButton(QStringLiteral("确定"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnCancel = new QPushButton(QStringLiteral("取消"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));

  auto* kinds = new QHBoxLayout;
  kinds->addWidget(RbXM);
  kinds->addWidget(RbYP);
  kinds->addStretch();
  auto* grid = new QGridLayout;
  int row = 0;
  grid->addWidget(new QLabel(QStringLiteral("名称"), this), row, 0);
  // Both lookups share one grid cell, and the row advances only after the second. This works
  // because only one of them is visible at a time.
  grid->addWidget(IEdtXMMC, row, 1);
  grid->addWidget(IEdtYPMC, row++, 1);
  const std::pair<const char*, QWidget*> fields[] = {{"规格", EditGG}, {"单位", EditDW}, {"单价", EditDJ},
                                                     {"合作医疗发票", CmbFPMC}, {"是否保内", CmbSFBN}, {"比例", EditBL}};
  for (const auto& [label, w] : fields) {
    grid->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
    grid->addWidget(w, row++, 1);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(kinds);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  layout->addStretch();

  // A switch toggles both buttons, one off and one on; reacting only to the one turned on makes
  // SwitchKind run once per switch.
  connect(RbXM, &QRadioButton::toggled, this, [this](bool on) {
    if (on) SwitchKind();
  });
  connect(RbYP, &QRadioButton::toggled, this, [this](bool on) {
    if (on) SwitchKind();
  });
  for (TInputEditBDE* e : {IEdtXMMC, IEdtYPMC}) {
    // editingFinished comes on Return as well as on loss of focus, so LookupLeft may run more than
    // once for one entry and must stay harmless when repeated.
    connect(e, &QLineEdit::editingFinished, this, [this] { LookupLeft(); });
    connect(e, &QLineEdit::returnPressed, this, [this] { CmbFPMC->setFocus(); });
  }
  connect(EditBL, &QLineEdit::returnPressed, this, [this] { BtnOK->setFocus(); });
  connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, &QWidget::close);
  // The item button was checked before the signals were connected, so SwitchKind has not run yet
  // and the drug lookup is hidden here by hand.
  IEdtYPMC->hide();
}

// A form can receive several show events. The flag limits FormShow to the first one, and it is set
// before the call so that a show event arriving while FormShow has a message box open does not
// start it again.
void TfrmZYSF_HZYLXMWH::showEvent(QShowEvent* e) {
  TfrmOperateModel::showEvent(e);
  if (shown_) return;
  shown_ = true;
  FormShow();
}

// The lookup of the chosen kind. Loading, saving and focus all go through it, so the hidden lookup
// is never read for a key.
TInputEditBDE* TfrmZYSF_HZYLXMWH::Lookup() const { return RbYP->isChecked() ? IEdtYPMC : IEdtXMMC; }

void TfrmZYSF_HZYLXMWH::FormShow() {
  for (TInputEditBDE* e : {IEdtXMMC, IEdtYPMC}) TakeSessionLookupDefaults(e);
  fee_ = StoreParam(QStringLiteral("ZY_HZYL_HZYLBRFB"), QStringLiteral("-2")).trimmed();
  CmbSFBN->clear();
  CmbSFBN->addItem(QString());
  CmbSFBN->addItems({QStringLiteral("是"), QStringLiteral("否")});
  // Without a fee category no mapping can be found or saved, so the lookups and BtnOK are disabled
  // and the categories are not loaded. Both "-2" and an empty value count as not set; BtnCancel
  // still works.
  if (fee_ == QLatin1String("-2") || fee_.isEmpty()) {
    for (QWidget* w : std::initializer_list<QWidget*>{BtnOK, IEdtXMMC, IEdtYPMC}) w->setEnabled(false);
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("没有设置合作医疗费别的参数，不能进行合作医疗项目对应维护！"),
                     BoxPlain);
    return;
  }
  CmbFPMC->clear();
  // The blank first entry stands for no choice: ClearFields and LookupLeft select index 0 for it,
  // and BtnOKClick refuses it.
  CmbFPMC->addItem(QString());
  Database& db = HisDb();
  try {
    QSqlQuery q = db.select(QStringLiteral("select BH0000, XMMC00 from BM_HZYLFP order by BH0000"));
    while (q.next()) CmbFPMC->addItem(q.value(1).toString().trimmed(), q.value(0).toString().trimmed());
    q.finish();
    // Ends the transaction the read ran in, but only when it holds no writes, so pending work on
    // the shared connection is neither committed nor, in the handler below, rolled back from here.
    if (db.inTransaction() && !db.holdsWrites()) db.commit();
  } catch (const DbError& e) {
    if (db.inTransaction() && !db.holdsWrites()) db.rollback();
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取合作医疗发票类别失败!"), e.text());
  }
  Lookup()->setFocus();
}

void TfrmZYSF_HZYLXMWH::ClearFields() {
  for (QLineEdit* e : {static_cast<QLineEdit*>(IEdtXMMC), static_cast<QLineEdit*>(IEdtYPMC), EditGG, EditDW, EditDJ,
                       EditBL})
    e->clear();
  // The picked rows are dropped along with the texts, because BtnOKClick takes the key from
  // ResultFields and not from the visible name; a leftover row could otherwise be saved again.
  IEdtXMMC->ResultFields.clear();
  IEdtYPMC->ResultFields.clear();
  CmbFPMC->setCurrentIndex(0);
  CmbSFBN->setCurrentIndex(0);
}

void TfrmZYSF_HZYLXMWH::SwitchKind() {
  ClearFields();
  IEdtXMMC->setVisible(!RbYP->isChecked());
  IEdtYPMC->setVisible(RbYP->isChecked());
}

// Fills the form from the picked row and the stored mapping. When the query succeeds, it replaces
// whatever category, cover choice and ratio were entered before.
void TfrmZYSF_HZYLXMWH::LookupLeft() {
  TInputEditBDE* e = Lookup();
  if (e->text().trimmed().isEmpty()) return;
  // Fewer than eight values means no row was picked, so there is no key at position 7 to search
  // with.
  if (e->ResultFields.size() < 8) {
    EditGG->clear();
    EditDW->clear();
    EditDJ->clear();
    return;
  }
  EditGG->setText(e->ResultFields.value(2));
  EditDW->setText(e->ResultFields.value(3));
  EditDJ->setText(e->ResultFields.value(4));
  Database& db = HisDb();
  try {
    // The key has three parts, with SFYP00 keeping a drug and an item of the same number apart.
    // The left join still returns the flag and ratio when the category code is not in BM_HZYLFP.
    QSqlQuery q = db.select("select b.XMMC00, a.SFYBXM, a.BZ0000 from BM_YBSFDY a left join BM_HZYLFP b on a.YBZYFP = b.BH0000 "
                            "where a.SFXMID = :lvSFXMID and a.SFYP00 = :lvSFYP00 and a.FBBH00 = :lvFBBH00",
                            {{":lvSFXMID", e->ResultFields.value(7).toLongLong()},
                             {":lvSFYP00", RbYP->isChecked() ? QStringLiteral("Y") : QStringLiteral("N")},
                             {":lvFBBH00", fee_.toLongLong()}});
    if (q.next()) {
      // findText gives -1 for a name the box does not hold; max turns that into the blank entry,
      // so the user has to choose a category before saving.
      CmbFPMC->setCurrentIndex(std::max(0, CmbFPMC->findText(q.value(0).toString().trimmed())));
      CmbSFBN->setCurrentText(q.value(1).toString().trimmed() == QLatin1String("Y") ? QStringLiteral("是")
                                                                                    : QStringLiteral("否"));
      // A missing ratio stays empty and does not become 0, so BtnOKClick asks for it; a stored
      // 0.30 appears as 0.3.
      EditBL->setText(q.value(2).isNull() ? QString() : QString::number(q.value(2).toDouble()));
    } else {
      CmbFPMC->setCurrentIndex(0);
      CmbSFBN->setCurrentIndex(0);
      EditBL->clear();
    }
    q.finish();
    if (db.inTransaction() && !db.holdsWrites()) db.commit();
  } catch (const DbError& err) {
    if (db.inTransaction() && !db.holdsWrites()) db.rollback();
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取合作医疗项目对应失败!"), err.text());
  }
}

// Saves the mapping of the current item or drug. Every check and the confirmation come before the
// transaction opens, so no transaction of this save waits on the user's answer.
void TfrmZYSF_HZYLXMWH::BtnOKClick() {
  if (IEdtXMMC->text().trimmed().isEmpty() && IEdtYPMC->text().trimmed().isEmpty())
    return ShowMessageBox(QStringLiteral("请输入药品或项目名称!"), BoxPlain);
  if (CmbFPMC->currentText().trimmed().isEmpty()) return ShowMessageBox(QStringLiteral("请输入合作医疗发票类别!"), BoxPlain);
  if (CmbSFBN->currentText().trimmed().isEmpty()) return ShowMessageBox(QStringLiteral("是否保内不能为空!"), BoxPlain);
  if (EditBL->text().trimmed().isEmpty()) return ShowMessageBox(QStringLiteral("请输入自付比例!"), BoxPlain);
  const std::optional<Money> ratio = Money::parse(EditBL->text().trimmed());
  // The ratio is a fraction, and 100 cents is 1.00: 0.3 and 1 pass, 1.5 is refused. Text that does
  // not parse gets the same message.
  if (!ratio || *ratio > Money::fromCents(100)) {
    ShowMessageBox(QStringLiteral("自付比例不能大于1!"), BoxPlain);
    EditBL->setFocus();
    return;
  }
  TInputEditBDE* e = Lookup();
  const qint64 item = e->ResultFields.value(7).toLongLong();
  // Catches a name typed without picking a row: value(7) of a short list is an empty text, which
  // converts to 0.
  if (item == 0) return ShowMessageBox(QStringLiteral("请输入药品或项目名称!"), BoxPlain);
  Database& db = HisDb();
  QString category;
  try {
    // The code is looked up again by name, so a category deleted since the form was opened comes
    // back empty and is refused below. The trim matches the trimmed names in the box.
    category = db.scalar("select BH0000 from BM_HZYLFP where trim(XMMC00) = :lvXMMC00",
                         {{":lvXMMC00", CmbFPMC->currentText().trimmed()}})
                   .toString()
                   .trimmed();
    if (db.inTransaction() && !db.holdsWrites()) db.commit();
  } catch (const DbError& err) {
    if (db.inTransaction() && !db.holdsWrites()) db.rollback();
    return ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), err.text());
  }
  if (category.isEmpty()) return ShowMessageBox(QStringLiteral("BM_HZYLFP表没有找到对应的发票项目"), BoxPlain);
  if (!AskYesNo(QStringLiteral("确定要修改或新增吗？"), QStringLiteral("请确认"))) return;
  try {
    TransactionGuard tx(db);
    StoredProc p(db, QStringLiteral("SP_ZY_HZYLXMWH"));
    p.set("PSFXMID", item).set("PSFYP00", RbYP->isChecked() ? "Y" : "N").set("PFPBH00", category);
    p.set("PSFYB00", CmbSFBN->currentText() == QStringLiteral("是") ? "Y" : "N");
    p.set("PZFBL00", ratio->toVariant()).set("PHZYLFB", fee_.toLongLong());
    p.exec();
    // The procedure can refuse without an exception. The rollback precedes the message, so the
    // transaction is not held open while the user reads it.
    if (!p.succeeded()) {
      tx.rollback();
      return ShowMessageDialog(QStringLiteral("操作失败"), p.userMessage(), p.systemMessage());
    }
    tx.commit();
  } catch (const DbError& err) {
    // The guard has already gone out of scope when this handler runs, so the rollback is made only
    // if a transaction is still open.
    if (db.inTransaction()) db.rollback();
    return ShowMessageDialog(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), err.text());
  }
  ShowMessageBox(QStringLiteral("新增或修改操作成功！"), BoxPlain);
  // The form is left empty for the next entry, with the same kind still chosen.
  ClearFields();
  Lookup()->setFocus();
}

}  // namespace his::insurance
