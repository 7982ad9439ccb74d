// The video window's queue of compressed frames and its backlog rule.
//
// Frames arrive on the link's receive thread (AddFrame) and are taken one
// at a time by the decode thread (TakeFrame), oldest first. m_frameLock
// guards m_frames and nothing else; it is held only for list operations,
// never while a frame is copied, decoded, converted or drawn.
//
// The video window holds one CFrameQueue and hands AddFrame on to it; its
// decode thread calls TakeFrame once per turn (the test for an empty queue,
// DropFrames and the removal of the head under one hold of the lock); its
// StopVideo calls RemoveAllFrames once the decode thread has ended.
#pragma once

#include "platform/threads/kernel_object.h"
#include "platform/base/win_types.h"
#include "video/frame.h"

// A FIFO of owned CFrame pointers. Not locked itself: CFrameQueue calls it
// with m_frameLock held. Entries are allocated without throwing, so a full
// memory shows as an AddTail that fails.
class CFrameList {
public:
    CFrameList() = default;
    ~CFrameList();  // deletes every record still queued
    CFrameList(const CFrameList&) = delete;
    CFrameList& operator=(const CFrameList&) = delete;

    int GetCount() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }
    const CFrame* GetHead() const;  // null when empty
    BOOL AddTail(CFrame* pFrame);   // FALSE when the list cannot grow
    CFrame* RemoveHead();           // the caller owns it; null when empty
    int CountKeyFrames() const;     // O(n) over the queued frames

    // Visits the records oldest first (tests, diagnostics).
    template <typename Fn>
    void ForEach(Fn fn) const {
        for (const Node* n = m_pHead; n != nullptr; n = n->pNext) {
            fn(*n->pFrame);
        }
    }

private:
    struct Node {
        CFrame* pFrame;
        Node* pNext;
    };
    Node* m_pHead = nullptr;
    Node* m_pTail = nullptr;
    int m_nCount = 0;
};

class CFrameQueue {
public:
    // The backlog rule starts once this many frames wait.
    static constexpr int kBacklogFrames = 20;

    // Receive thread: queues a padded copy of one compressed frame. The
    // copy is made before the lock is taken. Nothing is queued when the
    // record or its list entry cannot be allocated; a payload that cannot
    // be copied queues an empty record, which then decodes to nothing.
    void AddFrame(int nParam1, const BYTE* pData, int nSize, int nParam4, int nParam5,
                  BOOL bKeyFrame);

    // The backlog rule; the caller holds m_frameLock. From 20 queued frames
    // on it writes "Drop frame\n" and, when key frames are queued, drops the
    // frames ahead of the oldest key frame and then, while more than 20
    // remain and two key frames are queued, that key frame's whole group of
    // pictures. O(n) over the queued frames.
    void DropFrames();

    // Decode thread: DropFrames and removal of the oldest frame under one
    // hold of the lock. Null when the queue is empty; else the caller owns
    // the record.
    CFrame* TakeFrame();

    // Removes and deletes every queued record.
    void RemoveAllFrames();

    // The number of queued frames, read under the lock.
    int GetCount();

    CFrameList m_frames;
    CCriticalSection m_frameLock;
};
