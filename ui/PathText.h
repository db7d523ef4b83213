#pragma once
// A file system path as the window shows it in messages and hands it to Qt.

#include <QString>

#include <filesystem>

namespace canrx {

inline QString PathText(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

} // namespace canrx
