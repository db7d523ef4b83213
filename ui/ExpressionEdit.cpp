/*
 * Provides a line edit for conditions on decoded signals, with a red error label beneath it. It
 * also provides a condition that owns a copy of the symbol database set it was compiled against.
 * Check compiles the text against the set returned by the symbols callback, shows any message and
 * moves the cursor to the fault. Typing in the entry clears the message.
 */
#include "ExpressionEdit.h"

#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolDatabaseSet.h"
#include "ui/TextContexts.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace canrx {

std::variant<BoundCondition, ExpressionError> BoundCondition::Compile(std::string_view text,
                                                                      const SymbolDatabaseSet& databases)
{
    BoundCondition bound;
    // The copy shares the databases: they live as long as the condition uses them.
    bound.m_databases = std::make_unique<SymbolDatabaseSet>(databases);
    auto compiled = SignalCondition::Compile(text, *bound.m_databases);
    // On an error the half-built bound is dropped together with its copy of the set.
    if (auto* error = std::get_if<ExpressionError>(&compiled))
        return std::move(*error);
    bound.m_condition = std::make_unique<SignalCondition>(std::move(std::get<SignalCondition>(compiled)));
    return bound;
}

ExpressionEdit::ExpressionEdit(std::function<const SymbolDatabaseSet*()> symbols, QWidget* parent)
    : QWidget(parent), m_symbols(std::move(symbols))
{
    m_line = new QLineEdit(this);
    m_line->setObjectName(QStringLiteral("ExpressionLine"));
    m_line->setPlaceholderText(FindText::tr("e.g. EngineSpeed > 3000 and Gear == \"D\""));
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("ExpressionError"));
    m_error->setWordWrap(true);
    QPalette palette = m_error->palette();
    palette.setColor(QPalette::WindowText, QColor(200, 30, 30));
    m_error->setPalette(palette);
    m_error->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_line);
    layout->addWidget(m_error);
    // textEdited comes only from the user's typing, not from setText, so SetText clears the error
    // itself.
    connect(m_line, &QLineEdit::textEdited, this, [this] { ShowError({}); });
    connect(m_line, &QLineEdit::returnPressed, this, [this] {
        if (onEntered)
            onEntered();
    });
}

QString ExpressionEdit::Text() const
{
    return m_line->text();
}

void ExpressionEdit::SetText(const QString& text)
{
    m_line->setText(text);
    ShowError({});
}

bool ExpressionEdit::Empty() const
{
    return m_line->text().trimmed().isEmpty();
}

QString ExpressionEdit::Error() const
{
    return m_error->isVisible() ? m_error->text() : QString();
}

void ExpressionEdit::ShowError(const QString& text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

bool ExpressionEdit::Check()
{
    // A blank or whitespace-only text is no condition and passes the check.
    if (Empty()) {
        ShowError({});
        return true;
    }
    const SymbolDatabaseSet* databases = m_symbols ? m_symbols() : nullptr;
    // Without a loaded set that has messages there is nothing to bind signal names to.
    if (!databases || !databases->HasMessages()) {
        ShowError(FindText::tr("A condition on signals needs a symbol file."));
        return false;
    }
    const std::string text = m_line->text().toStdString();
    const auto compiled = BoundCondition::Compile(text, *databases);
    if (auto* error = std::get_if<ExpressionError>(&compiled)) {
        ShowError(QString::fromStdString(ExpressionErrorText(*error)));
        // The position counts bytes of the UTF-8 text; the cursor counts characters.
        const int at = int(QString::fromUtf8(text.substr(0, std::min(error->position, text.size()))).size());
        m_line->setFocus();
        m_line->setCursorPosition(at);
        return false;
    }
    ShowError({});
    return true;
}

} // namespace canrx
