// canrx: the receive window of one CAN channel, started by the main application.

#include "link/MainAppLink.h"
#include "platform/ProgramBoundary.h"
#include "ui/Application.h"

#include <QApplication>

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

int main(int argc, char** argv)
{
    return canrx::RunAtBoundary("canrx", [&] { return Run(argc, argv); });
}
