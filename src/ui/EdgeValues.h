#pragma once

// One value per edge of a widget, in the order top, right, bottom, left.
template <typename T> struct EdgeValues {
    // the edges a setter changes, as bits
    enum Edges {
        Top = 1,
        Right = 2,
        Bottom = 4,
        Left = 8,
        Horizontal = Right | Left,
        Vertical = Top | Bottom,
        All = 15
    };

    T top{};
    T right{};
    T bottom{};
    T left{};

    void set(const T& value) { top = right = bottom = left = value; }
    void set(int edges, const T& value)
    {
        if (edges & Top) top = value;
        if (edges & Right) right = value;
        if (edges & Bottom) bottom = value;
        if (edges & Left) left = value;
    }
};
