#pragma once
// An entry for a condition on decoded signals ("EngineSpeed > 3000 and Gear == \"D\""),
// as Find, the display filter and the trigger take one: the text, and under it what is
// wrong with it - named with its column, the cursor put on the fault - until it is right.

#include "analysis/Expression.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;

namespace canrx {

class SymbolDatabase;

// A condition bound to the one symbol database a window decodes with.
std::variant<SignalCondition, ExpressionError> CompileCondition(std::string_view text, const SymbolDatabase& database);

class ExpressionEdit final : public QWidget {
public:
    // symbols: the database the condition is checked against; null: none is loaded.
    ExpressionEdit(std::function<const SymbolDatabase*()> symbols, QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);
    bool Empty() const;
    // Compiles the text. An error is shown under the entry and the cursor put where it
    // starts; nothing then. An empty text is no condition and no error.
    std::optional<SignalCondition> Check();
    // The last error shown; empty once the text is right.
    QString Error() const;

    QLineEdit& Line() const { return *m_line; }

private:
    void ShowError(const QString& text);

    std::function<const SymbolDatabase*()> m_symbols;
    QLineEdit* m_line = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace canrx
