#pragma once
// System messages: notices and messages that the hospital's other modules
// publish in the schema. This system counts them at login, shows them in the
// inbox, polls for the ones an operator has not read yet and records who has
// read which (XT_YHXXRZ).
//
// The poll and the read log run on a connection of their own, so that they
// never end (commit or roll back) the transaction of an open working form.

#include <QDate>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/db/database.h"

namespace his {

struct SystemMessage {
  qint64 number = 0;  // XH0000
  QString system;     // XTDM00
  QString nature;     // XXXZ00: "1" notice, "0" message
  QString sender;     // CZYKSM
  QString publisher;  // CZYBM0
  QString date;       // CZRQ00
  QString title;      // TITLE0
  QString text;       // XXNR00
  QString richText;   // XXNR01 (Qt rich text)
  QString footer;     // FOOTER
};

// A parameter of the session's store (this system, the login hospital), trimmed.
QString MessageParam(const QString& name, const QString& def);

// Current messages at login for the department (XT_SFTPTSXXGN decides whether
// messages count besides notices).
int CountCurrentMessages(Database& db, const QString& systemCode, int deptId, const QDate& today, bool allKinds);

// Opens the inbox modally when the login count is not 0; any error is swallowed.
void CheckSystemMessages(const QString& systemCode);
// How the inbox is shown (tests put their own in place; nullptr: the modal inbox).
using InboxShower = void (*)();
void SetInboxShower(InboxShower shower);

// The inbox's choice of messages.
struct InboxFilter {
  QString systemCode;
  int deptId = 0;
  QDate today;
  bool expired = false;
  QString kind = "通知";  // "全部", "通知", "消息"
  int publishingDept = 0;  // 0: every department
  bool byDate = false;
  QDate from, to;
  bool newestFirst = false;
};
QList<SystemMessage> LoadInboxMessages(Database& db, const InboxFilter& f);
// The publishing departments the inbox offers (number and name).
QList<QPair<int, QString>> LoadPublishingDepartments(Database& db, const InboxFilter& f);

// The inbox's font and colour setting: BZ0000 (font text) and MC0000 (colour
// name, "clBlack" without a row) of the general dictionary's entry
// "消息系统字体颜色配置".
struct InboxFontSetting {
  QString fontText;
  QString colour = "clBlack";
};
InboxFontSetting ReadInboxFontSetting(Database& db);
// XTXXSFJXPX, trimmed ("N" without a row): "Y" lists the inbox newest first.
QString ReadInboxSortDesc(Database& db);
// HT_SFQYXTXXTSGN ("N" without a row) and HT_XTXXTSSJJG (10000 without a
// row). Throws DbError, also for an interval that is not a whole number.
struct PollingSetting {
  QString on = "N";
  int interval = 10000;
};
PollingSetting ReadPollingSetting(Database& db);

// The inbox font from its text "name,size unit,style": "宋体" 11 unless the
// text says otherwise.
QFont ParseMessageFont(const QString& text);
// A colour given by name ("clRed", "clBlue", "$00BBGGRR", "#rrggbb"); black otherwise.
QColor ParseMessageColor(const QString& name);

// The poll's connection and the read log.
class MessageService {
 public:
  MessageService();
  ~MessageService();

  // The messages of this operator's department that the operator has not read
  // (XT_SFTPTSXXGN decides which natures pop up). Throws DbError.
  QList<SystemMessage> UnreadMessages();
  // Records a message as read on the service's own connection and commits
  // that alone. A record the database refuses just now (another workstation
  // or form holding the lock) is kept and written at the next poll; the
  // message counts as read meanwhile. True when written at once.
  bool WriteMessageLog(qint64 number, const QString& system);
  // Writes the records kept back; true when none is left.
  bool FlushPending();
  int pendingCount() const { return pending_.size(); }
  Database& connection();

 private:
  std::unique_ptr<Database> own_;
  struct Pending {
    qint64 number;
    QString system;
    int deptId;
    int operatorId;
  };
  QList<Pending> pending_;
};

}  // namespace his
