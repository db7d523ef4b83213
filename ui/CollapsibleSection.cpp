/*
 * Builds a folding panel section around a checkable header button, whose checked state is the
 * expanded state. ShowState keeps the arrow, the content's visibility and the section's size
 * policy in step with that state.
 */
#include "CollapsibleSection.h"

#include <QSizePolicy>
#include <QToolButton>
#include <QVBoxLayout>

namespace canrx {

CollapsibleSection::CollapsibleSection(const QString& title, QWidget* content, QWidget* parent)
    : QWidget(parent), m_header(new QToolButton(this)), m_content(content)
{
    m_header->setText(title);
    m_header->setCheckable(true);
    m_header->setChecked(true);
    m_header->setAutoRaise(true);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The section takes ownership of the content, so the content is destroyed with it.
    m_content->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_content, 1);
    // Connected after the initial setChecked, so construction never calls onToggled. Only an
    // unblocked change of the header's check state reaches it.
    connect(m_header, &QToolButton::toggled, this, [this](bool expanded) {
        ShowState(expanded);
        if (onToggled)
            onToggled(expanded);
    });
    ShowState(true);
}

bool CollapsibleSection::IsExpanded() const
{
    return m_header->isChecked();
}

void CollapsibleSection::SetExpanded(bool expanded)
{
    // Blocks toggled, so a change made here never reaches onToggled. ShowState is therefore called
    // directly, because the lambda does not run.
    const QSignalBlocker blocker(m_header);
    m_header->setChecked(expanded);
    ShowState(expanded);
}

void CollapsibleSection::ShowState(bool expanded)
{
    m_header->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_content->setVisible(expanded);
    // Folded, only the header keeps its height; the panel's other sections take the rest.
    setSizePolicy(QSizePolicy::Preferred, expanded ? QSizePolicy::Expanding : QSizePolicy::Fixed);
}

} // namespace canrx
