#include "shell/local_server.h"

#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "shell/open_command.h"

namespace tolven::shell {

namespace {

struct Handlers {
    std::function<void(const std::string&)> open;
    std::function<void()> close;
};

// Answers one finished request.
void answer(QLocalSocket* s, const QByteArray& request, const Handlers& h) {
    QByteArray text = request;
    int nl = text.indexOf('\n');
    if (nl >= 0) text.truncate(nl);
    while (text.endsWith('\r')) text.chop(1);
    std::optional<std::string> path = parse_open_command(text.toStdString());
    bool close = text == "[close()]" && h.close;
    s->write(path || close ? "ACK\n" : "NOTPROCESSED\n");
    s->flush();
    s->disconnectFromServer();
    if (close) {
        QTimer::singleShot(0, h.close);
        return;
    }
    auto open = h.open;
    // The open may run a modal choice; it runs after the answer has gone out.
    if (path) {
        std::string p = *path;
        QTimer::singleShot(0, [open, p] { open(p); });
    }
}

constexpr qint64 kMaxRequest = 64 * 1024;

} // namespace

std::string service_name() {
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists())
        return QDir(QString::fromLocal8Bit(runtime)).filePath("TOLVEN").toStdString();
    return "TOLVEN-" + std::to_string(static_cast<unsigned long>(getuid()));
}

LocalServer::LocalServer(std::function<void(const std::string&)> open, std::function<void()> close)
    : open_(std::move(open)), close_(std::move(close)) {}

LocalServer::~LocalServer() {
    stop();
}

bool LocalServer::start(const std::string& name_in) {
    stop();
    QString name = QString::fromStdString(name_in.empty() ? service_name() : name_in);
    {
        // A viewer that answers keeps the service; a socket file left by a crash is replaced.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(200)) {
            if (trace_) trace_("open service: another viewer serves it\n");
            probe.abort();
            return false;
        }
    }
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name)) {
        QLocalServer::removeServer(name);
        if (!server_->listen(name)) {
            server_.reset();
            return false;
        }
    }
    Handlers h{open_, close_};
    QLocalServer* srv = server_.get();
    QObject::connect(srv, &QLocalServer::newConnection, srv, [srv, h] {
        while (QLocalSocket* s = srv->nextPendingConnection()) {
            QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            auto buffer = std::make_shared<QByteArray>();
            auto done = std::make_shared<bool>(false);
            auto take = [s, buffer, done, h] {
                if (*done || !s->isOpen()) return;
                *buffer += s->readAll();
                if (buffer->size() > kMaxRequest) {
                    *done = true;
                    answer(s, QByteArray(), h); // too long for any path: not processed
                    return;
                }
                if (buffer->contains('\n') || s->state() != QLocalSocket::ConnectedState) {
                    *done = true;
                    answer(s, *buffer, h);
                }
            };
            QObject::connect(s, &QLocalSocket::readyRead, s, take);
            QObject::connect(s, &QLocalSocket::readChannelFinished, s, take);
            if (s->bytesAvailable() > 0) take();
        }
    });
    return true;
}

void LocalServer::stop() {
    if (server_) server_->close();
    server_.reset();
}

bool LocalServer::listening() const {
    return server_ && server_->isListening();
}

std::string send_open_command(const std::string& text, int timeout_ms, const std::string& name) {
    QLocalSocket s;
    s.connectToServer(QString::fromStdString(name.empty() ? service_name() : name));
    if (!s.waitForConnected(timeout_ms)) return {};
    s.write(QByteArray::fromStdString(text + "\n"));
    s.flush();
    QByteArray reply;
    while (!reply.contains('\n') && s.waitForReadyRead(timeout_ms)) reply += s.readAll();
    reply += s.readAll();
    int nl = reply.indexOf('\n');
    return (nl >= 0 ? reply.left(nl) : reply).toStdString();
}

} // namespace tolven::shell
