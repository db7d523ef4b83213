#include "ui/ImportWarningsNote.h"

#include "ui/TextContexts.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>

namespace canrx {

namespace {

constexpr int StatusLineMillis = 15'000;

} // namespace

void ShowImportWarnings(QWidget& window, const QString& fileName, const std::vector<std::string>& warnings)
{
    if (warnings.empty())
        return;
    const QString line = MainWindowText::tr("%1 imported; some of it was left out (%2)")
                             .arg(fileName, QString::fromStdString(warnings.front()).section(QLatin1Char('\n'), 0, 0));
    QWidget* top = window.window();
    if (auto* main = qobject_cast<QMainWindow*>(top))
        main->statusBar()->showMessage(line, StatusLineMillis);

    // One note at a time: the newest import's replaces an older one still open.
    if (auto* older = top->findChild<QMessageBox*>(QStringLiteral("importWarnings")))
        older->deleteLater();
    auto* note = new QMessageBox(QMessageBox::Information, top->windowTitle(),
                                 MainWindowText::tr("%1 was imported; what could not be read was left out.")
                                     .arg(fileName),
                                 QMessageBox::Close, top);
    note->setObjectName(QStringLiteral("importWarnings"));
    note->setAttribute(Qt::WA_DeleteOnClose);
    note->setWindowModality(Qt::NonModal);
    QString list;
    for (const std::string& warning : warnings)
        list += QString::fromStdString(warning) + QLatin1Char('\n');
    note->setDetailedText(list.trimmed());
    note->show();
}

} // namespace canrx
