// Entry of the walkthrough tests: the program runs as its own process, so
// nothing of it is set up here.
#include <gtest/gtest.h>

#include "tests/walkthrough/Walkthrough.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const int nResult = RUN_ALL_TESTS();
    walkthrough::RemoveLiveFolders();
    return nResult;
}
