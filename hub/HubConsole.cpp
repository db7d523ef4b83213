/*
 * Reads standard input one line at a time on the hub's io_context, passes each line to the handler
 * given to Start and queues the next read, until the handler returns false, which stops the
 * io_context.
 */
#include "HubConsole.h"

#include <boost/asio/read_until.hpp>

#include <unistd.h>

#include <istream>

namespace canrx::hub {

HubConsole::HubConsole(boost::asio::io_context& io, Logger log) : m_io(io), m_input(io), m_log(std::move(log)) {}

void HubConsole::Start(Handler handler)
{
    m_handler = std::move(handler);
    boost::system::error_code error;
    // A duplicate is assigned because the descriptor object closes whatever descriptor it owns.
    m_input.assign(::dup(STDIN_FILENO), error);
    if (error) {
        m_log("commands on standard input unavailable: " + error.message());
        return;
    }
    ReadLine();
}

void HubConsole::ReadLine()
{
    boost::asio::async_read_until(m_input, m_buffer, '\n', [this](const boost::system::error_code& error, std::size_t) {
        if (error)
            return;  // end of input: keep serving
        std::istream stream(&m_buffer);
        std::string line;
        std::getline(stream, line);
        if (!m_handler(line)) {
            m_io.stop();
            return;
        }
        ReadLine();
    });
}

} // namespace canrx::hub
