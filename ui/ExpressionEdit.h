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

class SymbolDatabaseSet;

// A condition bound to the one symbol database a window decodes with, together with the
// set it reads that database through (a condition keeps pointers into its set).
class BoundCondition final : public TelegramCondition {
public:
    static std::variant<BoundCondition, ExpressionError> Compile(std::string_view text, const SymbolDatabase& database);
    bool Matches(const ListEntry& row) const override { return m_condition->Matches(row); }

private:
    std::unique_ptr<SymbolDatabaseSet> m_databases;
    std::unique_ptr<SignalCondition> m_condition;
};

class ExpressionEdit final : public QWidget {
public:
    // symbols: the database the condition is checked against; null: none is loaded.
    ExpressionEdit(std::function<const SymbolDatabase*()> symbols, QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);
    bool Empty() const;
    // Compiles the text; false when it does not compile: the error is shown under the
    // entry and the cursor put where it starts. An empty text is no condition and no error.
    bool Check();
    // The last error shown; empty once the text is right.
    QString Error() const;

    QLineEdit& Line() const { return *m_line; }

    // Return pressed in the entry.
    std::function<void()> onEntered;

private:
    void ShowError(const QString& text);

    std::function<const SymbolDatabase*()> m_symbols;
    QLineEdit* m_line = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace canrx
