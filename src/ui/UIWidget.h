#pragma once

#include "foundation/Const.h"
#include "foundation/LuaObject.h"
#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "ui/EdgeValues.h"
#include "ui/UIDeclarations.h"

#include <string>

// The base of every widget: a node of the widget tree with its states, its focus chain and the
// script events it raises through its own fields. Main thread only.
//
// The tree keeps itself alive (parent, children and layout hold each other); destroy() takes a
// subtree apart so that it goes once nobody else holds it.
class UIWidget : public LuaObject
{
public:
    UIWidget();
    UIWidget(const UIWidget&) = delete;
    UIWidget& operator=(const UIWidget&) = delete;
    ~UIWidget() override;

    // tree
    void addChild(const UIWidgetPtr& child);
    void insertChild(int index, const UIWidgetPtr& child);
    void removeChild(UIWidgetPtr child);
    void setParent(const UIWidgetPtr& parent);
    void moveChildToIndex(const UIWidgetPtr& child, int index);
    void raiseChild(UIWidgetPtr child);
    void lowerChild(UIWidgetPtr child);
    void lockChild(const UIWidgetPtr& child);
    void unlockChild(const UIWidgetPtr& child);
    void raise();
    void lower();
    void lock();
    void unlock();
    void destroy();
    void destroyChildren();
    void setId(const std::string& id);

    // lookups; none of them changes anything
    UIWidgetPtr getChildById(const std::string& id) const;
    UIWidgetPtr recursiveGetChildById(const std::string& id) const;
    UIWidgetPtr backwardsGetWidgetById(const std::string& id) const;
    UIWidgetPtr getChildByIndex(int index) const;
    int getChildIndex(const UIWidgetPtr& child) const;
    UIWidgetPtr getChildBefore(const UIWidgetPtr& child) const;
    UIWidgetPtr getChildAfter(const UIWidgetPtr& child) const;
    UIWidgetPtr getChildByPos(const Point& point) const;
    UIWidgetPtr recursiveGetChildByPos(const Point& point, bool wantsPhantom) const;
    UIWidgetList recursiveGetChildren() const;
    UIWidgetList recursiveGetChildrenByPos(const Point& point) const;
    UIWidgetList recursiveGetChildrenByMarginPos(const Point& point) const;
    UIWidgetPtr getRootParent();
    bool hasChild(const UIWidgetPtr& child) const;
    bool isChildLocked(const UIWidgetPtr& child) const;

    // states
    bool hasState(Fw::WidgetState state) const { return state != Fw::InvalidState && (m_states & state) != 0; }
    bool setState(Fw::WidgetState state, bool on);
    void refreshState(Fw::WidgetState state);
    void refreshStates();
    void refreshChildrenIndexStates();
    void setEnabled(bool enabled);
    void setVisible(bool visible);
    void setFocusable(bool focusable);
    void setOn(bool on) { setState(Fw::OnState, on); }
    void setChecked(bool checked);
    void enable() { setEnabled(true); }
    void disable() { setEnabled(false); }
    void show() { setVisible(true); }
    void hide() { setVisible(false); }

    // focus
    void focus();
    void focusChild(const UIWidgetPtr& child, Fw::FocusReason reason);
    void focusUpwards(Fw::FocusReason reason);
    void focusNextChild(Fw::FocusReason reason, bool rotate);
    void focusPreviousChild(Fw::FocusReason reason, bool rotate);

    // geometry and layout hooks
    bool setRect(const Rect& rect);
    Rect getPaddingRect() const;
    Rect getMarginRect() const;
    void updateLayout();
    void updateParentLayout();

    // margins, paddings and opacity
    void setMargin(int margin);
    void setMarginHorizontal(int margin);
    void setMarginVertical(int margin);
    void setMarginTop(int margin);
    void setMarginRight(int margin);
    void setMarginBottom(int margin);
    void setMarginLeft(int margin);
    void setPadding(int padding);
    void setPaddingHorizontal(int padding);
    void setPaddingVertical(int padding);
    void setPaddingTop(int padding);
    void setPaddingRight(int padding);
    void setPaddingBottom(int padding);
    void setPaddingLeft(int padding);
    void setOpacity(float opacity);

    // plain stores
    void setPhantom(bool phantom) { m_phantom = phantom; }
    void setDraggable(bool draggable) { m_draggable = draggable; }
    void setLastFocusReason(Fw::FocusReason reason) { m_lastFocusReason = reason; }
    void setAutoFocusPolicy(Fw::AutoFocusPolicy policy) { m_autoFocusPolicy = policy; }
    void setAutoRepeatDelay(int delay) { m_autoRepeatDelay = delay; }

    bool isActive() const { return hasState(Fw::ActiveState); }
    bool isFocused() const { return hasState(Fw::FocusState); }
    bool isHovered() const { return hasState(Fw::HoverState); }
    bool isPressed() const { return hasState(Fw::PressedState); }
    bool isDisabled() const { return hasState(Fw::DisabledState); }
    bool isChecked() const { return hasState(Fw::CheckedState); }
    bool isOn() const { return hasState(Fw::OnState); }
    bool isFirst() const { return hasState(Fw::FirstState); }
    bool isMiddle() const { return hasState(Fw::MiddleState); }
    bool isLast() const { return hasState(Fw::LastState); }
    bool isAlternate() const { return hasState(Fw::AlternateState); }
    bool isDragging() const { return hasState(Fw::DraggingState); }
    bool isHidden() const { return hasState(Fw::HiddenState); }
    bool isEnabled() const { return !isDisabled(); }
    bool isVisible() const { return !isHidden(); }
    bool isExplicitlyEnabled() const { return m_enabled; }
    bool isExplicitlyVisible() const { return m_visible; }
    bool isFocusable() const { return m_focusable; }
    bool isPhantom() const { return m_phantom; }
    bool isDraggable() const { return m_draggable; }
    bool isDestroyed() const { return m_destroyed; }

