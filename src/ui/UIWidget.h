#pragma once

#include "foundation/Color.h"
#include "foundation/Const.h"
#include "foundation/LuaObject.h"
#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "foundation/Size.h"
#include "foundation/Timer.h"
#include "foundation/qvml/QVMLNode.h"
#include "graphics/CoordsBuffer.h"
#include "graphics/GraphicsDeclarations.h"
#include "platform/InputEvent.h"
#include "ui/EdgeValues.h"
#include "ui/UIDeclarations.h"
#include "ui/UIWidgetArena.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The base of every widget: a node of the widget tree with its states, its focus chain, its place
// on the screen and its picture, and the script events it raises through its own fields. Main
// thread only.
//
// The tree keeps itself alive (parent, children and layout hold each other); destroy() takes a
// subtree apart so that it goes once nobody else holds it.
class UIWidget : public LuaObject
{
public:
    UIWidget();
    // every widget, of any class, from the widget arena
    static void* operator new(std::size_t size) { return UIWidgetArena::allocate(size); }
    static void operator delete(void* block, std::size_t size) { UIWidgetArena::release(block, size); }
    UIWidget(const UIWidget&) = delete;
    UIWidget& operator=(const UIWidget&) = delete;
    ~UIWidget() override;

    // A widget has at most this many ancestors: every walk up or down a tree, recursive or not,
    // stays bounded. A child that would nest deeper is refused with a warning.
    static constexpr int MaxNesting = 200;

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

    // Styles. applyStyle reads a node's keys once; the other three keep a style, whose state blocks
    // updateStyle applies while their states hold. Keys set before a failing key stay set.
    void applyStyle(const QVMLNodePtr& styleNode);
    void updateStyle();
    // a clone of the UI manager's style of that name
    void setStyle(const std::string& styleName);
    // the node itself, not a copy
    void setStyleFromNode(const QVMLNodePtr& styleNode);
    void mergeStyle(const QVMLNodePtr& styleNode);
    QVMLNodePtr getStyle() const { return m_style; }
    std::string getStyleName() const { return m_style ? m_style->tag() : std::string(); }

    // states; a change applies the state blocks of the style again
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

    // geometry and layout hooks; a rect change is told to scripts once per dispatcher poll
    bool setRect(const Rect& rect);
    Rect getPaddingRect() const;
    Rect getMarginRect() const;
    // the margin rects of the visible children, at least the padding rect
    Rect getChildrenRect() const;
    // moved inside the parent's padding rect, its size kept
    void bindRectToParent();
    void setVirtualOffset(const Point& offset);
    void setFixedSize(bool fixed);
    void setClipping(bool clipping) { m_clipping = clipping; }
    void setLayout(const UILayoutPtr& layout);
    void updateLayout();
    void updateParentLayout();
    void move(int x, int y);
    void resize(int width, int height);
    void setPosition(const Point& position) { move(position.x, position.y); }
    void setX(int x) { move(x, getY()); }
    void setY(int y) { move(getX(), y); }
    void setSize(const Size& size) { resize(size.width(), size.height()); }
    void setWidth(int width) { resize(width, getHeight()); }
    void setHeight(int height) { resize(getWidth(), height); }

    // Anchors, kept by the parent's anchor layout: addAnchor, centerIn and fill log an error when
    // the parent has none; removeAnchor leaves an anchor that hooks nothing on that edge.
    void addAnchor(Fw::AnchorEdge anchoredEdge, const std::string& hookedWidgetId, Fw::AnchorEdge hookedEdge);
    void removeAnchor(Fw::AnchorEdge anchoredEdge);
    void centerIn(const std::string& hookedWidgetId);
    void fill(const std::string& hookedWidgetId);
    void breakAnchors();
    // the parent's layout when it is an anchor layout
    UIAnchorLayoutPtr getAnchoredLayout() const;
    bool isAnchored();

    // the UI manager's receivers of mouse and keyboard events
    void grabMouse();
    void ungrabMouse();
    void grabKeyboard();
    void ungrabKeyboard();

