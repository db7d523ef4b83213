#include "CopyDataChannel.h"

#include "store/LittleEndian.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <array>

namespace canrx {

namespace {

// A record on the socket: data code u32, length u32, then the block; the answer is one u32.
constexpr std::size_t HeaderSize = 8;
constexpr std::size_t AnswerSize = 4;

const QString& RuntimeFolder()
{
    // Asked once: Qt warns on every call when the session names no runtime folder. Qt
    // gives none when it cannot make one; the shared temporary folder still works, as
    // each socket admits its owner only.
    static const QString folder = [] {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        return runtime.isEmpty() ? QDir::tempPath() : runtime;
    }();
    return folder;
}

} // namespace

QString CopyDataChannel::ServerName(std::string_view receiverName)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView(ClassName.data(), static_cast<qsizetype>(ClassName.size())));
    hash.addData(QByteArrayView("\n"));
    hash.addData(QByteArrayView(receiverName.data(), static_cast<qsizetype>(receiverName.size())));
    return RuntimeFolder() + QStringLiteral("/copydata-") + QString::fromLatin1(hash.result().toHex().left(32));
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
    QLocalSocket socket;
    socket.connectToServer(ServerName(receiverName));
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

CopyDataChannel::Receiver::~Receiver() = default;

Result CopyDataChannel::Receiver::Open(std::string_view name)
{
    Close();
    const QString serverName = ServerName(name);
    const QString shownName = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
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
}

bool CopyDataChannel::Receiver::IsOpen() const
{
    return m_server && m_server->isListening();
}

void CopyDataChannel::Receiver::Accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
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
}

} // namespace canrx
