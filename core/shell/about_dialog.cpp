/*
 * Gathers version, hospital and connection details and shows them in a modal box. ShowAbout first
 * reads the connection side into an AboutSession; the dialog's constructor builds its labels and
 * then calls FormShow, which has MakeAboutInfo merge that with the session state and the build
 * constants into display texts. A database version gets text of its own only when it differs from
 * what this build expects.
 */
#include "core/shell/about_dialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>

#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/session/sql_routines.h"

namespace his {

// A DbError ends the reading early and is swallowed, so the fields not yet filled stay empty and
// the box can still be built from the rest.
AboutSession CurrentAboutSession() {
  AboutSession s;
  try {
    Database& db = HisDb();
    s.systemVersionInDb = QueryOneValue("select XTBB00 from XT_YYXT00 where XTDM00 = :xt", {{":xt", Session().SystemCode}});
    const ConnectionSettings& c = db.settings();
    if (c.engine == Engine::SQLite) {
      // For SQLite the server setting is a file path, so the host is fixed and the file name
      // serves as the instance.
      s.dbServerHost = "localhost";
      s.dbInstanceName = QFileInfo(c.server).fileName();
    } else {
      // Otherwise the setting is read as space-separated key=value parts: "host=db1 port=5432
      // dbname=ward" gives "db1" and "ward". A key that is absent leaves its field empty, and a
      // repeated key keeps its last value.
      for (const QString& part : c.server.split(' ', Qt::SkipEmptyParts)) {
        if (part.startsWith("host=")) s.dbServerHost = part.mid(5);
        if (part.startsWith("dbname=")) s.dbInstanceName = part.mid(7);
      }
    }
  } catch (const DbError&) {
  }
  return s;
}

AboutInfo MakeAboutInfo(const AboutSession& s) {
  const SessionState& session = Session();
  AboutInfo a;
  a.system = "Wardfold";
  a.hospitalId = session.DeptHospitalId;
  a.hospitalName = session.HospitalName;
  a.programVersion = "【" + ProgramVersion + "】";
  // An equal version gives an empty text, which leaves the second label blank; a different one
  // appears in 〖〗 under the program's own in 【】. Trimming applies to the comparison only, so a
  // padded but equal value still counts as a match.
  a.programVersionInDb = s.systemVersionInDb.trimmed() == ProgramVersion ? QString() : "〖" + s.systemVersionInDb + "〗";
  const QString d = QueryOneValue("select DBBB00 from XT_DBMS00 where upper(SJKYH0) = upper(:u) limit 1",
                                  {{":u", session.SchemaUser}});
  a.dbVersion = "【" + RequiredDbVersion + "】";
  a.dbVersionInDb = d == RequiredDbVersion ? QString() : "〖" + d + "〗";
  a.tester = TesterNumber;
  a.compileTime = BuildTime;
  a.warning = session.TestBuildFlag == "Y" ? "测试版本，仅供测试！" : (session.TestBuildFlag == "Z" ? "非受控版本，尽快更新！" : "");
  a.serverName = s.dbServerHost;
  a.instance = s.dbInstanceName;
  return a;
}

TfrmAbout::TfrmAbout(const AboutSession& s, QWidget* parent) : QDialog(parent) {
  setObjectName("frmAbout");
  setWindowTitle("关于...");
  auto* grid = new QGridLayout;
  int row = 0;
  // Adds one caption and value row and stores the new label in the member passed in. The row
  // counter is captured by reference and advances after the value is placed, so calls must stand
  // in display order.
  auto line = [&](const QString& caption, QLabel** value) {
    grid->addWidget(new QLabel(caption, this), row, 0, Qt::AlignRight | Qt::AlignTop);
    *value = new QLabel(this);
    (*value)->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(*value, row++, 1);
  };
  line("系 统名称：", &lblSystem);
  line("软 件 版本：", &lblVerSJXTBB);
  // The database's version has no caption; it takes column 1 of the next row, directly below the
  // program's version.
  lblVer = new QLabel(this);
  grid->addWidget(lblVer, row++, 1);
  line("医 院 编号：", &lbHID);
  line("医 院 名称：", &lbHName);
  line("服务器名称：", &lbServerName);
  line("数据库实例：", &lbInstance);
  line("数据库版本：", &lblSJDBBB);
  lblDBVer = new QLabel(this);
  grid->addWidget(lblDBVer, row++, 1);
  line("编 译 时间：", &lblCompileTime);
  line("测试人编号：", &lblCXRBH0);
  Label12 = new QLabel(this);
  QFont warn = Label12->font();
  warn.setPixelSize(21);
  warn.setBold(true);
  Label12->setFont(warn);
  Label12->setStyleSheet("color: red");
  OKButton = new QPushButton("确定", this);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(Label12);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OKButton);
  layout->addLayout(buttons);
  // Must stay last, since FormShow writes to labels created above.
  FormShow(s);
}

void TfrmAbout::FormShow(const AboutSession& s) {
  const AboutInfo a = MakeAboutInfo(s);
  lbHID->setText(a.hospitalId);
  lbHName->setText(a.hospitalName);
  lblSystem->setText(a.system);
  lblVerSJXTBB->setText(a.programVersion);
  lblVer->setText(a.programVersionInDb);
  lblSJDBBB->setText(a.dbVersion);
  lblDBVer->setText(a.dbVersionInDb);
  lblCXRBH0->setText(a.tester);
  lblCompileTime->setText(a.compileTime);
  Label12->setText(a.warning);
  lbServerName->setText(a.serverName);
  lbInstance->setText(a.instance);
}

void ShowAbout(QWidget* parent) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TfrmAbout dlg(CurrentAboutSession(), parent);
  QApplication::restoreOverrideCursor();
  dlg.exec();
}

}  // namespace his
