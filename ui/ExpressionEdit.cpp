#include "ExpressionEdit.h"

#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolDatabaseSet.h"
#include "ui/TextContexts.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace canrx {

std::variant<SignalCondition, ExpressionError> CompileCondition(std::string_view text, const SymbolDatabase& database)
{
    // The window owns its database; the set only borrows it for the compile.
    const SymbolDatabaseSet set =
        SymbolDatabaseSet::Single(std::shared_ptr<const SymbolDatabase>(&database, [](const SymbolDatabase*) {}));
    return SignalCondition::Compile(text, set);
}

ExpressionEdit::ExpressionEdit(std::function<const SymbolDatabase*()> symbols, QWidget* parent)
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
    connect(m_line, &QLineEdit::textEdited, this, [this] { ShowError({}); });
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

std::optional<SignalCondition> ExpressionEdit::Check()
{
    if (Empty()) {
        ShowError({});
        return std::nullopt;
    }
    const SymbolDatabase* database = m_symbols ? m_symbols() : nullptr;
    if (!database || database->Messages().empty()) {
        ShowError(FindText::tr("A condition on signals needs a symbol file."));
        return std::nullopt;
    }
    const std::string text = m_line->text().toStdString();
    auto compiled = CompileCondition(text, *database);
    if (auto* error = std::get_if<ExpressionError>(&compiled)) {
        ShowError(QString::fromStdString(ExpressionErrorText(*error)));
        // The position counts bytes of the UTF-8 text; the cursor counts characters.
        const int at = int(QString::fromUtf8(text.substr(0, std::min(error->position, text.size()))).size());
        m_line->setFocus();
        m_line->setCursorPosition(at);
        return std::nullopt;
    }
    ShowError({});
    return std::move(std::get<SignalCondition>(compiled));
}

} // namespace canrx
