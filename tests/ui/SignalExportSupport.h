#pragma once
// File > Export > Signals as the window tests drive it, and the wide CSV it writes read
// back.

#include "tests/ui/WindowTestSupport.h"
#include "ui/MainWindow.h"
#include "ui/SignalExportDialog.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace canrx::uitest {

// Runs the export with these choices into `path`.
inline void ExportSignalsOf(MainWindow& window, SignalExportDialog::Signals signalChoice,
                            SignalExportDialog::Span span, SignalExportDialog::Form form,
                            const std::filesystem::path& path)
{
    bool shown = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<SignalExportDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        shown = true;
        EXPECT_TRUE(dialog->SignalChoice(signalChoice).isEnabled());
        EXPECT_TRUE(dialog->SpanChoice(span).isEnabled());
        dialog->SignalChoice(signalChoice).setChecked(true);
        dialog->SpanChoice(span).setChecked(true);
        dialog->FormChoice(form).setChecked(true);
        dialog->ExportButton().click();
    });
    poll.start();
    AnswerFileDialogOf(QString::fromStdString(path.string()), [&] { window.Execute(Command::ExportSignals); });
    EXPECT_TRUE(shown);
}

// The lines of a wide CSV file, the header first.
inline std::vector<std::string> CsvLines(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(0, line.find('\r')));
    return lines;
}

// The cells of one column of CSV lines, the header left out.
inline std::vector<std::string> CsvColumn(const std::vector<std::string>& lines, std::size_t column)
{
    std::vector<std::string> values;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::size_t begin = 0;
        for (std::size_t c = 0; c < column; ++c)
            begin = lines[i].find(';', begin) + 1;
        values.push_back(lines[i].substr(begin, lines[i].find(';', begin) - begin));
    }
    return values;
}

} // namespace canrx::uitest
