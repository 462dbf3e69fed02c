// The descriptor owners of the plug-in and of the stand-in: the same API, and
// a moved descriptor is closed once, by its last owner.
#include "posix/uniquefd.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <utility>

#include "uniquefd.h"

namespace {

bool isOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

int openNull() {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

template <typename Fd>
class FdOwner : public ::testing::Test {};
using Owners = ::testing::Types<uniqueFd, sim::UniqueFd>;
TYPED_TEST_SUITE(FdOwner, Owners);

TYPED_TEST(FdOwner, AMovedDescriptorIsClosedOnceByItsLastOwner) {
    const int raw = openNull();
    ASSERT_GE(raw, 0);
    {
        TypeParam first(raw);
        TypeParam second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(second.get(), raw);
        { TypeParam gone(std::move(second)); }
        EXPECT_FALSE(isOpen(raw)) << "the last owner did not close it";
    }

    // Assigning over an owner closes what it held and takes the new one.
    const int held = openNull(), taken = openNull();
    ASSERT_GE(held, 0);
    ASSERT_GE(taken, 0);
    TypeParam target(held), source(taken);
    target = std::move(source);
    EXPECT_FALSE(isOpen(held));
    EXPECT_EQ(target.get(), taken);
    EXPECT_FALSE(source);
    target = std::move(target);  // onto itself: still held
    EXPECT_TRUE(isOpen(taken));
    EXPECT_EQ(target.close(), 0);
    EXPECT_FALSE(isOpen(taken));
}

}  // namespace
