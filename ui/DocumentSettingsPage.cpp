/*
 * Base of the settings pages. It holds the host, builds a page's content widget, and tracks
 * whether the page differs from the document. It calls the dialog's handler only when that state
 * flips.
 */
#include "DocumentSettingsPage.h"

#include "link/MainAppLink.h"
#include "ui/TextContexts.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace canrx {

DocumentSettingsPage::DocumentSettingsPage(DocumentSettingsHost& host, QWidget* parent) : QWidget(parent), m_host(host)
{
}

bool DocumentSettingsPage::InterfaceIsLocal(const MainAppLink& link)
{
    // The host name is compared case-insensitively with "localhost", so any other name counts as
    // remote, even this computer's own.
    return QString::fromStdString(link.Station().host).compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

QString DocumentSettingsPage::Text(const char* source)
{
    return SettingsText::tr(source);
}

QWidget* DocumentSettingsPage::Content(const char* remoteNotice)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("content"));
    layout->addWidget(content);
    // With a notice and a remote interface, the controls are still built but hidden, and the
    // notice takes the stretching space instead.
    if (remoteNotice && !InterfaceIsLocal(m_host.link)) {
        content->hide();
        auto* notice = new QLabel(Text(remoteNotice), this);
        notice->setObjectName(QStringLiteral("notice"));
        notice->setWordWrap(true);
        notice->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        layout->addWidget(notice, 1);
    }
    return content;
}

void DocumentSettingsPage::Recheck()
{
    const bool modified = DiffersFromDocument();
    // The handler fires only when the state flips. For example, two edits in a row that both leave
    // the page modified call it once.
    if (modified == m_modified)
        return;
    m_modified = modified;
    if (m_modifiedHandler)
        m_modifiedHandler();
}

} // namespace canrx
