// The exchange on the session: settings from Login.INI and the loaded
// parameters, questions through the message presenter, the wait window.
#include "insurance/yb_exchange.h"

#include <QHash>
#include <QSqlQuery>

#include "core/base/app_paths.h"
#include "core/base/ini_file.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "insurance/choice_input_form.h"
#include "insurance/yb_exchange_service.h"
#include "insurance/yb_session.h"
#include "insurance/yb_wait_form.h"

namespace his::insurance {

// One block for the whole program, created on the first call. Callers get a reference, so a change
// made through it is seen by everyone who calls later.
YBExchangeValues& YB() {
  static YBExchangeValues values;
  return values;
}

namespace {
// Falls back to the given default while no parameter object exists, so settings can be built
// before the parameters are loaded.
QString Param(const QString& name, const QString& def) { return SysParams ? SysParams->GetCS(name, def) : def; }
}  // namespace

// Collects the settings afresh on each call, so a changed session or parameter takes effect with
// the next exchange call.
YBExchangeSettings SessionYBSettings() {
  const SessionState& ss = Session();
  const SystemParamValues& p = Params();
  YBExchangeSettings s;
  s.ybDir = ss.YBExchangeDir;
  s.nhDir = ss.NHExchangeDir;
  s.bjDir = ss.BJExchangeDir;
  s.interfaceKind = ss.YBInterfaceKind;
  s.codePage = YBExchangeCodePage();
  s.programDir = programDir();
  s.hospitalId = p.SiteIdCopy;
  s.paramSFQZGSYB = p.ParamSFQZGSYB;
  s.paramGSSYJKQY = p.ParamGSSYJKQY;
  s.paramSFXMYBJK = p.ParamSFXMYBJK;
  s.paramXNHCSLX = p.ParamXNHCSLX;
  s.paramXNHBRSFCSICKH = p.ParamXNHBRSFCSICKH;
  s.paramNHBRSFMRXM = p.ParamNHBRSFMRXM;
  // Upper-cased here, so later comparisons need not deal with lower-case entries.
  s.paramNHBRSFFSCYDJRQ = p.ParamNHBRSFFSCYDJRQ.toUpper();
  s.paramYBSFFSGHKSBM = p.ParamYBSFFSGHKSBM;
  s.paramYBBRCYJSSFBCWJ = p.ParamYBBRCYJSSFBCWJ;
  s.paramSFHHXMMX = p.ParamSFHHXMMX;
  s.paramXNHFZXMC = p.ParamXNHFZXMC;
  s.paramRYLBMC = ss.YBAdmissionCategoryMode;
  s.paramRYLBSFFSBM = p.ParamRYLBSFFSBM;
  s.paramSFQYSYJK = p.ParamSFQYSYJK;
  s.paramCYZTLXSFFSBM = p.ParamCYZTLXSFFSBM;
  s.paramYBNDJSLXJZRQ = p.ParamYBNDJSLXJZRQ;
  s.paramSFCSSYFMBQBM = p.ParamSFCSSYFMBQBM;
  s.paramRYDJSFFSZDBM = Param("ZY_RYDJSFFSZDBM", "N");
  s.paramYBZYHWLXZ = Param("ZY_YBZYHWLXZ", "Y");
  s.paramYBSFFSYYTS = Param("ZY_YBSFFSYYTS", "0");
  s.paramNHCYSFCXSRZD = Param("ZY_NHCYSFCXSRZD", "N");
  bool whole = false;
  // The wait is given in whole seconds from 1 to 3600: "30" becomes 30000 ms. A blank, "2.5", "0"
  // or "4000" fails the test below and leaves the structure's own default in place.
  const int wait = IniFile(programFile("Login.INI")).value("YBJK", "REPLYWAIT").trimmed().toInt(&whole);
  if (whole && wait >= 1 && wait <= 3600) s.replyWaitMs = wait * 1000;
  s.amountKeys = p.YBExtraAmountKeys;
  s.remarkKeys = p.YBExtraTextKeys;
  return s;
}

// The character set of the exchange; a blank entry means GBK.
QByteArray YBExchangeCodePage() {
  const QString cp = IniFile(programFile("Login.INI")).value("YBJK", "CODEPAGE").trimmed();
  return cp.isEmpty() ? QByteArray("GBK") : cp.toLatin1();
}

// Gives the service its questions as callbacks, so the dialogs are chosen here. The entries are
// matched by position: yes/no question, text input, choice of two, plain message.
const YBExchangeAsker& SessionYBAsker() {
  static const YBExchangeAsker asker{
      [](const QString& text, const QString& caption) { return AskYesNo(text, caption); },
      [](const QString& prompt, const QString& initial, QString* text) {
        return ShowInputBoxDefault(prompt, initial, text);
      },
      [](const QString& prompt, const QString& first, const QString& second, QString* result) {
        return ShowChoiceInputBox(prompt, first, second, result);
      },
      [](const QString& caption, const QString& text) { ShowCaptionedBox(caption, text, BoxPlain); },
  };
  return asker;
}

namespace {
// One service over the session for the length of one call.
template <typename F>
auto WithService(F f) {
  // A named local declared before the service, so the settings outlive it.
  const YBExchangeSettings s = SessionYBSettings();
  YBExchangeService service(HisDb(), s, YB(), SessionYBAsker());
  // The result is returned by value, and the service is gone once this returns. A callback must
  // therefore not hand back a reference or pointer into it.
  return f(service);
}
}  // namespace

// The session's mark is set before the request is written, and it stays set when the write reports
// false.
bool WriteYBRequestFile(const QString& operation, const QString& stayId, const QString& ruralFlag,
                        const QString& kind) {
  Session().CardPortInUse = "1";
  return WithService([&](YBExchangeService& s) { return s.WriteYBRequestFile(operation, stayId, ruralFlag, kind); });
}

// Each of these wrappers builds its own service, so nothing held only in a service object survives
// from one call to the next.
void ReadYBReplyFile(const QString& operation, const QString& kind) {
  WithService([&](YBExchangeService& s) {
    s.ReadYBReplyFile(operation, kind);
    return 0;
  });
}

void ParseYBReplyLine(const QString& line) {
  WithService([&](YBExchangeService& s) {
    s.ParseYBReplyLine(line);
    return 0;
  });
}

bool IsYBReplyReady(const QString& operation, const QString& kind) {
  return WithService([&](YBExchangeService& s) { return s.IsYBReplyReady(operation, kind); });
}

QString UnreadableYBReply(const QString& kind) {
  return WithService([&](YBExchangeService& s) { return s.UnreadableYBReply(kind); });
}

void ClearYBReplyFields() {
  WithService([&](YBExchangeService& s) {
    s.ClearYBReplyFields();
    return 0;
  });
}

// A request starts with its section header and the request line, in that order; the lines added
// later follow as they come.
YBRequestFile::YBRequestFile(const QString& section, const QString& requestLine) {
  addSection(section);
  lines_ << requestLine;
}

// Appends "key=value" as given and returns the object, so calls can be chained. A repeated key
// adds a second line instead of replacing the first.
YBRequestFile& YBRequestFile::add(const QString& key, const QString& value) {
  lines_ << key + "=" + value;
  return *this;
}

YBRequestFile& YBRequestFile::addLine(const QString& line) {
  lines_ << line;
  return *this;
}

// Accepts the name with or without brackets: "A" is stored as "[A]", and "[A]" stays as it is.
YBRequestFile& YBRequestFile::addSection(const QString& section) {
  lines_ << (section.startsWith('[') ? section : "[" + section + "]");
  return *this;
}

// Saves lines the caller has put together; unlike WriteYBRequestFile it leaves the session's card
// port mark alone.
bool SaveYBRequest(const YBRequestFile& request, const QString& folder) {
  return WithService([&](YBExchangeService& s) { return s.SaveRequest(request.lines(), folder); });
}

QString YBExchangeDir() { return Session().YBExchangeDir; }
QString NHExchangeDir() { return Session().NHExchangeDir; }
QString BJExchangeDir() { return Session().BJExchangeDir; }

// Shows the wait window modally and returns once it has closed. The options have to be set before
// the timer is enabled and exec starts. The time bound applies only while the session holds
// writes, and the window is told whether the caller takes a failure back through heldBack.
YBWaitResult WaitForYBReply(const QString& timerName, const YBWaitOptions& options, YBWaitFailure* heldBack) {
  TfrmZYSF_Splash splash;
  splash.SetExchangeKind(options.kind);
  splash.SetSwipeOperation(options.swipeOperation);
  splash.SetNewbornOperation(options.newbornOperation);
  splash.InpatientNo = options.inpatientNo;
  // A stay number of 0 or less means the wait belongs to no stay.
  if (options.stayId > 0) splash.SetStay(options.stayId);
  // A wait with no session open (a payer library's own wait) holds no writes.
  if (frmDB && HisDb().holdsWrites()) splash.SetBound(PeerWaitInWorkMs(), heldBack != nullptr);
  splash.EnableTimer(timerName);
  splash.exec();
  // Read while the window object still exists; it is destroyed on return.
  if (heldBack) *heldBack = splash.HeldBackFailure();
  return splash.Outcome();
}

// The text names whole seconds, rounded down: 90500 ms is shown as 90.
QString PeerWaitText(int ms) {
  // The client may still carry the request out after the wait has ended.
  return QStringLiteral("医保接口在%1秒内没有应答,操作已取消,本次操作的数据没有保存!"
                        "如医保端随后完成了该操作,请在医保管理端撤销。")
      .arg(ms / 1000);
}

}  // namespace his::insurance

