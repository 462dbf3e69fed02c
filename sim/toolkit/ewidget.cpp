#include "ewidget.h"

#include <algorithm>

#include "loop/eventloop.h"
#include "toolkit/changecount.h"
#include "toolkit/focus.h"
#include "toolkit/registry.h"

namespace {

const eWidget* topOf(const eWidget* w) {
    while (w->getParent()) w = w->getParent();
    return w;
}

bool isWithin(const eWidget* w, const eWidget* ancestor) {
    for (; w; w = w->getParent())
        if (w == ancestor) return true;
    return false;
}

}  // namespace

// A child starts in its shown state (it appears with its window); a top-level
// window starts hidden until show().
eWidget::eWidget(eWidget* parent, int takefocus)
    : parent_(parent), takeFocus_(takefocus), visible_(parent != nullptr) {
    sim::noteChange();
    if (parent_)
        parent_->children_.push_back(this);
    else
        sim::registerWindow(this);
}

eWidget::~eWidget() {
    sim::noteChange();
    // A window must not keep a focus pointer into this subtree. No lostFocus()
    // call: the widget is half destroyed already.
    eWidget* window = getTLW();
    if (window != this && window->focus_ && isWithin(window->focus_, this)) window->focus_ = nullptr;
    focus_ = nullptr;

    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    } else {
        sim::unregisterWindow(this);
    }

    // Children are owned by their parent: delete them in creation order. They
    // are detached first so that they do not search this half-destroyed widget.
    std::vector<eWidget*> children;
    children.swap(children_);
    for (eWidget* child : children) {
        child->parent_ = nullptr;
        delete child;
    }
}

void eWidget::willShow() {}
void eWidget::willHide() {}
void eWidget::setPalette() {}
int eWidget::eventFilter(const eWidgetEvent&) {
    return 0;
}
int eWidget::keyDown(int) {
    return 0;
}
int eWidget::keyUp(int) {
    return 0;
}
void eWidget::gotFocus() {}
void eWidget::lostFocus() {}
void eWidget::recalcClientRect() {}
int eWidget::eventHandler(const eWidgetEvent&) {
    return 0;
}
void eWidget::redrawWidget() {}
void eWidget::eraseBackground() {}
int eWidget::setProperty(const eString&, const eString&) {
    sim::noteChange();
    return -1;
}  // no properties known

void eWidget::move(const ePoint& pos) {
    sim::noteChange();
    position_ = pos;
}
void eWidget::resize(const eSize& size) {
    sim::noteChange();
    size_ = size;
}

void eWidget::show() {
    sim::noteChange();
    visible_ = true;
    willShow();
    if (!parent_) {
        sim::noteShown(this);
        // A window shown without a focus gives it to its first focusable child.
        if (!focus_)
            if (eWidget* first = sim::firstFocusable(this)) setFocus(first);
    }
}

void eWidget::hide() {
    sim::noteChange();
    visible_ = false;
    willHide();
}

int eWidget::exec() {
    closeRequested_ = false;
    ++execDepth_;
    sim::pushExec(this);
    eWidget* window = getTLW();
    if (!window->focus_)
        if (eWidget* first = sim::firstFocusable(window)) setFocus(first);

    // Nested runs share the one loop: an inner exec() returns when its own widget
    // closes, and this one keeps running until close() is called on it.
    sim::EventLoop::instance().runUntil([this] { return closeRequested_; });

    sim::popExec(this);
    --execDepth_;
    return closeResult_;
}

void eWidget::close(int result) {
    closeResult_ = result;
    closeRequested_ = true;  // exec() clears it when it starts, so this only ends a running exec
}

void eWidget::setText(const eString& text) {
    sim::noteChange();
    text_ = text;
}
void eWidget::setHelpText(const eString& text) {
    sim::noteChange();
    helpText_ = text;
}

void eWidget::setShortcut(const eString& colour) {
    sim::noteChange();
    shortcut_ = colour;
    hasShortcut_ = true;
}

void eWidget::setShortcutPixmap(const eString& colour) {
    sim::noteChange();
    shortcutPixmap_ = colour;
}

int eWidget::loadDeco() {
    decoLoaded_ = true;  // the stand-in draws every widget the same way
    return 0;
}

void eWidget::setFocus(eWidget* w) {
    sim::noteChange();
    eWidget* window = w ? w->getTLW() : getTLW();
    eWidget* old = window->focus_;
    if (old == w) return;
    window->focus_ = w;
    if (old) old->lostFocus();
    if (w) w->gotFocus();
}

eWidget* eWidget::getFocus() const {
    return topOf(this)->focus_;
}

bool eWidget::hasFocus() const {
    return getFocus() == this;
}

eWidget* eWidget::getTLW() {
    eWidget* w = this;
    while (w->parent_) w = w->parent_;
    return w;
}
