/*
 * Lets an operator send charge lists to the insurer and reverse lists already sent, through four
 * windows and the helpers that hand them session parameters and dialogs. In the list window the
 * current unsent stay becomes a ChargeListStay, which a modal dialog sends as soon as it is shown;
 * sent uploads are taken back through ReverseSelected and ReverseFromDesk. The older window gets
 * its stay from a picker instead. Both senders run a ChargeListSend over the shared
 * insurance::YB() values and HisDb(), and keep their send button disabled meanwhile. Row n of a
 * stay or upload grid is element n of the vector loaded with it.
 */
#include "settlement/yb_charge_list_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/db_lookups.h"
#include "core/session/session_state.h"
#include "core/widgets/grid_model.h"
#include "insurance/bed_days_form.h"
#include "insurance/diagnosis_code_form.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_rules_service.h"
#include "insurance/yb_sequences.h"
#include "insurance/yb_session.h"
#include "insurance/yb_wait_form.h"
#include "patients/discharge_cancel_service.h"
#include "settlement/disease_input_form.h"
#include "settlement/settle_session.h"
#include "settlement/yb_pre_settle_form.h"
#include "settlement/yb_upload_search.h"

namespace his::settlement {

namespace {

const QString kRunLog = QStringLiteral("日清单发送情况.txt");

// Callers set the row count first, since QTableWidget takes an item only into an existing row. The
// grid owns the new item and deletes the one it replaces. Cells go in column order, so a list of
// nine fills columns 0 to 8.
void Fill(QTableWidget* grid, int row, const QStringList& cells, bool red) {
  for (int c = 0; c < cells.size(); ++c) {
    auto* item = new QTableWidgetItem(cells[c]);
    if (red) item->setForeground(Qt::red);
    grid->setItem(row, c, item);
  }
}

QString Amount(const Money& m) { return m.toString(2); }

}  // namespace

// The captions fix the number of columns, so a row passed to Fill must list its cells in the same
// order. Single selection of whole rows lets the windows treat currentRow() as the chosen record;
// a grid without rows reports -1 there.
QTableWidget* UploadGrid(QWidget* parent, const char* name, const QStringList& captions) {
  auto* g = new QTableWidget(0, int(captions.size()), parent);
  g->setObjectName(QLatin1String(name));
  g->setHorizontalHeaderLabels(captions);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->verticalHeader()->hide();
  return g;
}

// The flag tells the two senders apart: the older window passes true, the dialog opened from the
// list window false. Everything else comes from stored parameters.
ChargeListParams SessionChargeListParams(bool older) {
  ChargeListParams p;
  p.older = older;
  p.XNHBRSFCSICKH = StoreParam("ZY_XNHBRSFCSICKH", "N");
  p.CYJSSFTSSNBBR = StoreParam("ZY_CYJSSFTSSNBBR", "N");
  p.XNHCSLX = StoreParam("ZY_XNHCSLX", "N");
  p.XNHCSLX_SFRQ = StoreParam("ZY_XNHCSLX_SFRQ", "Y");
  // Only the first character is kept, so a stored "Y1" reaches the send as "Y".
  p.YBJKSFJHZHDK = StoreParam("ZY_YBJKSFJHZHDK", "N").left(1);
  p.FQDFSSFTCZD = StoreParam("ZY_FQDFSSFTCZD", "Y");
  return p;
}

// The hooks hold owner as a bare pointer and use it as parent of the dialogs they open, so it has
// to outlive them; both senders keep the hooks as a local of one send. Of the stay only BRID00 is
// kept, by value.
ChargeListHooks SessionChargeListHooks(QWidget* owner, const ChargeListStay& stay) {
  ChargeListHooks h;
  h.ask = [](const QString& text, const QString& caption) { return AskYesNo(text, caption); };
  h.input = [](const QString& prompt, QString* text) { return ShowInputBox(prompt, text); };
  h.chooseDiseases = [owner](const QString& centre, qint64 stayId) -> std::optional<QString> {
    TfrmZYSF_InputBox dialog(owner);
    dialog.DiagZYID00 = stayId;
    dialog.LoadTSBZList(centre);
    // Cancelling gives nullopt, which the send can tell from an accepted choice without codes.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.SpecialDiseaseCodes();
  };
  // The code is stored in the settlement session as well as returned, so asking for the default
  // replaces the codes held there.
  h.defaultDiseaseCode = [](qint64 patient, qint64 stayId) {
    const QString code = insurance::GetYBDefaultDiseaseCode(patient, stayId);
    SettleSession().SpecialDiseaseCodes = code;
    return code;
  };
  h.bedDays = [owner]() -> std::optional<std::pair<QString, QString>> {
    insurance::TfrmZYSF_InputTS d(owner);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return std::make_pair(d.edPTBCTS->text().trimmed(), d.edCLBCTS->text().trimmed());
  };
  // A failed wait can be handed back through held as caption, message and detail, the three parts
  // showWaitFailure puts on screen.
  h.wait = [](insurance::YBWaitFailure* held) { return insurance::WaitForYBReply(QStringLiteral("Timer_ZYSF"), {}, held); };
  h.showWaitFailure = [](const insurance::YBWaitFailure& f) { ShowMessageDialog(f.caption, f.message, f.detail); };
  h.box = [](const QString& caption, const QString& text) { ShowCaptionedBox(caption, text, BoxPlain); };
  // Reverses one upload during a send: the patient's card values and the upload's serial go into
  // the shared exchange values, the reversal request is written from them, and the front end's
  // answer is awaited. It gives 1 when confirmed, and 0 when the request was not written or the
  // wait did not end in Ok.
  h.reverseUpload = [patient = stay.BRID00](const QString& djlsh) {
    insurance::YBExchangeValues& v = insurance::YB();
    QString flag;
    {
      // The left join keeps a patient whose scheme has no IC_YBBRLB row: the card number and id
      // are still read, and the flag comes out empty.
      QSqlQuery q = HisDb().select(
          "select a.YBKH00, a.YBID00, b.SFXNH0 from BM_BRXXB0 a left join IC_YBBRLB b on b.FBBH00 = a.FBBH00"
          " and b.YBLB00 = a.YBLB00 where a.BRID00 = :lvBRID00",
          {{":lvBRID00", patient}});
      if (q.next()) {
        v.YBReplyCardNo = q.value(0).toString().trimmed();
        v.YBReplyId = q.value(1).toString().trimmed();
        flag = q.value(2).toString().trimmed();
      }
    }
    // Set before WriteReversalRequest, which receives the serial only through these shared values.
    v.YBReplyCxdjh = djlsh;
    insurance::YBExchangeSettings settings = insurance::SessionYBSettings();
    insurance::YBExchangeService exchange(HisDb(), settings, v, insurance::SessionYBAsker());
    if (!WriteReversalRequest(HisDb(), exchange, settings, v, flag, Params().ParamSFQZGSYB, false)) return 0;
    return insurance::WaitForYBReply(QStringLiteral("Timer_ZYCX")) == insurance::YBWaitResult::Ok ? 1 : 0;
  };
  return h;
}

// Takes uploads back for the list window. With keepInsurer the insurer is not told, and the
// supervisor has to agree before anything else happens; supervisor must then hold a callable.
// Without keepInsurer it is not called at all. The reversal is taken by value, so the settings
// filled in here do not reach the caller's copy.
bool ReverseFromDesk(insurance::UploadReversal r, bool keepInsurer, bool recordsWriter,
                     const std::function<bool(qint64 stay)>& supervisor) {
  // A refusal ends here without a message from this function and with nothing to roll back.
  if (keepInsurer && !supervisor(r.stayId)) return false;
  r.cutoff = Params().ParamYBCXJZRQ;
  r.tellInsurer = !keepInsurer;
  r.releaseDocuments = true;
  insurance::YBExchangeValues& v = insurance::YB();
  // Called back from ReverseUploads when a request is to be written. The flag and recordsWriter
  // are copied into the closure, while v refers to the session's shared values, so values set
  // there in the meantime are seen.
  r.write = [&v, flag = r.ruralFlag, recordsWriter] {
    insurance::YBExchangeSettings settings = insurance::SessionYBSettings();
    insurance::YBExchangeService exchange(HisDb(), settings, v, insurance::SessionYBAsker());
    return WriteReversalRequest(HisDb(), exchange, settings, v, flag, Params().ParamSFQZGSYB, recordsWriter);
  };
  r.warning = [](const QString& text) { ShowWarningBox(text); };
  if (insurance::ReverseUploads(HisDb(), v, insurance::SessionYBCycle(), r)) return true;
  ShowCaptionedBox(QStringLiteral("提示框"), QStringLiteral("医保接口冲销失败!"), BoxPlain);
  // Drops what the failed reversal had booked in the open transaction, so that a later commit on
  // the shared connection does not keep half of it.
  HisDb().rollback();
  return false;
}

// ---- TfrmZYSF_YBBRRQDFS_VKYB_NEW ----

TfrmZYSF_YBBRRQDFS_VKYB_NEW::TfrmZYSF_YBBRRQDFS_VKYB_NEW(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmZYSF_YBBRRQDFS_VKYB_NEW"));
  setWindowTitle(QStringLiteral("Pelvost医保病人住院费用清单发送"));
  Memo = NewRunLog(this, [this] { N4Click(); });
  BitBtn2 = new QPushButton(QStringLiteral("单病人清单发送"), this);
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BitBtn2);
  buttons->addStretch();
  buttons->addWidget(BtnExit);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("住院费用清单发送结果:"), this));
  layout->addWidget(Memo, 1);
  layout->addLayout(buttons);
  resize(640, 360);
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

