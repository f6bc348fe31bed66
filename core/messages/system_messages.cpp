#include "core/messages/system_messages.h"

#include "core/db/transaction_guard.h"

#include <QColor>
#include <QSqlRecord>

#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/session/sql_routines.h"
#include "core/params/system_params.h"
#include "core/messages/system_message_forms.h"

namespace his {

namespace {

InboxShower g_inboxShower = nullptr;

QString deptList(int deptId) { return "," + QString::number(deptId) + ","; }

// The receiving-department condition: the list names the department exactly.
const char kDeptCondition[] = " and (JSKSBH is null or instr(','||JSKSBH||',', :dl) > 0) ";

QString typeCondition(const QString& kind) {
  if (kind == "全部") return " and ((XXXZ00='1' and (XTDM00 = '-1' or XTDM00 = :s)) or XXXZ00='0') ";
  if (kind == "消息") return " and XXXZ00 = '0' ";
  return " and XXXZ00='1' and (XTDM00 = '-1' or XTDM00 = :s) ";
}

SystemMessage fromRecord(const QSqlQuery& q) {
  const QSqlRecord r = q.record();
  auto text = [&](const char* name) {
    const int i = r.indexOf(QString::fromLatin1(name));
    return i < 0 ? QString() : q.value(i).toString();
  };
  SystemMessage m;
  m.number = text("XH0000").toLongLong();
  m.system = text("XTDM00").trimmed();
  m.nature = text("XXXZ00").trimmed();
  m.sender = text("CZYKSM");
  m.publisher = text("CZYBM0");
  m.date = text("CZRQ00");
  m.title = text("TITLE0");
  m.text = text("XXNR00");
  m.richText = text("XXNR01");
  m.footer = text("FOOTER");
  return m;
}

}  // namespace

QString MessageParam(const QString& name, const QString& def) { return StoreParam(name, def).trimmed(); }

int CountCurrentMessages(Database& db, const QString& systemCode, int deptId, const QDate& today, bool allKinds) {
  QString sql = "select count(*) from vw_ht_xttsxx where YXQ000 >= :today";
  sql += kDeptCondition;
  sql += allKinds ? " and (XXXZ00 in ('0','1') and (XTDM00='-1' or XTDM00=:s)) "
                  : " and XXXZ00='1' and (XTDM00='-1' or XTDM00=:s) ";
  return db.scalar(sql, {{":today", today.toString("yyyyMMdd")}, {":dl", deptList(deptId)}, {":s", systemCode}})
      .toInt();
}

void SetInboxShower(InboxShower shower) { g_inboxShower = shower; }

void CheckSystemMessages(const QString& systemCode) {
  try {
    Database& db = HisDb();
    const bool all = MessageParam("XT_SFTPTSXXGN", "N") == "Y";
    if (CountCurrentMessages(db, systemCode, Session().DeptId, QDate::currentDate(), all) == 0) return;
    if (g_inboxShower) g_inboxShower();
    else ShowInboxDialog();
  } catch (...) {
    // A broken view or a lost connection never stops the login.
  }
}

QList<SystemMessage> LoadInboxMessages(Database& db, const InboxFilter& f) {
  Binds binds{{":s", f.systemCode},
              {":today", f.today.toString("yyyyMMdd")},
              {":dl", deptList(f.deptId)}};
  QString sql = "select * from vw_bm_SystemMessage where (XTDM00='-1' or XTDM00=:s) and YXQ000 ";
  sql += f.expired ? "< :today" : ">= :today";
  sql += typeCondition(f.kind);
  if (f.publishingDept != 0) {
    sql += " and CZYKS0 = :ks ";
    binds.push_back({":ks", f.publishingDept});
  }
  if (f.byDate) {
    sql += " and CZRQ00 between :d1 and :d2 ";
    binds.push_back({":d1", f.from.toString("yyyyMMdd")});
    binds.push_back({":d2", f.to.toString("yyyyMMdd")});
  }
  sql += kDeptCondition;
  sql += f.newestFirst ? " order by XH0000 desc" : " order by XH0000 ";
  QList<SystemMessage> out;
  QSqlQuery q = db.select(sql, binds);
  while (q.next()) out << fromRecord(q);
  q.finish();
  return out;
}

QList<QPair<int, QString>> LoadPublishingDepartments(Database& db, const InboxFilter& f) {
  QString sql =
      "select distinct a.CZYKS0, b.BMMC00 from vw_bm_SystemMessage a, BM_BMBM00 b where a.CZYKS0 = b.BMBH00 ";
  sql += kDeptCondition;
  sql += typeCondition(f.kind);
  sql += " order by a.CZYKS0";
  Binds binds{{":dl", deptList(f.deptId)}};
  if (f.kind != "消息") binds.push_back({":s", f.systemCode});
  QList<QPair<int, QString>> out;
  QSqlQuery q = db.select(sql, binds);
  while (q.next()) out.append({q.value(0).toInt(), q.value(1).toString()});
  q.finish();
  return out;
}

InboxFontSetting ReadInboxFontSetting(Database& db) {
  InboxFontSetting out;
  // The setting lives in the shared dictionary of the hospital system.
  if (!db.hasTable("BM_TYZD00")) return out;
  QSqlQuery q = db.select("select BZ0000, MC0000 from BM_TYZD00 where ZDMC00 = :n", {{":n", QString("消息系统字体颜色配置")}});
  if (q.next()) {
    out.fontText = q.value(0).toString();
    out.colour = q.value(1).toString();
  }
  q.finish();
  return out;
}

QString ReadInboxSortDesc(Database& db) {
  const QVariant v = db.scalar("select VALUE0 from XT_XTCS00 where NAME00 = 'XTXXSFJXPX'");
  return v.isNull() ? QStringLiteral("N") : v.toString().trimmed();
}

PollingSetting ReadPollingSetting(Database& db) {
  PollingSetting out;
  const QVariant a = db.scalar("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 IN ('HT_SFQYXTXXTSGN')");
  const QVariant b = db.scalar("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 IN ('HT_XTXXTSSJJG')");
  if (!a.isNull()) out.on = a.toString().trimmed();
  if (!b.isNull()) {
    bool ok = false;
    out.interval = b.toString().trimmed().toInt(&ok);
    if (!ok) throw DbError("HT_XTXXTSSJJG is not a whole number");
  }
  return out;
}

QFont ParseMessageFont(const QString& f) {
  QFont font("宋体", 11);
  if (f.trimmed().isEmpty()) return font;
  const int comma = f.indexOf(',');
  if (comma < 0) return font;
  font.setFamily(f.left(comma).trimmed());
  const QString rest = f.mid(comma + 1).trimmed();
  QString sizeText;
  const int second = rest.indexOf(',');
  if (second >= 0) {
    sizeText = rest.left(second);
    sizeText.chop(2);
    const QString style = rest.mid(second + 1).trimmed();
    if (style == "Bold") font.setBold(true);
    else if (style == "Italic") font.setItalic(true);
    else if (style == "Underline") font.setUnderline(true);
    else if (style == "Strikeout") font.setStrikeOut(true);
    else if (style == "Bold, Italic") {
      font.setBold(true);
      font.setItalic(true);
    }
  } else {
    sizeText = rest;
    sizeText.chop(2);
  }
  if (IsDigitsOnly(sizeText) && !sizeText.isEmpty()) font.setPointSize(sizeText.toInt());
  return font;
}

QColor ParseMessageColor(const QString& name) {
  static const QHash<QString, QColor> named{
      {"clblack", Qt::black},   {"clmaroon", QColor(128, 0, 0)}, {"clgreen", QColor(0, 128, 0)},
      {"clolive", QColor(128, 128, 0)}, {"clnavy", QColor(0, 0, 128)}, {"clpurple", QColor(128, 0, 128)},
      {"clteal", QColor(0, 128, 128)}, {"clgray", QColor(128, 128, 128)}, {"clsilver", QColor(192, 192, 192)},
      {"clred", Qt::red},       {"cllime", Qt::green},           {"clyellow", Qt::yellow},
      {"clblue", Qt::blue},     {"clfuchsia", Qt::magenta},      {"claqua", Qt::cyan},
      {"clwhite", Qt::white}};
  const QString n = name.trimmed();
  if (named.contains(n.toLower())) return named.value(n.toLower());
  if (n.startsWith('$') && n.size() == 9) {
    bool ok = false;
    const uint v = n.mid(1).toUInt(&ok, 16);
    if (ok) return QColor(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff);
  }
  if (n.startsWith('#') && QColor::isValidColorName(n)) return QColor::fromString(n);
  return Qt::black;
}

MessageService::MessageService() = default;
MessageService::~MessageService() = default;

Database& MessageService::connection() {
  Database& session = HisDb();
  if (!own_) own_ = std::make_unique<Database>(session.connectionName() + "_messages");
  const ConnectionSettings& s = session.settings();
  const ConnectionSettings& o = own_->settings();
  if (!own_->isConnected() || o.server != s.server || o.user != s.user || o.password != s.password ||
      o.engine != s.engine) {
    ConnectionSettings mine = s;
    mine.explicitTransactions = true;
    own_->connect(mine);
    if (mine.engine == Engine::SQLite) {
      // A workstation holding the file's write lock must not freeze the
      // screen: the read log waits briefly and tries again at the next poll.
      QSqlQuery q(own_->qdb());
      q.exec("PRAGMA busy_timeout = 300");
    }
  }
  return *own_;
}

QList<SystemMessage> MessageService::UnreadMessages() {
  Database& db = connection();
  const SessionState& s = Session();
  QList<SystemMessage> out;
  {
    TransactionGuard read(db);
    const bool all = MessageParam("XT_SFTPTSXXGN", "N") == "Y";
    QString sql = "SELECT XH0000,XTDM00,CZYKSM,CZRQ00,XXNR00,XXNR01 FROM vw_ht_xttsxx a where YXQ000 >= SERVER_DATE()";
    sql += all ? " and XXXZ00='0' and (XTDM00 = '-1' or XTDM00 = :s) "
               : " and (XXXZ00 in ('0','1') and (XTDM00 = '-1' or XTDM00 = :s)) ";
    sql += " and (JSKSBH is null or instr(','||JSKSBH||',', :dl) > 0) "
           " and not exists (select 1 from XT_YHXXRZ b where b.XH0000 = a.XH0000 and b.JSYGBH = :yg "
           " and b.JSKSBH = :ks) order by XH0000";
    QSqlQuery q = db.select(sql, {{":s", s.SystemCode},
                                  {":dl", deptList(s.DeptId)},
                                  {":yg", s.OperatorId},
                                  {":ks", QString::number(s.DeptId)}});
    while (q.next()) out << fromRecord(q);
    q.finish();
  }
  // Records kept back count as read already.
  for (const Pending& p : pending_) {
    if (p.deptId != s.DeptId || p.operatorId != s.OperatorId) continue;
    for (int i = out.size() - 1; i >= 0; --i)
      if (out[i].number == p.number) out.removeAt(i);
  }
  return out;
}

bool MessageService::WriteMessageLog(qint64 number, const QString& system) {
  pending_.append({number, system, Session().DeptId, Session().OperatorId});
  return FlushPending();
}

bool MessageService::FlushPending() {
  Database* db = nullptr;
  try {
    db = &connection();
  } catch (const DbError&) {
    return pending_.isEmpty();
  }
  while (!pending_.isEmpty()) {
    const Pending p = pending_.first();
    try {
      TransactionGuard tx(*db);
      db->exec(
          "INSERT INTO XT_YHXXRZ(ID0000,XH0000,XTDM00,JSKSBH,JSYGBH,JSRQ00,JSSJ00) "
          "VALUES(:id, :xh, :xt, :ks, :yg, SERVER_DATE(), SERVER_TIME())",
          {{":id", db->nextVal("SQ_XT_YHXXRZ_ID0000")},
           {":xh", p.number},
           {":xt", p.system},
           {":ks", QString::number(p.deptId)},
           {":yg", p.operatorId}});
      tx.commit();
    } catch (const DbError&) {
      return false;
    }
    pending_.removeFirst();
  }
  return true;
}

}  // namespace his
