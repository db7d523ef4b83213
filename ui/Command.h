#pragma once
// The commands of the menus, the tool bar and the shortcuts. CommandTable creates one
// action per command; MainWindow carries them out.

namespace canrx {

enum class Command {
    FileNew,
    FileOpen,
    FileSave,
    FileSaveAs,
    Exit,
    ExportCsv,
    ImportXml,
    ImportTrace,
    Properties,
    Filter,
    Trigger,
    StartController,
    StopController,
    PauseReceiving,
    ClearView,
    SymbolicDecoding,
    ModeScroll,
    ModeOverwrite,
    TimeRelative,
    MostRecent,
    IdentifierHex,
    DataHex,
    ShowTelegrams,
    ShowNone,
    ShowAll,
    ShowDecoded,
    ShowUndefined,
    Font,
    Find,
    FindNext,
    FindPrevious,
    Settings,
    ResetColumns,
    AutoColumnWidth,
    ResetWindowLayout,
    AddMessages,
    ExportCandump,
    ImportCandump,
    SpanStatistics,
    Plot,
    KeyboardShortcuts,
    About,
    Copy,
};

} // namespace canrx