// Empties the log and heads it with the hospital's name and today's date as eight digits. This
// window hands Memo to SaveRunLog only when it ends, so lines cleared here are not in what is
// saved.
void TfrmZYSF_YBBRRQDFS_VKYB_NEW::N4Click() {
  Memo->clear();
  Memo->appendPlainText(Session().HospitalShortName + "医保病人日清单发送(" +
                        QDate::currentDate().toString("yyyyMMdd") + ")");
}

// Sends the stay given by SetStay and leaves the outcome in last_. It runs once by itself when the
// dialog appears and again for each click on the send button. A database error does not leave this
// method: it is rolled back and becomes Failed, with the reason in YBFailText.
void TfrmZYSF_YBBRRQDFS_VKYB_NEW::SendStart() {
  // The send can open questions and wait forms, so the button is disabled to keep a second send
  // from starting inside the first.
  BitBtn2->setEnabled(false);
  insurance::YBExchangeValues& v = insurance::YB();
  try {
    // The railway choice is made for this patient before the session's settings are copied and
    // before RailwayYBConfirmed is asked below. Keep this order, or the send could start from the
    // choice made for the previous patient.
    if (Params().HasRailwayYB) insurance::PointRailwayYB(insurance::IsRailwayYBPatient(HisDb(), stay_.BRID00));
    insurance::YBExchangeSettings settings = insurance::SessionYBSettings();
    insurance::YBExchangeService exchange(HisDb(), settings, v, insurance::SessionYBAsker());
    const ChargeListParams params = SessionChargeListParams(false);
    ChargeListHooks hooks = SessionChargeListHooks(this, stay_);
    hooks.log = [this](const QString& line) { Memo->appendPlainText(line.trimmed()); };
    hooks.caption = [this](const QString& text) { setWindowTitle(text); };
    ChargeListSend send(HisDb(), exchange, settings, v, params, hooks);
    send.IsRailwayYB = insurance::RailwayYBConfirmed();
    last_ = send.SendChargeList(stay_);
  } catch (const DbError& e) {
    HisDb().rollback();
    v.YBFailText = "●×失败! 住院号: " + stay_.ZYH000 + "系统操作失败!" + e.text();
    last_ = ChargeListResult::Failed;
  }
  BitBtn2->setEnabled(true);
}

