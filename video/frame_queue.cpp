/*
 * Links compressed frames into a singly linked FIFO and thins it when the reader falls behind. A
 * frame is built and filled before the lock is taken, then changes owner by pointer: from producer
 * to list, from list to consumer. Trimming happens on the taking side, so adding stays a
 * constant-time append however long the backlog is.
 */
#include "video/frame_queue.h"

#include <mutex>
#include <new>

#include "platform/base/debug_output.h"

CFrameList::~CFrameList() {
    // Null ends the loop, so a null record must never be queued: it would strand the nodes behind
    // it.
    while (CFrame* frame = RemoveHead()) {
        delete frame;
    }
}

const CFrame* CFrameList::GetHead() const {
    return m_pHead ? m_pHead->pFrame : nullptr;
}

BOOL CFrameList::AddTail(CFrame* pFrame) {
    Node* node = new (std::nothrow) Node{pFrame, nullptr};
    if (node == nullptr) {
        return FALSE;
    }
    if (m_pTail != nullptr) {
        m_pTail->pNext = node;
    } else {
        m_pHead = node;
    }
    m_pTail = node;
    ++m_nCount;
    return TRUE;
}

CFrame* CFrameList::RemoveHead() {
    Node* node = m_pHead;
    if (node == nullptr) {
        return nullptr;
    }
    m_pHead = node->pNext;
    // Without this reset the next AddTail would write through a pointer to the deleted node.
    if (m_pHead == nullptr) {
        m_pTail = nullptr;
    }
    --m_nCount;
    CFrame* frame = node->pFrame;
    delete node;
    return frame;
}

int CFrameList::CountKeyFrames() const {
    int count = 0;
    for (const Node* n = m_pHead; n != nullptr; n = n->pNext) {
        count += n->pFrame->m_bKeyFrame ? 1 : 0;
    }
    return count;
}

void CFrameQueue::AddFrame(int nParam1, const BYTE* pData, int nSize, int nParam4, int nParam5,
                           BOOL bKeyFrame) {
    CFrame* frame = new (std::nothrow) CFrame;
    if (frame == nullptr) {
        return;
    }
    frame->SetData(pData, nSize);
    frame->m_bKeyFrame = bKeyFrame ? 1 : 0;
    frame->m_nParam4 = nParam4;
    frame->m_nParam5 = nParam5;
    frame->m_nParam1 = nParam1;

    // Declared outside the block so that a failed append is cleaned up after the lock is released.
    // Once queued, the frame may already be taken and deleted by the other thread, so it is not
    // touched again.
    BOOL queued;
    {
        std::lock_guard<CCriticalSection> hold(m_frameLock);
        queued = m_frames.AddTail(frame);
    }
    if (!queued) {
        delete frame;
    }
}

void CFrameQueue::DropFrames() {
    if (m_frames.GetCount() < kBacklogFrames) {
        return;
    }
    OutputDebugStringW(L"Drop frame\n");
    const int keyFrames = m_frames.CountKeyFrames();
    if (keyFrames == 0) {
        // Without a key frame there is no point to resume decoding from.
        return;
    }
    // The count above guarantees a key frame, so GetHead cannot return null here. With 25 frames
    // and key frames at indexes 3 and 14, this drops 3 and leaves 22; the step below then drops 11
    // more, leaving 11.
    while (!m_frames.GetHead()->m_bKeyFrame) {
        delete m_frames.RemoveHead();
    }
    if (m_frames.GetCount() > kBacklogFrames && keyFrames >= 2) {
        // One whole group of pictures: the oldest key frame and everything
        // up to the next one, which is queued since two key frames are.
        delete m_frames.RemoveHead();
        while (!m_frames.GetHead()->m_bKeyFrame) {
            delete m_frames.RemoveHead();
        }
    }
}

CFrame* CFrameQueue::TakeFrame() {
    std::lock_guard<CCriticalSection> hold(m_frameLock);
    if (m_frames.IsEmpty()) {
        return nullptr;
    }
    // Trimming stops at a key frame at the latest, so a record is left to remove.
    DropFrames();
    return m_frames.RemoveHead();
}

void CFrameQueue::RemoveAllFrames() {
    std::lock_guard<CCriticalSection> hold(m_frameLock);
    while (CFrame* frame = m_frames.RemoveHead()) {
        delete frame;
    }
}

int CFrameQueue::GetCount() {
    std::lock_guard<CCriticalSection> hold(m_frameLock);
    return m_frames.GetCount();
}
