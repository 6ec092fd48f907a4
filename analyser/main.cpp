// Trevonix, the CAN analyser.

#include "shell/startup.h"

int main(int argc, char** argv)
{
    return NS_Brastel::runTrevonix(argc, argv);
}
