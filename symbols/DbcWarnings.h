#pragma once
// What reading a DBC file left out or mended, each with the line it concerns. Warnings
// of one kind fold into one that keeps the first line and counts the others, so that a
// file of millions of skipped lines yields one warning, not millions (and its memory
// stays bounded).

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace canrx::dbc {

struct Warning {
    std::size_t line = 0;
    std::string text;       // for a folded kind, the text that names the count
    std::size_t count = 1;  // how many warnings of its kind this one stands for
};

class Warnings {
public:
    // The first text of a kind, and the text once there are several: "%1" stands for the
    // count, "%2" for the first text.
    struct Texts {
        std::string one;
        std::string many;
    };

    // A warning of the kind `kind`; `makeTexts` (returning Texts) runs for the first of a
    // kind only, so the later ones cost a look-up.
    template <typename MakeTexts>
    void AddOfKind(std::string_view kind, std::size_t line, MakeTexts&& makeTexts)
    {
        // Runs of one kind (a file's attribute lines) skip even the hash.
        if (m_hasLastKind && kind == m_lastKindName) {
            ++m_items[m_lastKind].count;
            m_textsCurrent = false;
            return;
        }
        if (const auto found = m_kinds.find(kind); found != m_kinds.end()) {
            ++m_items[found->second].count;
            m_textsCurrent = false;
            m_lastKind = found->second;
            m_lastKindName = kind;
            return;
        }
        m_hasLastKind = true;
        m_lastKind = m_items.size();
        m_lastKindName = kind;
        m_kinds.emplace(std::string(kind), m_items.size());
        Texts texts = makeTexts();
        m_items.push_back({line, texts.one, 1});
        m_kindTexts.push_back(std::move(texts));
    }

    // A warning of its own. Past a limit, further ones are only counted.
    void Add(std::size_t line, std::string text);

    // In the order they were added.
    std::vector<Warning>::const_iterator begin() const;
    std::vector<Warning>::const_iterator end() const;
    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    const Warning& operator[](std::size_t index) const { return *(begin() + static_cast<std::ptrdiff_t>(index)); }

private:
    void UpdateCountedTexts() const;

    mutable std::vector<Warning> m_items;
    std::vector<Texts> m_kindTexts;  // per item; empty for a warning of its own
    struct KindHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view kind) const { return std::hash<std::string_view>()(kind); }
    };
    std::unordered_map<std::string, std::size_t, KindHash, std::equal_to<>> m_kinds;
    bool m_hasLastKind = false;
    std::size_t m_lastKind = 0;  // an index of m_items
    std::string m_lastKindName;
    std::size_t m_ownWarnings = 0;
    mutable bool m_textsCurrent = true;
};

inline void AddWarning(Warnings& warnings, std::size_t line, std::string text)
{
    warnings.Add(line, std::move(text));
}

} // namespace canrx::dbc
