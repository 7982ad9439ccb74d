// CList and CStringList: the list operations in the class library's
// manner, positions that survive other elements' removal, node blocks
// reused and given back, elements destroyed when they go.
#include "platform/base/clist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/base.h"

namespace {

template <class T, class A>
std::vector<T> Items(const CList<T, A>& list) {
    std::vector<T> out;
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;)
        out.push_back(list.GetNext(pos));
    return out;
}

template <class T, class A>
std::vector<T> ItemsBackwards(const CList<T, A>& list) {
    std::vector<T> out;
    for (POSITION pos = list.GetTailPosition(); pos != nullptr;)
        out.push_back(list.GetPrev(pos));
    return out;
}

TEST(CList, AddInsertRemoveAndWalkBothWays) {
    CList<int, int> list(2);  // small blocks: several of them in use
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    list.AddTail(2);
    list.AddTail(3);
    const POSITION one = list.AddHead(1);
    list.AddTail(5);
    const POSITION four = list.InsertAfter(list.Find(3), 4);
    list.InsertBefore(one, 0);
    list.InsertAfter(nullptr, 6);    // at the tail
    list.InsertBefore(nullptr, -1);  // at the head
    EXPECT_EQ(Items(list), (std::vector<int>{-1, 0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ItemsBackwards(list), (std::vector<int>{6, 5, 4, 3, 2, 1, 0, -1}));
    EXPECT_EQ(list.GetCount(), 8);
    EXPECT_EQ(list.GetSize(), 8);
    EXPECT_EQ(list.GetHead(), -1);
    EXPECT_EQ(list.GetTail(), 6);
    EXPECT_EQ(list.GetAt(four), 4);
    EXPECT_EQ(list.FindIndex(3), list.Find(2));
    EXPECT_EQ(list.FindIndex(8), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);

    EXPECT_EQ(list.RemoveHead(), -1);
    EXPECT_EQ(list.RemoveTail(), 6);
    list.RemoveAt(one);
    list.SetAt(four, 40);  // positions of other elements still hold
    EXPECT_EQ(Items(list), (std::vector<int>{0, 2, 3, 40, 5}));
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetTailPosition(), nullptr);
    list.AddTail(7);  // usable again after RemoveAll
    EXPECT_EQ(Items(list), std::vector<int>{7});
}

TEST(CList, FindStartsAfterAPositionAndComparesValues) {
    CList<CRect, CRect&> rects;  // as the main dialog keeps its rectangles
    CRect a(0, 0, 10, 10), b(5, 5, 20, 20);
    rects.AddTail(a);
    rects.AddTail(b);
    rects.AddTail(a);
    const POSITION first = rects.Find(a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, rects.GetHeadPosition());
    const POSITION second = rects.Find(a, first);
    EXPECT_EQ(second, rects.GetTailPosition());
    EXPECT_EQ(rects.Find(a, second), nullptr);
    CRect missing(1, 1, 2, 2);
    EXPECT_EQ(rects.Find(missing), nullptr);
    // Elements are copies: changing one in the list leaves the original.
    rects.GetAt(first).OffsetRect(100, 0);
    EXPECT_EQ(a, CRect(0, 0, 10, 10));
    EXPECT_EQ(rects.GetHead(), CRect(100, 0, 110, 10));
}

TEST(CList, RemovingDuringAWalkKeepsTheWalkGoing) {
    CList<int, int> list(3);
    for (int i = 0; i < 10; ++i)
        list.AddTail(i);
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        const POSITION at = pos;
        if (list.GetNext(pos) % 3 != 0)
            list.RemoveAt(at);
    }
    EXPECT_EQ(Items(list), (std::vector<int>{0, 3, 6, 9}));
}

// Counts the elements alive, to show that every removal destroys its
// element and that no element is made without being destroyed.
struct Counted {
    static int alive;
    int value;
    Counted(int v) : value(v) { ++alive; }
    Counted(const Counted& o) : value(o.value) { ++alive; }
    Counted& operator=(const Counted&) = default;
    ~Counted() { --alive; }
    bool operator==(const Counted& o) const { return value == o.value; }
};
int Counted::alive = 0;

TEST(CList, ElementsLiveExactlyAsLongAsTheyAreListed) {
    {
        CList<Counted, const Counted&> list(4);
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 9; ++i)
                list.AddHead(Counted(i));
            EXPECT_EQ(Counted::alive, 9);
            list.RemoveAt(list.Find(Counted(4)));
            EXPECT_EQ(list.RemoveTail().value, 0);
            EXPECT_EQ(Counted::alive, 7);
            while (!list.IsEmpty())
                list.RemoveHead();
            EXPECT_EQ(Counted::alive, 0);
        }
        list.AddTail(Counted(1));
        list.AddTail(Counted(2));
    }
    EXPECT_EQ(Counted::alive, 0);  // the list's end destroys what it held
}

TEST(CStringList, TakesStringsAndPlainTexts) {
    CStringList names;
    names.AddTail(L"192.168.0.10");
    names.AddTail(CString(L"camera"));
    names.AddHead(L"first");
    const POSITION camera = names.Find(L"camera");
    ASSERT_NE(camera, nullptr);
    names.InsertAfter(camera, L"after camera");
    names.SetAt(names.Find(L"first"), L"head");
    EXPECT_EQ(names.Find(L"Camera"), nullptr);  // compared exactly
    CStringList copy;
    copy.AddTail(L"x");
    copy.AddTail(&names);
    copy.AddHead(&names);
    std::vector<std::wstring> seen;
    for (POSITION pos = copy.GetHeadPosition(); pos != nullptr;)
        seen.push_back(std::wstring(copy.GetNext(pos)));
    EXPECT_EQ(seen,
              (std::vector<std::wstring>{L"head", L"192.168.0.10", L"camera", L"after camera", L"x",
                                         L"head", L"192.168.0.10", L"camera", L"after camera"}));
    names.RemoveAt(camera);
    EXPECT_EQ(names.GetCount(), 3);
}

}  // namespace
