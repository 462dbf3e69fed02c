#pragma once
// The box's TV screen's size in pixels, which the terminal's layout scales
// from too: apart from screenimage.h so that a boxsim without cairo has it.
namespace sim {

constexpr int kScreenWidth = 720;  // PAL
constexpr int kScreenHeight = 576;

}  // namespace sim