    // drawing, through g_painter: the widget, then its children in list order (the last on top)
    virtual void draw(const Rect& visibleRect, Fw::DrawPane drawPane);
    virtual void drawSelf(Fw::DrawPane drawPane);
    virtual void drawChildren(const Rect& visibleRect, Fw::DrawPane drawPane);

    // Key events go down the focus chain and back up: the innermost focused widget is asked
    // first; true when some widget handled the event.
    bool sendKeyText(const std::string& keyText);
    bool sendKeyDown(Fw::Key keyCode, int keyboardModifiers);
    bool sendKeyPress(Fw::Key keyCode, int keyboardModifiers, int autoRepeatTicks);
    bool sendKeyUp(Fw::Key keyCode, int keyboardModifiers);
    // The enabled, visible widgets under the point, innermost first and this one last; false
    // when this widget is phantom and nothing inside it took the point.
    bool collectWidgetsAt(const Point& mousePos, UIWidgetList& widgetList);
    // every enabled, visible widget of the subtree, children before their parents
    bool collectWidgetsForMove(const Point& mousePos, const Point& mouseMoved, UIWidgetList& widgetList);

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
    // degrees, about the centre of the rect
    void setRotation(float degrees) { m_rotation = degrees; }
    void rotate(float degrees) { setRotation(degrees); }

    // Reads a "layout" or an "anchors." key of a style; false for any other key. An anchor key
    // without a parent is an error only while the widget's first style is applied.
    bool readLayoutStyle(const QVMLNodePtr& node, bool firstStyleApply);

    // The look: the background, the icon and the border over them. The offsets, sizes and rects of
    // the background and the icon are relative to the widget's rect; an edge set alone keeps the
    // opposite one.
    void setColor(const Color& color) { m_color = color; }
    void setBackgroundColor(const Color& color) { m_backgroundColor = color; }
    void setBackgroundOffsetX(int x);
    void setBackgroundOffsetY(int y);
    void setBackgroundOffset(const Point& offset);
    void setBackgroundWidth(int width);
    void setBackgroundHeight(int height);
    void setBackgroundSize(const Size& size);
    void setBackgroundRect(const Rect& rect) { m_backgroundRect = rect; }
    // an empty name removes the icon; the first icon's size becomes the clip of every later one
    void setIcon(const std::string& iconFile);
    void setIconColor(const Color& color) { m_iconColor = color; }
    void setIconOffsetX(int x) { m_iconOffset.x = x; }
    void setIconOffsetY(int y) { m_iconOffset.y = y; }
    void setIconOffset(const Point& offset) { m_iconOffset = offset; }
    void setIconWidth(int width);
    void setIconHeight(int height);
    void setIconSize(const Size& size);
    void setIconRect(const Rect& rect) { m_iconRect = rect; }
    void setIconClip(const Rect& rect) { m_iconClipRect = rect; }
    void setIconAlign(Fw::AlignmentFlag align) { m_iconAlign = align; }
    // the setters of all four edges update the layout, those of one edge do not
    void setBorderWidth(int width);
    void setBorderWidthTop(int width) { m_borderWidth.top = width; }
    void setBorderWidthRight(int width) { m_borderWidth.right = width; }
    void setBorderWidthBottom(int width) { m_borderWidth.bottom = width; }
    void setBorderWidthLeft(int width) { m_borderWidth.left = width; }
    void setBorderColor(const Color& color);
    void setBorderColorTop(const Color& color) { m_borderColor.top = color; }
    void setBorderColorRight(const Color& color) { m_borderColor.right = color; }
    void setBorderColorBottom(const Color& color) { m_borderColor.bottom = color; }
    void setBorderColorLeft(const Color& color) { m_borderColor.left = color; }