    bool containsPoint(const Point& point) const { return m_rect.contains(point); }
    bool containsPaddingPoint(const Point& point) const { return getPaddingRect().contains(point); }
    bool containsMarginPoint(const Point& point) const { return getMarginRect().contains(point); }

    const std::string& getId() const { return m_id; }
    UIWidgetPtr getParent() const { return m_parent; }
    UIWidgetPtr getFocusedChild() const { return m_focusedChild; }
    UIWidgetList getChildren() const { return m_children; }
    UIWidgetPtr getFirstChild() const { return getChildByIndex(1); }
    UIWidgetPtr getLastChild() const { return getChildByIndex(-1); }
    UILayoutPtr getLayout() const;
    int getChildCount() const { return static_cast<int>(m_children.size()); }
    bool hasChildren() const { return !m_children.empty(); }
    Fw::FocusReason getLastFocusReason() const { return m_lastFocusReason; }
    Fw::AutoFocusPolicy getAutoFocusPolicy() const { return m_autoFocusPolicy; }
    int getAutoRepeatDelay() const { return m_autoRepeatDelay; }
    Point getLastClickPosition() const { return m_lastClickPosition; }
    Rect getRect() const { return m_rect; }
    int getMarginTop() const { return m_margin.top; }
    int getMarginRight() const { return m_margin.right; }
    int getMarginBottom() const { return m_margin.bottom; }
    int getMarginLeft() const { return m_margin.left; }
    int getPaddingTop() const { return m_padding.top; }
    int getPaddingRight() const { return m_padding.right; }
    int getPaddingBottom() const { return m_padding.bottom; }
    int getPaddingLeft() const { return m_padding.left; }
    float getOpacity() const { return m_opacity; }

protected:
    // event slots: by default each raises the script event of its name
    virtual void onLayoutUpdate();
    virtual void onFocusChange(bool focused, Fw::FocusReason reason);
    virtual void onChildFocusChange(const UIWidgetPtr& focusedChild, const UIWidgetPtr& unfocusedChild,
                                    Fw::FocusReason reason);
    virtual void onHoverChange(bool hovered);
    virtual void onVisibilityChange(bool visible);
    virtual bool onDragEnter(const Point& mousePos);
    virtual bool onDragLeave(UIWidgetPtr droppedWidget, const Point& mousePos);
    virtual bool onDrop(UIWidgetPtr draggedWidget, const Point& mousePos);
    virtual bool onClick(const Point& mousePos);

    friend class UILayout;
    friend class UIManager;

private:
    UIWidgetPtr self() { return self_static_cast<UIWidget>(); }

    // the steps that addChild and insertChild share, after their checks
    bool refusesOwnAncestor(const UIWidgetPtr& child, const char* message, const char* signature) const;
    bool detachFromOldParent(const UIWidgetPtr& child);
    void adoptChild(const UIWidgetPtr& child);
    void moveChildToEnd(const UIWidgetPtr& child, bool toBack, const char* signature);
    void setMargins(int edges, int margin);
    void setPaddings(int edges, int padding);
    void setChildrenEnabledFor(const UIWidgetPtr& lockHolder);
    void tearDown();
    // the 1-based position of a child, -1 for a stranger
    int positionOf(const UIWidget* child) const;

    // state rules
    bool isFlagClearOnPath(bool UIWidget::*flag) const;
    bool isActiveOnPath() const;
    static bool indexState(Fw::WidgetState state, int position, int count);

    void focusNeighbourChild(Fw::FocusReason reason, bool rotate, bool forward);
    // the child that may take the focus next, searching away from the focused one
    UIWidgetPtr focusCandidate(bool forward, bool rotate) const;

    void collectChildren(UIWidgetList& list) const;
    void collectChildrenByPos(const Point& point, bool byMargin, UIWidgetList& list) const;

    std::string m_id;
    Rect m_rect;
    bool m_enabled = true;
    bool m_visible = true;
    bool m_focusable = true;
    bool m_phantom = false;
    bool m_draggable = false;
    bool m_destroyed = false;
    UILayoutPtr m_layout;
    UIWidgetPtr m_parent;
    UIWidgetList m_children;
    // the most recently locked child at the front: it holds the lock
    UIWidgetList m_lockedChildren;
    UIWidgetPtr m_focusedChild;
    Fw::FocusReason m_lastFocusReason = Fw::ProgrammaticFocusReason;
    Fw::AutoFocusPolicy m_autoFocusPolicy = Fw::AutoFocusLast;
    int m_states = 0;
    EdgeValues<int> m_margin;
    EdgeValues<int> m_padding;
    float m_opacity = 1.0f;
    int m_autoRepeatDelay = 500;
    Point m_lastClickPosition;
};
