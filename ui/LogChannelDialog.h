#pragma once
// The question a log with several channels asks before it is imported: a window holds
// one channel, so the user takes one of them, or all of them with each row's channel in
// its tooltip.

#include "document/LogFormat.h"

#include <QDialog>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QComboBox;

namespace canrx {

class LogChannelDialog final : public QDialog {
public:
    // `channels` ascending, as LogChannels gives them.
    LogChannelDialog(QWidget* parent, const QString& fileName, const std::vector<uint16_t>& channels);

    // What the choice stands for; valid after the dialog was accepted.
    LogChannelChoice Choice() const;
    // The list of choices: the channels in order, then "all".
    QComboBox& Channels() { return *m_channels; }

private:
    QComboBox* m_channels = nullptr;
};

// Nothing when the user cancelled. A log that cannot be read, or holds one channel or
// none, asks nothing and takes every record: the import then says what is wrong.
std::optional<LogChannelChoice> AskLogChannel(QWidget* parent, const std::string& path);

} // namespace canrx
