#include <QApplication>

#include "program_start.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return runBrelkin(app);
}
