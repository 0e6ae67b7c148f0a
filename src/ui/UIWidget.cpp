/*
 * Keeps the widget tree consistent: a child stands in the list of the widget that its m_parent
 * names. An edit of the list is framed by beforeChildrenChange and by childrenChanged or
 * childAppended, so that running walks keep their copy and the id index stays right. The layout
 * and the UI manager hear of a change after the edit. Handlers run on the way may change the tree
 * again, hence the repeated hasChild tests and the pointers held in locals. Lookups read the same
 * list, whose back is the topmost child.
 */
#include "ui/UIWidget.h"

#include "foundation/Logger.h"
#include "foundation/stdext/format.h"
#include "graphics/BitmapFont.h"
#include "graphics/FontManager.h"
#include "graphics/Texture.h"
#include "script/LuaInterface.h"
#include "ui/UIAnchorLayout.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <unordered_map>

namespace
{
// every widget of any class takes the next number for its first id
int s_widgetCount = 0;
// below this many children a plain search is quicker than the index
constexpr int IndexedChildCount = 32;
} // namespace

// Positions hold only while stale is false. An edit in the middle shifts many of them, so the map
// is rebuilt, not mended.
struct UIWidget::ChildIndex {
    bool stale = true;
    // 0-based positions
    std::unordered_map<std::string, int> firstById;
};

UIWidget::UIWidget() : m_id(stdext::format("widget%d", ++s_widgetCount))
{
    m_clickTimer.stop();
    m_borderColor.set(Color::black);
    m_font = g_fonts.getDefaultFont();
    m_textCoordsBuffer.enableHardwareCaching();
    m_imageCoordsBuffer.enableHardwareCaching();
}

// Defaulted here, where ChildIndex is complete: the unique_ptr to it could not be destroyed from
// the header.
UIWidget::~UIWidget() = default;

// Appends the child, which puts it on top of its siblings. All checks come before the detach, so a
// refused child keeps its old parent.
void UIWidget::addChild(const UIWidgetPtr& child)
{
    if (!child) {
        g_logger.logWithTraceback(Fw::LogWarning, "attempt to add a null child into a UIWidget", __PRETTY_FUNCTION__);
        return;
    }
    if (child->isDestroyed()) {
        g_logger.logWithTraceback(Fw::LogWarning, "attemp to add a destroyed child into a UIWidget",
                                  __PRETTY_FUNCTION__);
        return;
    }
    if (hasChild(child)) {
        g_logger.logWithTraceback(Fw::LogWarning, "attempt to add a child again into a UIWidget", __PRETTY_FUNCTION__);
        return;
    }
    if (refusesPlacement(child, "add", __PRETTY_FUNCTION__)) return;

    // Handlers of the old parent may drop the last outside reference to this widget.
    const UIWidgetPtr keep = self();
    if (!detachFromOldParent(child)) return;
    // Read after the detach, whose handlers can change this list too.
    const UIWidgetPtr lastChild = getLastChild();
    beforeChildrenChange();
    m_children.push_back(child);
    childAppended(*child);
    adoptChild(child);
    // Appending moves no older sibling. Only the former last child can lose the last state and
    // become a middle one, so no sweep over all children is needed.
    if (lastChild) {
        lastChild->refreshState(Fw::MiddleState);
        lastChild->refreshState(Fw::LastState);
    }
    g_ui.onWidgetShown(child);
}

void UIWidget::insertChild(int index, const UIWidgetPtr& child)
{
    if (!child) {
        g_logger.logWithTraceback(Fw::LogWarning, "attempt to insert a null child into a UIWidget",
                                  __PRETTY_FUNCTION__);
        return;
    }
    if (hasChild(child)) {
        g_logger.logWithTraceback(Fw::LogWarning, "attempt to insert a child again into a UIWidget",
                                  __PRETTY_FUNCTION__);
        return;
    }
    if (refusesPlacement(child, "insert", __PRETTY_FUNCTION__)) return;

    const UIWidgetPtr keep = self();
    if (!detachFromOldParent(child)) return;
    // 1 is the front, 0 and below count back from the end; beyond either end is clamped
    const int count = getChildCount();
    // With 3 children, 1 gives position 0, 0 gives 3 (the back), -1 gives 2 (before the last), 9
    // is clamped to 3 and -9 to 0. The count is taken after the detach, which may have changed it.
    const int position = std::clamp(index > 0 ? index - 1 : count + index, 0, count);
    beforeChildrenChange();
    m_children.insert(m_children.begin() + position, child);
    childrenChanged();
    adoptChild(child);
    refreshChildrenIndexStates();
    g_ui.onWidgetShown(child);
}

