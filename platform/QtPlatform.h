#pragma once
// The Qt implementations of the platform seams: the user's settings through QSettings,
// the system locale, the palette's colours and the installed translations.

#include "platform/Locale.h"
#include "platform/SettingsStore.h"
#include "platform/SystemColours.h"
#include "platform/Translatable.h"

#include <QLocale>
#include <QSettings>

#include <array>
#include <memory>

namespace canrx {

class QSettingsStore final : public SettingsStore {
public:
    static constexpr const char* Organisation = "TESKA mbH";

    // The user's own settings: organisation "TESKA mbH", application name as application.
    explicit QSettingsStore(const std::string& applicationName);
    // Settings in a given INI file; tests use a temporary one.
    static std::unique_ptr<QSettingsStore> ForFile(const std::string& path);

    int GetInt(const std::string& section, const std::string& key, int defaultValue) const override;
    void SetInt(const std::string& section, const std::string& key, int value) override;
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& defaultValue) const override;
    void SetString(const std::string& section, const std::string& key, const std::string& value) override;
    std::optional<std::vector<uint8_t>> GetBinary(const std::string& section, const std::string& key) const override;
    void SetBinary(const std::string& section, const std::string& key, const std::vector<uint8_t>& value) override;

    void Sync() { m_settings->sync(); }
    QSettings& Qt() { return *m_settings; }

private:
    explicit QSettingsStore(std::unique_ptr<QSettings> settings) : m_settings(std::move(settings)) {}
    std::unique_ptr<QSettings> m_settings;
};

// The system's number and date conventions, or those the program pinned through
// SetProgramLocale.
class SystemLocaleFormat final : public LocaleFormat {
public:
    char DecimalSeparator() const override;
    std::string ShortDate(int year, int month, int day) const override;
    std::string Count(uint64_t value) const override;
};

// Pins the locale the program writes numbers and dates in (QLocale::setDefault). Call it
// in place of QLocale::setDefault: decoding keeps the decimal separator it last found
// until the locale is pinned through here.
void SetProgramLocale(const QLocale& locale);

// Colours of the application palette; the fixed light scheme when no GUI application runs.
// Read on the application's thread only.
class PaletteSystemColours final : public SystemColours {
public:
    uint32_t Colour(SystemColour which) const override;

private:
    // The palette's colours as last read, and the count of palette changes then.
    mutable std::array<uint32_t, 5> m_colours{};
    mutable uint64_t m_readAt = 0;
};

// Makes the translators installed in the Qt application (QCoreApplication::translate)
// the catalogue of the core's texts.
void InstallQtTextCatalogue();

} // namespace canrx
