// Entry of the walkthrough tests: the program runs as its own process, so
// nothing of it is set up here.
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