// One walk to the root serves both checks: it looks for the child among this widget and its
// ancestors, and counts the ancestors the child would get.
bool UIWidget::refusesPlacement(const UIWidgetPtr& child, const char* operation, const char* signature) const
{
    // a widget inside its own subtree would make every upward walk endless
    int childAncestors = 0;
    for (const UIWidget* widget = this; widget; widget = widget->m_parent.get(), ++childAncestors) {
        if (widget == child.get()) {
            g_logger.logWithTraceback(
                Fw::LogWarning, stdext::format("attempt to %s a widget into its own subtree", operation), signature);
            return true;
        }
    }
    // Under a root the child would have 1 ancestor, which leaves 199 levels for its own subtree.
    // With 0 left only a childless widget fits; below 0 not even that.
    const int levelsLeft = MaxNesting - childAncestors;
    if (levelsLeft >= 0 && !child->nestsDeeperThan(levelsLeft)) return false;
    g_logger.logWithTraceback(Fw::LogWarning,
                              stdext::format("attempt to %s a widget more than %d levels deep", operation, MaxNesting),
                              signature);
    return true;
}

// The empty test comes first, so that a leaf fits with 0 levels left. With levels 1, children are
// fine and grandchildren are too deep. The recursion goes no further down than levels.
bool UIWidget::nestsDeeperThan(int levels) const
{
    if (m_children.empty()) return false;
    if (levels <= 0) return true;
    return std::any_of(m_children.begin(), m_children.end(),
                       [levels](const UIWidgetPtr& child) { return child->nestsDeeperThan(levels - 1); });
}

// True when the child is free to be placed. On false the callers stop, leaving it where a handler
// put it.
bool UIWidget::detachFromOldParent(const UIWidgetPtr& child)
{
    if (!child->m_parent) return true;
    child->m_parent->removeChild(child);
    // a handler of the old parent's hand-over may have placed the child elsewhere: that move stands
    return !child->m_parent;
}

// Expects the child in m_children already. Setting m_parent completes the link: from then on
// hasChild is true, before the layout or any script sees the child.
void UIWidget::adoptChild(const UIWidgetPtr& child)
{
    child->m_parent = self();
    // The first child brings an anchor layout when no other was set.
    if (!m_layout) m_layout = UILayoutPtr(new UIAnchorLayout(self()));
    // the layout's update may run scripts that drop it
    const UILayoutPtr layout = m_layout;
    layout->addWidget(child);
    child->refreshStates();
}

// The child comes by value, so it outlives the erase and stays set even if the caller's own
// pointer is cleared on the way.
void UIWidget::removeChild(UIWidgetPtr child)
{
    if (!hasChild(child)) {
        g_logger.logWithTraceback(Fw::LogError, "attempt to remove an unknown child from a UIWidget",
                                  __PRETTY_FUNCTION__);
        return;
    }
    const UIWidgetPtr keep = self();
    // Noted before the focus is taken away, since the choice of a successor at the end depends on
    // it.
    const bool focusTakenAway = child == m_focusedChild;
    if (focusTakenAway) focusChild(nullptr, Fw::ProgrammaticFocusReason);
    // Must happen while the child is still in the list, because unlockChild refuses strangers. It
    // also hands the lock to the next holder.
    if (isChildLocked(child)) unlockChild(child);
    // the handlers of the hand-over may have taken the child out already
    if (!hasChild(child)) return;

    beforeChildrenChange();
    m_children.erase(std::find(m_children.begin(), m_children.end(), child));
    childrenChanged();
    holdWhileDrawing(child);
    // The child's pointer may have been one of the last holding this widget; keep covers the rest
    // of the method.
    child->m_parent = nullptr;
    if (const UILayoutPtr layout = m_layout) layout->removeWidget(child);
    child->refreshStates();
    refreshChildrenIndexStates();
    // A neighbour gets the focus only if the removed child had it, the policy allows it and no
    // handler has focused another child meanwhile.
    if (m_autoFocusPolicy != Fw::AutoFocusNone && focusTakenAway && !m_focusedChild)
        focusPreviousChild(Fw::ProgrammaticFocusReason, true);
    g_ui.onWidgetHidden(child);
}

