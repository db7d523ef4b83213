#pragma once
// The contexts the window's texts are translated in. Each type gives tr() one context, so
// that lupdate files a literal under the very context the program looks it up in and the
// translation check sees every text the user can meet.

#include <QCoreApplication>

namespace canrx {

struct MainWindowText {
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};
struct ListText {
    Q_DECLARE_TR_FUNCTIONS(TelegramListView)
};
struct SettingsText {
    Q_DECLARE_TR_FUNCTIONS(DocumentSettingsDialog)
};
struct ProgramSettingsText {
    Q_DECLARE_TR_FUNCTIONS(ProgramSettingsDialog)
};
struct FindText {
    Q_DECLARE_TR_FUNCTIONS(FindDialog)
};
struct PlotText {
    Q_DECLARE_TR_FUNCTIONS(SignalPlot)
};
struct SpanText {
    Q_DECLARE_TR_FUNCTIONS(SpanStatisticsDialog)
};
struct SymbolPanelText {
    Q_DECLARE_TR_FUNCTIONS(SymbolFilePanel)
};
struct KeyEditorText {
    Q_DECLARE_TR_FUNCTIONS(TelegramKeyEditor)
};
struct GoToText {
    Q_DECLARE_TR_FUNCTIONS(GoToDialog)
};
struct MessagesText {
    Q_DECLARE_TR_FUNCTIONS(MessagesView)
};
struct SignalExportText {
    Q_DECLARE_TR_FUNCTIONS(SignalExport)
};
struct DbcEditText {
    Q_DECLARE_TR_FUNCTIONS(DbcEditWindow)
};

} // namespace canrx
