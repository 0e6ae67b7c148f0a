/*
 * Registers the game's own widget classes, and one layout class, so that scripts can create them,
 * set them up and read them back. Each block works alike: the class is registered with its base, a
 * create function makes a new object, and the members are bound under script names. The widgets
 * derive directly from UIWidget, so that class has to be registered before any function here runs.
 * The functions keep no state, and apart from the base classes no block depends on another.
 */
#include "api/game/WidgetsApi.h"

#include "game/assets/GameValueCasts.h"
#include "game/widgets/UICreature.h"
#include "game/widgets/UIItem.h"
#include "game/widgets/UIMap.h"
#include "game/widgets/UIMapAnchorLayout.h"
#include "game/widgets/UIMinimap.h"
#include "game/widgets/UIProgressRect.h"
#include "game/widgets/UISprite.h"
#include "script/LuaInterface.h"

// Three independent widgets share this function. None of them is the base of another, so only the
// order inside each block matters: first the class, then its functions.
void registerItemWidgetClasses()
{
    // Naming UIWidget as the base lets scripts use the common widget functions on a UIItem too, so
    // only what is special to the item widget is bound below.
    g_lua.registerClass<UIItem, UIWidget>();
    // Takes no arguments and gives back a default-constructed widget. The lambda wraps the result
    // of new in a UIItemPtr at once, so scripts receive the pointer type and not a bare address
    // that nobody owns.
    g_lua.bindClassStaticFunction<UIItem>("create", [] { return UIItemPtr(new UIItem); });
    g_lua.bindClassMemberFunction<UIItem>("setEffectPreviewId", &UIItem::setEffectPreviewId);
    g_lua.bindClassMemberFunction<UIItem>("getEffectPreviewId", &UIItem::getEffectPreviewId);
    g_lua.bindClassMemberFunction<UIItem>("setItemId", &UIItem::setItemId);
    g_lua.bindClassMemberFunction<UIItem>("setItemCount", &UIItem::setItemCount);
    g_lua.bindClassMemberFunction<UIItem>("setItemSubType", &UIItem::setItemSubType);
    // The two switches are read back under names with is: setItemVisible with isItemVisible, and
    // setVirtual with isVirtual.
    g_lua.bindClassMemberFunction<UIItem>("setItemVisible", &UIItem::setItemVisible);
    g_lua.bindClassMemberFunction<UIItem>("setItem", &UIItem::setItem);
    g_lua.bindClassMemberFunction<UIItem>("setVirtual", &UIItem::setVirtual);
    g_lua.bindClassMemberFunction<UIItem>("clearItem", &UIItem::clearItem);
    g_lua.bindClassMemberFunction<UIItem>("getItemId", &UIItem::getItemId);
    g_lua.bindClassMemberFunction<UIItem>("getItemCount", &UIItem::getItemCount);
    g_lua.bindClassMemberFunction<UIItem>("getItemSubType", &UIItem::getItemSubType);
    g_lua.bindClassMemberFunction<UIItem>("getItem", &UIItem::getItem);
    g_lua.bindClassMemberFunction<UIItem>("isVirtual", &UIItem::isVirtual);
    g_lua.bindClassMemberFunction<UIItem>("isItemVisible", &UIItem::isItemVisible);

    g_lua.registerClass<UISprite, UIWidget>();
    g_lua.bindClassStaticFunction<UISprite>("create", [] { return UISpritePtr(new UISprite); });
    g_lua.bindClassMemberFunction<UISprite>("setSpriteId", &UISprite::setSpriteId);
    g_lua.bindClassMemberFunction<UISprite>("clearSprite", &UISprite::clearSprite);
    g_lua.bindClassMemberFunction<UISprite>("getSpriteId", &UISprite::getSpriteId);
    // The sprite's colour can be set but has no reader among these functions, so a script that
    // needs it later has to remember what it set.
    g_lua.bindClassMemberFunction<UISprite>("setSpriteColor", &UISprite::setSpriteColor);
    g_lua.bindClassMemberFunction<UISprite>("hasSprite", &UISprite::hasSprite);

    g_lua.registerClass<UICreature, UIWidget>();
    g_lua.bindClassStaticFunction<UICreature>("create", [] { return UICreaturePtr(new UICreature); });
    g_lua.bindClassMemberFunction<UICreature>("setCreature", &UICreature::setCreature);
    // No getOutfit is bound on the widget. Scripts find a function of that name on Creature, and
    // getCreature below is how they ask the widget for one.
    g_lua.bindClassMemberFunction<UICreature>("setOutfit", &UICreature::setOutfit);
    g_lua.bindClassMemberFunction<UICreature>("setFixedCreatureSize", &UICreature::setFixedCreatureSize);
    g_lua.bindClassMemberFunction<UICreature>("getCreature", &UICreature::getCreature);
    g_lua.bindClassMemberFunction<UICreature>("isFixedCreatureSize", &UICreature::isFixedCreatureSize);
}

