/*
 * Shows an insured patient's account as the insurance centre reports it, and starts the update of
 * the hospital's own record from it. A query click builds the settings and the exchange cycle,
 * runs QueryYBAccount, and copies a successful reply into read-only edits. Those edits are the one
 * place the reply is kept: the synchronisation click reads them back and hands them to
 * SyncPatientWithYBAccount, so a query has to come first. The database, cycle and card reader fall
 * back to the session's when none was set.
 */
#include "insurance/yb_account_query_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "insurance/devices/card_reading_service.h"
#include "insurance/yb_sequences.h"

namespace his::insurance {


TfrmMZSF_YBBRZH_CIR000::TfrmMZSF_YBBRZH_CIR000(QWidget* parent) : QWidget(parent) {
  setObjectName("frmMZSF_YBBRZH_CIR000");
  setWindowTitle(QStringLiteral("住院病人医保账户查询"));
  // Closing destroys the window, so it has to be created with new, and a pointer kept by the
  // opener is dead after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* root = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  const std::pair<const char*, QLineEdit**> fields[] = {
      {"医保卡号", &edYBICKH},  {"ID号", &edYBH000},          {"允许就诊", &edvalid0},     {"姓    名", &edBRXM00},
      {"性别", &edBRXB00},      {"年龄", &edBRNL00},           {"单位名称", &edTYDWMC},     {"卡 状 态", &edicztmc},
      {"工作状态名称", &edBRZTQK}, {"地区名称", &edBRDYFW},    {"医保中心名称", &edYBZXMC}, {"医保个人账户余额", &edgrzhye},
  };
  // Two caption and edit pairs go on each row: n = 3 gives row 1, with the label in column 2 and
  // the edit in column 3.
  int n = 0;
  for (const auto& [caption, edit] : fields) {
    *edit = new QLineEdit(this);
    (*edit)->setReadOnly(true);
    grid->addWidget(new QLabel(QString::fromUtf8(caption), this), n / 2, (n % 2) * 2);
    grid->addWidget(*edit, n / 2, (n % 2) * 2 + 1);
    ++n;
  }
  // After twelve fields n is 12, so this lands in row 5, column 4, just right of the balance. The
  // balance must stay last in the table for the unit to sit beside it.
  grid->addWidget(new QLabel(QStringLiteral("元"), this), (n - 1) / 2, 4);
  edYBICKH->setObjectName("edYBICKH");
  root->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  BtnQuery = new QPushButton(QStringLiteral("医保刷卡查询(&R)"), this);
  btnTBKXX = new QPushButton(QStringLiteral("医保信息同步"), this);
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  buttons->addStretch();
  for (QPushButton* b : {BtnQuery, btnTBKXX, BtnExit}) buttons->addWidget(b);
  root->addLayout(buttons);
  connect(BtnQuery, &QPushButton::clicked, this, &TfrmMZSF_YBBRZH_CIR000::BtnQueryClick);
  connect(btnTBKXX, &QPushButton::clicked, this, &TfrmMZSF_YBBRZH_CIR000::btnTBKXXClick);
  connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
}

Database& TfrmMZSF_YBBRZH_CIR000::database() const { return db_ ? *db_ : HisDb(); }

void TfrmMZSF_YBBRZH_CIR000::BtnQueryClick() {
  AccountQuerySettings s;
  s.askWorkInjury = Params().ParamSFXMYBJK == QLatin1String("Y");
  s.hasRailwayYB = Params().HasRailwayYB;
  s.maleCode = Params().ParamYBBRXB;
  s.ruralMaleCode = Params().ParamNBBRXB;
  const QString operation = swipeOperation_ == kOutpatientSwipe ? kOutpatientSwipe : kInpatientSwipe;
  YBWaitOptions waitFor;
  waitFor.swipeOperation = operation;
  const YBCycle cycle = cycle_ ? cycle_(operation) : SessionYBCycle(waitFor);
  // The view is shown only after a successful query; a refused or failed swipe leaves the previous
  // patient's values on screen.
  YBAccountView view;
  if (QueryYBAccount(YB(), cycle, s, operation, &view)) Show(view);
}

void TfrmMZSF_YBBRZH_CIR000::btnTBKXXClick() {
  // The insurance card number stands for the whole reply here: when it is blank, nothing has been
  // queried that could be compared.
  if (edYBICKH->text().trimmed().isEmpty()) {
    ShowCaptionedBox(QStringLiteral("错误"), QStringLiteral("请先点'医保刷卡查询'按纽读取医保信息!"), BoxError);
    return;
  }
  qint64 patientId = 0;
  if (cardReader_) {
    patientId = cardReader_();
  } else {
    QString card;
    ReadPatientCard(QStringLiteral("1"), &card);
    // The id is taken from the card state after the read. Text that is not a number converts to 0,
    // which the test below treats as no patient.
    if (!card.trimmed().isEmpty()) patientId = CardState().patientCardPatientId.trimmed().toLongLong();
  }
  if (patientId <= 0) return;
  const AccountSyncResult r = SyncPatientWithYBAccount(database(), patientId, Shown(), [](const QString& question) {
    return AskYesNo(question, QStringLiteral("确认"));
  });
  // An empty text means the patient was not found or the cashier answered no, so the window stays
  // silent.
  if (r.text.isEmpty()) return;
  if (r.caption.isEmpty())
    ShowMessageBox(r.text, BoxPlain);
  else
    ShowCaptionedBox(r.caption, r.text, BoxInfo);
}

// Must stay the mirror of Shown(): a field filled here but not read there would reach the
// synchronisation empty.
void TfrmMZSF_YBBRZH_CIR000::Show(const YBAccountView& v) {
  edYBICKH->setText(v.cardNo);
  edYBH000->setText(v.insuredNo);
  edYBZXMC->setText(v.centre);
  edBRXM00->setText(v.name);
  edBRXB00->setText(v.sex);
  edBRNL00->setText(v.age);
  edTYDWMC->setText(v.employer);
  edBRZTQK->setText(v.workStatus);
  edBRDYFW->setText(v.region);
  edvalid0->setText(v.valid);
  edicztmc->setText(v.cardState);
  edgrzhye->setText(v.balance);
}

YBAccountView TfrmMZSF_YBBRZH_CIR000::Shown() const {
  YBAccountView v;
  v.cardNo = edYBICKH->text().trimmed();
  v.insuredNo = edYBH000->text().trimmed();
  v.centre = edYBZXMC->text().trimmed();
  v.name = edBRXM00->text().trimmed();
  v.sex = edBRXB00->text().trimmed();
  v.age = edBRNL00->text().trimmed();
  v.employer = edTYDWMC->text().trimmed();
  v.workStatus = edBRZTQK->text().trimmed();
  v.region = edBRDYFW->text().trimmed();
  v.valid = edvalid0->text().trimmed();
  v.cardState = edicztmc->text().trimmed();
  v.balance = edgrzhye->text().trimmed();
  return v;
}

}  // namespace his::insurance
