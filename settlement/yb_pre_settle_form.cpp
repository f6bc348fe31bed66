/*
 * Runs insurance pre-settlement from two windows: one starts the runs and logs them, the other is
 * a dialog that picks a group of stays. The dialog turns its combo choices into a bound condition,
 * lists the matching stays and can be accepted only while rows are listed. The three run buttons
 * each build a list of stays and hand it, with a run mode, to one shared method, which wires
 * message boxes, log and reply wait into hooks for the service. Database errors pass through that
 * method and are shown by the buttons.
 */
#include "settlement/yb_pre_settle_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/pickers/patient_picker_form.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "insurance/diagnosis_code_form.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_sequences.h"
#include "insurance/yb_session.h"

namespace his::settlement {

// Dismissing the menu makes exec() return null, which never equals the action, so `clear` runs
// only on a real choice. The form is the connection's context object: the handler goes when the
// form does, so `clear` may capture the form.
QPlainTextEdit* NewRunLog(QWidget* form, std::function<void()> clear) {
  auto* memo = new QPlainTextEdit(form);
  memo->setObjectName(QStringLiteral("Memo"));
  memo->setReadOnly(true);
  memo->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(memo, &QWidget::customContextMenuRequested, form, [form, memo, clear](const QPoint& at) {
    QMenu menu(form);
    QAction* n4 = menu.addAction(QStringLiteral("清空信息"));
    n4->setObjectName(QStringLiteral("N4"));
    if (menu.exec(memo->mapToGlobal(at)) == n4) clear();
  });
  return memo;
}

void SaveRunLog(const QPlainTextEdit* memo, const QString& fileName) {
  QFile f(QDir::current().filePath(fileName));
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(memo->toPlainText().toUtf8());
}

// ---- TfrmZYSF_ShowSomeBR ----

TfrmZYSF_ShowSomeBR::TfrmZYSF_ShowSomeBR(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmZYSF_ShowSomeBR"));
  setWindowTitle(QStringLiteral("病人类别选择"));
  edBQMC00 = new QComboBox(this);
  edYBZXLB = new QComboBox(this);
  edYYJC00 = new QComboBox(this);
  CKNHBR = new QCheckBox(QStringLiteral("是否显示新农合病人"), this);
  CKNHBR->setChecked(true);
  BtnQuery = new QPushButton(QStringLiteral("查询"), this);
  auto* head = new QHBoxLayout;
  head->addWidget(new QLabel(QStringLiteral("病区"), this));
  head->addWidget(edBQMC00);
  head->addWidget(new QLabel(QStringLiteral("医保中心"), this));
  head->addWidget(edYBZXLB);
  head->addWidget(new QLabel(QStringLiteral("分院简称"), this));
  head->addWidget(edYYJC00);
  head->addWidget(CKNHBR);
  head->addWidget(BtnQuery);
  DBGrid1 = new QTableWidget(0, 9, this);
  DBGrid1->setHorizontalHeaderLabels({"病区", "床号", "住院号", "病案号", "姓名", "性别", "入院日期", "入院时间", "医保类别"});
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->verticalHeader()->hide();
  DBGrid1->installEventFilter(this);
  lblCount = new QLabel(QStringLiteral("合计人数:0"), this);
  BtnOK = new QPushButton(QStringLiteral("确定"), this);
  BtnCancel = new QPushButton(QStringLiteral("取消"), this);
  // Nothing is listed yet; Query() switches the button by its result. The accept handlers check
  // the row count themselves, since a double click or a key does not pass through this button.
  BtnOK->setEnabled(false);
  auto* foot = new QHBoxLayout;
  foot->addWidget(lblCount);
  foot->addStretch();
  foot->addWidget(BtnOK);
  foot->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  layout->addWidget(DBGrid1, 1);
  layout->addLayout(foot);
  resize(820, 480);
  connect(BtnQuery, &QPushButton::clicked, this, [this] { Query(); });
  // Ward and centre query again at once. A new branch takes effect with the query button, and
  // until then Condition() keeps the choice of the last query.
  connect(edBQMC00, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) Query();
  });
  connect(edYBZXLB, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) Query();
  });
  connect(BtnOK, &QPushButton::clicked, this, [this] {
    if (DBGrid1->rowCount() > 0) accept();
  });
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this] {
    if (DBGrid1->rowCount() > 0) accept();
  });
}

void TfrmZYSF_ShowSomeBR::FormShow() {
  // Refilling a combo moves its current index, which would start a query on half-filled lists; the
  // flag holds that back until all three are ready.
  filling_ = true;
  try {
    lists_ = LoadGroupLists(HisDb());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取病人类别失败！"), e.text());
  }
  edBQMC00->clear();
  edBQMC00->addItems(lists_.wards);
  edYBZXLB->clear();
  for (const GroupChoice& c : lists_.centres) edYBZXLB->addItem(c.text);
  edYYJC00->clear();
  for (const GroupChoice& c : lists_.branches) edYYJC00->addItem(c.text);
  filling_ = false;
}

