#pragma once
// The parts the invoice reprint, certificate and free-form windows build
// alike: controls named as the forms name them (tests and field rules find
// them so) and the day their date ranges start from.
#include <QDate>
#include <QDateEdit>
#include <QPushButton>
#include <QString>

#include "core/db/database.h"
#include "core/session/data_module.h"

namespace his::printing {

// A button that Enter on another control never presses.
inline QPushButton* InvoiceFormButton(QWidget* parent, const QString& caption, const char* name) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}

// A day of a range ("yyyy-MM-dd", a calendar to pick from).
inline QDateEdit* InvoiceFormDate(QWidget* parent, const char* name) {
  auto* d = new QDateEdit(parent);
  d->setObjectName(QString::fromLatin1(name));
  d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  d->setCalendarPopup(true);
  return d;
}

// The server's day (the workstation's when the server does not answer).
inline QDate InvoiceFormToday() {
  try {
    return HisDb().serverNow().date();
  } catch (const DbError&) {
    return QDate::currentDate();
  }
}

}  // namespace his::printing
