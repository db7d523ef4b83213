#include "CopyDataChannel.h"

#include "store/LittleEndian.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <array>
#include <cerrno>
#include <cstring>
#include <malloc.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace canrx {

namespace {

// A record on the socket: data code u32, length u32, then the block; the answer is one u32.
constexpr std::size_t HeaderSize = 8;
constexpr std::size_t AnswerSize = 4;

// Whether the folder is one that only this user can enter and fill: a folder (not a link
// to one) of this user, closed to everyone else. The reason when it is not.
std::optional<std::string> NotPrivate(const QByteArray& folder)
{
    struct stat status {};
    if (::lstat(folder.constData(), &status) != 0)
        return folder.toStdString() + ": " + std::strerror(errno);
    if (S_ISLNK(status.st_mode))
        return folder.toStdString() + " is a symbolic link";
    if (!S_ISDIR(status.st_mode))
        return folder.toStdString() + " is no folder";
    if (status.st_uid != ::geteuid())
        return folder.toStdString() + " belongs to another user";
    if ((status.st_mode & 077) != 0)
        return folder.toStdString() + " is open to other users";
    return std::nullopt;
}

// A socket a sender may connect to: one this user made, not a link to another.
bool IsOwnSocket(const QByteArray& path)
{
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0 && S_ISSOCK(status.st_mode) && status.st_uid == ::geteuid();
}

} // namespace

QString CopyDataChannel::SocketFolder(std::string* problem)
{
    // Asked anew each time: what was safe at start may have been replaced since.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && !NotPrivate(runtime))
        return QString::fromLocal8Bit(runtime);
    const QByteArray own =
        QFile::encodeName(QDir::tempPath() + QStringLiteral("/canrx-copydata-%1").arg(::geteuid()));
    if (::mkdir(own.constData(), 0700) != 0 && errno != EEXIST) {
        if (problem)
            *problem = own.toStdString() + ": " + std::strerror(errno);
        return {};
    }
    if (const auto reason = NotPrivate(own)) {
        if (problem)
            *problem = *reason;
        return {};
    }
    return QFile::decodeName(own);
}

QString CopyDataChannel::ServerName(std::string_view receiverName)
{
    const QString folder = SocketFolder();
    if (folder.isEmpty())
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView(ClassName.data(), static_cast<qsizetype>(ClassName.size())));
    hash.addData(QByteArrayView("\n"));
    hash.addData(QByteArrayView(receiverName.data(), static_cast<qsizetype>(receiverName.size())));
    return folder + QStringLiteral("/copydata-") + QString::fromLatin1(hash.result().toHex().left(32));
}

uint32_t CopyDataChannel::Send(std::string_view receiverName, uint32_t dataCode, std::span<const uint8_t> bytes)
{
    return Deliver(receiverName, dataCode, bytes).value_or(0);
}

std::optional<uint32_t> CopyDataChannel::Deliver(std::string_view receiverName, uint32_t dataCode,
                                                 std::span<const uint8_t> bytes)
{
    if (bytes.size() > MaxBlockSize)
        return std::nullopt;
    const QString serverName = ServerName(receiverName);
    if (serverName.isEmpty() || !IsOwnSocket(QFile::encodeName(serverName)))
        return std::nullopt;
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(AnswerTimeoutMs))
        return std::nullopt;

    std::array<uint8_t, HeaderSize> header{};
    WriteU32(header, 0, dataCode);
    WriteU32(header, 4, static_cast<uint32_t>(bytes.size()));
    socket.write(reinterpret_cast<const char*>(header.data()), HeaderSize);
    socket.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    socket.flush();

    if (QCoreApplication::instance()) {
        // A receiver on this very thread answers only while the event loop turns, just as a
        // window answers a message its own thread sends while the sender waits.
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
            if (socket.bytesAvailable() >= static_cast<qint64>(AnswerSize))
                loop.quit();
        });
        QObject::connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
        QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);
        if (socket.bytesAvailable() < static_cast<qint64>(AnswerSize)) {
            timeout.start(AnswerTimeoutMs);
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
    } else {
        while (socket.bytesAvailable() < static_cast<qint64>(AnswerSize) && socket.waitForReadyRead(AnswerTimeoutMs)) {
        }
    }
    if (socket.bytesAvailable() < static_cast<qint64>(AnswerSize))
        return std::nullopt;
    std::array<uint8_t, AnswerSize> answer{};
    socket.read(reinterpret_cast<char*>(answer.data()), AnswerSize);
    socket.disconnectFromServer();
    return ReadU32(answer, 0);
}

