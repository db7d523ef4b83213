/*
 * Builds the two Help windows. AboutText fills the display name, ProductVersion and two Qt
 * versions into one translated rich-text string, and ShowAbout puts it in a message box.
 * ShortcutRows turns the actions that have keys into name/key pairs, and ShowKeyboardShortcuts
 * lays those pairs into a read-only two-column table. Both windows open without blocking the
 * caller and delete themselves when closed.
 */
#include "HelpMenu.h"

#include "app/Version.h"
#include "ui/TextContexts.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

namespace canrx {

QString AboutText()
{
    // %3 is the Qt the program was compiled against (QT_VERSION_STR) and %4 the one loaded at run
    // time (qVersion()), so the two can differ.
    return MainWindowText::tr("<h3>%1 %2</h3>"
                              "<p>The receive window of the CAN bus tools: it shows, decodes, records and "
                              "exports the telegrams of one CAN channel.</p>"
                              "<p>Built with Qt %3, running on Qt %4.</p>"
                              "<p>Libraries and their licences:</p>"
                              "<ul><li>Qt - GNU Lesser General Public License v3 (LGPLv3)</li>"
                              "<li>Boost - Boost Software License 1.0 (BSL-1.0)</li>"
                              "<li>pugixml - MIT License</li>"
                              "<li>zlib - zlib License</li>"
                              "<li>libdeflate - MIT License</li></ul>")
        .arg(QApplication::applicationDisplayName(), QString::fromLatin1(ProductVersion),
             QString::fromLatin1(QT_VERSION_STR), QString::fromLatin1(qVersion()));
}

void ShowAbout(QWidget* parent)
{
    // The box is heap-allocated with WA_DeleteOnClose and shown with open(), so this returns at
    // once and the box frees itself when dismissed.
    auto* box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("AboutBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(MainWindowText::tr("About %1").arg(QApplication::applicationDisplayName()));
    box->setTextFormat(Qt::RichText);
    box->setText(AboutText());
    box->setIconPixmap(QApplication::windowIcon().pixmap(48, 48));
    box->setStandardButtons(QMessageBox::Ok);
    box->open();
}

std::vector<std::pair<QString, QString>> ShortcutRows(const QList<QAction*>& actions)
{
    std::vector<std::pair<QString, QString>> rows;
    for (const QAction* action : actions) {
        // Actions with an empty shortcut get no row.
        if (action->shortcut().isEmpty())
            continue;
        QString name = action->text();
        // Removes every "&" that is not followed by another "&". "&Go To" becomes "Go To", and in
        // "A && B" only the second "&" goes, leaving the literal "A & B".
        name.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        // A dialog command such as "Go To..." is listed as "Go To".
        if (name.endsWith(QLatin1String("...")))
            name.chop(3);
        // NativeText spells the key as the platform shows it, such as Ctrl on Windows and ⌘ on
        // macOS.
        rows.emplace_back(name, action->shortcut().toString(QKeySequence::NativeText));
    }
    return rows;
}

void ShowKeyboardShortcuts(QWidget* parent, const QList<QAction*>& actions)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("KeyboardShortcuts"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(MainWindowText::tr("Keyboard Shortcuts"));
    const auto rows = ShortcutRows(actions);
    // The table is sized up front from the pairs; the items created below belong to the table.
    auto* table = new QTableWidget(int(rows.size()), 2, dialog);
    table->setHorizontalHeaderLabels({MainWindowText::tr("Command"), MainWindowText::tr("Key")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int row = 0; row < int(rows.size()); ++row) {
        table->setItem(row, 0, new QTableWidgetItem(rows[std::size_t(row)].first));
        table->setItem(row, 1, new QTableWidgetItem(rows[std::size_t(row)].second));
    }
    table->resizeColumnsToContents();
    // Stretching comes after the columns are sized to their contents, so the key column takes
    // whatever width is left.
    table->horizontalHeader()->setStretchLastSection(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    // The Close button emits rejected. reject() then closes the dialog, and with WA_DeleteOnClose
    // set that also deletes it.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(table);
    layout->addWidget(buttons);
    dialog->resize(360, 420);
    dialog->show();
}

} // namespace canrx
