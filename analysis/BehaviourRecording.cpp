/*
 * Keeps a recording's telegrams per identifier as rows of data bytes, one row per telegram, with
 * times counted from the first telegram. Declare gives each identifier its position the first time
 * its key is seen. Add and Pass both set the first time if it is unset and keep the last time from
 * running backwards; only Add stores a row. SetFirstTime, called before any telegram, pins both
 * times so that seconds stay those of the whole recording.
 */
#include "analysis/BehaviourSearch.h"

#include <algorithm>
#include <cstring>

namespace canrx {

namespace {

constexpr std::size_t NarrowStride = 8;
constexpr std::size_t WideStride = 64;

// Widens an identifier's rows to 64 bytes, once a CAN FD telegram of it arrives.
void Widen(BehaviourRecording::Identifier& identifier)
{
    const std::size_t count = identifier.times.size();
    // Padding zero bytes after the last row stay in place, so reads past a row's end see zeros.
    std::vector<uint8_t> wide(count * WideStride + BehaviourRecording::Padding, 0);
    for (std::size_t i = 0; i < count; ++i)
        std::memcpy(wide.data() + i * WideStride, identifier.data.data() + i * identifier.stride, identifier.stride);
    identifier.data = std::move(wide);
    identifier.stride = WideStride;
}

} // namespace

void BehaviourRecording::Add(uint32_t messageKey, double time, std::span<const uint8_t> data)
{
    if (!m_firstTime)
        m_firstTime = time;
    // Times that run backwards (a merged log, a clock step) keep the order the telegrams
    // came in, which is what the spans are searched by.
    time = std::max(time, m_lastTime);
    m_lastTime = time;
    Declare(messageKey);
    Identifier& identifier = m_identifiers[m_index.at(messageKey)];
    // Bytes beyond 64 are dropped.
    const std::size_t count = std::min(data.size(), WideStride);
    // Widening happens at most once, because the stride is then 64 and count never exceeds it.
    if (count > identifier.stride)
        Widen(identifier);
    identifier.maxBytes = std::max<uint8_t>(identifier.maxBytes, static_cast<uint8_t>(count));
    const std::size_t at = identifier.times.size() * identifier.stride;
    identifier.times.push_back(time - *m_firstTime);
    identifier.byteCounts.push_back(static_cast<uint8_t>(count));
    // Example: the second telegram at stride 8 has at = 8, so data grows to 8 + 8 + 72 = 88 bytes.
    identifier.data.resize(at + identifier.stride + Padding, 0);
    std::memcpy(identifier.data.data() + at, data.data(), count);
    ++m_telegrams;
}

void BehaviourRecording::Declare(uint32_t messageKey)
{
    // An existing key keeps its position; only a new key appends an identifier.
    if (m_index.try_emplace(messageKey, m_identifiers.size()).second) {
        m_identifiers.emplace_back();
        m_identifiers.back().key = messageKey;
        m_identifiers.back().stride = NarrowStride;
    }
}

void BehaviourRecording::SetFirstTime(double time)
{
    m_firstTime = time;
    m_lastTime = time;
}

void BehaviourRecording::Pass(uint32_t messageKey, double time, std::size_t byteCount)
{
    if (!m_firstTime)
        m_firstTime = time;
    m_lastTime = std::max(time, m_lastTime);
    Declare(messageKey);
    Identifier& identifier = m_identifiers[m_index.at(messageKey)];
    // Clamped to 64 as in Add.
    identifier.maxBytes = std::max<uint8_t>(identifier.maxBytes, static_cast<uint8_t>(std::min(byteCount, WideStride)));
    ++m_telegrams;
}

double BehaviourRecording::SecondsOf(double time) const
{
    // Applies the same forward-only clamp as Add, without storing it; with no first time set,
    // gives 0.
    return m_firstTime ? std::max(time, m_lastTime) - *m_firstTime : 0.0;
}

double BehaviourRecording::Duration() const
{
    return m_firstTime ? m_lastTime - *m_firstTime : 0.0;
}

} // namespace canrx
