/*
 * Writes the translated cause of a failed reassembly into a TransportMessage through MarkError,
 * which keeps only the first error a message meets, so later Mark calls on a failed message change
 * nothing. Each Mark function picks a TransportError and builds its text with Translated and
 * Substituted in one context. The texts that every incomplete or stray message takes go through a
 * per-thread cache. NoteMissing appends to an existing error text, while CutText only returns a
 * text for the caller to show.
 */
#include "protocols/TransportErrors.h"

#include "platform/Translatable.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace canrx {

namespace {

// The translation context every text of this file is looked up under.
constexpr const char* Context = "TransportMessage";

// A flood of failing sessions ends one per telegram: the texts every failed message
// takes are looked up once per thread and catalogue, not once per message. Only the
// literals of this file come here, so their addresses name them.
const std::string& Cached(const char* english)
{
    struct Cache {
        const TextCatalogue* catalogue = nullptr;
        std::unordered_map<const char*, std::string> texts;
    };
    // Being thread_local, each thread fills its own map and needs no lock.
    thread_local Cache cache;
    const TextCatalogue* catalogue = InstalledTextCatalogue();
    // A newly installed catalogue makes every cached text stale, so the map is emptied and
    // refilled from the new one as texts are asked for.
    if (catalogue != cache.catalogue) {
        cache.texts.clear();
        cache.catalogue = catalogue;
    }
    // The key is the pointer, not the characters, so equal literals at different addresses would
    // each get their own entry.
    auto found = cache.texts.find(english);
    if (found == cache.texts.end())
        found = cache.texts.emplace(english, Translated(Context, english)).first;
    // The reference survives later insertions, since an unordered_map keeps its elements in place,
    // but not a catalogue change; the callers use it at once.
    return found->second;
}

// Maps abort reasons 1 to 9 to their texts. Any other number, 0 included, shows as "reason N", so
// 250 reads "reason 250".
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
    // The first error wins: a later cause and its text are dropped.
    if (message.IsError())
        return;
    message.error = error;
    message.errorText = std::move(text);
}

void MarkIncomplete(TransportMessage& message, TransportError error, uint64_t received, uint64_t announced)
{
    // A timeout gets its own wording, and any other error the frames-missing one. 20 of 4095 bytes
    // with Timeout read "20 of 4095 bytes came before the frames stopped (timeout)".
    const char* format = error == TransportError::Timeout
                             ? CANRX_TRANSLATABLE("TransportMessage", "%1 of %2 bytes came before the frames stopped (timeout)")
                             : CANRX_TRANSLATABLE("TransportMessage", "%1 of %2 bytes came before the message ended (frames missing)");
    // Checked here as well as in MarkError, so that an already failed message costs no cache
    // lookup or formatting.
    if (message.IsError())
        return;
    MarkError(message, error, Substituted(Cached(format), {std::to_string(received), std::to_string(announced)}));
}

void MarkSequenceError(TransportMessage& message, unsigned got, unsigned expected)
{
    MarkError(message, TransportError::SequenceError,
              Substituted(Translated(Context, "sequence number %1 came where %2 was due"),
                          {std::to_string(got), std::to_string(expected)}));
}

void MarkUnexpected(TransportMessage& message)
{
    // Strays can come in floods, so this fixed text goes through the cache rather than being
    // translated each time.
    MarkError(message, TransportError::UnexpectedFrame,
              Cached(CANRX_TRANSLATABLE("TransportMessage", "data frames without the start of a message")));
}

void MarkOverflow(TransportMessage& message)
{
    MarkError(message, TransportError::Overflow,
              Translated(Context, "the receiver refused the message: flow control reported overflow"));
}

void MarkTooLong(TransportMessage& message, uint64_t announced)
{
    // The limit is printed as 16777216, which is 16 MiB; this function only words it.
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

void NoteMissing(TransportMessage& message, const std::vector<ByteRange>& missing, bool countToo, uint64_t received,
                 uint64_t announced)
{
    // At most eight ranges are spelt out; the rest are only counted.
    constexpr std::size_t NamedRanges = 8;
    // With no holes the error text is left as it was.
    if (missing.empty())
        return;
    std::string ranges;
    for (std::size_t i = 0; i < std::min(missing.size(), NamedRanges); ++i) {
        const ByteRange& range = missing[i];
        // Ranges {0,13} and {21,21} give "0-13, 21": a one-byte range shows as its single number.
        ranges += (ranges.empty() ? "" : ", ") + std::to_string(range.first);
        if (range.last != range.first)
            ranges += "-" + std::to_string(range.last);
    }
    std::string note = countToo ? Substituted(Translated(Context, "%1 of %2 bytes came, missing bytes %3"),
                                              {std::to_string(received), std::to_string(announced), ranges})
                                : Substituted(Translated(Context, "missing bytes %1"), {ranges});
    if (missing.size() > NamedRanges)
        note += Substituted(Translated(Context, " and %1 more ranges"), {std::to_string(missing.size() - NamedRanges)});
    // Appended, not replaced. Unlike MarkError this does not look at IsError, and it joins with ";
    // " only when a text is already there.
    message.errorText += message.errorText.empty() ? note : "; " + note;
}

std::string CutText(const TransportMessage& message)
{
    std::string text;
    // Each part appears only when its count is nonzero, so a message within both limits gives an
    // empty string; when both appear they are joined by "; ".
    if (message.bytesLeftOut != 0)
        text = Substituted(Translated(Context, "%1 bytes kept, %2 more left out"),
                           {std::to_string(message.payload.size()), std::to_string(message.bytesLeftOut)});
    if (message.framesLeftOut != 0)
        text += (text.empty() ? "" : "; ") +
                Substituted(Translated(Context, "%1 frames listed, %2 more left out"),
                            {std::to_string(message.frames.size()), std::to_string(message.framesLeftOut)});
    return text;
}

void MarkAborted(TransportMessage& message, unsigned reason)
{
    // The reason is worded by AbortReason, so reason 3 reads "connection aborted: timeout".
    MarkError(message, TransportError::Aborted,
              Substituted(Translated(Context, "connection aborted: %1"), {AbortReason(reason)}));
}

} // namespace canrx
