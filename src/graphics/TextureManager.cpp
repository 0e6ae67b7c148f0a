/*
 * Turns PNG files into cached textures and keeps them current. getTexture resolves the name, looks
 * in m_textures and on a miss decodes the file through loadTexture, which also registers
 * animations for poll to advance. Once liveReload has been called, a repeating event walks the
 * same cache and uploads changed files into the existing texture objects, so their holders see the
 * new pixels. init must come before getTexture, since failed loads are answered with
 * m_emptyTexture.
 */
#include "graphics/TextureManager.h"

#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "foundation/Logger.h"
#include "foundation/PngCodec.h"
#include "foundation/ResourceManager.h"
#include "foundation/stdext/exception.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/string.h"
#include "graphics/AnimatedTexture.h"

#include <algorithm>
#include <sstream>

TextureManager g_textures;

void TextureManager::init()
{
    m_emptyTexture = TexturePtr(new Texture);
    m_lastAnimationUpdate = g_clock.millis();
}

void TextureManager::terminate()
{
    // The event's callback captures this object, so it is cancelled before the cache goes.
    if (m_liveReloadEvent) {
        m_liveReloadEvent->cancel();
        m_liveReloadEvent = nullptr;
    }
    clearCache();
    m_emptyTexture = nullptr;
}

void TextureManager::poll()
{
    const int64 now = g_clock.millis();
    // After an update at 100 ms, a call at 115 is skipped and one at 116 runs.
    if (now - m_lastAnimationUpdate <= 15) return;
    m_lastAnimationUpdate = now;
    for (const AnimatedTexturePtr& texture : m_animatedTextures)
        texture->updateAnimation();
}

void TextureManager::clearCache()
{
    // This list holds references too, so both must be cleared to free an animation. One still held
    // elsewhere is no longer advanced by poll.
    m_animatedTextures.clear();
    m_textures.clear();
}

void TextureManager::liveReload()
{
    if (m_liveReloadEvent) return;
    m_liveReloadEvent = g_dispatcher.cycleEvent([this] { reloadChangedFiles(); }, 1000);
}

TexturePtr TextureManager::getTexture(const std::string& fileName)
{
    // Names that resolve to the same path share one texture. The key is the path before
    // guessFilePath, which reloadChangedFiles therefore applies again.
    const std::string path = g_resources.resolvePath(fileName);
    if (auto it = m_textures.find(path); it != m_textures.end()) return it->second;

    TexturePtr texture;
    try {
        const std::string file = g_resources.guessFilePath(path, "png");
        std::stringstream contents;
        g_resources.readFileStream(file, contents);
        texture = loadTexture(contents);
        // Turns the null into an exception, so undecodable bytes take the same path as an
        // unreadable file.
        if (!texture) throw stdext::exception("not a PNG image");
        texture->setTime(g_resources.getFileTime(file));
        texture->setSmooth(true);
    } catch (const stdext::exception& e) {
        g_logger.error(stdext::format("Unable to load texture '%s': %s", stdext::log_excerpt(fileName), e.what()));
        texture = m_emptyTexture;
    }
    // Failures are stored too, so a bad file is not read again until clearCache.
    m_textures[path] = texture;
    return texture;
}

void TextureManager::preload(const std::string& fileName)
{
    getTexture(fileName);
}

// Does not touch m_textures: a texture made by a direct call is not cached or live reloaded,
// though an animation is still advanced by poll.
TexturePtr TextureManager::loadTexture(std::stringstream& file)
{
    ApngData apng;
    if (loadApng(file, apng) != 0) return nullptr;

    const Size size(int(apng.width), int(apng.height));
    // Bytes of one frame, widened before multiplying so large sizes do not overflow an int: 64x32
    // at 4 bytes gives 8192.
    const size_t slot = size_t(apng.width) * apng.height * apng.bytesPerPixel;
    // a damaged animation gives only the frames read before the damage
    size_t frames = apng.frameCount > 1 ? std::min<size_t>(apng.frameCount, apng.delays.size()) : 1;
    const size_t slots = slot ? apng.pixels.size() / slot : 0;
    // If 10 frames are announced with firstFrame 1 but the pixels fill 6 slots, 5 frames remain. A
    // slot of zero bytes gives no slots, hence no frames and null.
    if (apng.firstFrame + frames > slots) frames = slots > apng.firstFrame ? slots - apng.firstFrame : 0;
    if (frames == 0) {
        freeApng(apng);
        return nullptr;
    }
    const auto frameImage = [&](size_t i) {
        return ImagePtr(new Image(size, apng.bytesPerPixel, apng.pixels.data() + (i + apng.firstFrame) * slot));
    };

    TexturePtr texture;
    // A single frame becomes a plain texture, which live reload can overwrite in place.
    if (frames == 1) {
        texture = TexturePtr(new Texture(frameImage(0)));
    } else {
        std::vector<ImagePtr> images;
        std::vector<int> delays;
        for (size_t i = 0; i < frames; ++i) {
            images.push_back(frameImage(i));
            delays.push_back(apng.delays[i]);
        }
        AnimatedTexturePtr animated(new AnimatedTexture(size, images, delays));
        // one whose size the driver refused has no frames to advance
        if (animated->getFrameCount() > 0) m_animatedTextures.push_back(animated);
        texture = animated;
    }
    // Comes after the textures are built, because frameImage reads from the decoded pixels.
    freeApng(apng);
    return texture;
}

void TextureManager::reloadChangedFiles()
{
    for (const auto& [path, texture] : m_textures) {
        // the empty texture stands for every missing file, and an animation is more than its
        // first image: neither is overwritten in place
        if (texture->getId() == 0 || texture->isAnimatedTexture()) continue;
        const std::string file = g_resources.guessFilePath(path, "png");
        const int64 time = g_resources.getFileTime(file);
        // Only a strictly newer file is loaded.
        if (time <= texture->getTime()) continue;
        // If the image does not load, the old pixels and time stay, so the next pass a second
        // later tries again.
        if (ImagePtr image = Image::load(file)) {
            texture->uploadPixels(image, texture->hasMipmaps());
            texture->setTime(time);
        }
    }
}
