#pragma once
// Where the program keeps its per-user settings: integers, strings and binary blocks,
// addressed by a section ("Options (<profile>)") and a key. Objects read their keys
// when they are constructed and write them when they are destroyed.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace canrx {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    virtual int GetInt(const std::string& section, const std::string& key, int defaultValue) const = 0;
    virtual void SetInt(const std::string& section, const std::string& key, int value) = 0;
    virtual std::string GetString(const std::string& section, const std::string& key,
                                  const std::string& defaultValue) const = 0;
    virtual void SetString(const std::string& section, const std::string& key, const std::string& value) = 0;
    // Nothing when the key is missing or holds no binary block.
    virtual std::optional<std::vector<uint8_t>> GetBinary(const std::string& section, const std::string& key) const = 0;
    virtual void SetBinary(const std::string& section, const std::string& key, const std::vector<uint8_t>& value) = 0;
};

// Keeps settings in memory only: tests and batch tools that must not touch the user's settings.
class MemorySettingsStore final : public SettingsStore {
public:
    int GetInt(const std::string& section, const std::string& key, int defaultValue) const override;
    void SetInt(const std::string& section, const std::string& key, int value) override;
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& defaultValue) const override;
    void SetString(const std::string& section, const std::string& key, const std::string& value) override;
    std::optional<std::vector<uint8_t>> GetBinary(const std::string& section, const std::string& key) const override;
    void SetBinary(const std::string& section, const std::string& key, const std::vector<uint8_t>& value) override;

    bool Contains(const std::string& section, const std::string& key) const;

private:
    using Key = std::pair<std::string, std::string>;
    std::map<Key, int> m_ints;
    std::map<Key, std::string> m_strings;
    std::map<Key, std::vector<uint8_t>> m_binaries;
};

} // namespace canrx