    // The image, laid into the widget's rect or into the image rect (relative to it), tinted, cut to
    // the clip and stretched, cropped to the rect's ratio, tiled or drawn as a nine-slice frame.
    // An empty name removes the image; a widget without a rect, or one that auto-resizes, takes
    // the texture's size.
    void setImageSource(const std::string& source);
    // PNG data in base64, with or without the "data:image/png;base64," prefix; "" removes the
    // image. Refused data (logged) leaves the image as it was. Never resizes the widget.
    bool setImageSourceBase64(const std::string& data);
    void setImageClip(const Rect& clipRect);
    // an edge set alone keeps the opposite one
    void setImageOffsetX(int x);
    void setImageOffsetY(int y);
    void setImageOffset(const Point& offset);
    void setImageWidth(int width);
    void setImageHeight(int height);
    void setImageSize(const Size& size);
    void setImageRect(const Rect& rect);
    void setImageColor(const Color& color);
    void setImageFixedRatio(bool fixedRatio);
    void setImageRepeated(bool repeated);
    // kept for scripts; drawing does not use it
    void setImageSmooth(bool smooth) { m_imageSmooth = smooth; }
    void setImageAutoResize(bool autoResize) { m_imageAutoResize = autoResize; }
    // any border makes the image a nine-slice frame for good
    void setImageBorderTop(int border);
    void setImageBorderRight(int border);
    void setImageBorderBottom(int border);
    void setImageBorderLeft(int border);
    void setImageBorder(int border);

    // The text, in one font and the widget's colour. A setter of the layout lays the text out again
    // (and sizes the widget when it has no rect or an auto-resize flag is on).
    void setText(const std::string& text, bool dontFireEvent = false);
    void clearText() { setText(std::string()); }
    // an unknown name gives the default font
    void setFont(const std::string& fontName);
    void setTextAlign(Fw::AlignmentFlag align);
    void setTextOffset(const Point& offset);
    void setTextWrap(bool textWrap);
    void setTextAutoResize(bool textAutoResize);
    void setTextHorizontalAutoResize(bool textAutoResize);
    void setTextVerticalAutoResize(bool textAutoResize);
    // the text set already is upper-cased when the flag goes on; turning it off restores nothing
    void setTextOnlyUpperCase(bool textOnlyUpperCase);
    // the text box alone: paddings and offset are not added
    void resizeToText() { setSize(getTextSize()); }
    // turning it on or off empties the ranges
    void setMultiColor(bool multiColor);
    void addMultiColorTextPosition(int position) { m_multiColorPositions.push_back(position); }
    void addMultiColorTextLength(int length) { m_multiColorLengths.push_back(length); }
    void addColor(const Color& color) { m_multiColorColors.push_back(color); }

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
    bool isFixedSize() const { return m_fixedSize; }
    bool isClipping() const { return m_clipping; }

    bool containsPoint(const Point& point) const { return m_rect.contains(point); }
    bool containsPaddingPoint(const Point& point) const { return getPaddingRect().contains(point); }
    bool containsMarginPoint(const Point& point) const { return getMarginRect().contains(point); }

