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

class SymbolDatabaseSet;

// A condition bound to the symbol files a window decodes with, together with its own copy
// of the set (a condition keeps pointers into its set; the window's may be replaced).
class BoundCondition final : public TelegramCondition {
public:
    static std::variant<BoundCondition, ExpressionError> Compile(std::string_view text,
                                                                 const SymbolDatabaseSet& databases);
    bool Matches(const ListEntry& row) const override { return m_condition->Matches(row); }

private:
    std::unique_ptr<SymbolDatabaseSet> m_databases;
    std::unique_ptr<SignalCondition> m_condition;
};

class ExpressionEdit final : public QWidget {
public:
    // symbols: the files the condition is checked against; null: none is loaded.
    ExpressionEdit(std::function<const SymbolDatabaseSet*()> symbols, QWidget* parent = nullptr);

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

    std::function<const SymbolDatabaseSet*()> m_symbols;
    QLineEdit* m_line = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace canrx
