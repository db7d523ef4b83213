#pragma once
// Message boxes shown with QMessageBox, parented to the main window when there is one.

#include "platform/MessageBoxes.h"

class QWidget;

namespace canrx {

class QtMessageBoxes final : public MessageBoxes {
public:
    void SetParent(QWidget* parent) { m_parent = parent; }
    MessageAnswer Show(const std::string& text, MessageIcon icon, MessageButtons buttons) override;

private:
    QWidget* m_parent = nullptr;
};

} // namespace canrx
