#pragma once
// The hub's standard input: reads it line by line without blocking the server and hands
// each line to the handler; a handler that answers false (quit) stops the hub. The end of
// the input leaves the hub serving, so a hub started in the background keeps running.

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/streambuf.hpp>

#include <functional>
#include <string>

namespace canrx::hub {

class HubConsole {
public:
    using Handler = std::function<bool(const std::string&)>;
    using Logger = std::function<void(const std::string&)>;

    HubConsole(boost::asio::io_context& io, Logger log);

    void Start(Handler handler);

private:
    void ReadLine();

    boost::asio::io_context& m_io;
    boost::asio::posix::stream_descriptor m_input;
    boost::asio::streambuf m_buffer;
    Logger m_log;
    Handler m_handler;
};

} // namespace canrx::hub
