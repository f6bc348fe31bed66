/*
 * Marks the running copy with a local socket server and lets a later start reach it under the same
 * name. tryLock probes the name as a client and listens on it when no copy answers.
 * activateRunningCopy connects and sends one line, which the running copy's lambda turns into
 * activationRequested. server_ is non-null exactly while this object holds the lock.
 */
#include "core/session/single_instance.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

namespace his {

SingleInstanceLock::SingleInstanceLock(const QString& title, QObject* parent) : QObject(parent), title_(title) {}

SingleInstanceLock::~SingleInstanceLock() { release(); }

QString SingleInstanceLock::socketName(const QString& title) {
  const QByteArray user = qgetenv("USER").isEmpty() ? qgetenv("USERNAME") : qgetenv("USER");
  // The newline keeps title and user apart: "ab" with "c" hashes differently from "a" with "bc".
  // Sixteen hex digits keep the name at 20 characters.
  const QByteArray key = QCryptographicHash::hash(title.toUtf8() + '\n' + user, QCryptographicHash::Sha1).toHex();
  return "his-" + QString::fromLatin1(key.left(16));
}

bool SingleInstanceLock::activateRunningCopy() {
  QLocalSocket probe;
  probe.connectToServer(socketName(title_));
  if (!probe.waitForConnected(500)) return false;
  probe.write("activate\n");
  probe.flush();
  // Waits for the bytes to go out here, so delivery does not depend on an event loop running
  // afterwards.
  probe.waitForBytesWritten(500);
  probe.disconnectFromServer();
  return true;
}

bool SingleInstanceLock::tryLock() {
  if (server_) return true;
  const QString name = socketName(title_);
  {
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(500)) {
      probe.disconnectFromServer();
      return false;
    }
  }
  auto* server = new QLocalServer(this);
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(name)) {
    // A socket file left by a copy that crashed: nobody answered above.
    QLocalServer::removeServer(name);
    if (!server->listen(name)) {
      delete server;
      return false;
    }
  }
  connect(server, &QLocalServer::newConnection, this, [this, server] {
    while (QLocalSocket* s = server->nextPendingConnection()) {
      connect(s, &QLocalSocket::readyRead, this, [this, s] {
        if (s->readAll().startsWith("activate")) emit activationRequested();
      });
      // A pending socket is a child of the server; without this it would stay until the server is
      // deleted.
      connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    }
  });
  server_ = server;
  return true;
}

void SingleInstanceLock::release() {
  if (!server_) return;
  server_->close();
  delete server_;
  server_ = nullptr;
}

void BringToFront(QWidget* window) {
  if (!window) return;
  if (window->isMinimized()) window->showNormal();
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace his
