/*
 * HighlightOptions is stored as integers in one settings section, with the fade clamped on load.
 * ChangeHighlighter feeds every CAN data telegram to a ChangeTracker, with its time in seconds,
 * and restarts a wall clock whenever the newest time advances. Looks turns the tracker's change
 * times into a fading strength per byte and a mask of lit bits, measured against that newest time
 * plus the wall time since. Fading keeps the list repainting a little past the fade.
 */
#include "ChangeHighlighter.h"

#include "platform/SettingsStore.h"
#include "store/ListEntry.h"
#include "store/RxTelegram.h"
#include "symbols/SymbolDatabaseSet.h"
#include "ui/FindingSettingsKeys.h"

#include <algorithm>

namespace canrx {

HighlightOptions HighlightOptions::Load(const SettingsStore& settings, const std::string& section)
{
    HighlightOptions options;
    // Missing keys give highlighting off, bit marking off and dimming on; the fade defaults to the
    // struct's 2000 ms, and a stored 50 is clamped to 500.
    options.on = settings.GetInt(section, FindingSettingsKey::HighlightOn, 0) != 0;
    options.fadeMs = std::clamp(settings.GetInt(section, FindingSettingsKey::HighlightFadeMs, options.fadeMs), MinFadeMs,
                                MaxFadeMs);
    options.bits = settings.GetInt(section, FindingSettingsKey::HighlightBits, 0) != 0;
    options.dimUnchanged = settings.GetInt(section, FindingSettingsKey::DimUnchanged, 1) != 0;
    return options;
}

void HighlightOptions::Save(SettingsStore& settings, const std::string& section) const
{
    settings.SetInt(section, FindingSettingsKey::HighlightOn, on ? 1 : 0);
    settings.SetInt(section, FindingSettingsKey::HighlightFadeMs, fadeMs);
    settings.SetInt(section, FindingSettingsKey::HighlightBits, bits ? 1 : 0);
    settings.SetInt(section, FindingSettingsKey::DimUnchanged, dimUnchanged ? 1 : 0);
}

void ChangeHighlighter::SetOptions(const HighlightOptions& options)
{
    // Switched on, the marks start from what arrives now, not from a stale watch.
    if (options.on && !m_options.on)
        m_tracker.Clear();
    m_options = options;
    m_options.fadeMs = std::clamp(m_options.fadeMs, HighlightOptions::MinFadeMs, HighlightOptions::MaxFadeMs);
    m_tracker.SetTrackBits(m_options.on && m_options.bits);
}

void ChangeHighlighter::Take(const RxTelegram& record)
{
    // Records flagged Remote carry no data to compare and are skipped too.
    if (!m_options.on || record.Kind() != EntryKind::Message)
        return;
    const uint16_t info = record.Info();
    if (info & RxInfo::Remote)
        return;
    // 2,500,000 µs on the telegram clock becomes 2.5 s.
    const ChangeTime time = double(record.Time().TotalMicros()) / 1e6;
    // Only the bytes the DLC names are compared; the data span is cut to that count.
    const std::size_t count = DlcToByteCount(uint8_t(info & RxInfo::DlcMask));
    m_tracker.Record(MakeMessageKey(record.Identifier(), (info & RxInfo::Extended) != 0), record.Data().first(count), time);
    // An older telegram does not restart the wall clock, so Now never moves back.
    if (time >= m_newest) {
        m_newest = time;
        m_sinceNewest.start();
    }
}

void ChangeHighlighter::SetExplainedBitsNoise(const SymbolDatabaseSet* databases)
{
    m_tracker.ClearNoise();
    m_explainedNoise = databases != nullptr;
    if (!databases)
        return;
    for (const SymbolDatabaseLayer& layer : databases->Layers())
        if (layer.database)
            m_tracker.AddExplainedBitsAsNoise(*layer.database);
}

ChangeTime ChangeHighlighter::Now() const
{
    if (m_newest == NeverChanged)
        return NeverChanged;
    // If the newest telegram came at 12.0 s and 300 ms have passed since, Now is 12.3 s.
    return m_newest + (m_sinceNewest.isValid() ? double(m_sinceNewest.elapsed()) / 1000.0 : 0.0);
}

bool ChangeHighlighter::Looks(uint32_t key, int byteCount, std::array<ByteHighlight, 64>& bytes) const
{
    if (!m_options.on)
        return false;
    const IdentifierChanges* changes = m_tracker.Find(key);
    if (!changes)
        return false;
    const ChangeTime now = Now();
    const double fade = m_options.fadeMs / 1000.0;
    const bool bits = m_options.bits && m_tracker.TracksBits();
    const int count = std::clamp(byteCount, 0, int(bytes.size()));
    for (int n = 0; n < count; ++n) {
        ByteHighlight& look = bytes[std::size_t(n)];
        const ChangeTime at = changes->ByteChangedAt(std::size_t(n));
        const double age = now - at;
        // With a 2000 ms fade, a change 0.5 s ago gives 1 - 0.5/2 = 0.75; a change stamped after
        // Now counts as age 0, full strength; an age of at least the fade gives 0.
        look.strength = at == NeverChanged || age >= fade ? 0.0f : float(1.0 - std::max(0.0, age) / fade);
        look.bits = 0;
        // Bits are only looked up while their byte is still lit.
        if (bits && look.strength > 0)
            for (int b = 0; b < 8; ++b) {
                const ChangeTime bitAt = changes->BitChangedAt(std::size_t(8 * n + b));
                if (bitAt != NeverChanged && now - bitAt < fade)
                    look.bits |= uint8_t(1u << b);
            }
        // Dimming depends on whether the byte changed since the last reset, not on the fade.
        look.unchanged = m_options.dimUnchanged && !changes->ByteChangedSinceReset(std::size_t(n));
    }
    return true;
}

bool ChangeHighlighter::Fading() const
{
    // The extra 100 ms lets one more repaint draw the last change at strength 0.
    return m_options.on && m_newest != NeverChanged && m_sinceNewest.isValid()
        && m_sinceNewest.elapsed() < m_options.fadeMs + 100;
}

} // namespace canrx
