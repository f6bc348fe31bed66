// SF_ZY_GETMAXZYH(letter): the number after the highest inpatient number of a
// letter - of the stays (their base number when they keep one) and of the
// patients' record numbers, which may follow the inpatient number - written
// in the highest one's width; null when the letter has no number yet.
#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "schema/procedures/patients/patients_procedures.h"

namespace his::schema::procedures {

namespace {

// Letters only: the pattern below is built from it.
bool IsLetterPrefix(const QString& s) {
  if (s.isEmpty() || s.size() > 4) return false;
  for (QChar c : s)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

struct Highest {
  qint64 value = -1;
  int width = 0;
  void consider(const QString& letter, QString number) {
    number = number.trimmed().toUpper();
    if (!number.startsWith(letter)) return;
    const QString digits = number.mid(letter.size());
    if (digits.isEmpty() || digits.size() > 18) return;
    for (QChar c : digits)
      if (c < '0' || c > '9') return;
    const qint64 n = digits.toLongLong();
    if (n > value || (n == value && digits.size() > width)) {
      value = n;
      width = digits.size();
    }
  }
};

QVariant nextNumberOfLetter(Database& db, const QVariantList& args) {
  const QString letter = args.value(0).toString().trimmed().toUpper();
  const QVariant none{QMetaType(QMetaType::QString)};
  if (!IsLetterPrefix(letter)) return none;
  Highest h;
  const QString pattern = letter + "%";
  {
    QSqlQuery q = db.select("select ZYH000, ZYHBAK from ZY_BRXXB0 where upper(ZYH000) like :p or upper(ZYHBAK) like :p2",
                            {{":p", pattern}, {":p2", pattern}});
    while (q.next()) {
      const QString base = q.value(1).toString().trimmed();
      h.consider(letter, base.isEmpty() ? q.value(0).toString() : base);
    }
  }
  {
    QSqlQuery q = db.select("select MRN000 from BM_BRXXB0 where upper(MRN000) like :p", {{":p", pattern}});
    while (q.next()) h.consider(letter, q.value(0).toString());
  }
  if (h.value < 0) return none;
  return QString::number(h.value + 1).rightJustified(h.width, '0');
}

}  // namespace

void registerAdmissionNumberFunctions() {
  procs::registerFunction({QStringLiteral("SF_ZY_GETMAXZYH"), nextNumberOfLetter});
}

}  // namespace his::schema::procedures
