#include "symbols/DbcWarnings.h"

#include "platform/Translatable.h"

namespace canrx::dbc {

namespace {

// Warnings of their own beyond this many are only counted: each names a different line
// and thing, but a file could still hold millions.
constexpr std::size_t OwnWarningLimit = 1000;

} // namespace

void Warnings::Add(std::size_t line, std::string text)
{
    if (++m_ownWarnings > OwnWarningLimit) {
        AddOfKind("\x01further", line, [&] {
            return Texts{std::move(text), Translated("DbcParser", "%1 further warnings, the first on this line: %2")};
        });
        return;
    }
    m_items.push_back({line, std::move(text), 1});
    m_kindTexts.emplace_back();
}

std::vector<Warning>::const_iterator Warnings::begin() const
{
    UpdateCountedTexts();
    return m_items.cbegin();
}

std::vector<Warning>::const_iterator Warnings::end() const
{
    return m_items.cend();
}

void Warnings::UpdateCountedTexts() const
{
    if (m_textsCurrent)
        return;
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].count > 1 && !m_kindTexts[i].many.empty())
            m_items[i].text = Substituted(m_kindTexts[i].many, {std::to_string(m_items[i].count), m_kindTexts[i].one});
    m_textsCurrent = true;
}

} // namespace canrx::dbc
