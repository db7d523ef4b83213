/*
 * Asks which channel of a multi-channel log a window shall show, with a modal combo box. Each item
 * carries its channel number as item data, and a last "all" item carries -1. AskLogChannel reads
 * the channels first and skips the dialog when there are fewer than two. An accepted dialog
 * becomes Choice(); a cancelled one becomes nullopt.
 */
#include "LogChannelDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

namespace canrx {

LogChannelDialog::LogChannelDialog(QWidget* parent, const QString& fileName, const std::vector<uint16_t>& channels)
    : QDialog(parent)
{
    setWindowTitle(QCoreApplication::translate("LogChannelDialog", "Channels of the log"));
    auto* layout = new QVBoxLayout(this);
    auto* question = new QLabel(
        QCoreApplication::translate("LogChannelDialog",
                                    "%1 holds telegrams of %2 channels. A window shows one channel: which one shall it "
                                    "show?")
            .arg(fileName)
            .arg(channels.size()),
        this);
    question->setWordWrap(true);
    layout->addWidget(question);
    m_channels = new QComboBox(this);
    m_channels->setObjectName(QStringLiteral("channels"));
    // Channel 0 is labelled as the records without a channel; every item's data is its number as
    // an int.
    for (const uint16_t channel : channels)
        m_channels->addItem(channel == 0 ? QCoreApplication::translate("LogChannelDialog", "Without a channel")
                                         : QCoreApplication::translate("LogChannelDialog", "Channel %1").arg(channel),
                            int(channel));
    // -1 cannot collide with a uint16_t channel, which is 0 or more as an int.
    m_channels->addItem(QCoreApplication::translate("LogChannelDialog", "All channels (each row's channel in its tooltip)"), -1);
    layout->addWidget(m_channels);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

LogChannelChoice LogChannelDialog::Choice() const
{
    const int channel = m_channels->currentData().toInt();
    // A negative value gives the default choice, the same one AskLogChannel returns when it asks
    // nothing.
    if (channel < 0)
        return {};
    return {static_cast<uint16_t>(channel)};
}

std::optional<LogChannelChoice> AskLogChannel(QWidget* parent, const std::string& path)
{
    // The read failure is not shown here; the import that follows reports it.
    Result unreadable;
    const std::vector<uint16_t> channels = LogChannels(path, unreadable);
    // Zero or one channel asks nothing and returns the default choice.
    if (channels.size() < 2)
        return LogChannelChoice{};
    LogChannelDialog dialog(parent, QFileInfo(QString::fromStdString(path)).fileName(), channels);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Choice();
}

} // namespace canrx
