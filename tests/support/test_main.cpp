// main() of every test program that needs no real display (see TestMain.h).

#include "tests/support/TestMain.h"

int main(int argc, char** argv)
{
    return att::test::runAllTests(argc, argv);
}
