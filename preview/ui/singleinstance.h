#pragma once
// One previewer at a time. A new previewer asks the one already open to go, waits until it
// has, and then takes its place, so a second Preview replaces the first instead of playing
// over it. They meet at a local socket (QLocalServer: a Unix domain socket on Linux and the
// other Unix systems, a named pipe on Windows) whose name is made from the user and the
// application folder, so two users or two installed copies do not meet. A socket left
// behind by a previewer that crashed answers nobody and is removed and taken over.

#include <QLocalServer>
#include <QObject>
#include <QString>

class QLocalSocket;

namespace cbx::preview {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket name for previewers of one application folder.
    static QString keyFor(const QString &applicationFolder);

    // Starts taking over; claimed() follows once no other previewer is open (at the latest
    // after `patienceMs`, when an old one does not answer).
    void claim(int patienceMs = 3000);
    bool isListening() const { return server_.isListening(); }

signals:
    void claimed();
    void replaced(); // a newer previewer has taken over: stop and close

private:
    void takeOver();
    void answer(QLocalSocket *peer);

    QString key_;
    QLocalServer server_;
    QLocalSocket *asking_ = nullptr;
    bool claimed_ = false;
};

} // namespace cbx::preview
