/*
 * Hands the command line to appMain and returns its exit code.
 */
#include "app/app_main.h"

int main(int argc, char **argv)
{
    return appMain(argc, argv);
}
