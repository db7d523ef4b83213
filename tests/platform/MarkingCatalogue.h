#pragma once
// A catalogue for the tests of translated texts: every text it is asked for comes back
// in angle brackets, so a test sees which parts were looked up and which were not.
// Installed for the life of the object.

#include "platform/Translatable.h"

#include <string>

namespace canrx::test {

class MarkingCatalogue final : public TextCatalogue {
public:
    MarkingCatalogue() { InstallTextCatalogue(this); }
    ~MarkingCatalogue() override { InstallTextCatalogue(nullptr); }
    MarkingCatalogue(const MarkingCatalogue&) = delete;
    MarkingCatalogue& operator=(const MarkingCatalogue&) = delete;

    std::string Text(const char*, const char* english) const override { return "<" + std::string(english) + ">"; }
};

} // namespace canrx::test
