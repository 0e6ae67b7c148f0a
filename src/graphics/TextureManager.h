#pragma once

#include "foundation/ScheduledEvent.h"
#include "foundation/stdext/types.h"
#include "graphics/GraphicsDeclarations.h"

#include <iosfwd>
#include <string>
#include <unordered_map>
#include <vector>

// Loads image files into textures once, keyed by their resolved path, advances the animated
// ones on the frame clock, and on request reloads those whose files changed. Main thread only.
class TextureManager
{
public:
    // Called by g_graphics.
    void init();
    void terminate();
    // Every frame: the animations, at most every 16 ms of g_clock.
    void poll();

    // Never null: a file that cannot be loaded logs once and gives the empty texture, which is
    // cached like any other.
    TexturePtr getTexture(const std::string& fileName);
    // PNG or animated PNG bytes; null when they do not decode.
    TexturePtr loadTexture(std::stringstream& file);
    void preload(const std::string& fileName);
    // Textures held elsewhere live on.
    void clearCache();
    // Once: from now on every second, the cached textures whose files changed are loaded again.
    void liveReload();

    const TexturePtr& getEmptyTexture() const { return m_emptyTexture; }

private:
    void reloadChangedFiles();

    std::unordered_map<std::string, TexturePtr> m_textures;
    std::vector<AnimatedTexturePtr> m_animatedTextures;
    TexturePtr m_emptyTexture;
    ScheduledEventPtr m_liveReloadEvent;
    int64 m_lastAnimationUpdate = 0;
};

extern TextureManager g_textures;
