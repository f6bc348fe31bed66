#pragma once
// What the exchange takes from the session: its settings (Login.INI and the
// loaded parameters), the questions through the message presenter, the code
// page of the exchange files and the supervisor record's own connection.

#include <QByteArray>

#include "core/db/database.h"
#include "insurance/yb_exchange_service.h"

namespace his::insurance {

YBExchangeSettings SessionYBSettings();
// Login.INI [YBJK] CODEPAGE, GBK unless set.
QByteArray YBExchangeCodePage();
const YBExchangeAsker& SessionYBAsker();
// A connection of its own to the session's database, for records that must
// be committed apart from the caller's open work. Throws DbError.
Database& SupervisorRecordConnection();

}  // namespace his::insurance
