#pragma once
// Actions and the events that carry them. Keys of the remote reach a window as
// action events; an action is identified by its address.

class eAction {
public:
    explicit eAction(const char* identifier) : identifier_(identifier) {}
    eAction(const eAction&) = delete;
    eAction& operator=(const eAction&) = delete;
    // Stand-in only, not the box's host: the key name, for the key dispatch.
    const char* getIdentifier() const { return identifier_; }

private:
    const char* identifier_;
};

// The cursor-action set: the navigation keys of the remote.
struct cursorActions {
    eAction up{"up"};
    eAction down{"down"};
    eAction left{"left"};
    eAction right{"right"};
    eAction ok{"ok"};
    eAction cancel{"cancel"};  // the remote's exit key
    eAction help{"help"};
};

extern cursorActions* const i_cursorActions;

struct eWidgetEvent {
    enum eventType {
        changedText = 1,
        changedFont,
        changedForegroundColor,
        changedBackgroundColor,
        changedSize,
        changedPosition,
        changedPixmap,
        childChangedHelpText,
        gotFocus,
        lostFocus,
        willShow,
        willHide,
        execBegin,
        execDone,
        evtAction,  // 15: carries an action
        evtShortcut,
        evtKey
    };
    int type;
    int parameter;
    const eAction* action;

    explicit eWidgetEvent(int type_, int parameter_ = 0, const eAction* action_ = nullptr)
        : type(type_), parameter(parameter_), action(action_) {}
};
static_assert(eWidgetEvent::evtAction == 15, "action events have type 15");
