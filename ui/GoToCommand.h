#pragma once
// Go To: brings the scroll list to a telegram number or to the first telegram at or after
// a time, as the list shows numbers and times (absolute, or with relative times the
// seconds from the first telegram). Over a recording read from its files the search by
// time starts at the page the recording's page times point to where its times rise, and
// otherwise walks it with progress and Cancel.

#include "ui/GoToDialog.h"

#include <QString>

class QWidget;

namespace canrx {

class MessageBoxes;
class RecordingReader;
class TelegramListView;

class GoToCommand {
public:
    GoToCommand(QWidget& window, MessageBoxes& boxes) : m_window(window), m_boxes(boxes) {}

    // The reading of a recording's files, which waits while a search walks its rows.
    void SetRecordingReader(RecordingReader* reader) { m_reader = reader; }

    // Opens the dialog over the view's scroll list; nothing while it shows no telegram.
    void Run(TelegramListView& view);
    // Selects the first row of the telegram with the typed number (the next one shown,
    // under the display filter) or of the first telegram at or after the typed time.
    // False when the entry is not one or no telegram is there, which a message names.
    bool GoToNumber(TelegramListView& view, const QString& entry);
    bool GoToTime(TelegramListView& view, const QString& entry);

private:
    bool Fault(const QString& text);
    QString FirstTimeText(TelegramListView& view) const;

    QWidget& m_window;
    MessageBoxes& m_boxes;
    RecordingReader* m_reader = nullptr;
    GoToDialog::Target m_target = GoToDialog::Target::Number;
};

} // namespace canrx