namespace his::insurance {

// Keeps one extra connection for each session connection name, apart from the session's own, and
// opens it on first use. The object stays in the static table, so the returned reference remains
// valid and callers must not delete it.
Database& SupervisorRecordConnection() {
  Database& session = HisDb();
  static QHash<QString, Database*> conns;
  // A reference to the table's slot, so the assignment below stores the new object there; a name
  // not seen before starts as a null pointer.
  Database*& own = conns[session.connectionName()];
  if (!own) own = new Database(session.connectionName() + "_yb_supervisor");
  const ConnectionSettings& s = session.settings();
  const ConnectionSettings& o = own->settings();
  // Connects again when the link is down or the session has since moved to another server, user,
  // password or engine, so records follow the session's present login.
  if (!own->isConnected() || o.server != s.server || o.user != s.user || o.password != s.password ||
      o.engine != s.engine) {
    // The flag is set on a copy, which leaves the session's own settings unchanged.
    ConnectionSettings mine = s;
    mine.explicitTransactions = true;
    own->connect(mine);
    if (mine.engine == Engine::SQLite) {
      // One writer per SQLite file: while the caller's open work holds the
      // write lock the record waits briefly, then is refused (the wait goes on).
      QSqlQuery q(own->qdb());
      // The timeout, in milliseconds, belongs to the connection and not to the file, so it has to
      // be set again after every connect.
      q.exec("PRAGMA busy_timeout = 500");
    }
  }
  return *own;
}

}  // namespace his::insurance
