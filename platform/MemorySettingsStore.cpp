/*
 * Keeps settings in memory in three maps, one per value type, each keyed by section and key
 * together; nothing is written anywhere else.
 */
#include "SettingsStore.h"

namespace canrx {

int MemorySettingsStore::GetInt(const std::string& section, const std::string& key, int defaultValue) const
{
    const auto it = m_ints.find({section, key});
    return it == m_ints.end() ? defaultValue : it->second;
}

void MemorySettingsStore::SetInt(const std::string& section, const std::string& key, int value)
{
    // operator[] creates or overwrites. An int and a string under the same section and key live
    // side by side, since each type has its own map.
    m_ints[{section, key}] = value;
}

std::string MemorySettingsStore::GetString(const std::string& section, const std::string& key,
                                           const std::string& defaultValue) const
{
    const auto it = m_strings.find({section, key});
    return it == m_strings.end() ? defaultValue : it->second;
}

void MemorySettingsStore::SetString(const std::string& section, const std::string& key, const std::string& value)
{
    m_strings[{section, key}] = value;
}

std::optional<std::vector<uint8_t>> MemorySettingsStore::GetBinary(const std::string& section,
                                                                   const std::string& key) const
{
    const auto it = m_binaries.find({section, key});
    // An absent binary gives nullopt rather than a default, so a stored empty vector stays
    // distinct from none.
    if (it == m_binaries.end())
        return std::nullopt;
    return it->second;
}

void MemorySettingsStore::SetBinary(const std::string& section, const std::string& key,
                                    const std::vector<uint8_t>& value)
{
    m_binaries[{section, key}] = value;
}

bool MemorySettingsStore::Contains(const std::string& section, const std::string& key) const
{
    const Key k{section, key};
    // True when any of the three maps holds the pair, whatever its type.
    return m_ints.count(k) || m_strings.count(k) || m_binaries.count(k);
}

} // namespace canrx
