#pragma once
// The settings keys of the view's options, apart from ViewSettings so that a benchmark
// can prepare a window's profile without linking the window. The spelling of these keys
// is what users' settings already hold.

namespace canrx::ViewSettingsKey {

inline constexpr const char* ViewMode = "DUVUvarizoZeViewModeCAN";
inline constexpr const char* RelativeTime = "DUVUvarizoZeTimeStampRelativ";
inline constexpr const char* ScrollEnd = "DUVUvarizoZeScrollEnd";
inline constexpr const char* IdentifierHex = "DUVUvarizoZeCANIDHex";
inline constexpr const char* DataHex = "DUVUvarizoZeDataHex";
inline constexpr const char* FilterText = "DUVUvarizoZeFilterText";
inline constexpr const char* FilterInvert = "DUVUvarizoZeFilterInvertFilter";
inline constexpr const char* FilterName = "DUVUvarizoZeFilterEnableColumnMessageName";
inline constexpr const char* FilterData = "DUVUvarizoZeFilterEnableColumnData";
inline constexpr const char* SortColumn = "DUVUvarizoZeColumnSortInfoOverwriteColNo";
inline constexpr const char* SortAscending = "DUVUvarizoZeColumnSortInfoOverwriteAscending";
inline constexpr const char* ShowDecoded = "DUVUvarizoZeCANdbShowDecodedData";
inline constexpr const char* ShowRaw = "DUVUvarizoZeCANdbShowRawData";
inline constexpr const char* ShowUndefined = "DUVUvarizoZeCANdbShowUndefinedData";

} // namespace canrx::ViewSettingsKey
