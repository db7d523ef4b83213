#pragma once
// What the overwrite list lights up: each received telegram goes through the change
// tracker, and the list asks, per visible Data cell, how strongly each byte (and bit) is
// still lit - a change fades out over the fade time - and which bytes never changed
// since the marks were reset. The fade runs on the telegram clock, carried on by the
// wall clock while the bus is quiet, so a change fades as the user watches it.

#include "analysis/ChangeTracker.h"

#include <QElapsedTimer>

#include <array>
#include <cstdint>

namespace canrx {

class RxTelegram;
class SettingsStore;
class SymbolDatabaseSet;

struct HighlightOptions {
    static constexpr int MinFadeMs = 500;
    static constexpr int MaxFadeMs = 10000;
    bool on = false;
    int fadeMs = 2000;       // MinFadeMs to MaxFadeMs
    bool bits = false;       // mark each changed bit under its byte
    bool dimUnchanged = true;

    static HighlightOptions Load(const SettingsStore& settings, const std::string& section);
    void Save(SettingsStore& settings, const std::string& section) const;
};

// How one data byte is drawn.
struct ByteHighlight {
    float strength = 0;    // 1 just changed, fading to 0
    uint8_t bits = 0;      // bits of the byte still lit (bit marking on)
    bool unchanged = false;  // never changed since the marks were reset: dim
};

class ChangeHighlighter {
public:
    const HighlightOptions& Options() const { return m_options; }
    void SetOptions(const HighlightOptions& options);

    // Every received record; only CAN data telegrams count, and only while lighting up is on.
    void Take(const RxTelegram& record);
    // Starts a new watch: every byte is "unchanged" until it changes again.
    void ResetMarks() { m_tracker.ResetMarks(); }
    // Another recording: nothing is known of it.
    void Clear() { m_tracker.Clear(); }
    // The bits the symbol files already explain stop lighting up; false: none are noise.
    void SetExplainedBitsNoise(const SymbolDatabaseSet* databases);
    // Marks bits of one key as noise (replacing its earlier noise).
    void SetNoise(uint32_t key, const DataBitMask& noise) { m_tracker.SetNoise(key, noise); }
    const ChangeTracker& Tracker() const { return m_tracker; }

    // The bytes of a key's Data cell; false when the key is unknown or nothing is drawn
    // differently (lighting off).
    bool Looks(uint32_t key, int byteCount, std::array<ByteHighlight, 64>& bytes) const;
    // Whether a change is still fading: the list must repaint even without new telegrams.
    bool Fading() const;

private:
    ChangeTime Now() const;

    HighlightOptions m_options;
    ChangeTracker m_tracker;
    ChangeTime m_newest = NeverChanged;  // the newest telegram's time
    QElapsedTimer m_sinceNewest;
    bool m_explainedNoise = false;
};

} // namespace canrx
