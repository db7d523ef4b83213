#pragma once
// A titled part of a side panel that folds away: a header button with an arrow, and the
// content below it while expanded. A folded section gives its room to the others.

#include <QWidget>

#include <functional>

class QToolButton;

namespace canrx {

class CollapsibleSection final : public QWidget {
public:
    CollapsibleSection(const QString& title, QWidget* content, QWidget* parent = nullptr);

    bool IsExpanded() const;
    void SetExpanded(bool expanded);
    QToolButton& Header() const { return *m_header; }

    // The user folded or unfolded the section.
    std::function<void(bool expanded)> onToggled;

private:
    void ShowState(bool expanded);

    QToolButton* m_header;
    QWidget* m_content;
};

} // namespace canrx