// A null parent only detaches. The widget holds itself, because leaving the old parent's list may
// drop its last reference.
void UIWidget::setParent(const UIWidgetPtr& parent)
{
    if (parent == m_parent) return;
    const UIWidgetPtr keep = self();
    if (m_parent) m_parent->removeChild(keep);
    if (parent) parent->addChild(keep);
}

// The index is 1-based and gives the final place. Unlike in insertChild, one outside 1 to the
// child count is refused, not clamped.
void UIWidget::moveChildToIndex(const UIWidgetPtr& child, int index)
{
    if (m_destroyed || !child) return;
    if (index < 1 || index > getChildCount()) {
        g_logger.logWithTraceback(Fw::LogError,
                                  stdext::format("moving %s to index %d on %s", child->getId(), index, m_id),
                                  __PRETTY_FUNCTION__);
        return;
    }
    if (!hasChild(child)) {
        g_logger.logWithTraceback(Fw::LogError, "cannot find child", __PRETTY_FUNCTION__);
        return;
    }
    const UIWidgetPtr keep = self();
    beforeChildrenChange();
    // Erasing first makes index - 1 the final position: moving A to 3 in A, B, C leaves B, C and
    // inserts at 2, giving B, C, A.
    m_children.erase(std::find(m_children.begin(), m_children.end(), child));
    m_children.insert(m_children.begin() + (index - 1), child);
    childrenChanged();
    refreshChildrenIndexStates();
    // Raising and lowering do without this call.
    updateLayout();
}

// By value, so that the erase in moveChildToEnd cannot destroy the pointer it works with, as it
// could if the caller passed an element of the list.
void UIWidget::raiseChild(UIWidgetPtr child)
{
    moveChildToEnd(child, true, __PRETTY_FUNCTION__);
}

void UIWidget::lowerChild(UIWidgetPtr child)
{
    moveChildToEnd(child, false, __PRETTY_FUNCTION__);
}

// The back is drawn last and found first by the point searches. The signature lets the log name
// the public method that was called.
void UIWidget::moveChildToEnd(const UIWidgetPtr& child, bool toBack, const char* signature)
{
    if (m_destroyed || !child) return;
    if (!hasChild(child)) {
        g_logger.logWithTraceback(Fw::LogError, "cannot find child", signature);
        return;
    }
    beforeChildrenChange();
    m_children.erase(std::find(m_children.begin(), m_children.end(), child));
    if (toBack)
        m_children.push_back(child);
    else
        m_children.insert(m_children.begin(), child);
    childrenChanged();
    refreshChildrenIndexStates();
}

// Makes the child the lock holder: it alone is enabled, and earlier holders wait behind it in
// m_lockedChildren.
void UIWidget::lockChild(const UIWidgetPtr& child)
{
    if (m_destroyed || !child) return;
    if (!hasChild(child)) {
        g_logger.logWithTraceback(Fw::LogError, "cannot find child", __PRETTY_FUNCTION__);
        return;
    }
    const UIWidgetPtr keep = self();
    // Takes out the old entry, so a child stands in the lock list once: locking A, B and A again
    // leaves A, B.
    if (isChildLocked(child)) unlockChild(child);
    setChildrenEnabledFor(child);
    // A handler may have removed the child while the siblings were switched; a stranger must not
    // enter the lock list.
    if (!hasChild(child)) return;
    m_lockedChildren.push_front(child);
    if (child->isFocusable()) focusChild(child, Fw::ProgrammaticFocusReason);
}

