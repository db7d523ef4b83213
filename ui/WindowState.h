#pragma once
// What the window keeps of itself between runs: the placement, the bar state and the
// list font, under the settings keys earlier versions used.

#include <QFont>

#include <string>

class QMainWindow;

namespace canrx {

class SettingsStore;

class WindowState {
public:
    WindowState(SettingsStore& settings, std::string section);

    // Bar state and placement, as far as they are stored.
    void Restore(QMainWindow& window) const;
    void Save(const QMainWindow& window) const;

    // The stored list font, or "Courier New" at 13 pixels.
    QFont ListFont() const;
    void SaveListFont(const QFont& font) const;

private:
    SettingsStore& m_settings;
    std::string m_section;
};

} // namespace canrx