// Unlike the automatic send, which leaves the dialog open with its log, a send by button closes
// it. Only Cancelled ends as Rejected; a Failed send ends as Accepted, like a successful one.
void TfrmZYSF_YBBRRQDFS_VKYB_NEW::BitBtn2Click() {
  SendStart();
  done(last_ == ChargeListResult::Cancelled ? QDialog::Rejected : QDialog::Accepted);
}

void TfrmZYSF_YBBRRQDFS_VKYB_NEW::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Qt delivers further show events, for instance when a minimised window is restored. The flag
  // keeps those from sending the list again.
  if (shown_) return;
  shown_ = true;
  // Sent once the dialog stands, before it waits for the operator.
  QTimer::singleShot(0, this, [this] { SendStart(); });
}

void TfrmZYSF_YBBRRQDFS_VKYB_NEW::closeEvent(QCloseEvent* event) {
  SaveRunLog(Memo, kRunLog);
  QDialog::closeEvent(event);
}

// The exit button (through reject) and BitBtn2Click both end the dialog here, so the log is saved
// on these ways out too and not just in closeEvent.
void TfrmZYSF_YBBRRQDFS_VKYB_NEW::done(int result) {
  SaveRunLog(Memo, kRunLog);
  QDialog::done(result);
}

// ---- TfrmZYSF_ShowBRXX00_VKYB ----