// With B locked after A, unlocking B makes A the holder, while unlocking A leaves B in charge. A
// child that is not locked changes nothing.
void UIWidget::unlockChild(const UIWidgetPtr& child)
{
    if (m_destroyed || !child) return;
    if (!hasChild(child)) {
        g_logger.logWithTraceback(Fw::LogError, "cannot find child", __PRETTY_FUNCTION__);
        return;
    }
    const auto it = std::find(m_lockedChildren.begin(), m_lockedChildren.end(), child);
    if (it == m_lockedChildren.end()) return;

    const UIWidgetPtr keep = self();
    m_lockedChildren.erase(it);
    // the lock goes back to the most recently locked child still locked
    const UIWidgetPtr lockHolder = m_lockedChildren.empty() ? nullptr : m_lockedChildren.front();
    setChildrenEnabledFor(lockHolder);
    if (lockHolder && lockHolder->isFocusable()) focusChild(lockHolder, Fw::ProgrammaticFocusReason);
}

// Loops over a copy of the list, so a change of the children during setEnabled cannot break the
// iteration.
void UIWidget::setChildrenEnabledFor(const UIWidgetPtr& lockHolder)
{
    // without a holder every child is enabled, also one that was disabled before the first lock
    for (const UIWidgetPtr& child : ChildList(m_children))
        child->setEnabled(!lockHolder || child == lockHolder);
}

// Order and locks belong to the parent, so this method and the three after it do nothing without
// one.
void UIWidget::raise()
{
    if (!m_destroyed && m_parent) m_parent->raiseChild(self());
}

void UIWidget::lower()
{
    if (!m_destroyed && m_parent) m_parent->lowerChild(self());
}

void UIWidget::lock()
{
    if (!m_destroyed && m_parent) m_parent->lockChild(self());
}

void UIWidget::unlock()
{
    if (!m_destroyed && m_parent) m_parent->unlockChild(self());
}

void UIWidget::destroy()
{
    if (m_destroyed) g_logger.warning(stdext::format("attempt to destroy widget '%s' two times", m_id));
    const UIWidgetPtr keep = self();
    // Set before the parent lets go: handlers run by the removal already see a destroyed widget,
    // and addChild refuses it.
    m_destroyed = true;
    if (m_parent) m_parent->removeChild(keep);
    tearDown();
}

// Takes the subtree apart from within. Descendants skip removeChild, so no focus, lock or layout
// work is spent on lists that are going away.
void UIWidget::tearDown()
{
    // Descendants arrive here without passing through destroy, so the flag is set for them too.
    m_destroyed = true;
    m_visible = false;
    m_enabled = false;
    m_focusedChild = nullptr;
    // the layout and the widget hold each other
    if (m_layout) {
        m_layout->setParent(nullptr);
        m_layout = nullptr;
    }
    m_parent = nullptr;
    m_lockedChildren.clear();
    // descendants hear of it first, children before their parents, in list order
    while (!m_children.empty()) {
        // The front is read anew each round, which allows for handlers that change the list; the
        // local pointer keeps the child alive after the erase.
        const UIWidgetPtr child = m_children.front();
        beforeChildrenChange();
        m_children.erase(m_children.begin());
        childrenChanged();
        holdWhileDrawing(child);
        child->tearDown();
    }
    // Called before the fields are released, since the handler is one of them.
    callLuaField("onDestroy");
    releaseLuaFieldsTable();
    g_ui.onWidgetDestroy(self());
}

// Focus and locks are cleared at once instead of being handed from child to child, and the
// layout's updates stay off until the list is empty.
void UIWidget::destroyChildren()
{
    const UIWidgetPtr keep = self();
    // Held in a local, so that enableUpdates reaches the same layout as disableUpdates even if a
    // script replaces it in between.
    const UILayoutPtr layout = m_layout;
    if (layout) layout->disableUpdates();
    m_focusedChild = nullptr;
    m_lockedChildren.clear();
    while (!m_children.empty()) {
        const UIWidgetPtr child = m_children.front();
        beforeChildrenChange();
        m_children.erase(m_children.begin());
        childrenChanged();
        holdWhileDrawing(child);
        // Without a parent the child's destroy skips removeChild, which would log an error for a
        // child no longer here.
        child->m_parent = nullptr;
        if (layout) layout->removeWidget(child);
        child->destroy();
    }
    if (layout) layout->enableUpdates();
}

