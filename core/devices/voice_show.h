#pragma once
// The voice announcer and customer display: a device program watches three
// files in the program folder. The exchange is a one-slot mailbox: a request
// is written only when the device has answered the previous one.
//
//   VoiceShow.ini         [MAIN] comport, HOSPITAL, UserNo (act "0")
//   VoiceShowRequest.ini  [Request] Act, OutString
//   VoiceShowReply.ini    written by the device when it took the request
//
// The files are CR LF text in the workstation's code page: Login.INI
// [VoiceShow] CODEPAGE, GBK unless set.

#include <QString>

namespace his {

// True when a request was written. False, writing nothing, when no device is
// configured or the previous request has not been answered. File errors
// throw std::runtime_error.
bool SendVoiceShowRequest(const QString& act, const QString& text);

// The code page of the exchange files.
QByteArray VoiceShowCodePage();

}  // namespace his
