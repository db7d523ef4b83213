#pragma once
// File > Export > Signals: which signals go out (those watched, those plotted, or every
// signal of the symbol files in use), over which telegrams (the whole recording, the
// selected stretch of the scroll list, or the span the plot shows) and in which form
// (signal-level MF4, compressed or not, or wide CSV). A choice with nothing behind it is
// offered but cannot be taken.

#include <QDialog>
#include <QString>

#include <cstddef>
#include <optional>

class QCheckBox;
class QPushButton;
class QRadioButton;

namespace canrx {

class SignalExportDialog final : public QDialog {
public:
    enum class Signals { Watched, Plotted, All };
    enum class Span { Whole, Selection, Plot };
    enum class Form { Mf4, Csv };

    // How many signals each choice holds, and the telegrams the two narrower spans
    // stand for, as the user reads them (nothing: no selection, no plot).
    struct Offer {
        std::size_t watched = 0;
        std::size_t plotted = 0;
        std::size_t all = 0;
        std::optional<QString> selection;
        std::optional<QString> plotSpan;
    };

    explicit SignalExportDialog(const Offer& offer, QWidget* parent = nullptr);

    Signals ChosenSignals() const;
    Span ChosenSpan() const;
    Form ChosenForm() const;
    bool Compressed() const;

    QRadioButton& SignalChoice(Signals choice) const { return *m_signals[int(choice)]; }
    QRadioButton& SpanChoice(Span choice) const { return *m_spans[int(choice)]; }
    QRadioButton& FormChoice(Form choice) const { return *m_forms[int(choice)]; }
    QCheckBox& CompressBox() const { return *m_compress; }
    QPushButton& ExportButton() const { return *m_export; }

private:
    QRadioButton* m_signals[3];
    QRadioButton* m_spans[3];
    QRadioButton* m_forms[2];
    QCheckBox* m_compress;
    QPushButton* m_export;
};

} // namespace canrx