CopyDataChannel::Receiver::Receiver(Handler handler) : m_handler(std::move(handler)) {}

CopyDataChannel::Receiver::~Receiver()
{
    Close();
}

Result CopyDataChannel::Receiver::Open(std::string_view name)
{
    Close();
    const QString shownName = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    std::string problem;
    if (SocketFolder(&problem).isEmpty())
        return Result::Failure(QCoreApplication::translate("CopyDataChannel", "Cannot receive under the name %1: %2")
                                   .arg(shownName, QString::fromStdString(problem))
                                   .toStdString());
    const QString serverName = ServerName(name);
    {
        // Qt would silently take over the socket of a live receiver; a name has one owner.
        QLocalSocket probe;
        probe.connectToServer(serverName);
        if (probe.waitForConnected(0) || probe.state() == QLocalSocket::ConnectingState)
            return Result::Failure(
                QCoreApplication::translate("CopyDataChannel", "Another program already receives under the name %1.")
                    .arg(shownName)
                    .toStdString());
    }
    QLocalServer::removeServer(serverName);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(serverName))
        return Result::Failure(QCoreApplication::translate("CopyDataChannel", "Cannot receive under the name %1: %2")
                                   .arg(shownName, server->errorString())
                                   .toStdString());
    m_server = std::move(server);
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] { Accept(); });
    return Result::Success();
}

void CopyDataChannel::Receiver::Close()
{
    // Deleting the server closes it, removes its socket file and ends its connections.
    m_server.reset();
    m_clients = 0;
}

bool CopyDataChannel::Receiver::IsOpen() const
{
    return m_server && m_server->isListening();
}

void CopyDataChannel::Receiver::Accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (m_clients >= MaxClients) {
            // Turned away at once: the sender sees no answer, as from a receiver gone.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_clients;
        Serve(socket);
    }
}

void CopyDataChannel::Receiver::Serve(QLocalSocket* socket)
{
    // Qt reads no further than one record, so a client that sends more than it announced
    // or never finishes holds no more than that here; the rest waits in the kernel.
    socket->setReadBufferSize(static_cast<qint64>(HeaderSize + MaxBlockSize));
    // A client that does not finish its block in time holds a place for nothing.
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, socket, [socket] { socket->abort(); });
    deadline->start(AnswerTimeoutMs);
    QObject::connect(socket, &QLocalSocket::disconnected, socket, [this, socket] {
        socket->deleteLater();
        ClientLeft();
    });
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, deadline] {
        if (socket->bytesAvailable() < static_cast<qint64>(HeaderSize))
            return;
        std::array<uint8_t, HeaderSize> header{};
        socket->peek(reinterpret_cast<char*>(header.data()), HeaderSize);
        const uint32_t dataCode = ReadU32(header, 0);
        const uint32_t length = ReadU32(header, 4);
        if (length > MaxBlockSize) {
            socket->abort();
            return;
        }
        if (socket->bytesAvailable() < static_cast<qint64>(HeaderSize + length))
            return;
        deadline->stop();
        socket->skip(HeaderSize);
        const QByteArray block = socket->read(length);
        // The handler may close the receiver, and the connection with it.
        const QPointer<QLocalSocket> guard(socket);
        const uint32_t result =
            m_handler ? m_handler(dataCode, std::span(reinterpret_cast<const uint8_t*>(block.constData()),
                                                      static_cast<std::size_t>(block.size())))
                      : 0;
        if (!guard)
            return;
        std::array<uint8_t, AnswerSize> answer{};
        WriteU32(answer, 0, result);
        socket->write(reinterpret_cast<const char*>(answer.data()), AnswerSize);
        socket->disconnectFromServer();
    });
}

void CopyDataChannel::Receiver::ClientLeft()
{
    if (m_clients > 0 && --m_clients == 0)
        ::malloc_trim(0);
}

} // namespace canrx
