/*
 * Loads a whole INI file into a list of lines and answers each query by scanning that list. A
 * lookup finds the section header, then the key before the next header, and the first match counts
 * for both. setValue changes only the lines in memory; save must follow to write them to the path
 * given at construction. A file that cannot be opened leaves the list empty, so lookups return
 * their defaults.
 */
#include "core/base/ini_file.h"

#include <QFile>
#include <QSaveFile>
#include <QStringConverter>

namespace his {

namespace {
// Text behind the closing bracket is ignored, so "[ A ] x" opens section A. A "[" without "]" is
// an ordinary line, and name is written only on success.
bool isSectionLine(const QString& line, QString* name = nullptr) {
  const QString t = line.trimmed();
  if (!t.startsWith('[')) return false;
  const int end = t.indexOf(']');
  if (end < 0) return false;
  if (name) *name = t.mid(1, end - 1).trimmed();
  return true;
}
}  // namespace

IniFile::IniFile(const QString& path, const char* encoding) : path_(path), encoding_(encoding) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return;
  exists_ = true;
  QByteArray data = f.readAll();
  QString text;
  if (!encoding_.isEmpty()) {
    // An unknown encoding name falls back to UTF-8 here and in save, so both directions agree.
    auto dec = QStringDecoder(encoding_.constData());
    text = dec.isValid() ? QString(dec(data)) : QString::fromUtf8(data);
  } else {
    if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
    text = QString::fromUtf8(data);
  }
  text.replace("\r\n", "\n");
  text.replace('\r', '\n');
  lines_ = text.split('\n');
  // A final line end leaves an empty last item. As save appends a line end itself, keeping the
  // item would add a blank line at every load and save.
  if (!lines_.isEmpty() && lines_.last().isEmpty()) lines_.removeLast();
}

int IniFile::findSection(const QString& section) const {
  QString name;
  for (int i = 0; i < lines_.size(); ++i)
    if (isSectionLine(lines_[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

int IniFile::findKey(int sectionLine, const QString& key) const {
  for (int i = sectionLine + 1; i < lines_.size(); ++i) {
    const QString& l = lines_[i];
    if (isSectionLine(l)) break;
    // The first "=" divides the line, so "a=b=c" is key a with value "b=c".
    const int eq = l.indexOf('=');
    if (eq < 0) continue;
    if (l.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

bool IniFile::has(const QString& section, const QString& key) const {
  const int s = findSection(section);
  return s >= 0 && findKey(s, key) >= 0;
}

QStringList IniFile::listValue(const QString& section, const QString& key) const {
  QStringList items;
  for (const QString& s : value(section, key).split(QLatin1Char(',')))
    if (!s.trimmed().isEmpty()) items << s.trimmed();
  return items;
}

QString IniFile::value(const QString& section, const QString& key, const QString& def) const {
  const int s = findSection(section);
  if (s < 0) return def;
  const int k = findKey(s, key);
  if (k < 0) return def;
  const QString& l = lines_[k];
  return l.mid(l.indexOf('=') + 1);
}

int IniFile::intValue(const QString& section, const QString& key, int def) const {
  if (!has(section, key)) return def;
  const QString v = value(section, key).trimmed();
  int i = 0;
  // "12abc" gives 12 and "-5" gives -5. Only the digits 0 to 9 count, and a number too large for
  // int gives def.
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) ++i;
  const int start = i;
  while (i < v.size() && v[i].isDigit() && v[i].unicode() <= '9') ++i;
  if (i == start) return def;
  bool ok = false;
  const int n = v.left(i).toInt(&ok);
  return ok ? n : def;
}

QStringList IniFile::keys(const QString& section) const {
  QStringList out;
  const int s = findSection(section);
  if (s < 0) return out;
  for (int i = s + 1; i < lines_.size(); ++i) {
    if (isSectionLine(lines_[i])) break;
    const int eq = lines_[i].indexOf('=');
    if (eq > 0) out << lines_[i].left(eq).trimmed();
  }
  return out;
}

QStringList IniFile::sections() const {
  QStringList out;
  QString name;
  for (const QString& l : lines_)
    if (isSectionLine(l, &name)) out << name;
  return out;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
  int s = findSection(section);
  if (s < 0) {
    // A blank line sets the new section apart unless the file is empty or already ends with one.
    if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty()) lines_ << QString();
    lines_ << "[" + section + "]" << key + "=" + value;
    return;
  }
  const int k = findKey(s, key);
  if (k >= 0) {
    // The key keeps its spelling and the blanks before "=": "Key =1" set to 2 becomes "Key =2".
    lines_[k] = lines_[k].left(lines_[k].indexOf('=')) + "=" + value;
    return;
  }
  // Goes to the end of the section, then back over its trailing blank lines, so the new key joins
  // the others and the gap before the next header stays.
  int insertAt = s + 1;
  while (insertAt < lines_.size() && !isSectionLine(lines_[insertAt])) ++insertAt;
  while (insertAt > s + 1 && lines_[insertAt - 1].trimmed().isEmpty()) --insertAt;
  lines_.insert(insertAt, key + "=" + value);
}

bool IniFile::save() const {
  QSaveFile f(path_);
  if (!f.open(QIODevice::WriteOnly)) return false;
  const QString text = lines_.join("\r\n") + "\r\n";
  QByteArray data;
  if (!encoding_.isEmpty()) {
    auto enc = QStringEncoder(encoding_.constData());
    data = enc.isValid() ? QByteArray(enc(text)) : text.toUtf8();
  } else {
    data = text.toUtf8();
  }
  f.write(data);
  // commit also fails after a failed write, so the result of write needs no check of its own.
  return f.commit();
}

bool IniFile::writeValue(const QString& path, const QString& section, const QString& key,
                         const QString& value) {
  IniFile ini(path);
  ini.setValue(section, key, value);
  return ini.save();
}

}  // namespace his