TfrmZYSF_ShowBRXX00_VKYB::TfrmZYSF_ShowBRXX00_VKYB(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmZYSF_ShowBRXX00_VKYB"));
  setWindowTitle(QStringLiteral("查询医保发送病人信息"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* head = new QGridLayout;
  search_ = new UploadSearchHeader(this, head, QStringLiteral("输入码"), QDate::currentDate());
  search_->Name(*this);
  CKNHBR = new QCheckBox(QStringLiteral("是否显示新农合病人"), this);
  // Checked before its toggled signal is connected further down, so that building the picker does
  // not run a query.
  CKNHBR->setChecked(true);
  BitBtn4 = new QPushButton(QStringLiteral("查询"), this);
  BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
  BitBtn3 = new QPushButton(QStringLiteral("取消"), this);
  DBGrid1 = UploadGrid(this, "DBGrid1", {"病区名称", "床位号", "住院号", "病案号", "姓名", "性别", "出生日期", "入院日期",
                                   "入院时间"});
  search_->PlaceDates(head, 1, QStringLiteral("费用日期"));
  head->addWidget(CKNHBR, 1, 4, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {BitBtn4, BitBtn1, BitBtn3}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  layout->addWidget(DBGrid1, 1);
  layout->addLayout(buttons);
  resize(820, 480);
  search_->LoadWards();
  search_->search = [this] { LoadList(); };
  search_->list = [this] { return DBGrid1; };
  DBGrid1->installEventFilter(this);
  connect(BitBtn4, &QPushButton::clicked, this, [this] { LoadList(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { Confirm(); });
  connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
  // A double click takes the row at once. It skips the test in Confirm, since a cell to click on
  // exists only after a list was loaded.
  connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this] { accept(); });
  connect(CKNHBR, &QCheckBox::toggled, this, [this] {
    LoadList();
    edSRM->setFocus();
  });
  edSRM->setFocus();
}

// Fills the picker from the search fields. rows_ and the grid change only after the query
// succeeded, so after an error the former list stays usable and the two still match.
void TfrmZYSF_ShowBRXX00_VKYB::LoadList() {
  OlderPickerFilter f;
  search_->Fill(f);
  f.rural = CKNHBR->isChecked();
  try {
    rows_ = LoadOlderPickerStays(HisDb(), f);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询病人失败！"), e.text());
    return;
  }
  // Set for an empty result as well: it records that a query succeeded, not that it found someone.
  listed_ = true;
  DBGrid1->setRowCount(int(rows_.size()));
  for (int r = 0; r < int(rows_.size()); ++r) {
    const UnsentStay& s = rows_[size_t(r)];
    Fill(DBGrid1, r, {s.BMMC00, s.RYCWH0, s.ZYH000, s.MRN000, s.XM0000, s.XB0000, s.CSRQ00, s.RYRQ00, s.RYSJ00},
         false);
  }
  if (!rows_.empty()) DBGrid1->setCurrentCell(0, 0);
}

// Gives nullptr when no row is current, as with an empty list. The pointer leads into rows_ and is
// valid only until the next LoadList.
const UnsentStay* TfrmZYSF_ShowBRXX00_VKYB::Current() const {
  const int row = DBGrid1->currentRow();
  return row >= 0 && row < int(rows_.size()) ? &rows_[size_t(row)] : nullptr;
}

// Refuses only while no query has succeeded. After a query with no hits the dialog is accepted,
// Current() is nullptr and the caller gets no stay.
void TfrmZYSF_ShowBRXX00_VKYB::Confirm() {
  if (!listed_) {
    ShowMessageBox(QStringLiteral("没有发送的记录!"), BoxPlain);
    return;
  }
  accept();
}

// Enter and Space in the grid choose the current row. Returning true stops the key there; other
// keys and other widgets go on to QDialog.
bool TfrmZYSF_ShowBRXX00_VKYB::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
      accept();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// ---- TfrmZYSF_YBBRRQDFS_VKYB ----

TfrmZYSF_YBBRRQDFS_VKYB::TfrmZYSF_YBBRRQDFS_VKYB(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_YBBRRQDFS_VKYB"));
  setWindowTitle(QStringLiteral("Pelvost医保病人日清单发送"));
  setAttribute(Qt::WA_DeleteOnClose);
  Memo = NewRunLog(this, [this] { N4Click(); });
  BitBtn2 = new QPushButton(QStringLiteral("单个病人日清单发送"), this);
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BitBtn2);
  buttons->addStretch();
  buttons->addWidget(BtnExit);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("日清单发送结果:"), this));
  layout->addWidget(Memo, 1);
  layout->addLayout(buttons);
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(BtnExit, &QPushButton::clicked, this, [this] { close(); });
  // Kept as a replaceable function, so the send does not depend on how the stay is chosen. The
  // default opens the picker and gives nullopt when it is cancelled or no row is current.
  pick = [this]() -> std::optional<ChargeListStay> {
    auto* d = new TfrmZYSF_ShowBRXX00_VKYB(this);
    QPointer<TfrmZYSF_ShowBRXX00_VKYB> alive(d);
    std::optional<ChargeListStay> chosen;
    // The picker deletes itself when exec() returns, because of WA_DeleteOnClose. Its row and
    // dates are therefore copied in the accepted signal, which comes while it still exists.
    connect(d, &QDialog::accepted, this, [d, &chosen] {
      if (const UnsentStay* s = d->Current())
        chosen = ChargeListStay{s->ZYID00, s->BRID00, s->YBZYH0, s->ZYH000, s->YBZXLB,
                                d->edFromDate->date().toString("yyyyMMdd"), d->edToDate->date().toString("yyyyMMdd")};
    });
    d->exec();
    return chosen;
  };
}

void TfrmZYSF_YBBRRQDFS_VKYB::N4Click() {
  Memo->clear();
  Memo->appendPlainText(Session().HospitalShortName + "医保病人日清单发送(" +
                        QDate::currentDate().toString("yyyyMMdd") + ")");
}

