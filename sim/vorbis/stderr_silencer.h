#pragma once
// Sends standard error to /dev/null while it lives: audio libraries print
// their probing of absent devices there, which a background job must not.
namespace sim {

class StderrSilencer {
public:
    StderrSilencer();
    ~StderrSilencer();
    StderrSilencer(const StderrSilencer&) = delete;
    StderrSilencer& operator=(const StderrSilencer&) = delete;

private:
    int saved_ = -1;  // the real standard error, or -1 when nothing was changed
};

}  // namespace sim
