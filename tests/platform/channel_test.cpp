/*
 * Tests the sender and receiver ends of the channel across threads and when one end goes away,
 * plus a slot that takes one value. Ends are dropped by moving them into a short-lived local,
 * which destroys them at a chosen point.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "stations/hardware_events.hpp"
#include "platform/channel.hpp"
#include "platform/set_once.hpp"

using namespace velmora;

TEST(Channel, ManySendersOneReceiverInArrivalOrder) {
    auto [tx, rx] = make_channel<int>();
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p) {
        // Each thread owns a copy of the sender. The original must go as well before the receiving
        // loop, or recv would wait for ever after the 4000th value.
        producers.emplace_back([tx = tx, p] {
            for (int i = 0; i < 1000; ++i) ASSERT_TRUE(tx.send(p * 1000 + i).has_value());
        });
    }
    for (auto& t : producers) t.join();
    { auto drop = std::move(tx); }
    std::vector<int> last(4, -1);
    int count = 0;
    while (auto v = rx.recv()) {
        int p = *v / 1000;
        EXPECT_GT(*v % 1000, last[std::size_t(p)]);  // each sender's values keep their order
        last[std::size_t(p)] = *v % 1000;
        ++count;
    }
    EXPECT_EQ(count, 4000);  // recv ends once every sender is gone and the queue is drained
}

TEST(Channel, SendingFailsOnlyOnceTheReceiverIsGone) {
    auto [tx, rx] = make_channel<int>();
    ASSERT_TRUE(tx.send(1).has_value());
    { auto gone = std::move(rx); }
    auto sent = tx.send(2);
    ASSERT_FALSE(sent.has_value());
    EXPECT_EQ(sent.error(), "sending on a closed channel");
}

TEST(Channel, AReplacedReceiverClosesItsChannel) {
    auto [old_tx, rx] = make_channel<int>();
    auto [new_tx, other_rx] = make_channel<int>();
    ASSERT_TRUE(old_tx.send(1).has_value());
    // Assigning over rx releases the receiver it held, and the unread 1 goes with it.
    rx = std::move(other_rx);
    EXPECT_FALSE(old_tx.send(2).has_value());  // nobody reads the old queue any more
    ASSERT_TRUE(new_tx.send(3).has_value());
    EXPECT_EQ(rx.try_recv(), 3);
}

TEST(Channel, ReceiverWaitsForALateValue) {
    auto [tx, rx] = make_channel<HardwareEvent>();
    HardwareEvent event{SensorAddress::rbus(3, 4), true, EventOrigin::Simulated};
    std::thread late([tx = tx, event] { ASSERT_TRUE(tx.send(event).has_value()); });
    // Works in either order: recv returns a value already queued or blocks until one comes.
    auto got = rx.recv();
    late.join();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, event);
    // The original tx is still alive, so this shows an empty queue, not a closed one.
    EXPECT_FALSE(rx.try_recv().has_value());
}

TEST(SetOnce, KeepsTheFirstValue) {
    SetOnce<int> slot;
    EXPECT_EQ(slot.get(), nullptr);
    EXPECT_TRUE(slot.set(1));
    EXPECT_FALSE(slot.set(2));
    ASSERT_NE(slot.get(), nullptr);
    EXPECT_EQ(*slot.get(), 1);
}
