// The texts a template puts on paper: variables (XT_ session values, dates
// and page numbers; CS_ what the operator chose; DY_ print values), the
// value of a field, and expressions of one operator kind over fields.
#include <QDate>
#include <QTime>
#include <cmath>

#include "printing/templates/template_model.h"

namespace his::printing {

namespace {

// Resolves the text of a label, an edit or a grid cell in two stages: the name is tried first as a
// prefixed variable, and an empty result falls through to data. Edits and cells then go through
// EvalExpression over the main or grid row, while labels read a single field and start from their
// caption. Evaluating can change state: the page number variable advances pageCounter, so asking
// twice for one text counts two pages.
QString chineseDate(const QDate& d) { return d.toString(QStringLiteral("yyyy年MM月dd日")); }

// The terms of an expression split at one operator.
QStringList terms(const QString& e, const QString& op) { return e.split(op); }

}  // namespace

// Unreadable text gives 0; a caller that must tell it from a real zero passes ok, as the division
// in EvalExpression does.
double TemplateNumber(const QString& text, bool* ok) {
  bool good = false;
  const double v = text.trimmed().toDouble(&good);
  if (ok) *ok = good;
  return good ? v : 0;
}

// Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 0.3.
QString TemplateNumberText(double v) {
  if (v == 0) return QStringLiteral("0");  // and never "-0"
  return QString::number(v, 'g', 15);
}

// Ties go to the even cent under the default rounding mode: 0.125 gives 0.12 and 0.375 gives 0.38.
double RoundTwoEven(double v) { return std::nearbyint(v * 100) / 100; }

bool TPrintTemplate::IsTemplateVariable(const QString& name) {
  if (name.size() < 4) return false;
  const QString p = name.left(3).toUpper();
  return p == QLatin1String("XT_") || p == QLatin1String("CS_") || p == QLatin1String("DY_");
}

// An empty result means either no variable or no value; callers treat both alike and fall back to
// their data.
QString TPrintTemplate::EvalSystemVariable(const QString& name) {
  if (name.size() <= 3) return {};
  const QString p = name.left(3).toUpper();
  QString r = name.mid(3).toUpper();
  if (p == QLatin1String("XT_")) {
    int offset = 0;
    // A signed day offset may follow the name: "DAY-1" gives offset -1 and leaves "DAY" for the
    // comparisons below. It moves dates, not the clock time.
    int sign = r.indexOf(QLatin1Char('+'));
    if (sign < 0) sign = r.indexOf(QLatin1Char('-'));
    if (sign >= 0) {
      bool ok = false;
      const int n = r.mid(sign).toInt(&ok);
      if (ok && n != 0) {
        offset = n;
        r = r.left(sign);
      }
    }
    const QDate day = today().addDays(offset);
    if (r == QLatin1String("DAY")) return chineseDate(day);
    if (r == QLatin1String("DATE")) return day.toString(QStringLiteral("yyyy.MM.dd"));
    if (r == QLatin1String("TIME")) return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    if (r == QLatin1String("NOW"))
      return chineseDate(day) + QLatin1Char(' ') + QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    if (r == QLatin1String("YGMC") || r == QLatin1String("YGXM")) return session.operatorName;
    if (r == QLatin1String("BMMC")) return session.deptName;
    if (r == QLatin1String("BMBM")) return QString::number(session.deptId);
    if (r == QLatin1String("HOSNAME")) return session.hospitalShortName;
    if (r == QLatin1String("YGBM")) return QString::number(session.operatorId);
    if (r == QLatin1String("PAGE")) return QStringLiteral("第%1页").arg(++pageCounter);
    if (r == QLatin1String("TOTALPAGE")) {
      // The grid's rows as fetched, the master filter aside.
      int pages = 0;
      // Rounds up: 25 rows at 10 per page give 34 / 10 = 3 pages.
      if (gridData.isOpen() && rowsPerPage > 0) pages = (gridData.totalRows() + rowsPerPage - 1) / rowsPerPage;
      return QStringLiteral("共%1页").arg(pages);
    }
    return {};
  }
  if (p == QLatin1String("CS_")) {
    // r is already upper case, so the parameter name is raised too; the first match wins.
    for (const TSqlParamList& l : params)
      if (l.param.name.toUpper() == r) return l.param.displayText;
    return {};
  }
  if (p == QLatin1String("DY_")) return GetPrintValue(r.toInt());
  return {};
}

// n counts from 1; anything outside the list, including the 0 of unreadable text, gives an empty
// string. Leading blanks stay.
QString TPrintTemplate::GetPrintValue(int n) const {
  if (n < 1 || n > printValues.size()) return {};
  QString v = printValues.at(n - 1);
  while (v.endsWith(QLatin1Char(' '))) v.chop(1);
  return v;
}

// The first operator found in the order + - * / || decides the split, and the others stay inside
// the terms. In arithmetic, a term that names no field is skipped.
QString TPrintTemplate::EvalExpression(const TemplateDataSet& d, const QString& e) const {
  auto field = [&](const QString& term) { return d.fieldIndex(term); };
  auto value = [&](int f) { return TemplateNumber(d.text(f)); };
  if (e.contains(QLatin1Char('+'))) {
    double sum = 0;
    for (const QString& t : terms(e, QStringLiteral("+")))
      if (const int f = field(t); f >= 0) sum += value(f);
    return TemplateNumberText(sum);
  }
  if (e.contains(QLatin1Char('-'))) {
    const QStringList ts = terms(e, QStringLiteral("-"));
    double v = 0;
    for (int i = 0; i < ts.size(); ++i) {
      const int f = field(ts[i]);
      if (f < 0) continue;
      // The first term sets the value only if it is a field; otherwise subtraction starts from 0,
      // so an unknown name minus 3 gives -3.
      v = i == 0 ? value(f) : v - value(f);
    }
    return TemplateNumberText(v);
  }
  if (e.contains(QLatin1Char('*'))) {
    double v = 1;
    for (const QString& t : terms(e, QStringLiteral("*")))
      if (const int f = field(t); f >= 0) v *= value(f);
    return TemplateNumberText(v);
  }
  if (e.contains(QLatin1Char('/'))) {
    const QStringList ts = terms(e, QStringLiteral("/"));
    double v = 1;
    for (int i = 0; i < ts.size(); ++i) {
      const int f = field(ts[i]);
      if (f < 0) continue;
      if (i == 0) {
        v = value(f);
        continue;
      }
      bool ok = false;
      double divisor = TemplateNumber(d.text(f), &ok);
      if (!ok) divisor = 1;
      // Every division is rounded before the next: 10/4/3 goes 2.5, then 0.83. A divisor that is
      // no number counts as 1, and a zero divisor leaves the value as it was.
      if (divisor != 0) v = RoundTwoEven(v / divisor);
    }
    return TemplateNumberText(v);
  }
  if (e.contains(QLatin1String("||"))) {
    QString out;
    for (const QString& t : terms(e, QStringLiteral("||"))) {
      const int f = field(t);
      // Terms that are no field are literal text and keep their blanks, while field values are
      // trimmed.
      out += f >= 0 ? d.text(f).trimmed() : t;
    }
    return out;
  }
  if (const int f = field(e); f >= 0) {
    QString v = d.text(f);
    while (v.endsWith(QLatin1Char(' '))) v.chop(1);
    return v;
  }
  // With no operator and no such field, the text is taken as the number of a print value.
  return GetPrintValue(e.trimmed().toInt());
}

QString TPrintTemplate::GetLabelText(const TxxLabel& label) {
  QString v = EvalSystemVariable(label.field);
  if (!v.isEmpty()) return v;
  v = label.caption;
  // An existing field replaces the caption even when its value is empty.
  if (mainData.isOpen() && !label.field.isEmpty() && mainData.hasField(label.field)) {
    v = mainData.text(label.field);
    while (v.endsWith(QLatin1Char(' '))) v.chop(1);
  }
  return v;
}

QString TPrintTemplate::GetEditText(const TxxEdit& edit) {
  if (edit.field.isEmpty()) return {};
  const QString v = EvalSystemVariable(edit.field);
  if (!v.isEmpty() || !mainData.isOpen()) return v;
  return EvalExpression(mainData, edit.field);
}

QString TPrintTemplate::GetCellText(const QString& field) {
  if (field.isEmpty()) return {};
  const QString v = EvalSystemVariable(field);
  // Past the last grid row only variables still give text.
  if (!v.isEmpty() || !gridData.isOpen() || gridData.eof()) return v;
  return EvalExpression(gridData, field);
}

}  // namespace his::printing
