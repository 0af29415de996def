// Start-up: the process-wide objects in their order, then the main window.
#include "platform/Platform.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(plat::ProgramName());
    plat::DataFolder();
    return 0;
}