    const std::string& getId() const { return m_id; }
    UIWidgetPtr getParent() const { return m_parent; }
    UIWidgetPtr getFocusedChild() const { return m_focusedChild; }
    UIWidgetList getChildren() const { return UIWidgetList(m_children.begin(), m_children.end()); }
    UIWidgetPtr getFirstChild() const { return getChildByIndex(1); }
    UIWidgetPtr getLastChild() const { return getChildByIndex(-1); }
    UILayoutPtr getLayout() const;
    int getChildCount() const { return static_cast<int>(m_children.size()); }
    bool hasChildren() const { return !m_children.empty(); }
    // Calls visit(child) for every child of the list as it stands now, from the back when asked,
    // until a visit returns false. A visit may change the list: the walk then goes on over a copy
    // made before the first change, which holds the children it has yet to visit.
    template <typename Visit> void forEachChild(bool fromBack, Visit&& visit);
    Fw::FocusReason getLastFocusReason() const { return m_lastFocusReason; }
    Fw::AutoFocusPolicy getAutoFocusPolicy() const { return m_autoFocusPolicy; }
    int getAutoRepeatDelay() const { return m_autoRepeatDelay; }
    Point getLastClickPosition() const { return m_lastClickPosition; }
    Rect getRect() const { return m_rect; }
    Point getPosition() const { return m_rect.topLeft(); }
    int getX() const { return m_rect.x(); }
    int getY() const { return m_rect.y(); }
    Size getSize() const { return m_rect.size(); }
    int getWidth() const { return m_rect.width(); }
    int getHeight() const { return m_rect.height(); }
    Point getVirtualOffset() const { return m_virtualOffset; }
    int getMarginTop() const { return m_margin.top; }
    int getMarginRight() const { return m_margin.right; }
    int getMarginBottom() const { return m_margin.bottom; }
    int getMarginLeft() const { return m_margin.left; }
    int getPaddingTop() const { return m_padding.top; }
    int getPaddingRight() const { return m_padding.right; }
    int getPaddingBottom() const { return m_padding.bottom; }
    int getPaddingLeft() const { return m_padding.left; }
    float getOpacity() const { return m_opacity; }
    float getRotation() const { return m_rotation; }
    Color getColor() const { return m_color; }
    Color getBackgroundColor() const { return m_backgroundColor; }
    int getBackgroundOffsetX() const { return m_backgroundRect.left(); }
    int getBackgroundOffsetY() const { return m_backgroundRect.top(); }
    Point getBackgroundOffset() const { return m_backgroundRect.topLeft(); }
    int getBackgroundWidth() const { return m_backgroundRect.width(); }
    int getBackgroundHeight() const { return m_backgroundRect.height(); }
    Size getBackgroundSize() const { return m_backgroundRect.size(); }
    Rect getBackgroundRect() const { return m_backgroundRect; }
    Color getIconColor() const { return m_iconColor; }
    int getIconOffsetX() const { return m_iconOffset.x; }
    int getIconOffsetY() const { return m_iconOffset.y; }
    Point getIconOffset() const { return m_iconOffset; }
    int getIconWidth() const { return m_iconRect.width(); }
    int getIconHeight() const { return m_iconRect.height(); }
    Size getIconSize() const { return m_iconRect.size(); }
    Rect getIconRect() const { return m_iconRect; }
    Rect getIconClip() const { return m_iconClipRect; }
    Fw::AlignmentFlag getIconAlign() const { return m_iconAlign; }
    Color getBorderTopColor() const { return m_borderColor.top; }
    Color getBorderRightColor() const { return m_borderColor.right; }
    Color getBorderBottomColor() const { return m_borderColor.bottom; }
    Color getBorderLeftColor() const { return m_borderColor.left; }
    int getBorderTopWidth() const { return m_borderWidth.top; }
    int getBorderRightWidth() const { return m_borderWidth.right; }
    int getBorderBottomWidth() const { return m_borderWidth.bottom; }
    int getBorderLeftWidth() const { return m_borderWidth.left; }

    Rect getImageClip() const { return m_imageClipRect; }
    int getImageOffsetX() const { return m_imageRect.left(); }
    int getImageOffsetY() const { return m_imageRect.top(); }
    Point getImageOffset() const { return m_imageRect.topLeft(); }
    int getImageWidth() const { return m_imageRect.width(); }
    int getImageHeight() const { return m_imageRect.height(); }
    Size getImageSize() const { return m_imageRect.size(); }
    Rect getImageRect() const { return m_imageRect; }
    Color getImageColor() const { return m_imageColor; }
    bool isImageFixedRatio() const { return m_imageFixedRatio; }
    bool isImageRepeated() const { return m_imageRepeated; }
    bool isImageSmooth() const { return m_imageSmooth; }
    bool isImageAutoResize() const { return m_imageAutoResize; }
    bool isImageBordered() const { return m_imageBordered; }
    int getImageBorderTop() const { return m_imageBorder.top; }
    int getImageBorderRight() const { return m_imageBorder.right; }
    int getImageBorderBottom() const { return m_imageBorder.bottom; }
    int getImageBorderLeft() const { return m_imageBorder.left; }
    // 0 without an image
    int getImageTextureWidth() const;
    int getImageTextureHeight() const;

