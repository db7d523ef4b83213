/*
 * Holds the name in function-local statics behind one mutex, so any thread may read or replace it,
 * even during static initialization.
 */
#include "MainApplicationName.h"

#include <mutex>

namespace canrx {

namespace {

std::mutex& NameLock()
{
    static std::mutex lock;
    return lock;
}

std::string& NameText()
{
    static std::string name;
    return name;
}

} // namespace

std::string MainApplicationName()
{
    const std::lock_guard guard(NameLock());
    return NameText();
}

void SetMainApplicationName(const std::string& name)
{
    const std::lock_guard guard(NameLock());
    NameText() = name;
}

} // namespace canrx