// Asks for a stay and sends it with the older parameter set. A cancelled pick sends nothing and
// only enables the button again. The result is not kept: the operator follows the send in Memo and
// the window title, and a database error is rolled back.
void TfrmZYSF_YBBRRQDFS_VKYB::BitBtn2Click() {
  BitBtn2->setEnabled(false);
  if (const std::optional<ChargeListStay> stay = pick()) {
    insurance::YBExchangeValues& v = insurance::YB();
    try {
      if (Params().HasRailwayYB) insurance::PointRailwayYB(insurance::IsRailwayYBPatient(HisDb(), stay->BRID00));
      insurance::YBExchangeSettings settings = insurance::SessionYBSettings();
      insurance::YBExchangeService exchange(HisDb(), settings, v, insurance::SessionYBAsker());
      const ChargeListParams params = SessionChargeListParams(true);
      ChargeListHooks hooks = SessionChargeListHooks(this, *stay);
      hooks.log = [this](const QString& line) { Memo->appendPlainText(line.trimmed()); };
      hooks.caption = [this](const QString& text) { setWindowTitle(text); };
      ChargeListSend send(HisDb(), exchange, settings, v, params, hooks);
      send.IsRailwayYB = insurance::RailwayYBConfirmed();
      send.SendChargeList(*stay);
    } catch (const DbError& e) {
      HisDb().rollback();
      v.YBFailText = "●×失败! 住院号: " + stay->ZYH000 + "系统操作失败!" + e.text();
    }
  }
  BitBtn2->setEnabled(true);
}

void TfrmZYSF_YBBRRQDFS_VKYB::closeEvent(QCloseEvent* event) {
  SaveRunLog(Memo, kRunLog);
  TfrmOperateModel::closeEvent(event);
}

// ---- TfrmZYSF_ShowBRXX00_VKYB_NEW ----

