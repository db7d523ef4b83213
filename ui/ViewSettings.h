#pragma once
// The window's view switches: how the lists are shown (DisplayOptions: view mode, number
// and time formats, the overwrite list's sort, the display filter, the decoding
// switches) and whether the scroll list follows the newest telegram. Read from the
// settings section when made and written back when destroyed, under the keys the
// settings of earlier versions hold. The window hands the display options to the store
// of its document whenever they change.

#include "store/DisplayOptions.h"

#include <functional>
#include <string>

namespace canrx {

class SettingsStore;

class ViewSettings {
public:
    ViewSettings(SettingsStore& settings, std::string section);
    ~ViewSettings();
    ViewSettings(const ViewSettings&) = delete;
    ViewSettings& operator=(const ViewSettings&) = delete;

    const DisplayOptions& Display() const { return m_display; }
    DisplayOptions& Display() { return m_display; }
    // "Most recent": the scroll list keeps its newest row in view.
    bool MostRecent() const { return m_mostRecent; }
    void SetMostRecent(bool on)
    {
        const bool changed = on != m_mostRecent;
        m_mostRecent = on;
        if (changed && m_mostRecentChanged)
            m_mostRecentChanged();
    }
    // Told when "Most recent" changes, also when a view turns it off by scrolling away.
    void OnMostRecentChanged(std::function<void()> listener) { m_mostRecentChanged = std::move(listener); }

    void Save() const;

private:
    SettingsStore& m_settings;
    std::string m_section;
    DisplayOptions m_display;
    bool m_mostRecent = true;
    std::function<void()> m_mostRecentChanged;
};

} // namespace canrx
