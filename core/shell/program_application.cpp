/*
 * Stops a database error at the event loop: notify passes each event through
 * DeliverEndingFailedOperations, which catches a DbError and calls EndFailedOperation to roll back
 * and tell the user.
 */
#include "core/shell/program_application.h"

#include "core/base/heap_settings.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"

namespace his {

void EndFailedOperation(const QString& errorText) {
  // Without a data module only the dialog follows.
  if (frmDB) {
    try {
      frmDB->DBHis.rollback();
    } catch (const DbError&) {
      // Not connected: nothing of the operation is open there.
    }
  }
  ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), errorText);
}

ProgramApplication::ProgramApplication(int& argc, char** argv) : QApplication(argc, argv) { KeepFreedHeap(); }

bool ProgramApplication::notify(QObject* receiver, QEvent* event) {
  return DeliverEndingFailedOperations([&] { return QApplication::notify(receiver, event); });
}

}  // namespace his
