#include "platform/systemerror.h"

#include <cerrno>
#include <gtest/gtest.h>

TEST(SystemError, TextOfErrno) {
    EXPECT_EQ(platform::systemErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(platform::systemErrorText(EACCES), "Permission denied");
    EXPECT_FALSE(platform::systemErrorText(123456).isEmpty());
}