    const std::string& getText() const { return m_text; }
    const std::string& getDrawText() const { return m_drawnText; }
    Fw::AlignmentFlag getTextAlign() const { return m_textAlign; }
    Point getTextOffset() const { return m_textOffset; }
    bool getTextWrap() const { return m_textWrap; }
    bool isTextHorizontalAutoResize() const { return m_textHorizontalAutoResize; }
    bool isTextVerticalAutoResize() const { return m_textVerticalAutoResize; }
    bool isTextOnlyUpperCase() const { return m_textOnlyUpperCase; }
    bool isMultiColor() const { return m_multiColor; }
    // the font's name
    std::string getFont() const;
    // the box that the drawn text takes in the font
    Size getTextSize() const;

    // Makes the drawn text from the text (wrapped to the width when asked) and sizes the widget
    // to it where that is asked for; the text edit lays out its own way.
    virtual void updateText();

    // event slots: by default each raises the script event of its name, and the slots with a
    // result return the handler's (false without one)
    virtual void onGeometryChange(const Rect& oldRect, const Rect& newRect);
    virtual void onLayoutUpdate();
    virtual void onFocusChange(bool focused, Fw::FocusReason reason);
    virtual void onChildFocusChange(const UIWidgetPtr& focusedChild, const UIWidgetPtr& unfocusedChild,
                                    Fw::FocusReason reason);
    virtual void onHoverChange(bool hovered);
    virtual void onVisibilityChange(bool visible);
    virtual bool onDragEnter(const Point& mousePos);
    virtual bool onDragLeave(UIWidgetPtr droppedWidget, const Point& mousePos);
    virtual bool onDragMove(const Point& mousePos, const Point& mouseMoved);
    virtual bool onDrop(UIWidgetPtr draggedWidget, const Point& mousePos);
    virtual bool onKeyText(const std::string& keyText);
    virtual bool onKeyDown(Fw::Key keyCode, int keyboardModifiers);
    virtual bool onKeyPress(Fw::Key keyCode, int keyboardModifiers, int autoRepeatTicks);
    virtual bool onKeyUp(Fw::Key keyCode, int keyboardModifiers);
    // a left press within 200 ms of the last one is a double click
    virtual bool onMousePress(const Point& mousePos, Fw::MouseButton button);
    virtual bool onMouseRelease(const Point& mousePos, Fw::MouseButton button);
    virtual bool onMouseMove(const Point& mousePos, const Point& mouseMoved);
    virtual bool onMouseWheel(const Point& mousePos, Fw::MouseWheelDirection direction);
    virtual bool onClick(const Point& mousePos);
    virtual bool onDoubleClick(const Point& mousePos);
    virtual void onTextChange(const std::string& text, const std::string& oldText);
    virtual void onFontChange(const std::string& font);

protected:
    // The reading of a style by the widget's class, given the style's name and node; an override
    // calls this one, which sets the id and reads the keys every widget knows.
    virtual void onStyleApply(const std::string& styleName, const QVMLNodePtr& styleNode);
    void readBaseStyle(const QVMLNodePtr& styleNode);
    // what the widget itself does about a new rect before the script event: the wrapped text laid
    // out again, the children that are not anchored kept inside; most widgets have neither
    void followGeometry(const Rect& oldRect, const Rect& newRect)
    {
        if (m_textWrap && oldRect.size() != newRect.size()) updateText();
        if (!m_children.empty()) keepChildrenInside();
    }

    // the font the text is drawn in, null without one
    const BitmapFontPtr& getTextFont() const { return m_font; }
    // the pieces of the look, each over the given screen rect
    void drawBackground(const Rect& screenRect);
    void drawIcon(const Rect& screenRect);
    void drawBorder(const Rect& screenRect);
    void drawImage(const Rect& screenRect);
    void readImageStyle(const QVMLNodePtr& styleNode);
    void drawText(const Rect& screenRect);
    void readTextStyle(const QVMLNodePtr& styleNode);
    // The auto-resize rule of every widget with text: the text box grown by the paddings and the
    // text offset gives the width where the horizontal flag asks (and the text is not wrapped),
    // the height where the vertical one asks, and either side the widget has none of. Worked in
    // 64 bits, so paddings near the int limit are clamped, never overflowed. Returns the grown
    // box, clamped to the int range.
    Size resizeToTextBox(const Size& textBox);

