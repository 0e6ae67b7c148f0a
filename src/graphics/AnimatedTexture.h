#pragma once

#include "foundation/Timer.h"
#include "graphics/Texture.h"

#include <vector>

// An animation: one texture per frame, each shown for its delay on the frame clock. Its GL name
// is always the current frame's, so the painter binds the frame at the next draw; the frame
// textures own the GL textures.
class AnimatedTexture : public Texture
{
public:
    // Without frames (and GL name 0) when the size is too large for the driver.
    AnimatedTexture(const Size& size, const std::vector<ImagePtr>& frames, const std::vector<int>& framesDelay,
                    bool buildMipmaps = false, bool compress = false);
    ~AnimatedTexture() override;

    bool buildHardwareMipmaps() override;
    void setSmooth(bool smooth) override;
    void setRepeat(bool repeat) override;
    bool isAnimatedTexture() const override { return true; }

    // At most one frame further per call, once the current frame's delay has passed.
    void updateAnimation();

    int getFrameCount() const { return int(m_frames.size()); }
    int getCurrentFrame() const { return int(m_currentFrame); }

private:
    std::vector<TexturePtr> m_frames;
    std::vector<int> m_framesDelay;
    uint32 m_currentFrame = 0;
    Timer m_animTimer;
};
