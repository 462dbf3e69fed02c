// The main of every test program. It makes the program the subreaper of all it
// starts, so that a decoder or tool orphaned by its parent comes back to it,
// and after each test ends every process that is still its child: a test
// leaves no process behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "children.h"
#include "process/emulator.h"

namespace {

class NoProcessLeftBehind : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo& test) override {
        const std::vector<testing_support::ChildInfo> left = testing_support::endChildren();
        for (const testing_support::ChildInfo& c : left)
            leftovers_ += std::string(test.test_suite_name()) + "." + test.name() + " left process " +
                          std::to_string(c.pid) + ": " + c.command + "\n";
    }
    const std::string& leftovers() const { return leftovers_; }

private:
    std::string leftovers_;
};

NoProcessLeftBehind* listener = nullptr;

class LeftoverCheck : public ::testing::Environment {
public:
    void SetUp() override {
        // qemu-user refuses this prctl; an emulated test program was made a
        // subreaper before the emulator started (cmake/subreaper_exec.c).
        if (sim::childrenEmulated()) {
            // And the scripts the tests run start their tools through it.
            ::setenv("CHILD_EMULATOR", sim::emulatorCommand(), 1);
            if (*sim::emulatorRoot()) ::setenv("QEMU_LD_PREFIX", sim::emulatorRoot(), 1);
            return;
        }
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    }
    void TearDown() override { EXPECT_EQ(listener->leftovers(), "") << "processes were left running"; }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    listener = new NoProcessLeftBehind;  // owned by GoogleTest
    ::testing::UnitTest::GetInstance()->listeners().Append(listener);
    ::testing::AddGlobalTestEnvironment(new LeftoverCheck);  // owned by GoogleTest
    return RUN_ALL_TESTS();
}