// A combo's index is also the index into lists_, because FormShow() adds the entries in the same
// order; an empty combo gives -1 and a blank choice. The condition is stored before the query
// runs. If the query fails, `rows` stays empty, the grid is emptied and OK is disabled, so that
// condition cannot be confirmed.
void TfrmZYSF_ShowSomeBR::Query() {
  const int ci = edYBZXLB->currentIndex(), bi = edYYJC00->currentIndex();
  const GroupChoice centre = ci >= 0 && ci < int(lists_.centres.size()) ? lists_.centres[ci] : GroupChoice{};
  const GroupChoice branch = bi >= 0 && bi < int(lists_.branches.size()) ? lists_.branches[bi] : GroupChoice{};
  condition_ = GroupCondition(edBQMC00->currentText(), centre, branch);
  std::vector<GroupRow> rows;
  try {
    rows = ListGroup(HisDb(), condition_, CKNHBR->isChecked());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询病人失败！"), e.text());
  }
  DBGrid1->setRowCount(int(rows.size()));
  for (int r = 0; r < int(rows.size()); ++r) {
    const GroupRow& g = rows[r];
    const QStringList cells{g.ward, g.bed, g.inpatientNo, g.record, g.name, g.sex, g.admitDate, g.admitTime, g.category};
    for (int c = 0; c < cells.size(); ++c) DBGrid1->setItem(r, c, new QTableWidgetItem(cells[c]));
  }
  lblCount->setText(QStringLiteral("合计人数:%1").arg(rows.size()));
  BtnOK->setEnabled(!rows.empty());
}

// The filter sees the key before the grid does, and returning true stops it there, so Enter cannot
// also press a default button. On an empty grid the key takes its usual path.
bool TfrmZYSF_ShowSomeBR::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && DBGrid1->rowCount() > 0) {
      accept();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// ---- TfrmZYSF_YBBRYJS ----

namespace {

PreSettleParams SessionPreSettleParams() {
  PreSettleParams p;
  // Keeps only an exact Y or N, so "y" or a blank becomes N. The service compares this switch with
  // N to name the detail section; the other switches are compared with Y, where a stray value
  // already counts as no.
  auto yn = [](const QString& v) { return v == "Y" || v == "N" ? v : QStringLiteral("N"); };
  p.ZYYBYJSXJKSFQY = yn(StoreParam("ZY_ZYYBYJSXJKSFQY", "N"));
  p.XNHBRYJSSFSYXJKBZ = StoreParam("ZY_XNHBRYJSSFSYXJKBZ", "N");
  p.XNHBRSFCSICKH = StoreParam("ZY_XNHBRSFCSICKH", "N");
  p.SFFSDBZBM0 = StoreParam("ZY_SFFSDBZBM0", "Y");
  p.SFFSXM = StoreParam("ZY_SFFSXM", "N");
  p.YBYJSBFS = StoreParam("ZY_YBYJSBFS", "1");
  p.CLXMSPDJSX = StoreParam("ZY_CLXMSPDJSX", "0");
  p.DBZJSFPDYGS = StoreParam("ZY_DBZJSFPDYGS", "N");
  p.QYQFDXTZ = StoreParam("ZY_QYQFDXTZ", "N");
  p.hasRailwayYB = Params().HasRailwayYB;
  p.hospitalId = Params().SiteIdCopy;
  p.diag = LoadDiagCodeParams();
  return p;
}

}  // namespace

TfrmZYSF_YBBRYJS::TfrmZYSF_YBBRYJS(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_YBBRYJS"));
  setWindowTitle(QStringLiteral("医保病人费用预结算"));
  setAttribute(Qt::WA_DeleteOnClose);
  Memo = NewRunLog(this, [this] { N4Click(); });
  BitBtn1 = new QPushButton(QStringLiteral("全院病人预结算"), this);
  BitBtn2 = new QPushButton(QStringLiteral("单个病人预结算"), this);
  BitBtn3 = new QPushButton(QStringLiteral("部分预结算(&B)"), this);
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(BtnExit);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("医保预结算 "), this));
  layout->addWidget(Memo, 1);
  layout->addLayout(buttons);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
  connect(BtnExit, &QPushButton::clicked, this, [this] { close(); });
  // Read once, when the form is built; a parameter changed later counts from the next opening.
  Parameters = SessionPreSettleParams();
  // FormShow() must come before exec(), or the combos would be empty. The condition is copied into
  // the result before the dialog on the stack is destroyed; no value means the user cancelled.
  chooseGroup = [this]() -> std::optional<BoundClause> {
    TfrmZYSF_ShowSomeBR d(this);
    d.FormShow();
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return d.Condition();
  };
}

