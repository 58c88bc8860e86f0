#include "preview/ui/singleinstance.h"

#include "common/ui/qtcodec.h"
#include "platform/apppaths.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QTimer>

namespace cbx::preview {

namespace {
const QByteArray kReplace = QByteArrayLiteral("replace\n");
}

SingleInstance::SingleInstance(QString key, QObject *parent) : QObject(parent), key_(std::move(key)) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = server_.nextPendingConnection()) {
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] { answer(peer); });
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            if (peer->bytesAvailable() > 0) answer(peer);
        }
    });
}

SingleInstance::~SingleInstance() { server_.close(); }

QString SingleInstance::keyFor(const QString &applicationFolder) {
    QByteArray who = qgetenv("USER");
    if (who.isEmpty()) who = qgetenv("USERNAME");
    const QByteArray place = QDir(applicationFolder).canonicalPath().toUtf8();
    const QByteArray hash = QCryptographicHash::hash(who + '\0' + place, QCryptographicHash::Sha256).toHex().left(16);
    // A full path: the socket goes in the user's own runtime folder, never under a name
    // another account could take first in a shared one.
    const QString name = QStringLiteral("cantobox-preview-") + QString::fromLatin1(hash);
    const std::filesystem::path folder = AppPaths::userRuntimeFolder(PathEnvironment::ofProcess());
    if (folder.empty()) return {};
    return toQtPath(folder / name.toStdString());
}

void SingleInstance::claim(int patienceMs) {
    asking_ = new QLocalSocket(this);
    connect(asking_, &QLocalSocket::connected, this, [this] {
        asking_->write(kReplace);
        asking_->flush();
    });
    // The old previewer hangs up once it has let go of the name; no previewer at all, or
    // one that has crashed, shows as an error at once.
    connect(asking_, &QLocalSocket::disconnected, this, &SingleInstance::takeOver);
    connect(asking_, &QLocalSocket::errorOccurred, this, &SingleInstance::takeOver);
    QTimer::singleShot(patienceMs, this, &SingleInstance::takeOver);
    asking_->connectToServer(key_);
}

void SingleInstance::takeOver() {
    if (claimed_) return;
    claimed_ = true;
    if (asking_) {
        asking_->disconnect(this);
        asking_->abort();
        asking_->deleteLater();
        asking_ = nullptr;
    }
    // Without a runtime folder of the user's own there is no name to meet at: this
    // previewer just runs.
    if (!key_.isEmpty() && !server_.listen(key_)) {
        // A name left behind by a previewer that did not close cleanly.
        QLocalServer::removeServer(key_);
        server_.listen(key_);
    }
    emit claimed();
}

void SingleInstance::answer(QLocalSocket *peer) {
    if (!peer->canReadLine()) return;
    if (peer->readLine() != kReplace) {
        peer->disconnectFromServer();
        return;
    }
    server_.close(); // the name is free for the newcomer
    emit replaced();
    peer->disconnectFromServer();
}

} // namespace cbx::preview