    friend class UILayout;
    friend class UIManager;

private:
    // a vector: the walks read it whole, and most widgets have no children
    using ChildList = std::vector<UIWidgetPtr>;

    UIWidgetPtr self() { return self_static_cast<UIWidget>(); }

    // image steps
    void changeImageRect(const Rect& rect);
    void changeImageBorder(int edges, int border);
    void layoutImage(const Rect& screenRect);

    // the steps that addChild and insertChild share, after their checks
    // operation is "add" or "insert", for the warning
    bool refusesPlacement(const UIWidgetPtr& child, const char* operation, const char* signature) const;
    // whether a descendant lies more than levels below this widget
    bool nestsDeeperThan(int levels) const;
    bool detachFromOldParent(const UIWidgetPtr& child);
    void adoptChild(const UIWidgetPtr& child);
    void moveChildToEnd(const UIWidgetPtr& child, bool toBack, const char* signature);
    void setMargins(int edges, int margin);
    void setPaddings(int edges, int padding);
    void setChildrenEnabledFor(const UIWidgetPtr& lockHolder);
    void tearDown();
    // a widget a child list lets go of: kept until the draw walks over the tree have ended
    static void holdWhileDrawing(UIWidgetPtr widget);
    void prefetchChildren(std::size_t from, std::size_t count) const;
    // the walks of forEachChild that stand on this widget's list, the innermost first
    struct ChildWalk {
        ChildWalk* outer;
        std::optional<ChildList> copy;
    };
    // before every change of the list: each walk over it takes its copy, if it has none yet
    void beforeChildrenChange();
    // the 1-based position of a child, -1 for a stranger
    int positionOf(const UIWidget* child) const;
    // A long child list is searched for an id through an index of the first child of each id,
    // rebuilt at the first lookup after the list or a child's id changed.
    struct ChildIndex;
    const ChildIndex& childIndex() const;
    void childrenChanged();
    void childAppended(const UIWidget& child);

    // state rules
    bool isFlagClearOnPath(bool UIWidget::*flag) const;
    bool isActiveOnPath() const;
    static bool indexState(Fw::WidgetState state, int position, int count);

    void focusNeighbourChild(Fw::FocusReason reason, bool rotate, bool forward);
    // the child that may take the focus next, searching away from the focused one
    UIWidgetPtr focusCandidate(bool forward, bool rotate) const;

    void collectChildren(UIWidgetList& list) const;
    // offers a key event to the enabled, visible, focused children; true when one took it
    bool offerKeyToFocusedChildren(const std::function<bool(UIWidget&)>& send);
    void scheduleGeometryUpdate(const Rect& oldRect);
    void keepChildrenInside();
    void collectChildrenByPos(const Point& point, bool byMargin, UIWidgetList& list) const;

    // style steps
    void evaluateStyleValues(const QVMLNodePtr& styleNode);
    void applyStyleFunctionsAndFields(const QVMLNodePtr& styleNode);
    void queueStyleUpdate();
    bool matchesStateBlock(const std::string& tag) const;
    void autoFocusOnFirstStyle();

    // What the walks over the tree (drawing, the layouts, the pointer search) read of every widget
    // comes first, 64 bytes at a time behind the script object's own 24: whether a child is
    // visited at all and the draw's own state; the children and the plain look; what the text and
    // the image need before drawing anything; what the layouts place by. The declaration order is
    // the order in memory, across the access sections.
    Rect m_rect;
    float m_opacity = 1.0f;
    float m_rotation = 0.0f;
    int m_states = 0;
    bool m_enabled = true;
    bool m_visible = true;
    bool m_clipping = false;
    bool m_phantom = false;
    bool m_focusable = true;
    bool m_draggable = false;
    bool m_destroyed = false;
    bool m_fixedSize = false;
    bool m_geometryUpdateScheduled = false;

protected:
    bool m_textWrap = false;

private:
    ChildList m_children;
    Color m_backgroundColor = Color::alpha;
    EdgeValues<int> m_borderWidth;
    TexturePtr m_icon;

