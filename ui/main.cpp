// canrx: the receive window of one CAN channel, started by the main application.

#include "link/MainAppLink.h"
#include "ui/Application.h"

#include <QApplication>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

int Run(int argc, char** argv)
{
    QApplication application(argc, argv);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    int result = 0;
    {
        canrx::Application window(canrx::TheMainAppLink());
        if (!window.InitInstance(arguments))
            return 1;
        result = QApplication::exec();
        window.ExitInstance();
    }
    return result;
}

} // namespace

// Whatever escapes the window (a file system error, memory running out) ends it with its
// reason on standard error instead of an abort.
int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "canrx: %s\n", error.what());
        return 1;
    }
}
