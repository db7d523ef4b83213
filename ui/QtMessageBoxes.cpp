/*
 * Maps the platform-neutral icon and button choices onto a modal QMessageBox, runs it, and maps
 * the pressed button back to a MessageAnswer.
 */
#include "QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace canrx {

MessageAnswer QtMessageBoxes::Show(const std::string& text, MessageIcon icon, MessageButtons buttons)
{
    QMessageBox box(m_parent);
    // An empty caption falls back to the application's display name.
    box.setWindowTitle(Caption().empty() ? QApplication::applicationDisplayName() : QString::fromStdString(Caption()));
    box.setText(QString::fromStdString(text));
    switch (icon) {
    case MessageIcon::Stop: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    }
    switch (buttons) {
    case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MessageButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    // Here Enter answers No instead of Yes.
    case MessageButtons::YesNoDefaultNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        break;
    case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // A platform theme may give message boxes a palette of their own (the desktop's light
    // one); the box wears the window's look.
    box.setPalette(QApplication::palette());
    // exec blocks until the box closes; any result other than Ok, Yes or No, including Escape or
    // the title bar's close, becomes Cancel.
    switch (box.exec()) {
    case QMessageBox::Ok: return MessageAnswer::Ok;
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    default: return MessageAnswer::Cancel;
    }
}

} // namespace canrx
