#include "protocols/TransportErrors.h"

#include "platform/Translatable.h"

#include <string>

namespace canrx {

namespace {

constexpr const char* Context = "TransportMessage";

std::string AbortReason(unsigned reason)
{
    switch (reason) {
    case 1:
        return Translated(Context, "already in a session");
    case 2:
        return Translated(Context, "lack of resources");
    case 3:
        return Translated(Context, "timeout");
    case 4:
        return Translated(Context, "clear to send while sending");
    case 5:
        return Translated(Context, "maximum retransmissions reached");
    case 6:
        return Translated(Context, "unexpected data packet");
    case 7:
        return Translated(Context, "bad sequence number");
    case 8:
        return Translated(Context, "duplicate sequence number");
    case 9:
        return Translated(Context, "message too large");
    default:
        return Substituted(Translated(Context, "reason %1"), {std::to_string(reason)});
    }
}

} // namespace

void MarkError(TransportMessage& message, TransportError error, std::string text)
{
    if (message.IsError())
        return;
    message.error = error;
    message.errorText = std::move(text);
}

void MarkIncomplete(TransportMessage& message, TransportError error, uint64_t received, uint64_t announced)
{
    const char* format = error == TransportError::Timeout
                             ? CANRX_TRANSLATABLE("TransportMessage", "%1 of %2 bytes came before the frames stopped (timeout)")
                             : CANRX_TRANSLATABLE("TransportMessage", "%1 of %2 bytes came before the message ended (frames missing)");
    MarkError(message, error,
              Substituted(Translated(Context, format), {std::to_string(received), std::to_string(announced)}));
}

void MarkSequenceError(TransportMessage& message, unsigned got, unsigned expected)
{
    MarkError(message, TransportError::SequenceError,
              Substituted(Translated(Context, "sequence number %1 came where %2 was due"),
                          {std::to_string(got), std::to_string(expected)}));
}

void MarkUnexpected(TransportMessage& message)
{
    MarkError(message, TransportError::UnexpectedFrame,
              Translated(Context, "data frames without the start of a message"));
}

void MarkOverflow(TransportMessage& message)
{
    MarkError(message, TransportError::Overflow,
              Translated(Context, "the receiver refused the message: flow control reported overflow"));
}

void MarkTooLong(TransportMessage& message, uint64_t announced)
{
    MarkError(message, TransportError::TooLong,
              Substituted(Translated(Context, "announces %1 bytes, more than the %2 bytes a message may have"),
                          {std::to_string(announced), std::to_string(16u * 1024u * 1024u)}));
}

void MarkBadLength(TransportMessage& message, uint64_t announced, std::size_t frameBytes)
{
    MarkError(message, TransportError::BadLength,
              Substituted(Translated(Context, "announces %1 bytes, which a frame of %2 bytes cannot carry"),
                          {std::to_string(announced), std::to_string(frameBytes)}));
}

void MarkBadSingleFrame(TransportMessage& message, std::size_t said, std::size_t held)
{
    MarkError(message, TransportError::BadLength,
              said == 0 ? Translated(Context, "a single frame says 0 data bytes; it must hold at least one")
                        : Substituted(Translated(Context, "a single frame says %1 data bytes but holds %2"),
                                      {std::to_string(said), std::to_string(held)}));
}

void MarkShortFirstFrame(TransportMessage& message, std::size_t frameBytes)
{
    MarkError(message, TransportError::BadLength,
              Substituted(Translated(Context, "a first frame of %1 bytes is too short to hold the message's length"),
                          {std::to_string(frameBytes)}));
}

void MarkNeedlessFirstFrame(TransportMessage& message, uint64_t announced)
{
    MarkError(message, TransportError::BadLength,
              Substituted(Translated(Context, "a first frame announces %1 bytes, which a single frame carries"),
                          {std::to_string(announced)}));
}

void MarkAborted(TransportMessage& message, unsigned reason)
{
    MarkError(message, TransportError::Aborted,
              Substituted(Translated(Context, "connection aborted: %1"), {AbortReason(reason)}));
}

} // namespace canrx
