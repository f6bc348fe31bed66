#pragma once
#include <QString>

namespace his {

// Whether a failed connection's engine text says the server refused the
// account's password (or the account): its texts in English and Chinese,
// and the password failure's code.
bool RefusedAccount(const QString& engineText);

}  // namespace his
