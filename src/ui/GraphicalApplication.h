#pragma once

// The windowed application as the widgets see it: they ask it to redraw the cached foreground
// pane when their geometry changes. The main loop reads the request when it draws a frame and
// clears it once the foreground is drawn. Main thread only.
class GraphicalApplication
{
public:
    void repaint() { m_mustRepaint = true; }
    bool mustRepaint() const { return m_mustRepaint; }
    void clearRepaint() { m_mustRepaint = false; }

private:
    bool m_mustRepaint = false;
};

extern GraphicalApplication g_app;
