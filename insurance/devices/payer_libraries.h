#pragma once
// Three outside libraries of payers: the card library's social-security
// chip read (the admission fills a new patient's identity from it), the
// blood service's reimbursement of blood-donation fees (asked at settlement,
// answering with a reply file in "血费报销日志"), and the insurer-side
// record sender that sends a stay's front page from the database by itself.
//
// Each library is one interface with a stand-in chosen in Login.INI; without
// one the library is missing and the routine gives -1.
//
//   [XFBX] STANDIN=xfbx.ini     the blood service. Its file:
//     [QUERY] RESULT=1            what a query returns, and the reply it
//     ZYH000= FHRQ00= FHID00= BXJE00= CZJG00= DLLBZ0=   writes (reply.txt)
//     [UPDATE] RESULT=1 CZJG00=1  what an update returns and writes
//   [YBJKSEND] STANDIN=send.ini the record sender. Its file:
//     [SEND] RESULT=1 BUF1= BUF2= BUF3=   its answer; every call is appended
//                                         to "send_calls.txt" beside the file

#include <QDate>
#include <QString>

#include "core/db/database.h"
#include "core/db/money.h"

namespace his::insurance {

// --- the social-security card -----------------------------------------------------

// The library's status (0 success) with the chip's text; -1 when the
// workstation has no card library or it has no social-security read.
int CallSBKICGetInfo(const QString& hospitalId, int kind, QString* text, int* length);

struct SBKCardInfo {
  QString region, issuer, cardType, cardNo, documentType, idNo, name, sex, birth, employer, address, phone;
};
// Splits the chip's text ("#"-separated) when the status is 0 and the text
// is not empty: sex "女"/"男", an invalid ID number emptied, the birth date
// from a valid ID number, an unreadable birth date today. The status unchanged.
int ParseSBKCardInfo(const QString& text, int status, SBKCardInfo* out, const QDate& today = QDate::currentDate());

// The check code of a resident identity number: 1 valid; -1 wrong length or
// characters, -2 no such birth date, -3 wrong check character.
int CheckSFZHCode(const QString& idNo);

// --- the blood-fee reimbursement ---------------------------------------------------

// The blood-fee amount of the stay's unsettled charges; 0 without a query
// unless ZY_SFQYXYBXJK is "Y". In "中途结算" only charges up to the cut-off.
Money GetUnsettledXFAmount(Database& db, const QString& mode, const QString& cutoff, const QString& inpatientNo,
                           qint64 stayId, qint64 accountType, qint64 patientId);

class BloodFeeService {
 public:
  virtual ~BloodFeeService() = default;
  virtual int WebQueryXYBXCX(const QString& inpatientNo, const QDate& start, const QDate& end, const QString& kind,
                             const QString& idNo) = 0;
  virtual int WebUpdateXYJSZT(const QString& recordId, const QDate& date, const QString& state,
                              const QString& inpatientNo) = 0;
};
// Tests install their own (not owned; nullptr: the configured one).
void SetBloodFeeService(BloodFeeService* service);

// The service's result; -1 when the service is missing or the call fails.
int QueryXFBX(const QString& inpatientNo, const QString& start, const QString& end, const QString& kind,
              const QString& idNo);
int UpdateXFBXState(const QString& recordId, const QString& date, const QString& state, const QString& inpatientNo);

// The reply values of the blood service.
struct XFBXReply {
  QString zyh, date, ownerId, refundable, queryState, waitOk;
};
XFBXReply& XFBXReplyValues();
// The reply file "血费报销日志/reply.txt" in the program folder.
QString XFBXReplyFile();
bool IsXFBXReplyReady();
void ReadXFBXReply();
// The wait window's timer: the reply read and true when ready; the values
// kept empty while not.
bool TimerXFBX();
QString GetXFBXResultText(const QString& code, const QString& kind);

// --- the record sender ---------------------------------------------------------------

class RecordSender {
 public:
  virtual ~RecordSender() = default;
  // His_ZY_YBJK_Send with the session's connection (by name: no handle here).
  virtual int send(const QString& connectionName, const QString& operation, int operatorId, const QString& param,
                   QString* buffer1, QString* buffer2, QString* buffer3) = 0;
};
void SetRecordSender(RecordSender* sender);
// The library's result (1 success); -1 with the message when it is missing.
int SendHisYBJKInfo(const QString& operation, const QString& param, QString* buffer1, QString* buffer2,
                    QString* buffer3);

}  // namespace his::insurance