void TfrmZYSF_YBBRYJS::Log(const QString& line) { Memo->appendPlainText(line); }

void TfrmZYSF_YBBRYJS::N4Click() {
  Memo->clear();
  Log(Session().HospitalShortName + "医保病人费用预结算(" + QDate::currentDate().toString("yyyy-MM-dd") + ")");
}

void TfrmZYSF_YBBRYJS::RunStays(const std::vector<PreSettleStay>& stays, const QString& mode) {
  // `settings` lives on this frame and pointRailway holds it by reference, so the hooks must not
  // outlast this call.
  insurance::YBExchangeSettings settings = insurance::SessionYBSettings();
  insurance::YBExchangeService exchange(HisDb(), settings, insurance::YB(), insurance::SessionYBAsker());
  PreSettleHooks h;
  h.wait = [this](const insurance::YBWaitOptions& o) {
    setWindowTitle(QStringLiteral("请稍候,正在与医保进行通信中..."));
    const insurance::YBWaitResult r = insurance::WaitForYBReply(QStringLiteral("Timer_ZYSFYJS"), o);
    setWindowTitle(QStringLiteral("医保病人费用预结算"));
    return r;
  };
  h.log = [this](const QString& line) { Log(line); };
  h.warning = [](const QString& text) { ShowWarningBox(text); };
  h.errorBox = [](const QString& text) { ShowErrorBox(text); };
  h.box = [](const QString& caption, const QString& text) {
    if (caption.isEmpty()) ShowMessageBox(text, BoxPlain);
    else ShowCaptionedBox(caption, text, BoxPlain);
  };
  h.askYesNo = [](const QString& text, const QString& caption) { return AskYesNo(text, caption); };
  h.defaultDiseaseCode = [](qint64 patient, qint64 stay) { return insurance::GetYBDefaultDiseaseCode(patient, stay); };
  // Session folder, run folder and railway flag have to change together. With railway insurance in
  // use the service calls this for each stay, so an ordinary stay after a railway one gets the
  // original folder back.
  h.pointRailway = [&settings](bool railway) {
    SessionState& s = Session();
    s.YBExchangeDir = railway ? s.TLExchangeDir : s.YBExchangeDirOrig;
    settings.ybDir = s.YBExchangeDir;
    insurance::RailwayYBConfirmed() = railway;
  };
  PreSettleRun run(HisDb(), exchange, settings, insurance::YB(), Parameters, h);
  run.RunStays(stays, mode);
}

// A database error in one stay is handled in the service's loop; what arrives here comes from
// steps around it, such as reading the list of stays. The button is enabled again after an error
// too.
void TfrmZYSF_YBBRYJS::BitBtn1Click() {
  if (!AskYesNo(QStringLiteral("确定对全院的医保病人进行预结算处理吗?"), QStringLiteral("确认"))) return;
  BitBtn1->setEnabled(false);
  try {
    RunStays(HospitalPreSettleStays(HisDb(), Parameters), "0");
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text());
  }
  BitBtn1->setEnabled(true);
}

void TfrmZYSF_YBBRYJS::BitBtn2Click() {
  BitBtn2->setEnabled(false);
  PatientPickerOptions o;
  o.insuredOnly = true;
  const std::optional<QVariantMap> row = PickInHospitalPatient(this, o);
  if (row) {
    // The values follow the column order of ReadRunStays(). Mode "1" below lets the service ask
    // about a further payment; modes "0" and "2" never put that question.
    PreSettleStay s{row->value("ZYID00").toLongLong(), row->value("BRID00").toLongLong(),
                    row->value("YBZYH0").toString(), row->value("ZYH000").toString().trimmed()};
    try {
      RunStays({s}, "1");
    } catch (const DbError& e) {
      ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text());
    }
  }
  BitBtn2->setEnabled(true);
}

// The condition is queried afresh after the dialog closes, so the run takes the stays that match
// at that moment, not the rows the grid showed.
void TfrmZYSF_YBBRYJS::BitBtn3Click() {
  const std::optional<BoundClause> condition = chooseGroup();
  if (!condition) return;
  try {
    RunStays(GroupPreSettleStays(HisDb(), Parameters, *condition), "2");
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text());
  }
}

void TfrmZYSF_YBBRYJS::closeEvent(QCloseEvent* event) {
  // Saved before the base class handles the event, so the log is written whatever the base decides
  // about closing.
  SaveRunLog(Memo, QStringLiteral("预结算情况.txt"));
  TfrmOperateModel::closeEvent(event);
}

}  // namespace his::settlement
