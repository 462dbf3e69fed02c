#pragma once

// The framebuffer. lock() returns at once, also when it is already locked.
class fbClass {
public:
    static fbClass* getInstance();
    int lock();

    // Stand-in only, not the box's host: for the tests' reset and checks.
    void unlock();
    bool isLocked() const { return locked_; }

private:
    fbClass() = default;
    bool locked_ = false;
};
