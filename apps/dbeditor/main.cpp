// Morsquet, the CAN-database editor.

#include "mainwnd.h"

int main(int argc, char** argv)
{
    return NS_Morsquet::runMorsquet(argc, argv);
}
