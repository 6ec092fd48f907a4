// Feldrake, the driver installer.

#include "mainwnd.h"

int main(int argc, char** argv)
{
    return NS_Drvinstall::runFeldrake(argc, argv);
}
