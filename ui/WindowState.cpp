/*
 * Keeps the main window's bar state, its placement and the list font as binary values in one
 * settings section, turning QByteArray into byte vectors and back at the settings boundary.
 * Restore applies only the values that are stored, and ListFont falls back to a fixed-pitch
 * default.
 */
#include "WindowState.h"

#include "platform/SettingsStore.h"

#include <QMainWindow>

namespace canrx {

namespace {

constexpr const char* KeyFont = "DUVUvarizoZeFont";
constexpr const char* KeyBarState = "DUVUvarizoZeBarState";
constexpr const char* KeyPlacement = "DUVUvarizoZeWindowPlacement";

std::vector<uint8_t> ToBytes(const QByteArray& bytes)
{
    // The bytes are copied one by one into unsigned values, which the settings store takes.
    return {bytes.begin(), bytes.end()};
}

QByteArray FromBytes(const std::vector<uint8_t>& bytes)
{
    // An empty vector gives an empty array.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// "Courier New" at 13 pixels, fixed pitch: the list font when none is stored.
QFont DefaultListFont()
{
    QFont font(QStringLiteral("Courier New"));
    // The TypeWriter hint lets Qt match another fixed-width font where Courier New is missing.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(13);
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace

WindowState::WindowState(SettingsStore& settings, std::string section)
    : m_settings(settings), m_section(std::move(section))
{
}

void WindowState::Restore(QMainWindow& window) const
{
    // A missing key leaves that part of the window as it was made, and a failed restore is not
    // reported.
    if (const auto state = m_settings.GetBinary(m_section, KeyBarState))
        window.restoreState(FromBytes(*state));
    if (const auto placement = m_settings.GetBinary(m_section, KeyPlacement))
        window.restoreGeometry(FromBytes(*placement));
}

void WindowState::Save(const QMainWindow& window) const
{
    m_settings.SetBinary(m_section, KeyBarState, ToBytes(window.saveState()));
    m_settings.SetBinary(m_section, KeyPlacement, ToBytes(window.saveGeometry()));
}

QFont WindowState::ListFont() const
{
    QFont font = DefaultListFont();
    if (const auto stored = m_settings.GetBinary(m_section, KeyFont)) {
        QFont read;
        // The font is stored as the UTF-8 text of QFont::toString; if that text does not parse,
        // the default stays.
        if (read.fromString(QString::fromUtf8(FromBytes(*stored))))
            font = read;
    }
    return font;
}

void WindowState::SaveListFont(const QFont& font) const
{
    m_settings.SetBinary(m_section, KeyFont, ToBytes(font.toString().toUtf8()));
}

} // namespace canrx
