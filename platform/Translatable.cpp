#include "Translatable.h"

#include <atomic>
#include <vector>

namespace canrx {

namespace {

std::atomic<const TextCatalogue*> installed{nullptr};

} // namespace

void InstallTextCatalogue(const TextCatalogue* catalogue)
{
    installed.store(catalogue, std::memory_order_release);
}

std::string Translated(const char* context, const char* english)
{
    const TextCatalogue* catalogue = installed.load(std::memory_order_acquire);
    return catalogue ? catalogue->Text(context, english) : std::string(english);
}

std::string Substituted(std::string_view text, std::initializer_list<std::string_view> arguments)
{
    const std::vector<std::string_view> values(arguments);
    std::string out;
    out.reserve(text.size() + 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const auto index = static_cast<std::size_t>(text[i + 1] - '1');
            if (index < values.size()) {
                out += values[index];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace canrx
