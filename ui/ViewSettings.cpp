/*
 * Loads the window's view switches from one settings section when constructed, and Save, which the
 * destructor also calls, writes each one back under the same key. Changes made through Display()
 * or SetMostRecent are therefore kept once the object goes. Flags are stored as integers 0 or 1
 * and enums as their integer value, and a missing key takes the default given to each Get call.
 */
#include "ViewSettings.h"

#include "platform/SettingsStore.h"
#include "ui/ViewSettingsKeys.h"

namespace canrx {

ViewSettings::ViewSettings(SettingsStore& settings, std::string section)
    : m_settings(settings), m_section(std::move(section))
{
    const SettingsStore& s = m_settings;
    DisplayOptions& d = m_display;
    // Only a stored 1 reads as Overwrite; 0, a missing key or any other number gives Scroll.
    d.mode = s.GetInt(m_section, ViewSettingsKey::ViewMode, 0) == 1 ? ViewMode::Overwrite : ViewMode::Scroll;
    d.relativeTime = s.GetInt(m_section, ViewSettingsKey::RelativeTime, 0) != 0;
    // The default of 1 keeps "Most recent" on for a section that has no such key, as the member's
    // initializer does.
    m_mostRecent = s.GetInt(m_section, ViewSettingsKey::ScrollEnd, 1) != 0;
    d.identifierHex = s.GetInt(m_section, ViewSettingsKey::IdentifierHex, 1) != 0;
    d.dataHex = s.GetInt(m_section, ViewSettingsKey::DataHex, 1) != 0;
    d.filter.text = s.GetString(m_section, ViewSettingsKey::FilterText, "");
    d.filter.invert = s.GetInt(m_section, ViewSettingsKey::FilterInvert, 0) != 0;
    d.filter.searchName = s.GetInt(m_section, ViewSettingsKey::FilterName, 1) != 0;
    d.filter.searchData = s.GetInt(m_section, ViewSettingsKey::FilterData, 1) != 0;
    d.sortColumn = s.GetInt(m_section, ViewSettingsKey::SortColumn, 0);
    d.sortAscending = s.GetInt(m_section, ViewSettingsKey::SortAscending, 1) != 0;
    d.decoding.showDecoded = s.GetInt(m_section, ViewSettingsKey::ShowDecoded, 0) != 0;
    // The stored integer is cast straight to ShowRawMode, and a missing key gives All.
    d.decoding.showRaw = static_cast<ShowRawMode>(s.GetInt(m_section, ViewSettingsKey::ShowRaw, int(ShowRawMode::All)));
    d.decoding.showUndefined = s.GetInt(m_section, ViewSettingsKey::ShowUndefined, 1) != 0;
}

ViewSettings::~ViewSettings()
{
    // Saving here means the last state is written even when no caller ever calls Save.
    Save();
}

void ViewSettings::Save() const
{
    SettingsStore& s = m_settings;
    const DisplayOptions& d = m_display;
    // Each key read in the constructor is written here in the same order; a switch added to one
    // must be added to the other, or it is either never kept or never restored.
    s.SetInt(m_section, ViewSettingsKey::ViewMode, static_cast<int>(d.mode));
    s.SetInt(m_section, ViewSettingsKey::RelativeTime, d.relativeTime ? 1 : 0);
    s.SetInt(m_section, ViewSettingsKey::ScrollEnd, m_mostRecent ? 1 : 0);
    s.SetInt(m_section, ViewSettingsKey::IdentifierHex, d.identifierHex ? 1 : 0);
    s.SetInt(m_section, ViewSettingsKey::DataHex, d.dataHex ? 1 : 0);
    s.SetString(m_section, ViewSettingsKey::FilterText, d.filter.text);
    s.SetInt(m_section, ViewSettingsKey::FilterInvert, d.filter.invert ? 1 : 0);
    s.SetInt(m_section, ViewSettingsKey::FilterName, d.filter.searchName ? 1 : 0);
    s.SetInt(m_section, ViewSettingsKey::FilterData, d.filter.searchData ? 1 : 0);
    s.SetInt(m_section, ViewSettingsKey::SortColumn, d.sortColumn);
    s.SetInt(m_section, ViewSettingsKey::SortAscending, d.sortAscending ? 1 : 0);
    s.SetInt(m_section, ViewSettingsKey::ShowDecoded, d.decoding.showDecoded ? 1 : 0);
    s.SetInt(m_section, ViewSettingsKey::ShowRaw, static_cast<int>(d.decoding.showRaw));
    s.SetInt(m_section, ViewSettingsKey::ShowUndefined, d.decoding.showUndefined ? 1 : 0);
}

} // namespace canrx
