#pragma once
// Go To: asks for a telegram number or a time and brings that place of the scroll list
// into view. The entry is checked when the user confirms it: a fault is named and the
// dialog stays open with the entry as typed.

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace canrx {

class GoToDialog final : public QDialog {
public:
    enum class Target { Number, Time };
    // Goes to the entry; false when it named a fault instead.
    using Go = std::function<bool(Target target, const QString& entry)>;

    // The hints say what each kind of entry takes.
    GoToDialog(Target target, QString numberHint, QString timeHint, Go go, QWidget* parent = nullptr);

    Target Chosen() const;
    QRadioButton& NumberChoice() const { return *m_number; }
    QRadioButton& TimeChoice() const { return *m_time; }
    QLineEdit& Entry() const { return *m_entry; }
    QPushButton& GoButton() const { return *m_go; }

    void accept() override;

private:
    void ShowHint();

    QString m_numberHint;
    QString m_timeHint;
    Go m_goTo;
    QRadioButton* m_number;
    QRadioButton* m_time;
    QLineEdit* m_entry;
    QLabel* m_hint;
    QPushButton* m_go;
};

} // namespace canrx
