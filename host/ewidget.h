#pragma once
// The base of every widget of the toolkit. A widget lives in its parent's client
// area; a widget without a parent is a top-level window. Children are owned by
// their parent and destroyed with it.
#include <sigc++/sigc++.h>

#include <vector>

#include "eaction.h"
#include "egeometry.h"
#include "estring.h"

class eWidget : public sigc::trackable {
public:
    explicit eWidget(eWidget* parent = nullptr, int takefocus = 0);
    eWidget(const eWidget&) = delete;
    eWidget& operator=(const eWidget&) = delete;

    // Virtual operations, in the toolkit's slot order.
    virtual ~eWidget();
    virtual void willShow();
    virtual void willHide();
    virtual void setPalette();
    virtual int eventFilter(const eWidgetEvent& event);
    virtual int keyDown(int rc);
    virtual int keyUp(int rc);
    virtual void gotFocus();
    virtual void lostFocus();
    virtual void recalcClientRect();
    // Returns 1 when the event was consumed.
    virtual int eventHandler(const eWidgetEvent& event);
    virtual void redrawWidget();
    virtual void eraseBackground();
    virtual int setProperty(const eString& prop, const eString& value);

    // Place and size in the parent's client area.
    void move(const ePoint& pos);
    void resize(const eSize& size);

    void show();
    void hide();

    // Runs the event loop until close() is called on this widget; returns close()'s value.
    int exec();
    void close(int result);

    void setText(const eString& text);
    const eString& getText() const { return text_; }
    void setHelpText(const eString& text);

    // Binds a colour key ("red", "green", "yellow", "blue") to this widget.
    void setShortcut(const eString& colour);
    void setShortcutPixmap(const eString& colour);

    // Loads the skin's decoration for the widget's decoration name.
    int loadDeco();

    // Gives the focus to `w`, a widget of the same top-level window.
    void setFocus(eWidget* w);

    // Stand-in only, not the box's host: what the dump, the key dispatch and
    // the status bar read back.
    ePoint getPosition() const { return position_; }
    eSize getSize() const { return size_; }
    // The widget's own shown/hidden state (a shown child of a hidden window is still "shown").
    bool isVisible() const { return visible_; }
    bool inExec() const { return execDepth_ > 0; }
    const eString& getHelpText() const { return helpText_; }
    const eString& getShortcut() const { return shortcut_; }
    bool hasShortcut() const { return hasShortcut_; }
    const eString& getShortcutPixmap() const { return shortcutPixmap_; }
    bool hasDeco() const { return decoLoaded_; }
    const char* getDecoName() const { return decoName_; }
    // The focused widget of this widget's top-level window, or null.
    eWidget* getFocus() const;
    bool hasFocus() const;
    int takesFocus() const { return takeFocus_; }
    eWidget* getParent() const { return parent_; }
    eWidget* getTLW();  // the top-level window this widget belongs to
    const std::vector<eWidget*>& getChildren() const { return children_; }
    // The toolkit class name, as a dump shows it ("eButton", "eWindow", ...).
    const char* getClassName() const { return className_; }

protected:
    // Stand-in only: set by each widget class for the dump.
    void setClassName(const char* name) { className_ = name; }
    void setDecoName(const char* name) { decoName_ = name; }

private:
    friend class eWindow;
    eWidget* parent_;
    std::vector<eWidget*> children_;
    int takeFocus_;
    const char* className_ = "eWidget";
    const char* decoName_ = "";
    ePoint position_;
    eSize size_;
    bool visible_;
    eString text_;
    eString helpText_;
    eString shortcut_;
    bool hasShortcut_ = false;
    eString shortcutPixmap_;
    bool decoLoaded_ = false;
    eWidget* focus_ = nullptr;  // only used on top-level windows
    int execDepth_ = 0;
    bool closeRequested_ = false;
    int closeResult_ = 0;
};
