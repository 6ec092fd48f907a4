// Lumacet, the curve viewer.

#include "mainwnd.h"

int main(int argc, char** argv)
{
    return NS_Lumacet::runLumacet(argc, argv);
}
