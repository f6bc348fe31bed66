#pragma once
// Windows initialisation files as the workstation keeps them: [sections],
// key=value lines, no quoting, names matched without regard to case, values
// taken as written. Writing a key keeps every other line of the file.

#include <QString>
#include <QStringList>

namespace his {

class IniFile {
 public:
  IniFile() = default;
  explicit IniFile(const QString& path, const char* encoding = nullptr);

  bool exists() const { return exists_; }
  const QString& path() const { return path_; }

  bool has(const QString& section, const QString& key) const;
  // The value as written (without the line end); def when the key is missing.
  QString value(const QString& section, const QString& key, const QString& def = {}) const;
  // The platform's integer read: leading digits (and sign) of the value; def
  // when the key is missing or holds no number.
  int intValue(const QString& section, const QString& key, int def) const;
  // A comma list: its items trimmed, empty ones left out.
  QStringList listValue(const QString& section, const QString& key) const;
  QStringList keys(const QString& section) const;
  QStringList sections() const;

  void setValue(const QString& section, const QString& key, const QString& value);
  // Writes the file back (all or nothing: a temporary file renamed over it).
  bool save() const;
  // Reads and writes one value in one step.
  static bool writeValue(const QString& path, const QString& section, const QString& key,
                         const QString& value);

 private:
  int findSection(const QString& section) const;
  int findKey(int sectionLine, const QString& key) const;

  QString path_;
  QByteArray encoding_;
  bool exists_ = false;
  QStringList lines_;
};

}  // namespace his
