#pragma once
// Skins: Qt style sheets kept as files "*.skn" in the folder "skins" under the
// program folder (plain UTF-8 text, or zlib-compressed as written by
// qCompress). The operator's choice is the operator setting SYSTEMSKIN; "无"
// stands for no skin.

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QString>
#include <QStringList>

#include "core/db/database.h"

namespace his {

inline const QString NoSkinName = QStringLiteral("无");

// The skin component of the program run: a skin file and an active flag;
// while active the file's style sheet dresses every window. A missing or
// unreadable file shows no skin.
class SkinEngine {
 public:
  void setSkinFile(const QString& path);
  const QString& skinFile() const { return file_; }
  void setActive(bool on);
  bool active() const { return active_; }
  // The style sheet in force ("" without a skin).
  const QString& styleSheet() const { return sheet_; }

 private:
  void apply();
  QString file_;
  bool active_ = false;
  QString sheet_;
};

// The engine of the program run, created by LoadSkin; nullptr before.
SkinEngine* CurrentSkinEngine();

QString SkinFolder();
// The text of a skin file (decompressed when needed); "" when unreadable.
QString ReadSkinFile(const QString& path);
// The operator's SYSTEMSKIN value, "无" when there is none.
QString OperatorSkinName(Database& db, int operatorId);
// Replaces the operator's SYSTEMSKIN row and commits; on an error the
// previous row stays and the error is thrown.
void SaveOperatorSkin(Database& db, int operatorId, const QString& name);
// "无" and every "*.skn" file of the folder, sorted as one list.
QStringList FillSkinList(const QString& folder);

// Applies the logged-in operator's skin (after the login).
void LoadSkin();

// The menu item: the chooser, shown modally on the main window.
void ShowSetSkin(QWidget* mainWindow);

class TfrmSetSkin : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSetSkin(QWidget* parent = nullptr);
  QComboBox* ComboBox1;
  QPushButton* BitBtn2;  // OK
  QPushButton* BitBtn1;  // Cancel

  void ComboBox1Change();
  // Saves the choice; false (dialog open, error shown) on a failure.
  bool BitBtn2Click();

 private:
  QString folder_;
};

}  // namespace his