// Ids are not checked for uniqueness. The parent's index goes stale before the event, so a handler
// that looks up the new id finds it.
void UIWidget::setId(const std::string& id)
{
    if (id == m_id) return;
    m_id = id;
    if (m_parent) m_parent->childrenChanged();
    callLuaField("onIdChange", id);
}

// Plain search up to 31 children, index from 32 on. Both give the first child in list order when
// several share the id.
UIWidgetPtr UIWidget::getChildById(const std::string& id) const
{
    if (getChildCount() >= IndexedChildCount) {
        const ChildIndex& index = childIndex();
        const auto it = index.firstById.find(id);
        return it == index.firstById.end() ? nullptr : m_children[it->second];
    }
    for (const UIWidgetPtr& child : m_children)
        if (child->m_id == id) return child;
    return nullptr;
}

// Direct children are tried before any deeper level, so a direct child wins over a namesake inside
// an earlier sibling. After that each subtree is searched whole, in list order.
UIWidgetPtr UIWidget::recursiveGetChildById(const std::string& id) const
{
    if (UIWidgetPtr child = getChildById(id)) return child;
    for (const UIWidgetPtr& child : m_children)
        if (UIWidgetPtr widget = child->recursiveGetChildById(id)) return widget;
    return nullptr;
}

// Tries this widget's children, then its parent's, and so on up. The root is nobody's child, so
// its own id is not matched.
UIWidgetPtr UIWidget::backwardsGetWidgetById(const std::string& id) const
{
    for (const UIWidget* widget = this; widget; widget = widget->m_parent.get())
        if (UIWidgetPtr child = widget->getChildById(id)) return child;
    return nullptr;
}

UIWidgetPtr UIWidget::getChildByIndex(int index) const
{
    const int count = getChildCount();
    // 0 gives the position past the back: none
    const int position = index > 0 ? index - 1 : count + index;
    if (position < 0 || position >= count) return nullptr;
    return m_children[position];
}

int UIWidget::getChildIndex(const UIWidgetPtr& child) const
{
    return positionOf(child.get());
}

// Hints are tested on use, so edits of the list need not maintain them. Asking for every child in
// turn after an edit costs one sweep, not one per child.
int UIWidget::positionOf(const UIWidget* child) const
{
    if (!child || child->m_parent.get() != this) return -1;
    // a child knows where it stood at the last search; after a change of the list every child
    // learns its new place in one sweep
    const auto standsAtHint = [&] {
        // The bound is needed because the hint may stem from a longer list or from another parent.
        return child->m_positionHint < m_children.size() && m_children[child->m_positionHint].get() == child;
    };
    if (!standsAtHint()) {
        for (std::size_t i = 0; i < m_children.size(); ++i)
            m_children[i]->m_positionHint = i;
        // a child on its way out of the list
        if (!standsAtHint()) return -1;
    }
    return static_cast<int>(child->m_positionHint) + 1;
}

// Built on demand. The result must be used before the next change of the list, which makes its
// positions wrong.
const UIWidget::ChildIndex& UIWidget::childIndex() const
{
    if (!m_childIndex) m_childIndex = std::make_unique<ChildIndex>();
    ChildIndex& index = *m_childIndex;
    if (index.stale) {
        index.firstById.clear();
        // the first child of an id keeps it
        for (int i = 0; i < getChildCount(); ++i)
            index.firstById.emplace(m_children[i]->m_id, i);
        index.stale = false;
    }
    return index;
}

// Must run before the edit. If a walk over A, B, C stands at B and its visit removes A, the copy
// still has C at position 2, where the live list has ended. A walk with a copy keeps it, since
// that is the list it began with.
void UIWidget::beforeChildrenChange()
{
    for (ChildWalk* walk = m_childWalks; walk; walk = walk->outer)
        if (!walk->copy) walk->copy = m_children;
}

// Only a flag, so many edits between two lookups cost one rebuild.
void UIWidget::childrenChanged()
{
    if (m_childIndex) m_childIndex->stale = true;
}

