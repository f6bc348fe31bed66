/*
 * Applies an operator's saved skin as the application-wide style sheet and lets the operator
 * choose another. LoadSkin and the chooser dialog drive one shared SkinEngine, which hands the
 * text of the skin file to QApplication. The dialog previews a choice at once through that engine,
 * while the stored setting changes only when OK runs SaveOperatorSkin.
 */
#include "core/shell/skins.h"

#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/app_paths.h"
#include "core/session/data_module.h"
#include "core/messages/messages.h"
#include "core/session/session_state.h"

namespace his {

namespace {
// Created on first use by LoadSkin or the chooser, then kept and reused.
SkinEngine* g_engine = nullptr;
}

void SkinEngine::setSkinFile(const QString& path) {
  file_ = path;
  apply();
}

void SkinEngine::setActive(bool on) {
  active_ = on;
  apply();
}

void SkinEngine::apply() {
  // While inactive the path is kept but the sheet is emptied, which takes the skin off the
  // windows.
  sheet_ = active_ ? ReadSkinFile(file_) : QString();
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) app->setStyleSheet(sheet_);
}

SkinEngine* CurrentSkinEngine() { return g_engine; }

QString SkinFolder() { return QDir(programDir()).filePath("skins") + "/"; }

QString ReadSkinFile(const QString& path) {
  if (path.isEmpty()) return {};
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray raw = f.readAll();
  // qCompress output starts with the length (4 bytes) and a zlib header.
  if (raw.size() > 6 && static_cast<unsigned char>(raw.at(4)) == 0x78) {
    // 0x78 is also the letter x, so plain text can get here; when decompression yields nothing,
    // the raw bytes are used as text.
    const QByteArray plain = qUncompress(raw);
    if (!plain.isEmpty()) return QString::fromUtf8(plain);
  }
  return QString::fromUtf8(raw);
}

QString OperatorSkinName(Database& db, int operatorId) {
  QSqlQuery q = db.select("select VALUE0 from XT_YHCS00 where YGBH00 = :yg and NAME00 = 'SYSTEMSKIN'",
                          {{":yg", operatorId}});
  QString name;
  if (q.next()) name = q.value(0).toString().trimmed();
  q.finish();
  return name.isEmpty() ? NoSkinName : name;
}

void SaveOperatorSkin(Database& db, int operatorId, const QString& name) {
  // The delete and the insert stand or fall together: a failed insert must
  // not leave the deletion for the next commit of some other form.
  db.savepoint("his_skin_save");
  try {
    db.exec("delete from XT_YHCS00 where YGBH00 = :yg and NAME00 = 'SYSTEMSKIN'", {{":yg", operatorId}});
    db.exec("insert into XT_YHCS00 (YGBH00, NAME00, VALUE0, BZ0000) values (:yg, 'SYSTEMSKIN', :v, '系统皮肤')",
            {{":yg", operatorId}, {":v", name.trimmed()}});
    db.releaseSavepoint("his_skin_save");
  } catch (const DbError&) {
    // A failing rollback is swallowed so that the rethrow below reports the original error.
    try { db.rollbackToSavepoint("his_skin_save"); } catch (const DbError&) {}
    throw;
  }
  // This ends the whole transaction on the connection, so other work still open there is committed
  // too.
  db.exec("Commit");
}

QStringList FillSkinList(const QString& folder) {
  QStringList list{NoSkinName};
  const QDir dir(folder);
  for (const QString& name :
       dir.entryList({"*.skn"}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    if (name.contains('.')) list << name;
  QCollator collator;
  // The entry for no skin is sorted among the file names and need not come first, so the dialog
  // finds it by text.
  std::sort(list.begin(), list.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
  return list;
}

void LoadSkin() {
  QString name = NoSkinName;
  try {
    // When the setting cannot be read, name stays at NoSkinName and the program goes on without a
    // skin.
    name = OperatorSkinName(HisDb(), Session().OperatorId);
  } catch (const DbError&) {
  }
  if (!g_engine) g_engine = new SkinEngine;
  // "无" names no file, so the engine shows no skin.
  g_engine->setSkinFile(name == NoSkinName ? QString() : SkinFolder() + name);
  g_engine->setActive(true);
}

void ShowSetSkin(QWidget* mainWindow) {
  TfrmSetSkin dlg(mainWindow);
  dlg.exec();
}

TfrmSetSkin::TfrmSetSkin(QWidget* parent) : QDialog(parent) {
  setObjectName("frmSetSkin");
  setWindowTitle("皮肤设置");
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("选择皮肤", this));
  ComboBox1 = new QComboBox(this);
  layout->addWidget(ComboBox1);
  auto* buttons = new QDialogButtonBox(this);
  BitBtn2 = buttons->addButton("确定", QDialogButtonBox::AcceptRole);
  BitBtn1 = buttons->addButton("取消", QDialogButtonBox::RejectRole);
  layout->addWidget(buttons);

  folder_ = SkinFolder();
  QString current = NoSkinName;
  try {
    current = OperatorSkinName(HisDb(), Session().OperatorId);
  } catch (const DbError&) {
  }
  const QStringList list = FillSkinList(folder_);
  ComboBox1->addItems(list);
  const int i = ComboBox1->findText(current);
  // A saved skin whose file is gone falls back to the entry for no skin.
  ComboBox1->setCurrentIndex(i >= 0 ? i : ComboBox1->findText(NoSkinName));

  // Connected after the selection is set, so opening the dialog does not trigger a preview.
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] {
    if (BitBtn2Click()) accept();
  });
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSetSkin::ComboBox1Change() {
  if (!g_engine) g_engine = new SkinEngine;
  const QString name = ComboBox1->currentText();
  if (name == NoSkinName) {
    g_engine->setActive(false);
    return;
  }
  g_engine->setSkinFile(folder_ + name);
  // setSkinFile has already applied the file if the engine was active; only an inactive one needs
  // this second step.
  if (!g_engine->active()) g_engine->setActive(true);
}

bool TfrmSetSkin::BitBtn2Click() {
  try {
    SaveOperatorSkin(HisDb(), Session().OperatorId, ComboBox1->currentText());
  } catch (const DbError& e) {
    ShowMessageDialog("出错", e.text());
    return false;
  }
  return true;
}

}  // namespace his