TfrmZYSF_ShowBRXX00_VKYB_NEW::TfrmZYSF_ShowBRXX00_VKYB_NEW(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_ShowBRXX00_VKYB_NEW"));
  setWindowTitle(QStringLiteral("查询待发送清单病人"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* head = new QGridLayout;
  search_ = new UploadSearchHeader(this, head, QStringLiteral("输 入 码"), QDate::currentDate().addDays(-1));
  search_->Name(*this);
  edYBZXLB = new QComboBox(this);
  QDFS_Date = new QDateEdit(QDate::currentDate(), this);
  QDFS_Date->setDisplayFormat("yyyy-MM-dd");
  Label5 = new QLabel(QStringLiteral("截止日期"), this);
  Label6 = new QLabel(QStringLiteral("医保中心"), this);
  RBWFS = new QRadioButton(QStringLiteral("未发送清单"), this);
  RBYFS = new QRadioButton(QStringLiteral("已发送清单"), this);
  // Checked before the toggled handlers are connected, so the first load waits for the RBWFSClick
  // call at the end of the constructor, when the grids and handlers exist.
  RBWFS->setChecked(true);
  ChkBXsmxxx = new QCheckBox(QStringLiteral("是否显示明细"), this);
  CBFSYB = new QCheckBox(QStringLiteral("不发送医保冲销请求"), this);
  BitBtn1 = new QPushButton(QStringLiteral("发送"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  Bt_DBCX = new QPushButton(QStringLiteral("单笔冲销"), this);
  Bt_DBCX->setObjectName(QStringLiteral("Bt_DBCX"));
  BitBtn4 = new QPushButton(QStringLiteral("查询"), this);
  BitBtn3 = new QPushButton(QStringLiteral("退出"), this);
  DBEH_WFS = UploadGrid(this, "DBEH_WFS",
                  {"病区名称", "床位号", "住院号", "诊断名称", "姓名", "性别", "出生日期", "入院日期", "入院时间",
                   "未发送金额", "发送状态"});
  DBEH_YFS = UploadGrid(this, "DBEH_YFS",
                  {"冲销标志", "病区名称", "床位号", "住院号", "病案号", "姓名", "性别", "起始单号", "结束单号",
                   "医保发送单号", "发送日期", "发送时间", "现金支付", "个人帐户支付", "统筹基金支付",
                   "商保个人帐户支付", "商保统筹基金支付"});
  DBGrid2 = UploadGrid(this, "DBGrid2", {"编码", "发票", "项目名称", "规格", "单位", "单价", "数量", "金额", "自负比例"});
  PageControl1 = new QTabWidget(this);
  PageControl1->addTab(DBGrid2, QStringLiteral("清单明细汇总(&1)"));

  head->addWidget(Label6, 1, 0);
  // Two widgets share each of the cells (1,1) and (1,3): the centre box with the end date, and the
  // cutoff date with the start date. RBWFSClick shows one of each pair and changes the labels to
  // match.
  head->addWidget(edYBZXLB, 1, 1);
  head->addWidget(edToDate, 1, 1);
  head->addWidget(Label5, 1, 2);
  head->addWidget(QDFS_Date, 1, 3);
  head->addWidget(edFromDate, 1, 3);
  head->addWidget(RBWFS, 1, 4);
  head->addWidget(RBYFS, 1, 5);
  head->addWidget(ChkBXsmxxx, 2, 0, 1, 2);
  head->addWidget(CBFSYB, 2, 2, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {BitBtn1, Bt_DBCX, BitBtn4, BitBtn3}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  layout->addWidget(DBEH_WFS, 3);
  layout->addWidget(DBEH_YFS, 3);
  layout->addWidget(PageControl1, 2);
  layout->addLayout(buttons);

  // The lists to choose from; no list is loaded yet.
  try {
    const GroupLists lists = LoadGroupLists(HisDb());
    edBQMC00->addItems(lists.wards);
    edYBZXLB->addItem(QStringLiteral("全部"));
    // centres_ runs parallel to the entries of edYBZXLB, so each entry is added to both. The first
    // one, for all centres, carries "-1".
    centres_.push_back({QStringLiteral("全部"), QStringLiteral("-1")});
    QSqlQuery q = HisDb().select(
        " select YBMC00, YBZXLB from IC_YBBRLB where FBBH00 = 3 and YBZXLB = YBLB00 order by YBZXLB");
    while (q.next()) {
      centres_.push_back({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
      edYBZXLB->addItem(centres_.back().text);
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取病区和医保中心失败！"), e.text());
  }
  search_->search = [this] { LoadList(RBWFS->isChecked() ? "0" : "1"); };
  search_->submit = [this] { BitBtn4->click(); };
  search_->list = [this] { return RBWFS->isChecked() ? DBEH_WFS : DBEH_YFS; };
  WfsFilter = new TDbGridFilter(DBEH_WFS);
  // Column 9 is the unsent amount, counted from 0, and is compared as a number. The index has to
  // follow if the captions above are reordered.
  WfsFilter->setColumnKind(9, FilterKind::Float, QStringLiteral("WFSJE0"));
  connect(DBEH_WFS, &QTableWidget::cellDoubleClicked, WfsFilter, &TDbGridFilter::ShowFilterDialog);
  // The filter may move the current row to the first one shown.
  connect(WfsFilter, &TDbGridFilter::filtered, this, [this] { ChkBXsmxxxClick(); });
  // A click on a header changes that grid's sort marks and loads the list again with them. The
  // widget itself is not sorted, because moving its rows would break the match between row n and
  // element n of unsent_ or sent_.
  for (auto [grid, marks, mode] : {std::tuple{DBEH_WFS, &unsentSort_, "0"}, std::tuple{DBEH_YFS, &sentSort_, "1"}}) {
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, grid, marks, mode](int column) {
      marks->Click(grid->horizontalHeader(), column);
      LoadList(QLatin1String(mode));
    });
  }
  for (QTableWidget* grid : {DBEH_WFS, DBEH_YFS, DBGrid2}) WheelMovesCurrentRow(grid);

  // Switching modes toggles both radio buttons, one off and one on. Acting only on the one
  // switched on loads the list once for each change.
  connect(RBWFS, &QRadioButton::toggled, this, [this](bool on) {
    if (on) RBWFSClick();
  });
  connect(RBYFS, &QRadioButton::toggled, this, [this](bool on) {
    if (on) RBWFSClick();
  });
  connect(BitBtn4, &QPushButton::clicked, this, [this] {
    // The filter is cleared before the load, so conditions set for the former rows do not hide new
    // ones.
    WfsFilter->ClearFilter();
    LoadList(RBWFS->isChecked() ? "0" : "1");
    edSRM->setFocus();
  });
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    if (RBWFS->isChecked()) SendSelected();
    else ReverseSelected("0");
  });
  connect(Bt_DBCX, &QPushButton::clicked, this, [this] { ReverseSelected("1"); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { close(); });
  connect(ChkBXsmxxx, &QCheckBox::toggled, this, [this] { ChkBXsmxxxClick(); });
  connect(CBFSYB, &QCheckBox::toggled, this, [this] { ChkBXsmxxxClick(); });
  // Moving to another stay reloads its items while the detail box is checked.
  connect(DBEH_WFS, &QTableWidget::currentCellChanged, this, [this] { ChkBXsmxxxClick(); });

  sendDialog = [this](const ChargeListStay& stay) {
    auto* d = new TfrmZYSF_YBBRRQDFS_VKYB_NEW(this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->SetStay(stay);
    // exec() deletes the dialog on its return, so only its result is used afterwards.
    return d->exec() == QDialog::Accepted;
  };
  // Asks a supervisor to allow a reversal the insurer is not told of. The callback records the
  // operator, the supervisor and the stay through the connection it is given, not through HisDb().
  supervisor = [this](qint64 stay) {
    return insurance::SupervisorAllowsKeepingInsurer(this, [stay](Database& own, int allowedBy) {
      patients::RecordKeptInsurerStay(own, Session().OperatorId, allowedBy, stay,
                                      QStringLiteral("日清单冲销不发送医保冲销请求"));
    });
  };
  RBWFSClick();
  // The load just made does not count as a listing: the send button answers that there is nobody
  // to send until the list has been loaded again.
  listed_ = false;
  edSRM->setFocus();
}

// Collects the search fields for either list. It reads the bed prefix from the session, so
// LoadList has to set that first. If the centre box has no current entry, as when its list could
// not be read, the centre is "-1", the same as for all.
UploadListFilter TfrmZYSF_ShowBRXX00_VKYB_NEW::Filter() const {
  UploadListFilter f;
  search_->Fill(f);
  f.bedPrefix = Session().BedNoPrefix;
  const int c = edYBZXLB->currentIndex();
  f.centre = c >= 0 && c < int(centres_.size()) ? centres_[size_t(c)].value : QStringLiteral("-1");
  f.cutoff = QDFS_Date->date().toString("yyyyMMdd");
  f.marks = RBWFS->isChecked() ? unsentSort_.markers() : sentSort_.markers();
  return f;
}

// Sets the window up for unsent or sent lists and loads the matching one. BitBtn1 serves both
// modes, sending in the first and reversing all in the second, so its caption changes with the
// mode.
void TfrmZYSF_ShowBRXX00_VKYB_NEW::RBWFSClick() {
  const bool unsent = RBWFS->isChecked();
  DBEH_WFS->setVisible(unsent);
  DBEH_YFS->setVisible(!unsent);
  ChkBXsmxxx->setChecked(false);
  ChkBXsmxxx->setEnabled(unsent);
  // Cleared at each change of mode, so the choice not to tell the insurer does not carry over to a
  // later visit to the sent list.
  CBFSYB->setChecked(false);
  CBFSYB->setEnabled(!unsent);
  BitBtn1->setText(unsent ? QStringLiteral("发送") : QStringLiteral("全部冲销"));
  edYBZXLB->setVisible(unsent);
  Label6->setText(unsent ? QStringLiteral("医保中心") : QStringLiteral("结束日期"));
  Label5->setText(unsent ? QStringLiteral("截止日期") : QStringLiteral("开始日期"));
  edFromDate->setVisible(!unsent);
  edToDate->setVisible(!unsent);
  QDFS_Date->setVisible(unsent);
  Bt_DBCX->setVisible(!unsent);
  LoadList(unsent ? "0" : "1");
}

// Loads the unsent stays for mode "0", otherwise the sent uploads. After a database error listed_
// keeps its former value, and the item grid is refreshed in either case.
void TfrmZYSF_ShowBRXX00_VKYB_NEW::LoadList(const QString& mode) {
  // Cleared before a ward's prefix is loaded, since Filter() reads it from the session; otherwise
  // a search over all wards would still be limited to the beds of the last ward.
  Session().BedNoPrefix.clear();
  const QString ward = edBQMC00->currentText().trimmed();
  try {
    if (!ward.isEmpty() && ward != kAllWards) LoadBedNoPrefix(ward, QString());
    if (mode == "0") {
      unsent_ = LoadUnsentStays(HisDb(), Filter());
      DBEH_WFS->setRowCount(int(unsent_.size()));
      for (int r = 0; r < int(unsent_.size()); ++r) {
        const UnsentStay& s = unsent_[size_t(r)];
        Fill(DBEH_WFS, r,
             {s.BMMC00, s.RYCWH0, s.ZYH000, s.RYZDMC, s.XM0000, s.XB0000, s.CSRQ00, s.RYRQ00, s.RYSJ00,
              Amount(s.WFSJE0), QStringLiteral("未发送")},
             s.RYZD00 == "O80.901" || s.RYZD00 == "O82.901");
      }
      if (!unsent_.empty()) DBEH_WFS->setCurrentCell(0, 0);
    } else {
      sent_ = LoadSentUploads(HisDb(), Filter());
      DBEH_YFS->setRowCount(int(sent_.size()));
      for (int r = 0; r < int(sent_.size()); ++r) {
        const SentUpload& u = sent_[size_t(r)];
        // Rows whose CXBZ01 is "1", the uploads already reversed, are shown in red.
        Fill(DBEH_YFS, r,
             {u.CXBZ00(), u.BMMC00, u.RYCWH0, u.ZYH000, u.MRN000, u.XM0000, u.XB0000, QString::number(u.QSDJH0),
              QString::number(u.ZZDJH0), u.YBFSDH, u.FSRQ00, u.FSSJ00, Amount(u.ZFJE00), Amount(u.GRZHZF),
              Amount(u.TCJJZF), Amount(u.SBGRZH), Amount(u.SBTCJJ)},
             u.CXBZ01 == "1");
      }
      if (!sent_.empty()) DBEH_YFS->setCurrentCell(0, 0);
    }
    listed_ = true;
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询病人失败！"), e.text());
  }
  ChkBXsmxxxClick();
}

// Shows the items of the current unsent stay. The grid is emptied first, so the items of another
// stay do not remain when the box is unchecked, the sent list is shown or the query fails.
void TfrmZYSF_ShowBRXX00_VKYB_NEW::ChkBXsmxxxClick() {
  PageControl1->setVisible(ChkBXsmxxx->isChecked());
  DBGrid2->setRowCount(0);
  const int row = DBEH_WFS->currentRow();
  // LoadList replaces unsent_ before it resizes the grid, so the current row can briefly lie
  // beyond the vector. If five stays shrink to two while row 3 is current, this test stops the
  // access.
  if (!ChkBXsmxxx->isChecked() || !RBWFS->isChecked() || row < 0 || row >= int(unsent_.size())) return;
  try {
    const std::vector<UnsentItem> items = LoadUnsentItems(HisDb(), unsent_[size_t(row)].ZYID00);
    DBGrid2->setRowCount(int(items.size()));
    for (int r = 0; r < int(items.size()); ++r) {
      const UnsentItem& i = items[size_t(r)];
      Fill(DBGrid2, r,
           {i.GJBM00, i.FPXMMC, i.XMMC00, i.XMGG00, i.XMDW00, i.XMDJ00.toString(4), i.XMSL00.toString(2),
            Amount(i.HJJE00), i.ZFBL00.toString(2)},
           false);
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询明细失败！"), e.text());
  }
}

// Opens the send dialog for the current stay, with charges from the admission date RYRQ00 up to
// the chosen cutoff date. The list is loaded again whatever the outcome, as even an interrupted
// send may have stored something.
void TfrmZYSF_ShowBRXX00_VKYB_NEW::SendSelected() {
  if (!listed_) {
    ShowMessageBox(QStringLiteral("没有待发送清单的医保病人!"), BoxPlain);
  } else {
    ChargeListStay stay;
    const int row = DBEH_WFS->currentRow();
    if (row >= 0 && row < int(unsent_.size())) {
      const UnsentStay& s = unsent_[size_t(row)];
      // The values fill ChargeListStay by position, ending with the start and end dates, so they
      // must follow the order of its fields.
      stay = {s.ZYID00, s.BRID00, s.YBZYH0, s.ZYH000, s.YBZXLB, s.RYRQ00, QDFS_Date->date().toString("yyyyMMdd")};
    } else {
      stay.toDate = QDFS_Date->date().toString("yyyyMMdd");
    }
    // Each send commits what it stored: nothing is left for this desk to commit.
    sendDialog(stay);
  }
  LoadList("0");
}

// Reverses uploads of the current row's stay: mode "1" takes back that one upload, mode "0" passes
// upload number "0" for the button that reverses all. The checks run before anything is written,
// and a failed one leaves the list as it is.
void TfrmZYSF_ShowBRXX00_VKYB_NEW::ReverseSelected(const QString& mode) {
  const int row = DBEH_YFS->currentRow();
  if (row < 0 || row >= int(sent_.size())) return;
  // A copy, because the row must outlast the dialogs opened below and any reload of sent_
  // meanwhile.
  const SentUpload u = sent_[size_t(row)];
  const QString settledToo = StoreParam("ZY_BRCXSFTSCXQD", "N");
  try {
    // With the parameter at "N" an upload whose documents QSDJH0 to ZZDJH0 are settled is refused.
    // With another value the test is skipped and settledToo tells the reversal to include settled
    // ones.
    if (settledToo == "N" && UploadRangeSettled(HisDb(), u.ZYID00, u.QSDJH0, u.ZZDJH0)) {
      ShowMessageBox(QStringLiteral("该病人已经结算,无法冲销!"), BoxPlain);
      return;
    }
    if (mode == "1") {
      if (u.CXBZ01 != "0") {
        ShowMessageBox(QStringLiteral("该笔日清单已冲销,不能重复冲销！"), BoxPlain);
        return;
      }
      // Single uploads are taken back from the newest to the oldest. Of three uploads, the second
      // is refused until the third has been reversed.
      if (CountLaterUploads(HisDb(), u.ZYID00, u.YBFSDH) >= 1) {
        ShowMessageBox(QStringLiteral("请优先冲销第一条记录,即是最后一笔发送给医保的日清单!"), BoxPlain);
        return;
      }
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("冲销检查失败！"), e.text());
    return;
  }
  insurance::UploadReversal r;
  r.cardNo = u.YBKH00;
  r.insuredId = u.YBID00;
  r.ruralFlag = u.SFXNH0;
  r.stayId = u.ZYID00;
  r.uploadNo = mode == "1" ? u.YBFSDH : QStringLiteral("0");
  r.settledToo = settledToo != "N";
  // The result is not needed: ReverseFromDesk has already reported a failed reversal, and the list
  // is loaded again either way.
  ReverseFromDesk(r, CBFSYB->isChecked(), false, supervisor);
  LoadList("1");
}

}  // namespace his::settlement
