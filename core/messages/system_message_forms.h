#pragma once
// The windows of system messages: the inbox "系统消息提示", the pop-up
// "系统消息" with its tray icon, and the polling timer that feeds the pop-up.

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTextEdit>
#include <QTimer>

#include "core/messages/system_messages.h"

namespace his {

class TFrmXT_Message : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmXT_Message(QWidget* parent = nullptr);

  QComboBox* ComKS;
  QCheckBox* ckbQYFBRQ;
  QDateEdit* StartDate;
  QDateEdit* EndDate;
  QCheckBox* cdSfgq;
  QComboBox* cbbXXLX;
  QPushButton* BtnExit;
  QTextEdit* RichEdit1;
  QTextEdit* RedtXXNR;

  QString MessageSortDesc = "N";
  // The messages the inbox shows now.
  const QList<SystemMessage>& shownMessages() const { return shown_; }

  void FormShow();
  void LoadMessages(const QString& systemCode, bool expired);
  static void ApplyMessageFont(QTextEdit* area, const QString& fontText);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void reload();
  InboxFilter filter(bool expired) const;
  QList<SystemMessage> shown_;
  bool shownOnce_ = false;
  bool loading_ = false;
};

// Opens the inbox modally on the main window (the login check and the help menu).
void ShowInboxDialog(QWidget* parent = nullptr);

class TFrmUserMessage : public QWidget {
  Q_OBJECT
 public:
  explicit TFrmUserMessage(MessageService& service, QWidget* parent = nullptr);

  QLabel* LblTitle;
  QTextEdit* redtMSG;
  QLabel* LblSender;
  QPushButton* ImgNext;
  QPushButton* ImgNextDisable;
  QPushButton* ImgClose;
  QLabel* LblMessage;
  QSystemTrayIcon* TrayIcon;

  // A fresh result of the poll (the pop-up's query reopened at its first row).
  void setMessages(const QList<SystemMessage>& rows);
  bool queryOpen() const { return open_; }
  int remaining() const { return remaining_; }
  const SystemMessage* current() const;
  // The tray icon lit (and blinking) while unread messages wait.
  bool trayLit() const { return lit_; }
  void setTrayLit(bool lit);
  void setAutoPopUp(bool on) { autoPopUp_ = on; }
  bool autoPopUp() const { return autoPopUp_; }

  void FormShow();
  void TrayIconDblClick();
  void ImgNextClick() { ReadMsgWriteLog(); }
  void ImgCloseClick();
  void ReadMsgWriteLog();
  void ReadMessage();
  bool WriteMessageLog(qint64 number, const QString& system);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  MessageService& service_;
  QList<SystemMessage> rows_;
  int pos_ = 0;
  int remaining_ = 0;
  bool open_ = false;
  bool lit_ = false;
  bool autoPopUp_ = false;
  bool blinkOn_ = false;
  QTimer blink_;
  QIcon icon_;
};

// The one polling timer of the program run and the pop-up it feeds.
class MessagePoller : public QObject {
  Q_OBJECT
 public:
  explicit MessagePoller(QObject* parent = nullptr);
  ~MessagePoller() override;

  QTimer MessageTimer;
  MessageService& service() { return service_; }
  TFrmUserMessage* FrmUserMessage() const { return popup_; }

  // One tick: looks for unread messages; errors are swallowed.
  void PollSystemMessages();

 private:
  MessageService service_;
  QPointer<TFrmUserMessage> popup_;
};

// Reads HT_SFQYXTXXTSGN and HT_XTXXTSSJJG and starts (or restarts) the one
// polling timer when the first is "Y". Returns the poller, nullptr when
// polling is off.
MessagePoller* StartMessagePolling(QWidget* mainWindow = nullptr);
// The poller of the program run, nullptr before the first start.
MessagePoller* CurrentMessagePoller();
void PollSystemMessages();

}  // namespace his