    Rect m_backgroundRect;
    Color m_color = Color::white;

protected:
    TexturePtr m_imageTexture;
    BitmapFontPtr m_font;
    std::string m_drawnText;

private:
    EdgeValues<int> m_margin;
    EdgeValues<int> m_padding;
    UILayoutPtr m_layout;
    UIWidgetPtr m_parent;

protected:
    // the rest of the text and the image, for the classes that lay them out themselves
    std::string m_text;
    Fw::AlignmentFlag m_textAlign = Fw::AlignCenter;
    Point m_textOffset;
    bool m_textVerticalAutoResize = false;
    bool m_textHorizontalAutoResize = false;
    bool m_textOnlyUpperCase = false;
    // the glyph quads, laid out for m_textCachedScreenCoords
    CoordsBuffer m_textCoordsBuffer;
    Rect m_textCachedScreenCoords;
    bool m_textMustRecache = true;

    Rect m_imageClipRect;
    Rect m_imageRect;
    Color m_imageColor = Color::white;
    EdgeValues<int> m_imageBorder;
    bool m_imageFixedRatio = false;
    bool m_imageRepeated = false;
    bool m_imageSmooth = false;
    bool m_imageAutoResize = false;
    bool m_imageBordered = false;
    bool m_imageMustRecache = true;
    // the image's quads, laid out for m_imageCachedScreenCoords
    CoordsBuffer m_imageCoordsBuffer;
    Rect m_imageCachedScreenCoords;

private:
    std::string m_id;
    Point m_virtualOffset;
    // the most recently locked child at the front: it holds the lock
    UIWidgetList m_lockedChildren;
    UIWidgetPtr m_focusedChild;
    // since the last left press; stopped until the first one
    Timer m_clickTimer;
    Fw::FocusReason m_lastFocusReason = Fw::ProgrammaticFocusReason;
    Fw::AutoFocusPolicy m_autoFocusPolicy = Fw::AutoFocusLast;
    EdgeValues<Color> m_borderColor;
    int m_autoRepeatDelay = 500;
    Point m_lastClickPosition;

    Color m_iconColor = Color::white;
    Rect m_iconRect;
    Rect m_iconClipRect;
    Point m_iconOffset;
    Fw::AlignmentFlag m_iconAlign = Fw::AlignNone;

    bool m_multiColor = false;
    std::vector<int> m_multiColorPositions;
    std::vector<int> m_multiColorLengths;
    std::vector<Color> m_multiColorColors;

    QVMLNodePtr m_style;
    // the node the last state update built from the style and applied
    QVMLNodePtr m_stateStyle;
    bool m_applyingStyle = false;
    bool m_styleUpdatePending = false;
    // until the first application that ends without an error
    bool m_firstStyleApply = true;
    bool m_styleLoopReported = false;
    // the number of the queued update that runs in this poll, 0 outside one
    int m_styleUpdateRound = 0;
    ChildWalk* m_childWalks = nullptr;
    mutable std::unique_ptr<ChildIndex> m_childIndex;
    // where this widget stood in its parent's list at the parent's last search
    mutable std::size_t m_positionHint = 0;
};

template <typename Visit> void UIWidget::forEachChild(bool fromBack, Visit&& visit)
{
    ChildWalk walk{m_childWalks, std::nullopt};
    m_childWalks = &walk;
    struct Unlink {
        UIWidget& widget;
        ChildWalk& walk;
        ~Unlink() { widget.m_childWalks = walk.outer; }
    } unlink{*this, walk};
    const std::size_t count = m_children.size();
    for (std::size_t i = 0; i < count; ++i) {
        const ChildList& list = walk.copy ? *walk.copy : m_children;
        if (!visit(*list[fromBack ? count - 1 - i : i])) return;
    }
}
