// The class library's doubly linked list, CList<TYPE, ARG_TYPE>, with its
// POSITION: a handle of one element, valid until that element is removed.
//
// Elements are held by value and compared with operator== (Find). Nodes
// come from blocks of nBlockSize nodes; a removed node is kept for the next
// element, and the blocks are given back when the list becomes empty, as the
// class library does. Positions and element references of other elements
// stay valid across insertions and removals.
//
// The usual walk, which may remove the element just passed:
//
//   POSITION pos = list.GetHeadPosition();
//   while (pos != NULL) {
//       POSITION at = pos;
//       CRect& r = list.GetNext(pos);   // pos moves on to the next element
//       if (r.IsRectEmpty())
//           list.RemoveAt(at);
//   }
//
// Asking for the head, the tail or an element of an empty list, or passing
// a NULL or stale position where an element is needed, is a caller's fault
// (asserted); one list is used by one thread at a time.
#pragma once

#include <cassert>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/base/win_types.h"

namespace plat {
struct ListPosition;
}  // namespace plat
using POSITION = plat::ListPosition*;

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList {
public:
    explicit CList(INT_PTR nBlockSize = 10) : m_blockSize(nBlockSize > 0 ? nBlockSize : 10) {}
    ~CList() { RemoveAll(); }
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;

    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0; }

    TYPE& GetHead() { return Value(Checked(m_head)); }
    const TYPE& GetHead() const { return Value(Checked(m_head)); }
    TYPE& GetTail() { return Value(Checked(m_tail)); }
    const TYPE& GetTail() const { return Value(Checked(m_tail)); }

    POSITION AddHead(ARG_TYPE newElement) { return Pos(Link(nullptr, m_head, newElement)); }
    POSITION AddTail(ARG_TYPE newElement) { return Pos(Link(m_tail, nullptr, newElement)); }
    // Copies of another list's elements, in their order.
    void AddHead(const CList* pNewList) {
        for (Node* n = pNewList->m_tail; n != nullptr; n = n->prev)
            Link(nullptr, m_head, Value(n));
    }
    void AddTail(const CList* pNewList) {
        for (Node* n = pNewList->m_head; n != nullptr; n = n->next)
            Link(m_tail, nullptr, Value(n));
    }

    TYPE RemoveHead() { return Take(Checked(m_head)); }
    TYPE RemoveTail() { return Take(Checked(m_tail)); }
    void RemoveAll() {
        for (Node* n = m_head; n != nullptr; n = n->next)
            Value(n).~TYPE();
        m_head = m_tail = m_free = nullptr;
        m_count = 0;
        m_blocks.clear();
    }

    POSITION GetHeadPosition() const { return Pos(m_head); }
    POSITION GetTailPosition() const { return Pos(m_tail); }
    // The element at rPosition; rPosition moves to the next (or previous)
    // one, NULL past the end.
    TYPE& GetNext(POSITION& rPosition) { return Value(Step(rPosition, true)); }
    const TYPE& GetNext(POSITION& rPosition) const { return Value(Step(rPosition, true)); }
    TYPE& GetPrev(POSITION& rPosition) { return Value(Step(rPosition, false)); }
    const TYPE& GetPrev(POSITION& rPosition) const { return Value(Step(rPosition, false)); }

    TYPE& GetAt(POSITION position) { return Value(At(position)); }
    const TYPE& GetAt(POSITION position) const { return Value(At(position)); }
    void SetAt(POSITION pos, ARG_TYPE newElement) { Value(At(pos)) = newElement; }
    void RemoveAt(POSITION position) { Unlink(At(position)); }
    // NULL as the position: at the head (InsertBefore) or tail (InsertAfter).
    POSITION InsertBefore(POSITION position, ARG_TYPE newElement) {
        if (position == nullptr)
            return AddHead(newElement);
        Node* n = At(position);
        return Pos(Link(n->prev, n, newElement));
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement) {
        if (position == nullptr)
            return AddTail(newElement);
        Node* n = At(position);
        return Pos(Link(n, n->next, newElement));
    }

    // The first element equal to searchValue after startAfter (from the
    // head when NULL), or NULL.
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const {
        Node* n = startAfter != nullptr ? At(startAfter)->next : m_head;
        for (; n != nullptr; n = n->next)
            if (Value(n) == searchValue)
                return Pos(n);
        return nullptr;
    }
    // The position of the element nIndex from the head, or NULL.
    POSITION FindIndex(INT_PTR nIndex) const {
        if (nIndex < 0 || nIndex >= m_count)
            return nullptr;
        Node* n = m_head;
        while (nIndex-- > 0)
            n = n->next;
        return Pos(n);
    }

private:
    struct Node {
        Node* next;
        Node* prev;
        alignas(TYPE) unsigned char storage[sizeof(TYPE)];
    };

    static TYPE& Value(Node* n) { return *std::launder(reinterpret_cast<TYPE*>(n->storage)); }
    static POSITION Pos(Node* n) { return reinterpret_cast<POSITION>(n); }
    static Node* At(POSITION p) {
        assert(p != nullptr);
        return reinterpret_cast<Node*>(p);
    }
    static Node* Checked(Node* n) {
        assert(n != nullptr);
        return n;
    }
    static Node* Step(POSITION& p, bool forward) {
        Node* n = At(p);
        p = Pos(forward ? n->next : n->prev);
        return n;
    }

    Node* Link(Node* prev, Node* next, const TYPE& value) {
        if (m_free == nullptr) {
            m_blocks.push_back(std::make_unique<Node[]>(static_cast<size_t>(m_blockSize)));
            Node* block = m_blocks.back().get();
            for (INT_PTR i = 0; i < m_blockSize; ++i) {
                block[i].next = m_free;
                m_free = &block[i];
            }
        }
        Node* n = m_free;
        m_free = n->next;
        ::new (static_cast<void*>(n->storage)) TYPE(value);
        n->prev = prev;
        n->next = next;
        (prev != nullptr ? prev->next : m_head) = n;
        (next != nullptr ? next->prev : m_tail) = n;
        ++m_count;
        return n;
    }
    void Unlink(Node* n) {
        (n->prev != nullptr ? n->prev->next : m_head) = n->next;
        (n->next != nullptr ? n->next->prev : m_tail) = n->prev;
        Value(n).~TYPE();
        n->next = m_free;
        m_free = n;
        if (--m_count == 0)
            RemoveAll();
    }
    TYPE Take(Node* n) {
        TYPE value = std::move(Value(n));
        Unlink(n);
        return value;
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    Node* m_free = nullptr;
    INT_PTR m_count = 0;
    INT_PTR m_blockSize;
    std::vector<std::unique_ptr<Node[]>> m_blocks;
};
