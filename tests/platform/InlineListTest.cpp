// The list that holds its first value in place: growing past it, shrinking back, and copies and
// moves between the two forms keep every value in order.
#include "platform/core/InlineList.h"

#include <gtest/gtest.h>

#include <vector>

namespace sf {
namespace {

using List = InlineList<int>;

TEST(InlineListTest, ValuesSurviveEveryChangeOfForm) {
    const std::vector<std::vector<int>> contents = {{}, {7}, {7, 8}, {1, 2, 3, 4, 5}};
    for (const auto& from : contents)
        for (const auto& to : contents) {
            SCOPED_TRACE(::testing::Message() << from.size() << " then " << to.size());
            List list(from);
            EXPECT_EQ(list.toVector(), from);
            List copy = list;
            list = List(to); // moved in over what it held
            EXPECT_EQ(list.toVector(), to);
            EXPECT_EQ(copy.toVector(), from);
            List moved = std::move(copy);
            EXPECT_EQ(moved.toVector(), from);
            EXPECT_TRUE(copy.empty());
            copy = moved; // the emptied one is usable again
            for (int v : to)
                copy.push_back(v);
            std::vector<int> both = from;
            both.insert(both.end(), to.begin(), to.end());
            EXPECT_EQ(copy.toVector(), both);
            EXPECT_EQ(copy == List(both), true);
        }
}

TEST(InlineListTest, WritesThroughItsElements) {
    List list = {1, 2, 3};
    for (int& v : list)
        v *= 10;
    list[0] = 5;
    EXPECT_EQ(list.toVector(), (std::vector<int>{5, 20, 30}));
    list = {4};
    EXPECT_EQ(list.front(), 4);
    EXPECT_EQ(list.size(), 1u);
}

} // namespace
} // namespace sf
