/*
 * Answers each question about a field by looking up one key in one section of the rules file. The
 * lookups share read, whose default stands for an absent rule: no caption, not required, or "N"
 * for no target. Login.INI is read before the rules file, because it names the encoding of the
 * captions, which serve as keys themselves.
 */
#include "patients/field_rules_service.h"

#include "core/base/app_paths.h"

namespace his::patients {

namespace {

QString captionSection(FieldRuleSet set) {
  return set == FieldRuleSet::NewPatient ? QStringLiteral("OBJECT-CAPTION") : QStringLiteral("OBJECT-CAPTION-FZRY");
}

QString emptySection(FieldRuleSet set) {
  return set == FieldRuleSet::NewPatient ? QStringLiteral("EMPTY") : QStringLiteral("EMPTY-FZRY");
}

}  // namespace

FieldRules FieldRules::Load(const QString& path, const QByteArray& encoding) {
  return FieldRules(IniFile(path, encoding.isEmpty() ? nullptr : encoding.constData()));
}

FieldRules FieldRules::LoadFromProgramDir() {
  QString codepage = IniFile(programFile(QStringLiteral("Login.INI")))
                         .value(QStringLiteral("OTHER"), QStringLiteral("RYDJSETFOCUSCODEPAGE"))
                         .trimmed();
  if (codepage.isEmpty()) codepage = QStringLiteral("GBK");
  return Load(programFile(kFieldRulesFileName), codepage.toLatin1());
}

QString FieldRules::read(const QString& section, const QString& key, const QString& def) const {
  // An empty key, as from a control without an object name, gives the default like a missing one.
  // Found values are trimmed, so "N " still equals "N".
  if (key.isEmpty() || !ini_.has(section, key)) return def;
  return ini_.value(section, key, def).trimmed();
}

QString FieldRules::captionOf(FieldRuleSet set, const QString& controlName) const {
  return read(captionSection(set), controlName.toUpper(), QString());
}

bool FieldRules::isRequired(FieldRuleSet set, const QString& caption) const {
  // The value tells whether the field may stay empty, hence "N" for required. An unlisted caption
  // reads as "Y", and a lower-case "n" does not make a field required.
  return read(emptySection(set), caption, QStringLiteral("Y")) == QLatin1String("N");
}

QString FieldRules::gotoCaption(const QString& caption) const {
  return read(QStringLiteral("GOTO"), caption, QStringLiteral("N"));
}

QString FieldRules::controlOfCaption(const QString& caption) const {
  return read(QStringLiteral("CAPTION-OBJECT"), caption, QStringLiteral("N"));
}

QString FieldRules::firstFocusControl(const QString& formKey) const {
  return read(QStringLiteral("FIRST-GOTO"), formKey, QStringLiteral("N"));
}

}  // namespace his::patients
