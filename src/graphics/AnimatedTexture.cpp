/*
 * Plays a list of textures as one by lending out the GL name of the current frame. Settings are
 * passed on to each frame and remembered here, while updateAnimation moves the frame index and the
 * lent name together.
 */
#include "graphics/AnimatedTexture.h"

#include "graphics/Graphics.h"

AnimatedTexture::AnimatedTexture(const Size& size, const std::vector<ImagePtr>& frames,
                                 const std::vector<int>& framesDelay, bool buildMipmaps, bool compress)
{
    if (!setupSize(size, buildMipmaps)) return;
    m_frames.reserve(frames.size());
    for (const ImagePtr& frame : frames)
        m_frames.emplace_back(new Texture(frame, buildMipmaps, compress));
    m_framesDelay = framesDelay;
    // Keeps one delay per frame, so the frame index fits both lists: three frames with delays
    // {100} get {100, 0, 0}, and extra delays are dropped.
    m_framesDelay.resize(m_frames.size(), 0);
    m_hasMipmaps = buildMipmaps;
    m_id = m_frames.empty() ? 0 : m_frames[0]->getId();
    m_animTimer.restart();
}

AnimatedTexture::~AnimatedTexture()
{
    // the name is a frame's, and the frame deletes it
    m_id = 0;
}

bool AnimatedTexture::buildHardwareMipmaps()
{
    if (!g_graphics.canUseHardwareMipmaps()) return false;
    for (const TexturePtr& frame : m_frames)
        frame->buildHardwareMipmaps();
    m_hasMipmaps = true;
    return true;
}

void AnimatedTexture::setSmooth(bool smooth)
{
    for (const TexturePtr& frame : m_frames)
        frame->setSmooth(smooth);
    m_smooth = smooth;
}

void AnimatedTexture::setRepeat(bool repeat)
{
    for (const TexturePtr& frame : m_frames)
        frame->setRepeat(repeat);
    m_repeat = repeat;
}

void AnimatedTexture::updateAnimation()
{
    // The empty test comes first because it guards both the index and the modulo below. Lateness
    // is not carried over: with a delay of 100, a call at 250 moves one frame and the next delay
    // starts from zero.
    if (m_frames.empty() || m_animTimer.ticksElapsed() < m_framesDelay[m_currentFrame]) return;
    m_animTimer.restart();
    m_currentFrame = (m_currentFrame + 1) % m_frames.size();
    m_id = m_frames[m_currentFrame]->getId();
}
