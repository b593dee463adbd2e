// The test program's own main: libcompile_debug, which the program links,
// carries the debug command's main, which would otherwise be taken in place
// of the test framework's.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
