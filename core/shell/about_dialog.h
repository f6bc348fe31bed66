#pragma once
// "关于...": the program and database versions the program requires beside
// the ones the database holds, the hospital, the database server and the build.

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace his {

// The fixed texts of this build.
inline const QString ProgramVersion = QStringLiteral("05.00.170716.000");
inline const QString RequiredDbVersion = QStringLiteral("05.00.170716");
inline const QString BuildTime = QStringLiteral("2017-07-15 09:07:00");
inline const QString TesterNumber = QStringLiteral("5");

// What the About box shows, line by line.
struct AboutInfo {
  QString system, programVersion, programVersionInDb, hospitalId, hospitalName, serverName, instance,
      dbVersion, dbVersionInDb, compileTime, tester, warning;
};

// The session's view of the database the About box names: the system
// version in the database, the server and the database of the connection.
struct AboutSession {
  QString systemVersionInDb;
  QString dbServerHost;
  QString dbInstanceName;
};
AboutSession CurrentAboutSession();
AboutInfo MakeAboutInfo(const AboutSession& s);

class TfrmAbout : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmAbout(const AboutSession& s, QWidget* parent = nullptr);
  QLabel *lblSystem, *lblVerSJXTBB, *lblVer, *lbHID, *lbHName, *lbServerName, *lbInstance, *lblSJDBBB, *lblDBVer,
      *lblCompileTime, *lblCXRBH0, *Label12;
  QPushButton* OKButton;
  void FormShow(const AboutSession& s);
};

void ShowAbout(QWidget* parent = nullptr);

}  // namespace his
