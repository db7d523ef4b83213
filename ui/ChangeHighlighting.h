#pragma once
// The window's side of the change highlighting: the highlighter, its options read from
// and written back to the window's settings, and the View menu's choices (fade time,
// bit marks, dim unchanged bytes, reset marks, noise).

#include "ui/ChangeHighlighter.h"

#include <QObject>

#include <functional>
#include <optional>
#include <string>

class QMenu;

namespace canrx {

class SettingsStore;
class SymbolDatabaseSet;

class ChangeHighlighting final : public QObject {
public:
    struct Hooks {
        // The message key of the selected row of the overwrite list, if any.
        std::function<std::optional<uint32_t>()> selectedKey;
        // The symbol files in use; null when none is loaded.
        std::function<const SymbolDatabaseSet*()> symbols;
        // The lists must be drawn afresh.
        std::function<void()> repaint;
    };

    // The fade times the menu offers, in milliseconds.
    static constexpr int FadeChoices[] = {500, 1000, 2000, 3000, 5000, 10000};

    ChangeHighlighting(SettingsStore& settings, std::string section, Hooks hooks, QObject* parent = nullptr);
    ~ChangeHighlighting() override;

    ChangeHighlighter& Highlighter() { return m_highlighter; }
    bool On() const { return m_highlighter.Options().on; }
    void SetOn(bool on);
    void SetOptions(const HighlightOptions& options);
    // Fills the menu with the choices; refilled as it opens, so it shows the state.
    void FillMenu(QMenu& menu);

    // The bits that changed since the marks were reset, of the selected key, become its
    // noise: reset, let the uninteresting bits move, mark them, and only the rest lights up.
    bool MarkChangedBitsAsNoise();
    void SetExplainedBitsNoise(bool on);
    bool ExplainedBitsNoise() const { return m_explainedNoise; }
    // The symbol files changed: the explained bits are taken anew.
    void OnSymbolsChanged();

private:
    SettingsStore& m_settings;
    std::string m_section;
    Hooks m_hooks;
    ChangeHighlighter m_highlighter;
    bool m_explainedNoise = false;
};

} // namespace canrx