// The map widget has the longest list of the game's widgets. Setters come first and readers later,
// partly in another order, so look for both halves when a setting is added or renamed.
void registerUIMapClass()
{
    g_lua.registerClass<UIMap, UIWidget>();
    // Does the same as the create functions of the other widgets. The difference is only in the
    // form: bind_fun is written out here, while bindClassStaticFunction takes the lambda as it is.
    g_lua.registerClassStaticFunction<UIMap>("create", luabinder::bind_fun([] { return UIMapPtr(new UIMap); }));
    // Taking the address of a method needs access to it from this free function. A method bound
    // here that becomes private or protected in UIMap stops this code from compiling.
    g_lua.bindClassMemberFunction<UIMap>("drawSelf", &UIMap::drawSelf);
    g_lua.bindClassMemberFunction<UIMap>("movePixels", &UIMap::movePixels);
    g_lua.bindClassMemberFunction<UIMap>("setZoom", &UIMap::setZoom);
    g_lua.bindClassMemberFunction<UIMap>("zoomIn", &UIMap::zoomIn);
    g_lua.bindClassMemberFunction<UIMap>("zoomOut", &UIMap::zoomOut);
    g_lua.bindClassMemberFunction<UIMap>("followCreature", &UIMap::followCreature);
    g_lua.bindClassMemberFunction<UIMap>("setCameraPosition", &UIMap::setCameraPosition);
    g_lua.bindClassMemberFunction<UIMap>("setMaxZoomIn", &UIMap::setMaxZoomIn);
    g_lua.bindClassMemberFunction<UIMap>("setMaxZoomOut", &UIMap::setMaxZoomOut);
    g_lua.bindClassMemberFunction<UIMap>("setMultifloor", &UIMap::setMultifloor);
    // Locking takes effect until something unlocks it, as far as scripts are concerned: the two
    // calls are separate, and no function is bound that tells whether a floor is locked.
    g_lua.bindClassMemberFunction<UIMap>("lockVisibleFloor", &UIMap::lockVisibleFloor);
    g_lua.bindClassMemberFunction<UIMap>("unlockVisibleFloor", &UIMap::unlockVisibleFloor);
    g_lua.bindClassMemberFunction<UIMap>("setVisibleDimension", &UIMap::setVisibleDimension);
    // The view mode and the automatic choice of it are two settings with two readers, getViewMode
    // and isAutoViewModeEnabled.
    g_lua.bindClassMemberFunction<UIMap>("setViewMode", &UIMap::setViewMode);
    g_lua.bindClassMemberFunction<UIMap>("setAutoViewMode", &UIMap::setAutoViewMode);
    // Drawing can be set as a whole through flags or piece by piece through the switches for
    // texts, names, health bars and lights. getDrawFlags belongs to the first way and the
    // isDrawing functions to the second.
    g_lua.bindClassMemberFunction<UIMap>("setDrawFlags", &UIMap::setDrawFlags);
    g_lua.bindClassMemberFunction<UIMap>("setDrawTexts", &UIMap::setDrawTexts);
    g_lua.bindClassMemberFunction<UIMap>("setDrawNames", &UIMap::setDrawNames);
    g_lua.bindClassMemberFunction<UIMap>("setDrawHealthBars", &UIMap::setDrawHealthBars);
    g_lua.bindClassMemberFunction<UIMap>("setDrawLights", &UIMap::setDrawLights);
    g_lua.bindClassMemberFunction<UIMap>("setAnimated", &UIMap::setAnimated);
    g_lua.bindClassMemberFunction<UIMap>("setKeepAspectRatio", &UIMap::setKeepAspectRatio);
    g_lua.bindClassMemberFunction<UIMap>("setMapShader", &UIMap::setMapShader);
    g_lua.bindClassMemberFunction<UIMap>("setMinimumAmbientLight", &UIMap::setMinimumAmbientLight);
    g_lua.bindClassMemberFunction<UIMap>("setLimitVisibleRange", &UIMap::setLimitVisibleRange);
    g_lua.bindClassMemberFunction<UIMap>("setAddLightMethod", &UIMap::setAddLightMethod);
    // The readers do not follow one naming rule, so a name cannot be guessed from its setter. For
    // example, setAnimated goes with isAnimating, setLimitVisibleRange with
    // isLimitVisibleRangeEnabled, and followCreature with getFollowingCreature.
    g_lua.bindClassMemberFunction<UIMap>("isMultifloor", &UIMap::isMultifloor);
    g_lua.bindClassMemberFunction<UIMap>("isAutoViewModeEnabled", &UIMap::isAutoViewModeEnabled);
    g_lua.bindClassMemberFunction<UIMap>("isDrawingTexts", &UIMap::isDrawingTexts);
    g_lua.bindClassMemberFunction<UIMap>("isDrawingNames", &UIMap::isDrawingNames);
    g_lua.bindClassMemberFunction<UIMap>("isDrawingHealthBars", &UIMap::isDrawingHealthBars);
    g_lua.bindClassMemberFunction<UIMap>("isDrawingLights", &UIMap::isDrawingLights);
    g_lua.bindClassMemberFunction<UIMap>("isLimitVisibleRangeEnabled", &UIMap::isLimitVisibleRangeEnabled);
    g_lua.bindClassMemberFunction<UIMap>("isAnimating", &UIMap::isAnimating);
    g_lua.bindClassMemberFunction<UIMap>("isKeepAspectRatioEnabled", &UIMap::isKeepAspectRatioEnabled);
    g_lua.bindClassMemberFunction<UIMap>("getVisibleDimension", &UIMap::getVisibleDimension);
    g_lua.bindClassMemberFunction<UIMap>("getViewMode", &UIMap::getViewMode);
    g_lua.bindClassMemberFunction<UIMap>("getFollowingCreature", &UIMap::getFollowingCreature);
    g_lua.bindClassMemberFunction<UIMap>("getDrawFlags", &UIMap::getDrawFlags);
    g_lua.bindClassMemberFunction<UIMap>("getCameraPosition", &UIMap::getCameraPosition);
    g_lua.bindClassMemberFunction<UIMap>("getPosition", &UIMap::getPosition);
    g_lua.bindClassMemberFunction<UIMap>("getTile", &UIMap::getTile);
    // A second script name for UIMap::getPosition, which is also bound as getPosition above. Both
    // names take the same arguments and give the same result, and a change to the C++ method
    // reaches scripts through both. It is the one place in this function where script name and
    // method name differ.
    g_lua.bindClassMemberFunction<UIMap>("getMapPosition", &UIMap::getPosition);
    // The water, earth and fire forms are separate methods beside the plain setSpellAim. They have
    // no reader or clear function under names of their own: getSpellAim and clearSpellAim exist
    // once, and only the radius has its own getter.
    g_lua.bindClassMemberFunction<UIMap>("setSpellAim", &UIMap::setSpellAim);
    g_lua.bindClassMemberFunction<UIMap>("setSpellAimWater", &UIMap::setSpellAimWater);
    g_lua.bindClassMemberFunction<UIMap>("setSpellAimEarth", &UIMap::setSpellAimEarth);
    g_lua.bindClassMemberFunction<UIMap>("setSpellAimFire", &UIMap::setSpellAimFire);
    g_lua.bindClassMemberFunction<UIMap>("setSpellAimRadius", &UIMap::setSpellAimRadius);
    g_lua.bindClassMemberFunction<UIMap>("getSpellAimRadius", &UIMap::getSpellAimRadius);
    g_lua.bindClassMemberFunction<UIMap>("clearSpellAim", &UIMap::clearSpellAim);
    g_lua.bindClassMemberFunction<UIMap>("getSpellAim", &UIMap::getSpellAim);
    g_lua.bindClassMemberFunction<UIMap>("getSpellTileRect", &UIMap::getSpellTileRect);
    g_lua.bindClassMemberFunction<UIMap>("getMaxZoomIn", &UIMap::getMaxZoomIn);
    g_lua.bindClassMemberFunction<UIMap>("getMaxZoomOut", &UIMap::getMaxZoomOut);
    g_lua.bindClassMemberFunction<UIMap>("getZoom", &UIMap::getZoom);
    g_lua.bindClassMemberFunction<UIMap>("getMapShader", &UIMap::getMapShader);
    g_lua.bindClassMemberFunction<UIMap>("getMinimumAmbientLight", &UIMap::getMinimumAmbientLight);
}

