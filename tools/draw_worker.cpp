// A workstation that only draws numbers, for checking that several of them on
// one database never fail for waiting and never get the same number.
//
//   his_draw_worker --program-dir DIR counter N   N inpatient numbers (GetNextSeqNo, then Commit)
//   his_draw_worker --program-dir DIR rowlock N   N numbers from T_DRAW_COUNTER: read it
//                                                 "for update", record the next number in
//                                                 T_DRAW_TAKEN, write it back, commit
//   his_draw_worker --program-dir DIR paper N K H  N papers of receipt kind K from holder H's
//                                                 range in use (DrawPaper, then commit)
//
// The database is the one Login.INI in DIR names. Each number drawn is
// printed on a line of its own; a draw that fails prints "FAIL" and the
// error. The exit code is 0 when every draw succeeded.
#include <QCoreApplication>
#include <QTextStream>

#include "core/base/app_paths.h"
#include "core/db/transaction_guard.h"
#include "core/session/data_module.h"
#include "core/session/sql_routines.h"
#include "schema/procedures/cashier/receipt_stock.h"
#include "schema/schema.h"

namespace {

QString drawFromCounter() {
  const QString n = his::GetNextSeqNo(QStringLiteral("ZYH000"));
  if (n.isEmpty()) throw his::DbError(QStringLiteral("GetNextSeqNo gave no number"));
  his::ExecSql(QStringLiteral("Commit"));
  return n;
}

QString drawWithRowLock() {
  his::Database& db = his::HisDb();
  his::TransactionGuard tx(db);
  const qint64 next =
      db.scalar(QStringLiteral("select N from T_DRAW_COUNTER where ID = 1 for update")).toLongLong() + 1;
  db.exec(QStringLiteral("insert into T_DRAW_TAKEN (N) values (:n)"), {{":n", next}});
  db.exec(QStringLiteral("update T_DRAW_COUNTER set N = :n where ID = 1"), {{":n", next}});
  tx.commit();
  return QString::number(next);
}

QString drawPaper(int kind, int holder) {
  his::Database& db = his::HisDb();
  his::TransactionGuard tx(db);
  const his::schema::procedures::DrawnPaper p = his::schema::procedures::DrawPaper(db, {kind, holder, QString()});
  if (!p.ok()) throw his::DbError(p.refusal);
  tx.commit();
  return p.serial;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QTextStream out(stdout);
  if (args.size() >= 4 && args[0] == "--program-dir") {
    his::setProgramDir(args[1]);
    args = args.mid(2);
  }
  const QString mode = args.value(0);
  bool ok = false;
  const int count = args.value(1).toInt(&ok);
  const bool papers = mode == "paper" && args.size() == 4;
  if (!ok || !(papers || (args.size() == 2 && (mode == "counter" || mode == "rowlock")))) {
    QTextStream(stderr) << "usage: his_draw_worker --program-dir DIR counter|rowlock N | paper N KIND HOLDER\n";
    return 2;
  }
  const int kind = args.value(2).toInt(), holder = args.value(3).toInt();
  his::schema::registerProcedures();
  his::TfrmDB dm;
  try {
    dm.DBHis.connect(his::MainConnectionSettings());
  } catch (const his::DbError& e) {
    QTextStream(stderr) << "database error: " << e.text() << "\n";
    return 1;
  }
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    try {
      out << (papers ? drawPaper(kind, holder) : mode == "counter" ? drawFromCounter() : drawWithRowLock()) << "\n";
    } catch (const his::DbError& e) {
      ++failures;
      out << "FAIL " << QString(e.text()).replace('\n', ' ') << "\n";
      his::RollbackQuietly();
    }
  }
  return failures == 0 ? 0 : 1;
}
