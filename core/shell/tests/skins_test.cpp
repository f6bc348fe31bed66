// Skins: the chooser's list, the operator's stored choice (replaced as one
// step), the preview and the start-up skin.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "core/session/session_state.h"
#include "core/shell/skins.h"
#include "testing/db_fixture.h"

namespace his {
namespace {

// Each test gets three skin files and one other file in the skins folder, and operator 1001 in the
// session. The tests change the shared session and the application's style sheet, so TearDown()
// puts both back.
class SkinsTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip raised in the base SetUp() ends only that function, so it has to be asked for here
    // before the session and the folder are touched.
    if (IsSkipped()) return;
    saved_ = Session();
    Session().OperatorId = 1001;
    QDir(programDir()).mkpath("skins");
    write("银灰.skn", "QPushButton { color: #101010; }");
    write("湖蓝.skn", "QPushButton { color: #2f6eb5; }");
    write("notes.txt", "not a skin");
    // A compressed skin reads the same as a plain one.
    QFile f(SkinFolder() + "压缩.skn");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(qCompress(QByteArray("QLabel { color: red; }")));
  }
  void TearDown() override {
    // After a skip saved_ was not filled, and copying it back would overwrite the session with an
    // empty one.
    if (!IsSkipped()) {
      Session() = saved_;
      qApp->setStyleSheet(QString());
    }
    DbTest::TearDown();
  }
  void write(const QString& name, const QByteArray& text) {
    QFile f(SkinFolder() + name);
    // A failed ASSERT leaves only this helper, which is why it returns void; SetUp() would carry
    // on with the next file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  QString stored() {
    auto other = openSecondConnection("skin_check");
    const QVariant v =
        other->scalar("select VALUE0 from XT_YHCS00 where YGBH00 = 1001 and NAME00 = 'SYSTEMSKIN'");
    return v.isNull() ? QStringLiteral("<none>") : v.toString();
  }

  SessionState saved_;
};

TEST_P(SkinsTest, ChooserListsSkinFilesAndStartsAtNone) {
  const QStringList list = FillSkinList(SkinFolder());
  // "无" plus the three .skn files from SetUp() make four.
  EXPECT_EQ(list.size(), 4);
  EXPECT_TRUE(list.contains("无"));
  EXPECT_TRUE(list.contains("银灰.skn"));
  EXPECT_FALSE(list.contains("notes.txt"));
  EXPECT_EQ(ReadSkinFile(SkinFolder() + "压缩.skn"), "QLabel { color: red; }");

  TfrmSetSkin dlg;
  EXPECT_EQ(dlg.ComboBox1->currentText(), "无");
  // Confirming the untouched dialog writes "无" as a real value.
  ASSERT_TRUE(dlg.BitBtn2Click());
  EXPECT_EQ(stored(), "无");
  EXPECT_EQ(db().scalar("select BZ0000 from XT_YHCS00 where YGBH00 = 1001 and NAME00 = 'SYSTEMSKIN'").toString(),
            "系统皮肤");
}

TEST_P(SkinsTest, PreviewStaysAfterCancelButTheNextStartShowsTheStoredSkin) {
  SaveOperatorSkin(db(), 1001, "银灰.skn");
  LoadSkin();
  ASSERT_NE(CurrentSkinEngine(), nullptr);
  EXPECT_TRUE(qApp->styleSheet().contains("#101010"));

  TfrmSetSkin dlg;
  EXPECT_EQ(dlg.ComboBox1->currentText(), "银灰.skn");
  dlg.ComboBox1->setCurrentText("湖蓝.skn");
  // The new colour is there before the dialog is confirmed: choosing an entry is enough for the
  // preview.
  EXPECT_TRUE(qApp->styleSheet().contains("#2f6eb5"));
  dlg.reject();
  EXPECT_TRUE(qApp->styleSheet().contains("#2f6eb5"));
  EXPECT_EQ(stored(), "银灰.skn");

  LoadSkin();
  EXPECT_TRUE(qApp->styleSheet().contains("#101010"));

  // "无" and a deleted file both show no skin.
  dlg.ComboBox1->setCurrentText("无");
  EXPECT_TRUE(qApp->styleSheet().isEmpty());
  // No file of this name was written, so the stored choice points at nothing.
  SaveOperatorSkin(db(), 1001, "已删除.skn");
  LoadSkin();
  EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

TEST_P(SkinsTest, AFailedSaveLeavesThePreviousSetting) {
  SaveOperatorSkin(db(), 1001, "银灰.skn");
  // The insert cannot succeed once its column is gone; the delete before it ran.
  db().exec("alter table XT_YHCS00 rename column BZ0000 to BZ0001");
  // Makes the skin row and the renamed column permanent, so that undoing the failed save cannot
  // take them back too.
  db().exec("Commit");
  TfrmSetSkin dlg;
  dlg.ComboBox1->setCurrentText("湖蓝.skn");
  EXPECT_FALSE(dlg.BitBtn2Click());
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].caption, "出错");
  // Whatever the session commits next, the old choice stays.
  EXPECT_EQ(db().scalar("select VALUE0 from XT_YHCS00 where YGBH00 = 1001 and NAME00 = 'SYSTEMSKIN'").toString(),
            "银灰.skn");
  // Had the delete stayed open in this session, this commit would make it final and stored() would
  // no longer find 银灰.skn.
  db().exec("Commit");
  EXPECT_EQ(stored(), "银灰.skn");
}

HIS_INSTANTIATE_DB_TEST(SkinsTest);

}  // namespace
}  // namespace his
