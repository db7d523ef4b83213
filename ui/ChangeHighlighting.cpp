/*
 * ChangeHighlighting wraps a ChangeHighlighter as a QObject: it loads options from its settings
 * section on construction, saves them on destruction, and builds the highlighting menu. Every
 * option change goes through SetOptions, which asks the owner to repaint through a hook. Noise
 * comes from two sources: the bits the selected row changed, and the bits the symbol files
 * explain, which are applied again on OnSymbolsChanged while that choice is on.
 */
#include "ChangeHighlighting.h"

#include "ui/TextContexts.h"

#include <QAction>
#include <QActionGroup>
#include <QLocale>
#include <QMenu>

namespace canrx {

ChangeHighlighting::ChangeHighlighting(SettingsStore& settings, std::string section, Hooks hooks, QObject* parent)
    : QObject(parent), m_settings(settings), m_section(std::move(section)), m_hooks(std::move(hooks))
{
    m_highlighter.SetOptions(HighlightOptions::Load(m_settings, m_section));
}

ChangeHighlighting::~ChangeHighlighting()
{
    m_highlighter.Options().Save(m_settings, m_section);
}

void ChangeHighlighting::SetOptions(const HighlightOptions& options)
{
    m_highlighter.SetOptions(options);
    if (m_hooks.repaint)
        m_hooks.repaint();
}

void ChangeHighlighting::SetOn(bool on)
{
    HighlightOptions options = m_highlighter.Options();
    options.on = on;
    SetOptions(options);
}

void ChangeHighlighting::FillMenu(QMenu& menu)
{
    menu.clear();
    const HighlightOptions& options = m_highlighter.Options();
    auto* fades = new QActionGroup(&menu);
    // A fade is checked only on an exact match, so a stored fade that is not among FadeChoices
    // leaves none checked.
    for (const int ms : FadeChoices) {
        QAction* fade = menu.addAction(MainWindowText::tr("Fade Over %1 s").arg(QLocale().toString(ms / 1000.0)));
        fade->setCheckable(true);
        fade->setChecked(options.fadeMs == ms);
        fades->addAction(fade);
        // Each handler reads the options current when it fires, so a change made since the menu
        // was filled is kept.
        connect(fade, &QAction::triggered, this, [this, ms] {
            HighlightOptions changed = m_highlighter.Options();
            changed.fadeMs = ms;
            SetOptions(changed);
        });
    }
    menu.addSeparator();
    QAction* bits = menu.addAction(MainWindowText::tr("Mark Changed &Bits"));
    bits->setCheckable(true);
    bits->setChecked(options.bits);
    connect(bits, &QAction::triggered, this, [this](bool on) {
        HighlightOptions changed = m_highlighter.Options();
        changed.bits = on;
        SetOptions(changed);
    });
    QAction* dim = menu.addAction(MainWindowText::tr("&Dim Bytes That Never Changed"));
    dim->setCheckable(true);
    dim->setChecked(options.dimUnchanged);
    connect(dim, &QAction::triggered, this, [this](bool on) {
        HighlightOptions changed = m_highlighter.Options();
        changed.dimUnchanged = on;
        SetOptions(changed);
    });
    QAction* reset = menu.addAction(MainWindowText::tr("&Reset Marks"));
    connect(reset, &QAction::triggered, this, [this] {
        m_highlighter.ResetMarks();
        if (m_hooks.repaint)
            m_hooks.repaint();
    });
    menu.addSeparator();
    QAction* noise = menu.addAction(MainWindowText::tr("Changed Bits of the Selected Row Are &Noise"));
    // Enabled only when the hook exists and reports a selected key.
    noise->setEnabled(m_hooks.selectedKey && m_hooks.selectedKey().has_value());
    connect(noise, &QAction::triggered, this, [this] { MarkChangedBitsAsNoise(); });
    QAction* explained = menu.addAction(MainWindowText::tr("Bits the Symbol Files &Explain Are Noise"));
    explained->setCheckable(true);
    explained->setChecked(m_explainedNoise);
    connect(explained, &QAction::triggered, this, [this](bool on) { SetExplainedBitsNoise(on); });
    QAction* clear = menu.addAction(MainWindowText::tr("&Forget All Noise"));
    connect(clear, &QAction::triggered, this, [this] {
        m_explainedNoise = false;
        m_highlighter.SetExplainedBitsNoise(nullptr);
        if (m_hooks.repaint)
            m_hooks.repaint();
    });
    // While highlighting is off, every entry is disabled; entries already disabled stay disabled.
    for (QAction* action : menu.actions())
        action->setEnabled(action->isEnabled() && options.on);
}

bool ChangeHighlighting::MarkChangedBitsAsNoise()
{
    const std::optional<uint32_t> key = m_hooks.selectedKey ? m_hooks.selectedKey() : std::nullopt;
    if (!key)
        return false;
    const IdentifierChanges* changes = m_highlighter.Tracker().Find(*key);
    if (!changes)
        return false;
    // The bits changed since the last reset are added to the key's existing noise: noise 0x01 with
    // changes 0x30 becomes 0x31.
    DataBitMask noise = changes->noise;
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] |= changes->changedSinceReset[i];
    m_highlighter.SetNoise(*key, noise);
    if (m_hooks.repaint)
        m_hooks.repaint();
    return true;
}

void ChangeHighlighting::SetExplainedBitsNoise(bool on)
{
    m_explainedNoise = on;
    OnSymbolsChanged();
}

void ChangeHighlighting::OnSymbolsChanged()
{
    if (!m_explainedNoise)
        return;
    // The highlighter first clears every key's noise, including noise marked from a selected row,
    // and then adds the explained bits; a missing hook passes null, which leaves no noise at all.
    m_highlighter.SetExplainedBitsNoise(m_hooks.symbols ? m_hooks.symbols() : nullptr);
    if (m_hooks.repaint)
        m_hooks.repaint();
}

} // namespace canrx
