#include "ui/ImportWarningsNote.h"

#include "ui/TextContexts.h"

#include <QMessageBox>

namespace canrx {

namespace {

// Only the telegram limit left something out: the file itself was read whole.
bool OnlyTheLimit(const std::vector<std::string>& warnings, const std::string& keptNote)
{
    return !keptNote.empty() && warnings.size() == 1 && warnings.front() == keptNote;
}

} // namespace

QString ImportWarningsLine(const QString& fileName, const std::vector<std::string>& warnings, const std::string& keptNote)
{
    if (warnings.empty())
        return {};
    if (OnlyTheLimit(warnings, keptNote))
        return MainWindowText::tr("%1 imported up to the telegram limit").arg(fileName);
    return MainWindowText::tr("%1 imported; some of it was left out (%2)")
        .arg(fileName, QString::fromStdString(warnings.front()).section(QLatin1Char('\n'), 0, 0));
}

void ShowImportWarnings(QWidget& window, const QString& fileName, const std::vector<std::string>& warnings,
                        const std::string& keptNote)
{
    if (warnings.empty())
        return;
    QWidget* top = window.window();
    // One note at a time: the newest import's replaces an older one still open.
    if (auto* older = top->findChild<QMessageBox*>(QStringLiteral("importWarnings")))
        older->deleteLater();
    const QString text = OnlyTheLimit(warnings, keptNote)
                             ? MainWindowText::tr("%1 was imported up to the telegram limit.").arg(fileName)
                             : MainWindowText::tr("%1 was imported; what could not be read was left out.").arg(fileName);
    auto* note = new QMessageBox(QMessageBox::Information, top->windowTitle(), text, QMessageBox::Close, top);
    // Which part was kept belongs in view, not behind the details button.
    if (!keptNote.empty())
        note->setInformativeText(QString::fromStdString(keptNote));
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
