#include <memory>
#include <string>

#include "elistbox.h"
#include "ewindow.h"
#include "toolkit/skin.h"
#include "toolkit_fixture.h"

namespace {

using TextList = eListBox<eListBoxEntryText>;

// Counts its destructions, to see that the list box disposes of its entries.
struct CountedEntry : eListBoxEntryText {
    CountedEntry(TextList* lb, const char* text, int* deaths)
        : eListBoxEntryText(lb, text), deaths_(deaths) {}
    ~CountedEntry() override { ++*deaths_; }
    int* deaths_;
};

}  // namespace

using ListBoxTest = ToolkitTest;

TEST_F(ListBoxTest, CursorFollowsFillsAndWraps) {
    eWindow w;
    auto* list = new TextList(&w);
    EXPECT_EQ(list->getCurrentIndex(), -1);
    EXPECT_EQ(list->getCurrent(), nullptr);
    EXPECT_EQ(list->goNext(), -1);
    EXPECT_EQ(list->goPrev(), -1);

    int key = 0;
    auto* a = new eListBoxEntryText(list, "a", &key);
    new eListBoxEntryText(list, "b");
    new eListBoxEntryText(list, "c");
    EXPECT_EQ(list->getCurrent(), a);  // the first append puts the cursor on entry 0
    EXPECT_EQ(a->getKey(), &key);
    EXPECT_EQ(list->getCount(), 3);

    struct Move {
        bool next;
        int index;
    } moves[] = {{true, 1}, {true, 2}, {true, 0}, {false, 2}, {false, 1}, {false, 0}, {false, 2}};
    for (const Move& m : moves) EXPECT_EQ(m.next ? list->goNext() : list->goPrev(), m.index);
    EXPECT_EQ(list->getCurrentIndex(), 2);

    list->beginAtomic();
    list->clearList();
    EXPECT_EQ(list->getCurrentIndex(), -1);
    EXPECT_EQ(list->getCount(), 0);
    new eListBoxEntryText(list, "d");
    new eListBoxEntryText(list, "e");
    list->endAtomic();
    EXPECT_EQ(list->getCurrentIndex(), 0);  // on the first entry after a refill
    EXPECT_EQ(list->getCurrent()->getText(), "d");
}

TEST_F(ListBoxTest, EntriesAreDeletedByClearListAndWithTheWindow) {
    int deaths = 0;
    {
        eWindow w;
        auto* list = new TextList(&w);
        for (const char* t : {"a", "b"}) new CountedEntry(list, t, &deaths);
        list->clearList();
        EXPECT_EQ(deaths, 2);
        for (const char* t : {"c", "d", "e"}) new CountedEntry(list, t, &deaths);
    }
    EXPECT_EQ(deaths, 5);
}

TEST_F(ListBoxTest, EntryDeletedOnItsOwnLeavesTheList) {
    eWindow w;
    auto* list = new TextList(&w);
    auto* a = new eListBoxEntryText(list, "a");
    new eListBoxEntryText(list, "b");
    auto* c = new eListBoxEntryText(list, "c");
    list->setCurrentIndex(2);
    delete c;  // the current entry, at the end: the cursor steps back onto "b"
    EXPECT_EQ(list->getCurrent()->getText(), "b");
    delete a;  // before the cursor: the cursor keeps its entry
    EXPECT_EQ(list->getCurrent()->getText(), "b");
    EXPECT_EQ(list->getCount(), 1);
}

// Far past what a 16-bit count or index would hold: every entry stays in its
// place and the cursor wraps to the last one.
TEST_F(ListBoxTest, HundredThousandAppendsKeepEveryEntryInOrder) {
    eWindow w;
    auto* list = new TextList(&w);
    for (int i = 0; i < 100000; ++i) new eListBoxEntryText(list, eString(std::to_string(i)));
    ASSERT_EQ(list->getCount(), 100000);
    EXPECT_EQ(list->getCurrentIndex(), 0);
    for (int i : {32767, 32768, 65535, 65536, 99999})
        EXPECT_EQ(list->getEntries()[i]->getText(), std::to_string(i));
    EXPECT_EQ(list->goPrev(), 99999);
    EXPECT_EQ(list->getCurrent()->getText(), "99999");
    list->clearList();
    EXPECT_EQ(list->getCount(), 0);
}

TEST_F(ListBoxTest, AtomicNestingAndEntryHeight) {
    eWindow w;
    auto* list = new TextList(&w, nullptr, 1, eListBoxEntryText::getEntryHeight());
    EXPECT_EQ(list->getItemHeight(), 30);  // font size 20 + 10

    list->beginAtomic();
    list->beginAtomic();
    list->endAtomic();
    EXPECT_TRUE(list->inAtomic());
    list->endAtomic();
    EXPECT_FALSE(list->inAtomic());
    list->endAtomic();  // unbalanced: stays at zero
    list->beginAtomic();
    EXPECT_TRUE(list->inAtomic());
    list->endAtomic();

    sim::setFontSize(26);
    EXPECT_EQ(eListBoxEntryText::getEntryHeight(), 36);
    sim::setFontSize(0);  // unset: the default 20 applies
    EXPECT_EQ(eListBoxEntryText::getEntryHeight(), 30);
}
