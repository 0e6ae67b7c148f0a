#pragma once

#include "foundation/qvml/QVMLArena.h"
#include "foundation/stdext/types.h"

#include <cstddef>
#include <cstring>
#include <new>

class QVMLNode;

// A node as a parse leaves it in its arena: the record of its texts, its flags and its children.
// The node itself is made only when code first asks for its parent's children, so the nodes of a
// document that is read and dropped are never made nor destroyed one by one.
struct QVMLEntry {
    // Unique and Null are the node's own flags. HasChildren: some child is not null. Made: the
    // parse had to make the node (a merge), which stands here instead of the children. Removed:
    // replaced by a later sibling while its parent is still being read.
    enum Flag : uint32 { Unique = 1, Null = 2, HasChildren = 4, Made = 8, Removed = 16 };

    // Children in the arena, entries all of them (never Made).
    struct List {
        QVMLArena* arena;
        std::size_t count;

        const QVMLEntry* begin() const { return reinterpret_cast<const QVMLEntry*>(this + 1); }
        const QVMLEntry* end() const { return begin() + count; }

        // A copy of [first, first + count) in the arena, whose memory it takes until the arena goes.
        static const List* create(QVMLArena& arena, const QVMLEntry* first, std::size_t count)
        {
            static_assert(sizeof(List) % 8 == 0 && sizeof(QVMLEntry) % 8 == 0);
            auto* list = ::new (arena.allocate(sizeof(List) + count * sizeof(QVMLEntry))) List{&arena, count};
            std::memcpy(static_cast<void*>(list + 1), first, count * sizeof(QVMLEntry));
            return list;
        }
    };

    QVMLArena::Record record = 0;
    uint32 flags = 0;
    union {
        // none without children
        const List* children = nullptr;
        QVMLNode* node;
    };

    bool has(Flag flag) const { return (flags & flag) != 0; }
};
