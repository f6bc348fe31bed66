#pragma once
// Reading single system parameters at login, before the session's parameter
// store exists: the rows of XT_XTCS00 that serve this system and the login
// department's hospital, by case-insensitive code, the way the store's GetCS
// answers (the default for a missing or empty value).

#include <QString>

namespace his {

// Throws DbError: a check must not pass on a parameter it could not read.
QString LookupParameter(const QString& name, const QString& def);
// The first VALUE0 of a code, selected by code alone (no system or hospital
// filter); nullopt-like: `found` false without a row. Throws DbError.
QString ReadParameterRow(const QString& name, bool* found);

// The n-th (from 1) field of a text cut at a separator, the separator
// appended when missing; past the last field it gives the last one.
QString NthField(const QString& text, const QString& sep, int n);

}  // namespace his
