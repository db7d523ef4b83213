#include "ViewSettings.h"

#include "platform/SettingsStore.h"

namespace canrx {

namespace {

// The spelling of these keys is what users' settings already hold.
namespace Key {
constexpr const char* ViewMode = "DUVUvarizoZeViewModeCAN";
constexpr const char* RelativeTime = "DUVUvarizoZeTimeStampRelativ";
constexpr const char* ScrollEnd = "DUVUvarizoZeScrollEnd";
constexpr const char* IdentifierHex = "DUVUvarizoZeCANIDHex";
constexpr const char* DataHex = "DUVUvarizoZeDataHex";
constexpr const char* FilterText = "DUVUvarizoZeFilterText";
constexpr const char* FilterInvert = "DUVUvarizoZeFilterInvertFilter";
constexpr const char* FilterName = "DUVUvarizoZeFilterEnableColumnMessageName";
constexpr const char* FilterData = "DUVUvarizoZeFilterEnableColumnData";
constexpr const char* SortColumn = "DUVUvarizoZeColumnSortInfoOverwriteColNo";
constexpr const char* SortAscending = "DUVUvarizoZeColumnSortInfoOverwriteAscending";
constexpr const char* ShowDecoded = "DUVUvarizoZeCANdbShowDecodedData";
constexpr const char* ShowRaw = "DUVUvarizoZeCANdbShowRawData";
constexpr const char* ShowUndefined = "DUVUvarizoZeCANdbShowUndefinedData";
} // namespace Key

} // namespace

ViewSettings::ViewSettings(SettingsStore& settings, std::string section)
    : m_settings(settings), m_section(std::move(section))
{
    const SettingsStore& s = m_settings;
    DisplayOptions& d = m_display;
    d.mode = s.GetInt(m_section, Key::ViewMode, 0) == 1 ? ViewMode::Overwrite : ViewMode::Scroll;
    d.relativeTime = s.GetInt(m_section, Key::RelativeTime, 0) != 0;
    m_mostRecent = s.GetInt(m_section, Key::ScrollEnd, 1) != 0;
    d.identifierHex = s.GetInt(m_section, Key::IdentifierHex, 1) != 0;
    d.dataHex = s.GetInt(m_section, Key::DataHex, 1) != 0;
    d.filter.text = s.GetString(m_section, Key::FilterText, "");
    d.filter.invert = s.GetInt(m_section, Key::FilterInvert, 0) != 0;
    d.filter.searchName = s.GetInt(m_section, Key::FilterName, 1) != 0;
    d.filter.searchData = s.GetInt(m_section, Key::FilterData, 1) != 0;
    d.sortColumn = s.GetInt(m_section, Key::SortColumn, 0);
    d.sortAscending = s.GetInt(m_section, Key::SortAscending, 1) != 0;
    d.decoding.showDecoded = s.GetInt(m_section, Key::ShowDecoded, 0) != 0;
    d.decoding.showRaw = static_cast<ShowRawMode>(s.GetInt(m_section, Key::ShowRaw, int(ShowRawMode::All)));
    d.decoding.showUndefined = s.GetInt(m_section, Key::ShowUndefined, 1) != 0;
}

ViewSettings::~ViewSettings()
{
    Save();
}

void ViewSettings::Save() const
{
    SettingsStore& s = m_settings;
    const DisplayOptions& d = m_display;
    s.SetInt(m_section, Key::ViewMode, static_cast<int>(d.mode));
    s.SetInt(m_section, Key::RelativeTime, d.relativeTime ? 1 : 0);
    s.SetInt(m_section, Key::ScrollEnd, m_mostRecent ? 1 : 0);
    s.SetInt(m_section, Key::IdentifierHex, d.identifierHex ? 1 : 0);
    s.SetInt(m_section, Key::DataHex, d.dataHex ? 1 : 0);
    s.SetString(m_section, Key::FilterText, d.filter.text);
    s.SetInt(m_section, Key::FilterInvert, d.filter.invert ? 1 : 0);
    s.SetInt(m_section, Key::FilterName, d.filter.searchName ? 1 : 0);
    s.SetInt(m_section, Key::FilterData, d.filter.searchData ? 1 : 0);
    s.SetInt(m_section, Key::SortColumn, d.sortColumn);
    s.SetInt(m_section, Key::SortAscending, d.sortAscending ? 1 : 0);
    s.SetInt(m_section, Key::ShowDecoded, d.decoding.showDecoded ? 1 : 0);
    s.SetInt(m_section, Key::ShowRaw, static_cast<int>(d.decoding.showRaw));
    s.SetInt(m_section, Key::ShowUndefined, d.decoding.showUndefined ? 1 : 0);
}

} // namespace canrx