void UIWidget::childAppended(const UIWidget& child)
{
    // the common case keeps the index: building a long list stays linear
    child.m_positionHint = m_children.size() - 1;
    if (!m_childIndex || m_childIndex->stale) return;
    // An earlier child with the same id keeps its entry, just as in a rebuild.
    m_childIndex->firstById.emplace(child.m_id, getChildCount() - 1);
}

// The front child gives index 0, hence null. The test for -1 matters: a stranger would otherwise
// ask for -2 and get the last child but one.
UIWidgetPtr UIWidget::getChildBefore(const UIWidgetPtr& child) const
{
    const int position = getChildIndex(child);
    return position == -1 ? nullptr : getChildByIndex(position - 1);
}

UIWidgetPtr UIWidget::getChildAfter(const UIWidgetPtr& child) const
{
    const int position = getChildIndex(child);
    return position == -1 ? nullptr : getChildByIndex(position + 1);
}

// Searches from the back, so the topmost visible child wins; phantom children count as well.
UIWidgetPtr UIWidget::getChildByPos(const Point& point) const
{
    if (!containsPaddingPoint(point)) return nullptr;
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
        if ((*it)->m_visible && (*it)->containsPoint(point)) return *it;
    return nullptr;
}

UIWidgetPtr UIWidget::recursiveGetChildByPos(const Point& point, bool wantsPhantom) const
{
    if (!containsPaddingPoint(point)) return nullptr;
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        const UIWidgetPtr& child = *it;
        if (!child->m_visible || !child->containsPoint(point)) continue;
        if (UIWidgetPtr widget = child->recursiveGetChildByPos(point, wantsPhantom)) return widget;
        // A phantom child lets the point through but its descendants do not: over a phantom panel
        // a button is found, while beside the button the search goes on to the siblings below.
        if (!child->m_phantom || wantsPhantom) return child;
    }
    return nullptr;
}

UIWidgetList UIWidget::recursiveGetChildren() const
{
    UIWidgetList list;
    collectChildren(list);
    return list;
}

// Children come before their parent: A holding A1, followed by B, gives A1, A, B.
void UIWidget::collectChildren(UIWidgetList& list) const
{
    for (const UIWidgetPtr& child : m_children) {
        child->collectChildren(list);
        list.push_back(child);
    }
}

UIWidgetList UIWidget::recursiveGetChildrenByPos(const Point& point) const
{
    UIWidgetList list;
    collectChildrenByPos(point, false, list);
    return list;
}

UIWidgetList UIWidget::recursiveGetChildrenByMarginPos(const Point& point) const
{
    UIWidgetList list;
    collectChildrenByPos(point, true, list);
    return list;
}

// Lists the innermost and topmost widgets first, phantoms included. The margin counts only for the
// child's own test: going deeper asks for its padding rect, so a child hit outside that is listed
// without descendants.
void UIWidget::collectChildrenByPos(const Point& point, bool byMargin, UIWidgetList& list) const
{
    if (!containsPaddingPoint(point)) return;
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        const UIWidgetPtr& child = *it;
        if (!child->m_visible) continue;
        if (!(byMargin ? child->containsMarginPoint(point) : child->containsPoint(point))) continue;
        child->collectChildrenByPos(point, byMargin, list);
        list.push_back(child);
    }
}

// A widget without a parent is its own root.
UIWidgetPtr UIWidget::getRootParent()
{
    UIWidget* root = this;
    while (root->m_parent)
        root = root->m_parent.get();
    return UIWidgetPtr(root);
}

bool UIWidget::hasChild(const UIWidgetPtr& child) const
{
    // the tree operations keep a widget in the list of its parent and of nobody else
    return child && child->m_parent.get() == this;
}

// True for waiting children too, not only for the current holder.
bool UIWidget::isChildLocked(const UIWidgetPtr& child) const
{
    return std::find(m_lockedChildren.begin(), m_lockedChildren.end(), child) != m_lockedChildren.end();
}

// Null until a layout is set or a first child brings one, and again after destruction.
UILayoutPtr UIWidget::getLayout() const
{
    return m_layout;
}
