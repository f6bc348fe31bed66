#pragma once
// The admission desks' field rules, kept by each hospital in
// "rydjsetfocus.INI" beside the program and edited outside it: a caption per
// control name, which captions may not be left empty, where Enter moves from
// a caption, the control a caption stands for, and the control focused first
// after the known-patient form has loaded a patient.
// The file's Chinese captions are read in a configured encoding (the Windows
// desks write GBK); a missing file means no rules at all.
#include <QString>

#include "core/base/ini_file.h"

namespace his::patients {

inline const QString kFieldRulesFileName = QStringLiteral("rydjsetfocus.INI");
// The FIRST-GOTO key of the known-patient form.
inline const QString kKnownPatientFormKey = QStringLiteral("FRMZYSF_BRRYDJ");

// Which admission form's caption and required-field sections apply.
enum class FieldRuleSet {
  NewPatient,    // OBJECT-CAPTION and EMPTY
  KnownPatient,  // OBJECT-CAPTION-FZRY and EMPTY-FZRY
};

class FieldRules {
 public:
  FieldRules() = default;  // no rules
  // Reads the file in the encoding ("GBK", "UTF-8"; empty: UTF-8).
  static FieldRules Load(const QString& path, const QByteArray& encoding);
  // The rules file of the program folder, in the encoding Login.INI
  // [OTHER] RYDJSETFOCUSCODEPAGE names (GBK when not set).
  static FieldRules LoadFromProgramDir();

  bool exists() const { return ini_.exists(); }

  // The caption of a control (its name compared in upper case); "" for none.
  QString captionOf(FieldRuleSet set, const QString& controlName) const;
  // True when the caption's EMPTY value is exactly "N".
  bool isRequired(FieldRuleSet set, const QString& caption) const;
  // The caption Enter moves to from a caption; "N" for none.
  QString gotoCaption(const QString& caption) const;
  // The control name a caption stands for; "N" for none.
  QString controlOfCaption(const QString& caption) const;
  // The control focused first on the form of the key; "N" for none.
  QString firstFocusControl(const QString& formKey) const;

 private:
  explicit FieldRules(IniFile ini) : ini_(std::move(ini)) {}
  QString read(const QString& section, const QString& key, const QString& def) const;

  IniFile ini_;
};

}  // namespace his::patients
