#include "TcpClient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/post.hpp>

namespace canrx {

TcpClient::TcpClient() = default;

TcpClient::~TcpClient()
{
    Disconnect();
}

void TcpClient::Connect(const std::string& portText, TcpClientEvents events)
{
    // Ends any running I/O thread and restarts the io_context, so the run started below begins on
    // a fresh context.
    Disconnect();
    m_events = std::move(events);
    // Clears a batch flag that a previous connection may have left set.
    m_batchArmed = false;
    using boost::asio::ip::tcp;
    boost::system::error_code error;
    tcp::resolver resolver(m_io);
    // numeric_service accepts only a decimal port, so no service-name lookup takes place.
    const auto results = resolver.resolve(Host, portText, tcp::resolver::numeric_service, error);
    if (error || results.empty()) {
        // Nothing to connect to: the window learns it the same way as a refused connect.
        SetLastError(error ? error.message() : std::string("no address for port ") + portText);
        // Port 0 in the peer marks that no end point was found; in this path statusChanged is
        // called on the caller's thread, because no I/O thread exists yet.
        m_peer = {Host, 0};
        ReportStatus();
        return;
    }
    // Only the first resolved end point is tried.
    const tcp::endpoint endPoint = results.begin()->endpoint();
    m_peer = {endPoint.address().to_string(), endPoint.port()};
    auto connection = std::make_shared<TcpConnection>(m_io);
    connection->Callback().connect(
        [this](std::shared_ptr<TcpConnection> from, ConnectionEvent type) { OnCallback(from, type); });
    {
        const boost::mutex::scoped_lock guard(m_lock);
        // The connection is published before async_connect, so the identity check in OnConnected
        // matches it.
        m_connection = connection;
        m_lastError.clear();
    }
    const auto packageSize = static_cast<uint16_t>(LinkPackage::Size);
    connection->Socket().async_connect(endPoint, [this, connection, packageSize](const boost::system::error_code& e) {
        OnConnected(connection, packageSize, e);
    });
    // The pending connect keeps run() busy; the thread ends once the connection is closed and no
    // work is left.
    m_thread = boost::thread([this] { m_io.run(); });
}

void TcpClient::Disconnect()
{
    std::shared_ptr<TcpConnection> connection = Connection();
    if (connection) {
        // While the thread runs, the close is posted so that the socket is touched only on the I/O
        // thread.
        if (m_thread.joinable())
            boost::asio::post(m_io, [connection] { connection->Close(); });
        else
            connection->Close();
    }
    if (m_thread.joinable())
        m_thread.join();
    // The thread may have ended before the posted close ran; nothing else touches the
    // socket now.
    if (connection)
        connection->Close();
    {
        const boost::mutex::scoped_lock guard(m_lock);
        m_connection.reset();
    }
    // run() has returned at this point, and the context must be restarted before it can run again.
    m_io.restart();
}

void TcpClient::Send(const PackageSlot& slot)
{
    if (const auto connection = Connection(); connection && connection->IsConnected())
        connection->Send(slot);
}

std::shared_ptr<TcpConnection> TcpClient::Connection() const
{
    const boost::mutex::scoped_lock guard(m_lock);
    return m_connection;
}

bool TcpClient::IsConnected() const
{
    const auto connection = Connection();
    return connection && connection->IsConnected();
}

std::string TcpClient::LastErrorText() const
{
    const boost::mutex::scoped_lock guard(m_lock);
    return m_lastError;
}

void TcpClient::SetLastError(const std::string& text)
{
    const boost::mutex::scoped_lock guard(m_lock);
    m_lastError = text;
}

void TcpClient::OnConnected(const std::shared_ptr<TcpConnection>& connection, uint16_t packageSize,
                             const boost::system::error_code& error)
{
    // Ignores the completion of a connection that Disconnect or a newer Connect has replaced.
    if (Connection() != connection)
        return;
    // A failed connect comes before Start, so the connection is not marked connected and
    // ReportStatus below carries the failure.
    if (error) {
        SetLastError(error.message());
        if (connection->IsConnected()) {
            connection->Close();  // its status callback reports it
            return;
        }
    } else {
        // Start marks the connection connected, so the ReportStatus below reports it as up.
        connection->Start(packageSize);
    }
    ReportStatus();
}

void TcpClient::OnCallback(const std::shared_ptr<TcpConnection>& connection, ConnectionEvent type)
{
    switch (type) {
    case ConnectionEvent::Package:
        // ReceivedCount counts every package still waiting, not only new ones. From 16 waiting
        // packages the report is made at once; otherwise the first package arms a single 30 ms
        // timer, so 3 quick packages bring one report 30 ms later.
        if (connection->ReceivedCount() >= BatchPackages) {
            ReportPackages();
        } else if (!m_batchArmed) {
            m_batchArmed = true;
            m_batchTimer.expires_after(BatchDelay);
            m_batchTimer.async_wait([this](const boost::system::error_code& error) {
                // Checks the flag because a wait that completed just before the cancel in
                // ReportPackages would otherwise report a second time.
                if (!error && m_batchArmed)
                    ReportPackages();
            });
        }
        break;
    case ConnectionEvent::Status: {
        // What arrived before the change is told before it.
        if (m_batchArmed)
            ReportPackages();
        {
            const boost::mutex::scoped_lock guard(m_lock);
            // Keeps any error that was recorded first, and records nothing once Disconnect has
            // dropped the connection. Without an error text, a plain close is described by the
            // remote end point.
            if (m_connection && m_lastError.empty()) {
                const std::string error = connection->LastErrorText();
                m_lastError = error.empty() ? connection->RemoteEndPointText() : error;
            }
        }
        ReportStatus();
        break;
    }
    }
}

void TcpClient::ReportPackages()
{
    // The flag is cleared before the callback, so a package that arrives during the callback arms
    // a new batch.
    m_batchArmed = false;
    m_batchTimer.cancel();
    if (m_events.packageReceived)
        m_events.packageReceived();
}

void TcpClient::ReportStatus()
{
    if (m_events.statusChanged)
        m_events.statusChanged();
}

} // namespace canrx
