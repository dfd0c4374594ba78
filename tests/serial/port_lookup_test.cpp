/*
 * Tests two look-ups over live objects: SearchComPort walks a component's owned tree depth first
 * for the first TComPort, and GetTComRecPtr finds an open dispatcher by its handle when it is of
 * the requested class or derived from it. The second test also checks that a remembered earlier
 * hit is no longer returned once its dispatcher is destroyed or closed.
 */
#include "serial/port_lookup.h"

#include <gtest/gtest.h>

#include <memory>

#include "serial/com_port.h"
#include "serial/posix_dispatcher.h"
#include "tests/serial/fake_dispatcher.h"

TEST(SearchComPort, FirstPortDepthFirst) {
    EXPECT_EQ(SearchComPort(nullptr), nullptr);
    TComponent form;
    EXPECT_EQ(SearchComPort(&form), nullptr);
    TComponent panel(&form);
    TComPort later(&form);
    TComPort inside(&panel);  // under the first owned component: found before the later one
    EXPECT_EQ(SearchComPort(&form), &inside);
    EXPECT_EQ(SearchComPort(&panel), &inside);
    // Only components below the given one are searched, so a port's own node is not returned.
    EXPECT_EQ(SearchComPort(&later), nullptr);
}

TEST(GetTComRecPtr, FindsAnOpenDispatcherByHandleAndClass) {
    auto first = std::make_unique<TFakeDispatcher>();
    first->OpenResult = 41;
    // OpenResult sets the handle the fake reports from Open, so the two dispatchers are found
    // under 41 and 42.
    ASSERT_EQ(first->Open(), 0);
    TFakeDispatcher second;
    second.OpenResult = 42;
    ASSERT_EQ(second.Open(), 0);

    EXPECT_EQ(GetTComRecPtr<TFakeDispatcher>(41), first.get());
    EXPECT_EQ(GetTComRecPtr<TFakeDispatcher>(41), first.get());  // the remembered hit
    EXPECT_EQ(GetTComRecPtr<TBaseDispatcher>(42), &second);       // a base class matches too
    EXPECT_EQ(GetTComRecPtr<TPosixDispatcher>(42), nullptr);      // another class does not
    EXPECT_EQ(GetTComRecPtr<TFakeDispatcher>(43), nullptr);

    EXPECT_EQ(GetTComRecPtr<TFakeDispatcher>(41), first.get());
    first.reset();  // the remembered one goes
    EXPECT_EQ(GetTComRecPtr<TFakeDispatcher>(41), nullptr);
    // DonePort closes without destroying, and a closed dispatcher is no longer found.
    second.DonePort();
    EXPECT_EQ(GetTComRecPtr<TFakeDispatcher>(42), nullptr);
}