// The minimap widget, the progress widget and the anchor layout are registered together here, each
// complete before the next begins.
void registerMinimapWidgetClasses()
{
    // This is the widget that shows a minimap. The map data behind the script name g_minimap is
    // another object, of class Minimap, so zoom and camera are found here while loading and saving
    // are found there.
    g_lua.registerClass<UIMinimap, UIWidget>();
    g_lua.bindClassStaticFunction<UIMinimap>("create", [] { return UIMinimapPtr(new UIMinimap); });
    // The zoom can be changed in steps or set directly. As with the other members, the method is
    // called on the widget the script passes, so two minimap widgets are addressed separately.
    g_lua.bindClassMemberFunction<UIMinimap>("zoomIn", &UIMinimap::zoomIn);
    g_lua.bindClassMemberFunction<UIMinimap>("zoomOut", &UIMinimap::zoomOut);
    g_lua.bindClassMemberFunction<UIMinimap>("setZoom", &UIMinimap::setZoom);
    g_lua.bindClassMemberFunction<UIMinimap>("setMixZoom", &UIMinimap::setMixZoom);
    g_lua.bindClassMemberFunction<UIMinimap>("setMaxZoom", &UIMinimap::setMaxZoom);
    g_lua.bindClassMemberFunction<UIMinimap>("setCameraPosition", &UIMinimap::setCameraPosition);
    g_lua.bindClassMemberFunction<UIMinimap>("floorUp", &UIMinimap::floorUp);
    g_lua.bindClassMemberFunction<UIMinimap>("floorDown", &UIMinimap::floorDown);
    g_lua.bindClassMemberFunction<UIMinimap>("getTilePoint", &UIMinimap::getTilePoint);
    g_lua.bindClassMemberFunction<UIMinimap>("getTilePosition", &UIMinimap::getTilePosition);
    g_lua.bindClassMemberFunction<UIMinimap>("getTileRect", &UIMinimap::getTileRect);
    g_lua.bindClassMemberFunction<UIMinimap>("getCameraPosition", &UIMinimap::getCameraPosition);
    g_lua.bindClassMemberFunction<UIMinimap>("getMinZoom", &UIMinimap::getMinZoom);
    g_lua.bindClassMemberFunction<UIMinimap>("getMaxZoom", &UIMinimap::getMaxZoom);
    g_lua.bindClassMemberFunction<UIMinimap>("getZoom", &UIMinimap::getZoom);
    g_lua.bindClassMemberFunction<UIMinimap>("getScale", &UIMinimap::getScale);
    g_lua.bindClassMemberFunction<UIMinimap>("anchorPosition", &UIMinimap::anchorPosition);
    g_lua.bindClassMemberFunction<UIMinimap>("fillPosition", &UIMinimap::fillPosition);
    g_lua.bindClassMemberFunction<UIMinimap>("centerInPosition", &UIMinimap::centerInPosition);

    // Apart from what UIWidget gives it, this widget offers scripts a single value, the
    // percentage, with one setter and one reader.
    g_lua.registerClass<UIProgressRect, UIWidget>();
    g_lua.bindClassStaticFunction<UIProgressRect>("create", [] { return UIProgressRectPtr(new UIProgressRect); });
    g_lua.bindClassMemberFunction<UIProgressRect>("setPercent", &UIProgressRect::setPercent);
    g_lua.bindClassMemberFunction<UIProgressRect>("getPercent", &UIProgressRect::getPercent);

    // The base is the framework's UIAnchorLayout and not UIWidget, because this is a layout.
    // Nothing more is bound: scripts get the functions of the base and no create function from
    // this registration.
    g_lua.registerClass<UIMapAnchorLayout, UIAnchorLayout>();
}
